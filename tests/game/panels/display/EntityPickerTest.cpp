// The entity picker on a live view of the land: tints, the pick's outline, the bottom bar, its two signals, and a
// pick that leaves the land while it is open.
#include "ChestFixture.hpp"
#include "gui/TestWidgets.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"

#include <cmath>

namespace {

ClickEvent clickOnTile(sf::Vector2i tile) {
    const sf::Vector2f p(96.f * static_cast<float>(tile.x) + 48.f, 96.f * static_cast<float>(tile.y) + 48.f);
    return {{static_cast<int>(p.x), static_cast<int>(p.y)}, p};
}

class EntityPickerTest : public panels_test::ChestScene {
protected:
    void SetUp() override {
        ChestScene::SetUp();
        // An inserter between the chests: an entity the predicate refuses.
        inserter = f.scene->getTileMap().getEntityAt({3, 1});
    }
    void TearDown() override {
        LanguageManager::loadLanguage("english");
        ChestScene::TearDown();
    }

    EntityPicker::Ptr make(bool withPredicate) {
        EntityPicker::Predicate predicate;
        if (withPredicate)
            predicate = [this](ecs::entity e) { return reg().all_of<C_ItemContainer>(e); };
        auto p = EntityPicker::create("Select an item container to move items into", std::ref(*f.scene),
                                      std::ref(reg()), predicate);
        p->onConfirm.connect([this](ecs::entity e) { confirmed.push_back(e); });
        p->onCancel.connect([this] { ++cancelled; });
        return p;
    }
    sf::Color tint(ecs::entity e) { return reg().get<C_Sprite>(e).m_sprite.getColor(); }
    const C_Outline& outline(ecs::entity e) { return reg().get<C_Outline>(e); }
    static bool linesAre(const C_Outline& o, sf::Color colour) {
        for (const Line& l : o.m_lines)
            if (l.getFillColor() != colour)
                return false;
        return true;
    }
    std::string kindName(ecs::entity e) {
        return tr(reg().get<C_FromPresetEntity>(e).m_presetEntityType->getName().toAnsiString());
    }

    ecs::entity inserter = ecs::null;
    std::vector<ecs::entity> confirmed;
    int cancelled = 0;
};

TEST_F(EntityPickerTest, TintsFollowThePredicateAndAreResetOnClose) {
    {
        auto p = make(false);
        EXPECT_EQ(tint(source()), sf::Color::White);
        p->callbackCancel();
        EXPECT_EQ(cancelled, 1);
    }
    auto p = make(true);
    EXPECT_EQ(tint(source()), sf::Color::Green);
    EXPECT_EQ(tint(target()), sf::Color::Green);
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entity selected: None");
    EXPECT_FALSE(p->getButtonConfirm()->isEnabled());
    p->onViewClicked(clickOnTile({4, 1}));
    p->callbackConfirm();
    EXPECT_EQ(confirmed, std::vector<ecs::entity>{target()});
    EXPECT_EQ(tint(source()), sf::Color::White);
    EXPECT_EQ(tint(target()), sf::Color::White);
    EXPECT_FALSE(outline(target()).m_highlighted);
}

// Closing gives back only what the picker tinted, at its own colour: a translucent sprite the predicate refuses (a
// resource under a drill) and a coloured one it accepts keep their colours, whichever button closes.
TEST_F(EntityPickerTest, ClosingRestoresTheColoursThePickerFound) {
    const sf::Color translucent(255, 255, 255, 125);
    const sf::Color debug(255, 120, 0);
    // A sprite the predicate refuses: a belt, off the map.
    const ecs::entity belt = f.scene->createEntity(ItemTypeMetaData(DataLoader::getItemType("BELT")));
    ASSERT_TRUE(reg().valid(belt));
    ASSERT_TRUE(reg().all_of<C_Sprite>(belt));
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        reg().get<C_Sprite>(belt).m_sprite.setColor(translucent);
        reg().get<C_Sprite>(target()).m_sprite.setColor(debug);
        auto p = make(true);
        EXPECT_EQ(tint(belt), translucent);
        EXPECT_EQ(tint(target()), sf::Color::Green);
        if (confirm) {
            p->onViewClicked(clickOnTile({4, 1}));
            p->callbackConfirm();
        } else {
            p->callbackCancel();
        }
        EXPECT_EQ(tint(belt), translucent);
        EXPECT_EQ(tint(target()), debug);
        EXPECT_EQ(tint(source()), sf::Color::White);
    }
}

