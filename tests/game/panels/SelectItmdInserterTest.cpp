// The inserter item filter chooser: its tile grid and buttons at the opener's size and after resizes, what
// each choice emits, the item creator it opens, and its removal by the opener inside its own onSelect.
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"

#include "ItemChoiceSupport.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"

#include <gui/EditBox.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using panels_test::clickCentre;
using Choice = std::optional<ItemTypeMetaData>;

// Opens the protected scroll area to the tests and inherits the constructors, so the class under
// test runs unchanged. The lookups go by widget name and give null when the widget is not there,
// as picker() does before "More" is clicked.
class ProbeChooser : public SelectItmdInserter {
public:
    using SelectItmdInserter::m_sp;
    using SelectItmdInserter::SelectItmdInserter;

    // Under the tiles.
    ComboButton::Ptr more() const { return m_sp->get<ComboButton>("btnMore"); }
    ComboButton::Ptr creatorButton() const { return m_sp->get<ComboButton>("btnItemCreator"); }
    ItemTypePicker::Ptr picker() const { return m_sp->get<ItemTypePicker>("itemTypePicker"); }
    // Counts instead of only finding one, so a second picker added by another click on "More"
    // would show.
    std::size_t pickers() const {
        std::size_t n = 0;
        for (const auto& w : m_sp->getWidgets())
            n += std::dynamic_pointer_cast<ItemTypePicker>(w) != nullptr;
        return n;
    }
};

ItemTypeMetaData item(const char* id) {
    return ItemTypeMetaData(DataLoader::getItemType(id));
}

// At most 8, the length of the id list, since n is not checked.
std::vector<ItemTypeMetaData> candidates(std::size_t n) {
    const char* ids[] = {"LOG", "STONE", "IRON_ORE", "COPPER_ORE", "GOLD_ORE", "COAL", "ALU_ORE", "DIAMOND"};
    std::vector<ItemTypeMetaData> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(item(ids[i]));
    return out;
}

// The chooser is opened in a layer as the game opens it, and driven by clicks through the root.
// The helpers bring widgets into the scroll area's view and find the item creator, which opens as
// a layer of its own next to the chooser, not inside it.
class SelectItmdInserterTest : public panels_test::ItemWindowTest {
public:
    // As build mode opens it, with the single-string size; the close signal takes the layer off.
    static std::shared_ptr<ProbeChooser> open(const std::vector<ItemTypeMetaData>& list) {
        auto chooser = std::make_shared<ProbeChooser>(list);
        openWindow(chooser, chooser->onClose, {.size = gui::Layout2d("70%, 90%")});
        return chooser;
    }

    // Scrolls the area so that the widget's top shows near the area's top.
    static void scrollTo(ProbeChooser& chooser, const gui::Widget& widget) {
        // Both positions are on screen, so their difference is how far the widget is from the
        // area's top at the current scroll. Scrolled to 100 with the widget 300 below the top, the
        // new value is 100 + 300 - 10 = 390.
        const float offset = widget.getAbsolutePosition().y - chooser.m_sp->getAbsolutePosition().y;
        const float value = static_cast<float>(chooser.m_sp->getVerticalScrollbarValue()) + offset - 10;
        // Near the content's top the sum can fall below zero, which must not be converted to an
        // unsigned value.
        chooser.m_sp->setVerticalScrollbarValue(static_cast<unsigned int>(std::max(0.f, value)));
    }

    static ItemCreator::Ptr topCreator() {
        const auto layers = root().getWidgets();
        // Searched from the back, where the layer added last is. Null means no creator is open,
        // which the tests use as a check too.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if (auto creator = std::dynamic_pointer_cast<ItemCreator>(*it))
                return creator;
        return nullptr;
    }

    // Composes 5 gold items of the type in the open creator and confirms.
    static void composeAndConfirm(const char* id) {
        // An ASSERT here ends only this helper, not the calling test, which then fails on its own
        // checks as well.
        const auto creator = topCreator();
        ASSERT_TRUE(creator);
        const auto form = creator->get<gui::Container>("panelForm");
        // The overlay with the type picker is looked up only after this click, which opens it.
        clickCentre(root(), *form->get("tileItemType"));
        const auto overlay = form->get<gui::Container>("overlay");
        ASSERT_TRUE(overlay);
        const auto picker = overlay->get<ItemTypePicker>("itemTypePicker");
        ASSERT_TRUE(picker);
        // The choice is emitted directly rather than by unfolding a category and clicking a tile.
        // The form reacts to the signal in the same way.
        picker->onSelect.emit(picker.get(), DataLoader::getItemType(id));
        form->get<gui::EditBox>("editBoxNumber")->setText("5");
        clickCentre(root(), *form->get("btnQualityGold"));
        clickCentre(root(), *creator->get("btnConfirm"));
    }
};

