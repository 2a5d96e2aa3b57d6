// The chest group: which buttons the selection shows, the slider's label, the visited form, the selection
// through the land's refreshes, and the encyclopedia button.
#include "ChestFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Systems/InfoWindowChest.hpp"
#include "Systems/InfoWindowWidgets.hpp"

#include <ostream>

namespace {

using panels_test::ChestScene;

// The four buttons whose visibility depends on the selection. btnCloudToChest is left out because
// it shows with or without one.
struct Visible {
    bool chestToCloud, chestToChest, destroy, encyclopedia;
    bool operator==(const Visible&) const = default;
};
// Lets a failed comparison print four digits in member order, for example 1110 for two selected
// tiles.
std::ostream& operator<<(std::ostream& os, const Visible& v) {
    return os << v.chestToCloud << v.chestToChest << v.destroy << v.encyclopedia;
}

class ChestGroup : public ChestScene {
protected:
    // Looks the buttons up at each call and uses them unchecked, so it needs a group that has all
    // four, unlike the visited form.
    Visible visible() {
        return {button("btnChestToCloud")->isVisible(), chestToChest()->isVisible(), destroy()->isVisible(),
                encyclopedia()->isVisible()};
    }
};

TEST_F(ChestGroup, TheSelectionShowsTheButtons) {
    ASSERT_TRUE(grid());
    ASSERT_EQ(grid()->getListDisplayed().size(), 2u);
    EXPECT_TRUE(button("btnCloudToChest")->isVisible());
    EXPECT_EQ(visible(), (Visible{false, false, false, false}));
    toggle(*grid(), 0);
    EXPECT_EQ(visible(), (Visible{true, true, true, true}));
    // With two item tiles selected the transfers and the destruction stay available, but the
    // encyclopedia needs a single one.
    toggle(*grid(), 1);
    EXPECT_EQ(visible(), (Visible{true, true, true, false}));
    // Leaves LOG alone selected, so the encyclopedia button returns for whichever tile remains and
    // not just for the first.
    toggle(*grid(), 0);
    EXPECT_EQ(visible(), (Visible{true, true, true, true}));
    toggle(*grid(), 1);
    EXPECT_EQ(visible(), (Visible{false, false, false, false}));
    EXPECT_TRUE(button("btnCloudToChest")->isVisible());
}

TEST_F(ChestGroup, TheSliderLabelAndANewGroupStartingAtAHundred) {
    const auto label = shownWidget<gui::Label>("labelPercentage");
    ASSERT_TRUE(label && slider());
    EXPECT_EQ(label->getText().toStdString(), "100%");
    EXPECT_FLOAT_EQ(slider()->getValue(), 100.f);
    // Setting the value in code has to update the label too, without any mouse input.
    slider()->setValue(35);
    EXPECT_EQ(label->getText().toStdString(), "35%");
    // Placed on the slider's left end and vertical centre, with origin (1, 0.5).
    EXPECT_FLOAT_EQ(label->getPosition().x, slider()->getPosition().x);
    EXPECT_FLOAT_EQ(label->getPosition().y, slider()->getPosition().y + slider()->getSize().y / 2.f);
    EXPECT_EQ(label->getOrigin(), gui::Vector2f(1.f, 0.5f));
    // Showing the other chest and coming back replaces the group. The label is therefore looked up
    // again below, since the pointer held above belongs to the earlier group.
    f.scene->selectEntity(target());
    f.scene->selectEntity(source());
    EXPECT_EQ(shownWidget<gui::Label>("labelPercentage")->getText().toStdString(), "100%");
    EXPECT_FLOAT_EQ(slider()->getValue(), 100.f);
}

TEST_F(ChestGroup, ASelectionSurvivesACountChangeAndIsLostWhenTheStacksShift) {
    toggle(*grid(), 1); // LOG
    Systems::InfoWindowWidgets hooks;
    // The 5 logs join the stack of 10, so the grid keeps two tiles and LOG stays at index 1 with
    // 15.
    inv(source()).addItem(ItemStack(land_support::item("LOG"), 5));
    hooks.resyncContainer(*shown(), inv(source()));
    ASSERT_EQ(grid()->getListDisplayed().size(), 2u);
    EXPECT_TRUE(grid()->getListDisplayed()[1].selected);
    EXPECT_EQ(grid()->getListDisplayed()[1].data.getNb(), 15u);

    // Taking all 7 plates empties the first stack, and the stone then lands behind the logs. The
    // selection must neither follow LOG to its new index nor pass to the different item at the old
    // one.
    inv(source()).removeItems(Inventory({ItemStack(land_support::item("IRON_PLATE"), 7)}, std::nullopt));
    inv(source()).addItem(ItemStack(land_support::item("STONE"), 2));
    hooks.resyncContainer(*shown(), inv(source()));
    // LOG moved to index 0, STONE came to the selected index: nothing is selected.
    EXPECT_FALSE(grid()->getListDisplayed()[0].selected);
    EXPECT_FALSE(grid()->getListDisplayed()[1].selected);
}

// On a short, wide window the group is narrowed so that it and its buttons stay inside the window; where it fits,
// it keeps its 30 % of the width.
TEST_F(ChestGroup, StaysWithinShortWideWindows) {
    gui::Gui& root = GuiManager::get().getGui();
    for (const gui::Vector2f size :
         {gui::Vector2f{1280, 720}, gui::Vector2f{1280, 480}, gui::Vector2f{1920, 600}, gui::Vector2f{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        root.setSize(size);
        // Fetched after each resize, so the measurements are of the group as laid out for this
        // size.
        const auto group = shown();
        ASSERT_TRUE(group);
        const float bottom = group->getAbsolutePosition().y + group->getSize().y;
        EXPECT_LE(bottom, size.y);
        EXPECT_GE(group->getAbsolutePosition().x, 0.f);
        for (const auto& child : group->getWidgets()) {
            if (std::dynamic_pointer_cast<ComboButton>(child)) {
                EXPECT_LE(child->getAbsolutePosition().y + child->getSize().y, size.y);
            }
        }
        // True where the full width fits. At 1280 x 720 it is 480 + 50.4 = 530.4 against 648, so
        // the width must be 384. At 1280 x 480 it is 513.6 against 432, so the group may be
        // narrower and just the bounds above apply.
        if (0.3f * size.x * 1.25f + 0.07f * size.y <= 0.9f * size.y) {
            EXPECT_FLOAT_EQ(group->getSize().x, 0.3f * size.x);
        }
    }
    // The GUI belongs to the GuiManager singleton, so the last size of the loop would otherwise
    // outlive this test.
    root.setSize({1280, 720});
}

TEST_F(ChestGroup, TheEncyclopediaOpensOnTheItemTypesPage) {
    toggle(*grid(), 0);
    const std::size_t before = panels_test::layers().size();
    press(encyclopedia());
    const auto all = panels_test::layers();
    ASSERT_EQ(all.size(), before + 1);
    const auto book = std::dynamic_pointer_cast<Encyclopedia>(all.back());
    ASSERT_TRUE(book);
    // The book must open at the page of the selected item, not merely open.
    EXPECT_EQ(book->getCurrentRoute(), Encyclopedia::getRouteFor(land_support::item("IRON_PLATE").getIT()));
    EXPECT_TRUE(GuiManager::get().needBlurBackground());
    // Closing goes through the signal, and its handler has to take the layer off again.
    book->onClose.emit(book.get());
    EXPECT_EQ(panels_test::layers().size(), before);
}

// An inserter carries items from the shown chest to the other one: the shown grid follows through the scene's
// hooks, keeping the selected tile selected while its count drops.
class FedChest : public ChestScene {
protected:
    // ChestScene calls this before it opens the land, so the inserter from the source to the
    // target is there from the first frame.
    void extend(land_support::LandFixture& l) override { l.connect({1, 1}, {4, 1}); }
};

TEST_F(FedChest, TheLandRefreshesTheShownGrid) {
    toggle(*grid(), 0);
    ASSERT_EQ(grid()->getListDisplayed()[0].data.getNb(), 7u);
    // Runs frames until the first delivery and gives up after 300, so a stuck inserter fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 300 && inv(target()).getItemsWithConstraint().empty(); ++i)
        frame();
    ASSERT_FALSE(inv(target()).getItemsWithConstraint().empty()) << "the inserter delivered";
    const auto& shownTiles = grid()->getListDisplayed();
    ASSERT_EQ(shownTiles.size(), inv(source()).getItemsWithConstraint().size());
    // Compared tile by tile with the live inventory, which shows that the refresh came from the
    // frames alone: this test never calls the hooks itself.
    for (std::size_t i = 0; i < shownTiles.size(); ++i)
        EXPECT_EQ(shownTiles[i].data.getNb(), inv(source()).getItemsWithConstraint()[i].getNb());
    // Holds in both outcomes: while plates remain, tile 0 is still selected; if they had all been
    // carried off, LOG would have moved to index 0 and must not be selected.
    EXPECT_EQ(shownTiles[0].selected, shownTiles[0].data.getIT()->getTypeEnum() == "IRON_PLATE");
}

class VisitedChest : public ChestScene {
protected:
    // Opens the same two chests as a visit to another owner's land.
    VisitedChest() : ChestScene(VisitParam{std::string("owner"), std::nullopt}) {}
};

TEST_F(VisitedChest, HoldsTheGridAndTheEncyclopediaButtonOnly) {
    const auto group = shown();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->get("itemContainer"));
    // Looked up by name in the group: these widgets must be absent, not just hidden.
    for (const char* name : {"labelPercentage", "sliderPercentage", "btnCloudToChest", "btnChestToCloud",
                             "btnChestToChest", "btnDestroyItems"})
        EXPECT_FALSE(group->get(name)) << name;
    toggle(*grid(), 0);
    ASSERT_TRUE(encyclopedia());
    EXPECT_TRUE(encyclopedia()->isVisible());
    // Nothing to transfer from: the handlers find no slider or button.
    const std::size_t before = panels_test::layers().size();
    // Called directly, since the visited group has no buttons to press. Neither call may open a
    // layer or send a request.
    Systems::InfoWindowChest::itemContainerCloudToChest(source(), *f.scene, reg());
    Systems::InfoWindowChest::itemContainerChestToCloud(source(), *f.scene, reg());
    EXPECT_EQ(panels_test::layers().size(), before);
    EXPECT_TRUE(routes().empty());
}

} // namespace
