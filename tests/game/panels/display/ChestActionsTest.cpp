// Chest to chest through the entity picker, and destruction through the choice dialog: local changes, saved once,
// or refused with a toast and nothing moved.
#include "ChestFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"

namespace {

using panels_support::routeSave;
using panels_test::layers;
using panels_test::stacks;

using Stacks = std::vector<std::pair<std::string, std::uint32_t>>;
// What ChestScene puts into the source chest, in stored order: tile 0 of the grid is the plates,
// tile 1 the logs.
const Stacks initial{{"IRON_PLATE", 7}, {"LOG", 10}};

// Aims at the centre of a tile 96 units wide: tile (4, 1) gives 96 x 4 + 48 = 432 and 96 x 1 + 48
// = 144. The event carries the same point as whole numbers and as floats.
ClickEvent onTile(sf::Vector2i tile) {
    const sf::Vector2f p(96.f * static_cast<float>(tile.x) + 48.f, 96.f * static_cast<float>(tile.y) + 48.f);
    return {{static_cast<int>(p.x), static_cast<int>(p.y)}, p};
}

class ChestActions : public panels_test::ChestScene {
protected:
    // Null when the top layer is something else, which is how the tests see that the picker has
    // closed.
    std::shared_ptr<EntityPicker> picker() { return std::dynamic_pointer_cast<EntityPicker>(layers().back()); }
    std::shared_ptr<DialogWindowChoice> dialog() {
        return std::dynamic_pointer_cast<DialogWindowChoice>(layers().back());
    }
    // Opens the picker on the first tile (IRON_PLATE) at the slider's value.
    std::shared_ptr<EntityPicker> openPicker(float percent = 100.f) {
        // This flips the tile, so it must be unselected on entry, or the picker would be opened
        // without the plates.
        toggle(*grid(), 0);
        slider()->setValue(percent);
        press(chestToChest());
        auto p = picker();
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the pointer again before using it.
        EXPECT_TRUE(p);
        return p;
    }
    void pickAndConfirm(const std::shared_ptr<EntityPicker>& p, sf::Vector2i tile) {
        p->onViewClicked(onTile(tile));
        p->callbackConfirm();
    }
};

TEST_F(ChestActions, MovingToAnotherChestMovesTheWholeAmountAndSavesOnce) {
    const std::size_t before = layers().size();
    auto p = openPicker(50.f);
    ASSERT_TRUE(p);
    EXPECT_TRUE(GuiManager::get().needBlurBackground());
    EXPECT_FALSE(GuiManager::get().acceptEventBackground());
    pickAndConfirm(p, {4, 1});
    EXPECT_EQ(layers().size(), before);
    // Half of 7 is 3.5, truncated to 3 moved, so 4 stay.
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 4}, {"LOG", 10}}));
    EXPECT_EQ(stacks(inv(target())), (Stacks{{"IRON_PLATE", 3}}));
    EXPECT_EQ(grid()->getListDisplayed()[0].data.getNb(), 4u);
    EXPECT_TRUE(grid()->getSelectedItems().getItemsWithConstraint().empty());
    // Two chests changed, yet a single save request is expected.
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ChestActions, RefusedMovesChangeNoChest) {
    struct Case {
        const char* name;
        // Runs between opening the picker and confirming, to change the land under an amount that
        // was already chosen.
        std::function<void(ChestActions&)> meanwhile;
        sf::Vector2i target;
        std::vector<std::string> toasts;
    };
    const std::vector<Case> cases{
        {"the same chest", [](ChestActions&) {}, {1, 1}, {}},
        // The source keeps 2 of its 7 plates; the last case fills the target.
        {"a source emptied while the picker was open",
         [](ChestActions& t) {
             t.inv(t.source()).removeItems(Inventory({ItemStack(land_support::item("IRON_PLATE"), 5)}, std::nullopt));
         },
         {4, 1},
         {"The container no longer contains the items"}},
        {"a target with room for part only",
         [](ChestActions& t) {
             Inventory& to = t.inv(t.target());
             // Full capacity in logs, slots times stack size; the next line stops 100 short of it.
             // The dereference needs a chest with a slot limit.
             const std::uint32_t room = *to.getMaxSlot() * land_support::item("LOG").getIT()->getMaxStack();
             to.addItem(ItemStack(land_support::item("LOG"), room - 100));
             // One plate still fits the last stack; the two moved do not.
             to.addItem(ItemStack(land_support::item("IRON_PLATE"), 99));
         },
         {4, 1},
         {"This item container cannot accept these items"}},
    };
    // The cases share one land and run in order, so the plates removed by the second are still
    // gone in the third.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        auto p = openPicker();
        ASSERT_TRUE(p);
        c.meanwhile(*this);
        // Taken after the change made meanwhile, so the comparison below shows the effect of
        // confirming alone.
        const Stacks from = stacks(inv(source()));
        const Stacks to = stacks(inv(target()));
        pickAndConfirm(p, c.target);
        EXPECT_FALSE(picker());
        EXPECT_EQ(stacks(inv(source())), from);
        EXPECT_EQ(stacks(inv(target())), to);
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(countOf(routeSave), 0u);
        // openPicker toggles tile 0, so a selection left over from this case would be switched off
        // by the next one.
        grid()->deselectNoCallbacks();
    }
}

TEST_F(ChestActions, CancellingThePickerChangesNothing) {
    auto p = openPicker();
    // A target is picked first, so cancelling has a pending choice to drop.
    p->onViewClicked(onTile({4, 1}));
    p->callbackCancel();
    EXPECT_FALSE(picker());
    EXPECT_EQ(stacks(inv(source())), initial);
    EXPECT_EQ(countOf(routeSave), 0u);
}

TEST_F(ChestActions, DestroyOnYesAtTheAnswersAmountAndNothingOnNo) {
    toggle(*grid(), 1); // LOG, 10
    slider()->setValue(50);
    const std::size_t before = layers().size();
    press(destroy());
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getText().toStdString(), "Are you sure you want to destroy these items?");
    // Choice 1 is No and choice 0, emitted further down, is Yes.
    d->onChoice.emit(d.get(), 1);
    EXPECT_EQ(layers().size(), before);
    EXPECT_EQ(stacks(inv(source())), initial);
    EXPECT_EQ(countOf(routeSave), 0u);

    // The selection and the slider are not set again: they must have survived the No for half of
    // the 10 logs to go.
    press(destroy());
    d = dialog();
    ASSERT_TRUE(d);
    d->onChoice.emit(d.get(), 0);
    EXPECT_EQ(layers().size(), before);
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 7}, {"LOG", 5}}));
    EXPECT_TRUE(grid()->getSelectedItems().getItemsWithConstraint().empty());
    EXPECT_EQ(countOf(routeSave), 1u);
    // The dialog is released with its layer: its handler holds it weakly.
    std::weak_ptr<DialogWindowChoice> weak = d;
    // Drops the test's own pointer, so the weak one expires only if nothing else still owns the
    // dialog.
    d.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