TEST_F(SelectItmdInserterTest, TheSingleStringSizeIsSeventyByNinetyPercentCentred) {
    const auto chooser = open({});
    // 70 % of 1280 and 90 % of 720. The one string gives both sizes, and the window is centred
    // without a position being passed.
    EXPECT_EQ(chooser->getSize(), gui::Vector2f(896, 648));
    EXPECT_EQ(chooser->getAbsolutePosition() + chooser->getSize() / 2.f, gui::Vector2f(640, 360));
    EXPECT_EQ(chooser->getWidgetType(), "SelectItmdInserter");
}

TEST_F(SelectItmdInserterTest, TilesAreSquareWithEqualGapsAcrossAndDownAtAnySize) {
    struct Case {
        const char* what;
        gui::Vector2f rootSize;
        std::size_t candidates;
    };
    // The opener's size, then a wide and a tall window; with 8 candidates, two rows, the sixth candidate first
    // on the second.
    const Case cases[] = {
        {"the opener's size", {1280, 720}, 8},
        {"a wide window", {2400, 600}, 8},
        {"a tall window", {700, 1200}, 8},
        {"an empty list", {1280, 720}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the root at its own size, and every chooser must be opened at 1280
        // x 720 for the later resize to mean something.
        root().setSize({1280, 720});
        GuiManager::get().clear();
        const auto chooser = open(candidates(c.candidates));
        // Opened at one size, then resized: the layouts follow.
        root().setSize(c.rootSize);
        const auto& tiles = chooser->getTiles();
        // The "All" tile comes first, so there is one tile more than candidates, and it is there
        // even for an empty list.
        ASSERT_EQ(tiles.size(), c.candidates + 1);
        const gui::Vector2f area = chooser->m_sp->getInnerSize();
        // Two margins: mx is 2 % of the width and serves between tiles in both directions, my is 2
        // % of the height and serves above the first row and above the buttons. The wide and the
        // tall window make them differ clearly.
        const float mx = 0.02f * area.x;
        const float my = 0.02f * area.y;
        // Six tiles and seven gaps fill the width, the outer gaps included.
        const float w = (area.x - 7 * mx) / 6;
        // Where the content's corner is on screen. Taking it off absolute positions gives places
        // within the content, whatever the scroll position.
        const gui::Vector2f origin = tiles[0]->getAbsolutePosition() - tiles[0]->getPosition();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(tiles[i]->getSize().x, w, 0.01f);
            EXPECT_NEAR(tiles[i]->getSize().y, w, 0.01f);
            EXPECT_NEAR(tiles[i]->getPosition().x, mx + static_cast<float>(i % 6) * (w + mx), 0.01f);
        }
        EXPECT_NEAR(tiles[0]->getPosition().y, my, 0.01f);
        // Nine tiles make a full row and three more, so index 8 is the last one on the second row.
        // The empty list has only "All" and skips this part.
        if (tiles.size() > 6) {
            EXPECT_NEAR(tiles[6]->getPosition().x, mx, 0.01f);
            // Rows never overlap: the gap down is the gap across.
            EXPECT_NEAR(tiles[6]->getPosition().y, tiles[0]->getPosition().y + tiles[0]->getSize().y + mx, 0.01f);
            EXPECT_NEAR(tiles[8]->getPosition().y, tiles[6]->getPosition().y, 0.01f);
        }
        const auto more = chooser->more();
        const auto& last = *tiles.back();
        EXPECT_NEAR(more->getSize().x, 0.3f * area.x, 0.01f);
        EXPECT_NEAR(more->getSize().y, 36, 0.01f);
        // The button's own middle is at the middle of the area. The creator button stands to its
        // right and does not shift it.
        EXPECT_NEAR(more->getAbsolutePosition().x - origin.x + more->getSize().x / 2, area.x / 2, 0.01f);
        // Measured from the last tile, so with an empty list the button follows directly below
        // "All".
        EXPECT_NEAR(more->getAbsolutePosition().y - origin.y, last.getPosition().y + last.getSize().y + my, 0.01f);
        const auto item = chooser->creatorButton();
        EXPECT_NEAR(item->getSize().y, 54, 0.01f);
        EXPECT_NEAR(item->getSize().x, 54, 0.01f);
        EXPECT_NEAR(item->getAbsolutePosition().x, more->getAbsolutePosition().x + more->getSize().x + mx, 0.01f);
        // The two heights differ, 54 and 36, so their middles are compared: 27 and 18 below their
        // tops.
        EXPECT_NEAR(item->getAbsolutePosition().y + 27, more->getAbsolutePosition().y + 18, 0.01f);
    }
}