TEST_F(EntityPickerTest, PicksMoveTheOutlineAndRefusedClicksKeepThePick) {
    auto p = make(true);
    ASSERT_FALSE(outline(source()).m_lines.empty()) << "the selected chest has its outline";
    p->onViewClicked(clickOnTile({1, 1}));
    EXPECT_TRUE(outline(source()).m_highlighted);
    EXPECT_TRUE(linesAre(outline(source()), sf::Color::Green));
    EXPECT_TRUE(p->getButtonConfirm()->isEnabled());
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entity selected: " + kindName(source()));

    p->onViewClicked(clickOnTile({4, 1}));
    EXPECT_FALSE(outline(source()).m_highlighted);
    EXPECT_TRUE(linesAre(outline(source()), sf::Color::Blue));
    EXPECT_TRUE(outline(target()).m_highlighted);
    EXPECT_EQ(p->getSelection(), target());

    // A free tile, a tile outside the land: ignored.
    for (const sf::Vector2i tile : {sf::Vector2i{8, 6}, sf::Vector2i{40, 40}})
        p->onViewClicked(clickOnTile(tile));
    EXPECT_EQ(p->getSelection(), target());
    EXPECT_TRUE(p->getButtonConfirm()->isEnabled());
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entity selected: " + kindName(target()));

    p->callbackCancel();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(confirmed.empty()) << "Cancel reports no pick";
    EXPECT_FALSE(outline(target()).m_highlighted);
}

TEST_F(EntityPickerTest, TheLabelNamesTheKindInTheLanguage) {
    LanguageManager::loadLanguage("Français");
    auto p = make(false);
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entité sélectionnée: Aucun");
    p->onViewClicked(clickOnTile({4, 1}));
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entité sélectionnée: Coffre");
}

TEST_F(EntityPickerTest, ADragPicksNothingAndAPickThatLeftTheLandIsNone) {
    auto p = make(true);
    p->setSize({1024.f, 576.f});
    GuiManager::get().getGui().add(p);
    const auto canvas = p->getNavigationCanvas()->getCanvasNavigation();
    const gui::Vector2f start = canvas->getPosition() + gui::Vector2f(100.f + 48.f, 100.f);
    canvas->leftMousePressed(start);
    canvas->mouseMoved(start + gui::Vector2f(40.f, 0.f));
    canvas->leftMouseReleased(start + gui::Vector2f(40.f, 0.f));
    EXPECT_FALSE(p->getSelection());
    GuiManager::get().getGui().remove(p);

    p->onViewClicked(clickOnTile({4, 1}));
    f.scene->destroyEntity(target());
    p->callbackConfirm();
    EXPECT_TRUE(confirmed.empty());
    EXPECT_FALSE(p->getButtonConfirm()->isEnabled());
    EXPECT_EQ(p->getLabelSelected()->getText().toStdString(), "Entity selected: None");
    p->callbackCancel();
    EXPECT_EQ(tint(source()), sf::Color::White);
}

// The view opens on the whole land: centred on it, as wide as it.
TEST_F(EntityPickerTest, TheViewOpensCentredOnTheLand) {
    auto p = make(false);
    p->setSize({1024.f, 576.f});
    GuiManager::get().getGui().add(p);
    const sf::Vector2f land = f.scene->getTileMap().getFullSize();
    const sf::View view = p->getNavigationCanvas()->getCanvasNavigation()->getView();
    GuiManager::get().getGui().remove(p);
    EXPECT_EQ(view.getCenter(), sf::Vector2f(std::round(land.x / 2.f), std::round(land.y / 2.f)));
    EXPECT_GE(view.getSize().x, land.x);
    p->callbackCancel();
}

// Escape cancels as "Cancel" does: no pick reported, the tints restored.
TEST_F(EntityPickerTest, EscapeCancels) {
    auto p = make(true);
    p->setSize({1024.f, 576.f});
    GuiManager::get().getGui().add(p);
    p->setFocused(true);
    p->onViewClicked(clickOnTile({4, 1}));
    GuiManager::get().getGui().handleEvent(gui_support::key(sf::Keyboard::Escape));
    GuiManager::get().getGui().remove(p);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(tint(target()), sf::Color::White);
}

TEST_F(EntityPickerTest, SignalsByNameAndAClone) {
    auto p = make(true);
    EXPECT_EQ(&p->getSignal("onConfirm"), &p->onConfirm);
    EXPECT_EQ(&p->getSignal("onCancel"), &p->onCancel);
    const auto copy = EntityPicker::copy(p);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getContainer()->get<gui::Label>("label_description")->getText().toStdString(),
              "Select an item container to move items into");
    EXPECT_FALSE(copy->getSelection());
    EXPECT_FALSE(EntityPicker::copy(nullptr));
}

} // namespace
