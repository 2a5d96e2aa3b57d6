// The windows of a land drawn with the real pictures over the sample land, kept in build/snapshots/ for a person
// to look at; a few pixels of each are checked where the answer is certain.
#include "panels/PanelsScene.hpp"
#include "panels/SampleLand.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Systems/InfoWindowChest.hpp"

#include <gui/Group.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>

namespace {

using panels_support::PanelsWindowScene;

sf::Color at(const sf::Image& image, float x, float y) {
    return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

class Pictures : public PanelsWindowScene {
protected:
    explicit Pictures(const VisitParam& visit = {}) : PanelsWindowScene(visit) {}

    void SetUp() override {
        PanelsWindowScene::SetUp();
        tiles = panels_support::buildSampleLand(land);
        panels_support::answerSampleStorage(client);
        open(land);
        // The window's own events first (its first size), then the welcome panel of a first run goes.
        frame();
        keepOnlyTheLandsLayers();
    }

    // The land seen from `left` (map pixels), the whole land's height in the window.
    void viewFrom(float left) { f.scene->setViewMap(sf::View(sf::FloatRect(left, 0.f, 960.f * 16.f / 9.f, 960.f))); }
    std::shared_ptr<gui::Group> shown() {
        return std::dynamic_pointer_cast<gui::Group>(f.scene->getInfoWindow().getWidget());
    }
    // The bubble's white 12 pixels above the shown widget's top-left corner, where an edge circle is centred.
    void expectBubbleAtCorner(const sf::Image& image) {
        const auto group = shown();
        ASSERT_TRUE(group);
        const sf::FloatRect r = rectOf(*group);
        EXPECT_EQ(at(image, r.left, r.top - 12.f), sf::Color::White);
    }
    void shoot(const char* name, const std::function<void(const sf::Image&)>& check) {
        const sf::Image image = picture(name);
        check(image);
    }

    land_support::LandFixture land{panels_support::sampleWidth, panels_support::sampleHeight};
    panels_support::SampleTiles tiles;
};

TEST_F(Pictures, Machine) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.assembler + sf::Vector2i(1, 1)));
    ASSERT_TRUE(shown());
    shoot("panels_info_machine.png", [&](const sf::Image& image) {
        expectBubbleAtCorner(image);
        const auto pb = shown()->get<FrameProgressBar>("pb");
        ASSERT_TRUE(pb);
        const sf::FloatRect r = rectOf(*pb);
        EXPECT_EQ(at(image, r.left + 0.1f * r.width, r.top + 0.2f * r.height), sf::Color(0, 255, 0));
    });
}

TEST_F(Pictures, Furnace) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.furnace + sf::Vector2i(1, 6)));
    ASSERT_TRUE(shown() && shown()->get("energy"));
    shoot("panels_info_furnace.png", [&](const sf::Image& image) { expectBubbleAtCorner(image); });
}

TEST_F(Pictures, Improver) {
    viewFrom(96.f * 8.f);
    f.scene->selectEntity(entityAt(tiles.improver + sf::Vector2i(4, 2)));
    ASSERT_TRUE(shown() && shown()->get("inputToImprove"));
    shoot("panels_info_improver.png", [&](const sf::Image& image) { expectBubbleAtCorner(image); });
}

TEST_F(Pictures, Chest) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.chest));
    ASSERT_TRUE(shown());
    const auto grid = shown()->get<InventoryList>("itemContainer");
    for (std::size_t i : {0u, 3u}) {
        const auto& tile = grid->getListDisplayed().at(i).picText;
        grid->onClick.emit(grid.get(), gui::Vector2f(tile.getPosition().x + 2.f, tile.getPosition().y + 2.f));
    }
    shown()->get<gui::Slider>("sliderPercentage")->setValue(35);
    shoot("panels_info_chest.png", [&](const sf::Image& image) { expectBubbleAtCorner(image); });
}

TEST_F(Pictures, CloudPopup) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.chest));
    ASSERT_TRUE(shown());
    const auto button = shown()->get<ComboButton>("btnCloudToChest");
    button->onClick.emit(button.get(), gui::Vector2f(1.f, 1.f));
    replies();
    shoot("panels_cloud_popup.png", [&](const sf::Image& image) {
        expectBubbleAtCorner(image);
        // The popup's vertical centre is the button's.
        const sf::FloatRect b = rectOf(*button);
        EXPECT_NE(at(image, b.left - 20.f, b.top + b.height / 2.f), at(image, b.left - 20.f, 20.f));
    });
}

TEST_F(Pictures, EntityPicker) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.chest));
    const auto grid = shown()->get<InventoryList>("itemContainer");
    const auto& tile = grid->getListDisplayed().at(0).picText;
    grid->onClick.emit(grid.get(), gui::Vector2f(tile.getPosition().x + 2.f, tile.getPosition().y + 2.f));
    Systems::InfoWindowChest::itemContainerChestToChest(entityAt(tiles.chest), *f.scene, reg());
    std::shared_ptr<EntityPicker> picker;
    for (const auto& w : GuiManager::get().getGui().getWidgets())
        if (auto p = std::dynamic_pointer_cast<EntityPicker>(w))
            picker = p;
    ASSERT_TRUE(picker);
    frame();
    // Pick the selected chest, whose outline is built: it turns green.
    const sf::Vector2f pick(96.f * static_cast<float>(tiles.chest.x) + 48.f,
                            96.f * static_cast<float>(tiles.chest.y) + 48.f);
    picker->onViewClicked({{0, 0}, pick});
    EXPECT_TRUE(picker->getButtonConfirm()->isEnabled());
    shoot("panels_entity_picker.png", [&](const sf::Image& image) {
        // The description bar: the translucent dark panel over the blurred land, neither opaque nor absent.
        const sf::FloatRect bar = rectOf(*picker);
        const sf::Color c = at(image, bar.left + 10.f, bar.top + 5.f);
        EXPECT_LT(c.r, 120);
        EXPECT_NE(c, sf::Color::Black);
    });
}

class VisitedPictures : public Pictures {
protected:
    VisitedPictures() : Pictures(VisitParam{std::string("owner"), std::nullopt}) {}
};

TEST_F(VisitedPictures, Chest) {
    viewFrom(0.f);
    f.scene->selectEntity(entityAt(tiles.chest));
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->getWidgets().size(), 2u);
    shoot("panels_info_chest_visited.png", [&](const sf::Image& image) { expectBubbleAtCorner(image); });
}

} // namespace