TEST_F(SelectItmdInserterTest, EachChoiceEmitsItsFilter) {
    // The same item twice gives two tiles.
    std::vector<ItemTypeMetaData> list{item("LOG"), item("STONE"), item("LOG")};
    // Only the stone carries a quality, so its tile shows whether metadata reaches the emitted
    // filter.
    list[1].m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    const auto chooser = open(list);
    std::vector<Choice> selected;
    int closed = 0;
    chooser->onSelect.connect([&](const Choice& choice) { selected.push_back(choice); });
    chooser->onClose.connect([&] { ++closed; });
    // No count appears here: the creator makes a stack of 5, but the chooser passes on only its
    // type and metadata.
    ItemTypeMetaData goldPlate = item("IRON_PLATE");
    goldPlate.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};

    struct Action {
        const char* what;
        std::function<void()> run;
        std::vector<Choice> selected;
        std::size_t pickers;
        bool creatorOpen;
    };
    // The index is captured by value because the returned function runs later, when this parameter
    // is gone. Tile 0 is "All", so tile i stands for candidate i - 1.
    const auto clickTile = [&](std::size_t i) { return [&, i] { clickCentre(root(), *chooser->getTiles()[i]); }; };
    // The actions run in order on one chooser and depend on those before. "More" adds the type
    // picker, which then stays, so the count is 1 from there on, and opening or cancelling the
    // creator must leave it so.
    const Action actions[] = {
        {"All", clickTile(0), {std::nullopt}, 0, false},
        {"a candidate with metadata", clickTile(2), {list[1]}, 0, false},
        {"the first LOG", clickTile(1), {item("LOG")}, 0, false},
        {"the second LOG", clickTile(3), {item("LOG")}, 0, false},
        {"All again", clickTile(0), {std::nullopt}, 0, false},
        {"More", [&] { clickCentre(root(), *chooser->more()); }, {}, 1, false},
        {"a type picked below",
         [&] {
             const auto picker = chooser->picker();
             ASSERT_TRUE(picker);
             const auto group = picker->get<gui::Group>(DataLoader::getItemType("IRON_PLATE")->getCate()->getId());
             ASSERT_TRUE(group);
             // The picker hangs below the tiles and may be out of view, where a click would miss
             // it. The tile needs a scroll of its own, since it appears only once the category is
             // unfolded.
             scrollTo(*chooser, *group);
             clickCentre(root(), *group->get("rowCategory"));
             const auto tile = group->get("IRON_PLATE");
             ASSERT_TRUE(tile) << "the category unfolded";
             scrollTo(*chooser, *tile);
             clickCentre(root(), *tile);
         },
         {item("IRON_PLATE")},
         1,
         false},
        {"More a second time",
         [&] {
             // Back to the top, because picking a type scrolled the button away. It is disabled by
             // now, so the click must neither add a picker nor emit.
             chooser->m_sp->setVerticalScrollbarValue(0);
             clickCentre(root(), *chooser->more());
         },
         {},
         1,
         false},
        {"the creator button", [&] { clickCentre(root(), *chooser->creatorButton()); }, {}, 1, true},
        {"cancelling the creator",
         [&] {
             const auto cancel = topCreator()->get("btnCancel");
             ASSERT_TRUE(cancel);
             clickCentre(root(), *cancel);
         },
         {},
         1,
         false},
        {"a composed stack of 5 gold plates",
         [&] {
             clickCentre(root(), *chooser->creatorButton());
             composeAndConfirm("IRON_PLATE");
         },
         {goldPlate},
         1,
         false},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        selected.clear();
        a.run();
        // A choice of "All" is one entry holding an empty filter, which is not the same as no
        // entry at all.
        EXPECT_EQ(selected, a.selected);
        EXPECT_EQ(chooser->pickers(), a.pickers);
        EXPECT_EQ(chooser->more()->isEnabled(), a.pickers == 0);
        EXPECT_EQ(topCreator() != nullptr, a.creatorOpen);
        EXPECT_EQ(closed, 0);
    }
    // Closing emits onClose and no choice.
    selected.clear();
    // No creator is open at this point, so Escape goes to the chooser. It must emit the close
    // signal once and no empty filter, which would read as "All".
    root().handleEvent(gui_support::key(sf::Keyboard::Escape));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(&chooser->getSignal("onSelect"), &chooser->onSelect);
}

TEST_F(SelectItmdInserterTest, TheConfirmedItemIsEmittedBeforeTheCreatorGoes) {
    const auto chooser = open({item("LOG")});
    bool creatorShownAtEmission = false;
    // Looked up inside the handler, because after the click the creator is gone in any case and
    // the order could no longer be seen.
    chooser->onSelect.connect([&] { creatorShownAtEmission = topCreator() != nullptr; });
    clickCentre(root(), *chooser->creatorButton());
    // Held weakly, so that the test does not itself keep the creator alive past its layer.
    std::weak_ptr<ItemCreator> creator = topCreator();
    composeAndConfirm("COAL");
    EXPECT_TRUE(creatorShownAtEmission);
    EXPECT_FALSE(topCreator());
    EXPECT_TRUE(creator.expired()) << "the creator's layer was its only owner";
}

// The opener takes the chooser off and drops it inside its onSelect: nothing of the chooser may be used after
// the emission (the sanitizer build reports any use).
TEST_F(SelectItmdInserterTest, RemovedAndReleasedInItsOwnSelection) {
    // The test holds the chooser only while it finds what to click.
    const auto centre = [](const std::weak_ptr<ProbeChooser>& weak,
                           const std::function<gui::Widget::Ptr(ProbeChooser&)>& of) {
        // The strong pointer ends with this function, before the click is made. Held any longer,
        // it would keep the chooser alive through its own removal and hide a use after the
        // emission.
        const auto chooser = weak.lock();
        return panels_test::centreOf(*of(*chooser));
    };
    const auto clickAt = [](gui::Vector2f at) {
        gui_support::click(root(), static_cast<int>(at.x), static_cast<int>(at.y));
    };
    struct Case {
        const char* what;
        std::function<void(const std::weak_ptr<ProbeChooser>&)> choose;
    };
    // The first two choices are emitted from a tile's click, the third from the creator's confirm,
    // where the chooser goes while another window's handler is still running.
    const Case cases[] = {
        {"a tile click",
         [&](const std::weak_ptr<ProbeChooser>& w) {
             clickAt(centre(w, [](ProbeChooser& c) { return c.getTiles()[1]; }));
         }},
        {"the All tile",
         [&](const std::weak_ptr<ProbeChooser>& w) {
             clickAt(centre(w, [](ProbeChooser& c) { return c.getTiles()[0]; }));
         }},
        {"the creator's confirm",
         [&](const std::weak_ptr<ProbeChooser>& w) {
             clickAt(centre(w, [](ProbeChooser& c) { return c.creatorButton(); }));
             composeAndConfirm("GEAR");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        std::weak_ptr<ProbeChooser> weak;
        int selections = 0;
        {
            auto chooser = open({item("LOG")});
            weak = chooser;
            // The handler holds the chooser weakly. A shared pointer stored in the chooser's own
            // signal would form a cycle, and the chooser would not be released.
            chooser->onSelect.connect([&, w = std::weak_ptr<ProbeChooser>(chooser)] {
                ++selections;
                // The locked pointer keeps the chooser alive during the removal and lets go at the
                // end of this statement, so the last owner goes while the selection is being
                // handled.
                if (const auto held = w.lock())
                    GuiManager::get().removeLayer(held);
            });
        }
        ASSERT_FALSE(weak.expired()) << "its layer holds it";
        c.choose(weak);
        // Exactly one: the removal must neither lose the selection nor cause a second one.
        EXPECT_EQ(selections, 1);
        EXPECT_TRUE(weak.expired());
        // In the third case the creator must close as well, although the chooser that opened it is
        // already gone.
        EXPECT_FALSE(topCreator());
        EXPECT_TRUE(root().getWidgets().size() <= 1u) << "only the toasts' group is left";
    }
}

// The type picker and the creator are both open when the GUI is cleared, so the handlers tying
// them to the chooser exist. A shared pointer in one of them would keep a window alive.
TEST_F(SelectItmdInserterTest, NoChooserLeaksThroughItsHandlers) {
    std::weak_ptr<ProbeChooser> weak;
    std::weak_ptr<ItemCreator> creator;
    {
        const auto chooser = open({item("LOG"), item("COAL")});
        clickCentre(root(), *chooser->more());
        clickCentre(root(), *chooser->creatorButton());
        creator = topCreator();
        weak = chooser;
    }
    // Cleared only after the local handle is gone, so the layers are the last owners and both
    // windows must end here.
    GuiManager::get().clear();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(creator.expired());
}

} // namespace
