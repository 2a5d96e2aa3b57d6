// The cloud storage panel through the scripted transport: its loading and busy states, the bottom bar, the scaled
// amount, destruction, the move into a chest (the chest changed only after acceptance) and the two sales, each
// flow as a scripted sequence with the requests, the land, the panel, the saves and the toasts after the replies.
#include "ChestFixture.hpp"

#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/Panel/CloudStorageExpl/CloudStorageExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/CloudStoragePanel.hpp"

#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

namespace {

using panels_support::routeAdd;
using panels_support::routeSave;
using panels_support::routeStorage;
using panels_support::routeTake;
using panels_support::Stack;
using panels_support::storageBody;
using panels_test::invBody;
using panels_test::layers;
using panels_test::stacks;
using Stacks = std::vector<std::pair<std::string, std::uint32_t>>;

// The panel's children, by name.
using Child = const char*;
// The names under which the panel holds its children. A lookup by a name the panel does not know
// gives null, so a renamed child shows up first in the loading test, which asserts that every
// entry of kChildren exists.
constexpr Child Close = "btnClose", Title = "labelName", Help = "btnHelp", Slider = "sliderPercentage",
                Percentage = "labelPercentage", ToChest = "btnCloudToChest", Sell = "btnSellItems",
                Destroy = "btnDestroyItems", Encyclo = "btnEncyclopedia", Grid = "gridItems";
constexpr Child kChildren[] = {Close, Title, Help, Slider, Percentage, ToChest, Sell, Destroy, Encyclo, Grid};

// Gives the last entry of the layer list as a T, or null when there are no layers or the last one
// is of another type. The tests use it both to fetch a window that has just opened and, with the
// panel's own type, to show that nothing opened over it.
template <class T> std::shared_ptr<T> topLayerOf() {
    const auto all = layers();
    return all.empty() ? nullptr : std::dynamic_pointer_cast<T>(all.back());
}

// Base of the tests here: a land with one chest at {1, 1} holding 10 LOG, and a transport that
// keeps the storage, take and add requests waiting until a test answers them. The helpers drive
// the widgets through their signals and read the result back from the panel, the layers and the
// registry.
class StoragePanel : public panels_support::PanelsScene {
protected:
    void SetUp() override {
        PanelsScene::SetUp();
        // The three routes are held before the land opens, so a request to them stays pending and
        // a test can look at the busy state in between. Saves are not held; the tests only count
        // them.
        client.hold(routeStorage);
        client.hold(routeTake);
        client.hold(routeAdd);
        // The chest is filled before open(), so its 10 LOG belong to the opened land from the
        // start; later expectations on the chest's content build on them.
        auto& c = land.reg().get<C_ItemContainer>(land.place(PresetEntity::CHEST, {1, 1}));
        c.m_inv.addItem(ItemStack(land_support::item("LOG"), 10));
        open(land);
    }

    // Opens the panel; with a storage, answers its first fetch.
    void openPanel(const std::optional<std::vector<Stack>>& storage = std::nullopt, std::uint32_t slots = 50) {
        f.scene->launchCloudStorage();
        panel = f.scene->getCloudStoragePanel();
        // A failed assertion in a helper only leaves the helper, not the test that called it.
        ASSERT_TRUE(panel);
        // Only nullopt leaves the fetch waiting; an empty vector is still a reply, one with no
        // stacks.
        if (storage) {
            completeLast(routeStorage, storageBody(*storage, slots));
            replies();
        }
    }
    gui::Widget::Ptr child(Child c) const { return panel->get(c); }
    // Looked up afresh at each call, so a null result means the popup is no longer a child of the
    // panel, even if a test still holds a pointer to it.
    std::shared_ptr<gui::Panel> popup() const { return panel->get<gui::Panel>("popupSell"); }
    std::shared_ptr<CloudStorageList> grid() const { return std::dynamic_pointer_cast<CloudStorageList>(child(Grid)); }
    std::shared_ptr<gui::Slider> slider() const { return panel->get<gui::Slider>("sliderPercentage"); }
    std::string title() const { return panel->getTitle()->getText().toStdString(); }
    bool isOnTheStack(const gui::Widget::Ptr& w) const {
        const auto all = layers();
        return std::find(all.begin(), all.end(), w) != all.end();
    }
    // Toggles a tile as a click on it does.
    void toggle(std::size_t index) {
        // The index is that of the displayed list. The click lands 2 pixels inside the tile's
        // corner and the grid itself finds the tile from that position. A second call on the same
        // index takes the tile out of the selection again.
        const auto g = grid();
        const auto& tile = g->getListDisplayed().at(index).picText;
        g->onClick.emit(g.get(), gui::Vector2f(tile.getPosition().x + 2.f, tile.getPosition().y + 2.f));
    }
    // Emits the button's signal directly instead of sending a mouse event, so the handler runs
    // even when the button is disabled. What a press does in the busy state is therefore decided
    // by the panel's own handling.
    static void press(const gui::Widget::Ptr& w) {
        auto b = std::dynamic_pointer_cast<ComboButton>(w);
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
    }
    // True when every direct child has the given state. The two calls are not opposites: with some
    // children enabled and others not, both childrenEnabled(true) and childrenEnabled(false) are
    // false, so a half-disabled panel fails either expectation.
    bool childrenEnabled(bool enabled) const {
        for (const auto& w : panel->getWidgets())
            if (w->isEnabled() != enabled)
                return false;
        return true;
    }
    ecs::entity chest() { return entityAt({1, 1}); }
    // A reference into the opened land's registry: tests read the chest through it and also refill
    // it in place while a request waits.
    Inventory& chestInv() { return reg().get<C_ItemContainer>(chest()).m_inv; }

    land_support::LandFixture land{16, 10};
    // A shared owner of the panel. Tests about a released panel must reset it, or the panel would
    // outlive its scene and its layer.
    Systems::CloudStoragePanel::Ptr panel;
};

TEST_F(StoragePanel, LoadsDisabledAndUnclosableThenShowsItsCount) {
    openPanel();
    for (Child c : kChildren)
        ASSERT_TRUE(child(c)) << c;
    EXPECT_EQ(panel->getSize(), gui::Vector2f(1088.f, 612.f));
    EXPECT_EQ(title(), "Cloud storage (loading)");
    // The panel itself stays enabled while it loads; only its children are disabled.
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(childrenEnabled(false));
    EXPECT_TRUE(grid()->getListDisplayed().empty());
    for (Child c : {Slider, Percentage, ToChest, Sell, Destroy, Encyclo})
        EXPECT_FALSE(child(c)->isVisible()) << c;
    // Neither the close button nor Escape closes it while the fetch waits.
    press(child(Close));
    // The key is given to the panel with the focus set, so a missing focus cannot be the reason
    // why Escape does nothing.
    panel->setFocused(true);
    panel->keyPressed({sf::Keyboard::Escape});
    EXPECT_TRUE(isOnTheStack(panel));
    EXPECT_EQ(f.scene->getCloudStoragePanel(), panel);

    // 9 plates, 1 reserved coal, 1 later coal and 1 gear make 12 stacks. The title counts stacks,
    // not items, including those that cannot be taken yet, and equal stacks keep a tile each:
    // hence 12/40 and 12 tiles.
    std::vector<Stack> twelve;
    for (int i = 0; i < 9; ++i)
        twelve.emplace_back("IRON_PLATE", 10);
    twelve.emplace_back("COAL", 5, std::nullopt);  // reserved
    twelve.emplace_back("COAL", 5, 5'000'000'000); // later
    twelve.emplace_back("GEAR", 2);
    completeLast(routeStorage, storageBody(twelve, 40));
    replies();
    EXPECT_EQ(title(), "Cloud storage 12/40");
    EXPECT_EQ(grid()->getListDisplayed().size(), 12u);
    EXPECT_TRUE(childrenEnabled(true));
    // The same press that did nothing during the fetch now closes the panel, and the scene forgets
    // it as well.
    press(child(Close));
    EXPECT_FALSE(isOnTheStack(panel));
    EXPECT_EQ(f.scene->getCloudStoragePanel(), nullptr);
}

TEST_F(StoragePanel, AFailedFetchLeavesTheLoadingTitleAndEnablesThePanel) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> toasts;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"refused", R"({"error":"Storage busy"})", {"Error in getting storage"}, "Error: Storage busy"},
        {"not JSON", "<html>", {"Error in getting storage"}, nullptr},
        // A fill without a readable storage is told as every storage fill tells it.
        {"an unknown item",
         R"({"server_time":{"us":1},"storage":{"nb_slot":3,"stacks":[{"is":{"id":"NOPE"}}]}})",
         {"Error in getting storage"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the host recorded, so the toasts compared below are those of this case
        // alone.
        client.host().clear();
        openPanel();
        completeLast(routeStorage, c.body);
        replies();
        EXPECT_EQ(title(), "Cloud storage (loading)");
        EXPECT_TRUE(grid()->getListDisplayed().empty());
        // The children come back although nothing was loaded; otherwise the panel could not be
        // closed after a failed fetch.
        EXPECT_TRUE(childrenEnabled(true));
        EXPECT_EQ(toasts(), c.toasts);
        // A null text means that the log is not checked for this case, not that nothing is logged.
        if (c.logged) {
            EXPECT_TRUE(loggedError(c.logged));
        }
        press(child(Close));
    }
}

TEST_F(StoragePanel, TheBottomBarFollowsTheSelectionAndTheSliderKeepsItsValue) {
    // Tiles 0 and 1 are plates, 2 a gold gear, 3 a wooden chest and 4 a red one; the loop at the
    // end goes over the last three.
    openPanel(std::vector<Stack>{Stack("IRON_PLATE", 10), Stack("IRON_PLATE", 5),
                                 Stack("GEAR", 3, 0, QualityEnum::GOLD),
                                 Stack("CHEST", 1, 0, std::nullopt, SkinEnum::WOOD),
                                 Stack("CHEST", 1, 0, std::nullopt, std::nullopt, DyeEnum::RED)});
    const std::vector<Child> bar{Slider, Percentage, ToChest, Sell, Destroy};
    toggle(0);
    for (Child c : bar)
        EXPECT_TRUE(child(c)->isVisible()) << c;
    // The encyclopedia button needs exactly one selected stack: shown here with tile 0, hidden
    // below as soon as tile 1 joins it.
    EXPECT_TRUE(child(Encyclo)->isVisible());
    slider()->setValue(37);
    EXPECT_EQ(std::dynamic_pointer_cast<gui::Label>(child(Percentage))->getText(), "37%");
    toggle(1);
    EXPECT_FALSE(child(Encyclo)->isVisible()) << "two stacks of one item count as two";
    EXPECT_EQ(slider()->getValue(), 37.f);
    toggle(0);
    toggle(1);
    for (Child c : bar)
        EXPECT_FALSE(child(c)->isVisible()) << c;
    // Emptying the selection hides the slider but does not reset it, so the next selection starts
    // from the 37 % chosen before.
    EXPECT_EQ(slider()->getValue(), 37.f);

    // The item type's page, also for a gold, skinned or dyed stack.
    for (std::size_t tile : {2u, 3u, 4u}) {
        toggle(tile);
        press(child(Encyclo));
        const auto page = topLayerOf<Encyclopedia>();
        ASSERT_TRUE(page);
        // The route is made from the item type alone, so quality, skin and dye do not lead to a
        // page of their own.
        EXPECT_EQ(page->getCurrentRoute(), Encyclopedia::getRouteFor(grid()->getListDisplayed()[tile].data.is.getIT()));
        EXPECT_EQ(page->getSize(), gui::Vector2f(640.f, 684.f));
        page->onClose.emit(page.get());
        // Deselects the tile, since the next one must be the only selected stack for its
        // encyclopedia button to be offered.
        toggle(tile);
    }
}

TEST_F(StoragePanel, AReplyUnderASeeOnlyLayerIsNotShown) {
    openPanel(std::vector<Stack>{Stack("COAL", 4)});
    press(child(Help));
    ASSERT_FALSE(panel->isVisible());
    // Fetches while the help window hides the panel. The reply differs in both stacks and slots (2
    // in 9 against 1 in 50), so either figure in the title would betray a refill.
    panel->fetchStorage();
    completeLast(routeStorage, storageBody({Stack("COAL", 4), Stack("GEAR", 1)}, 9));
    replies();
    EXPECT_EQ(title(), "Cloud storage 1/50");
    EXPECT_EQ(grid()->getListDisplayed().size(), 1u);
    // Leaving out the content must not leave out the end of the busy state: the children are
    // enabled all the same.
    EXPECT_TRUE(childrenEnabled(true));
}

TEST_F(StoragePanel, TheClockRunsWhileAWindowCoversThePanel) {
    // The server's time is 100 us; the coal arrives 10 s later.
    openPanel(std::vector<Stack>{Stack("COAL", 5, 10'000'100), Stack("GEAR", 1, 60'000'100)});
    const auto countdown = [&](std::size_t tile) {
        const PictureText& picture = grid()->getListDisplayed().at(tile).picText;
        const std::optional<std::size_t> layer = picture.getLayerIndexById("time");
        return layer ? std::get<PictureText::Text>(picture.getLayers()[*layer]).m_text.getString().toStdString()
                     : std::string("<none>");
    };
    // 10'000'100 us less the server's 100 us leaves 10'000'000 us, thus 10 s.
    EXPECT_EQ(countdown(0), "10s");
    press(child(Help));
    const auto help = topLayerOf<CloudStorageExpl>();
    ASSERT_TRUE(help);
    ASSERT_FALSE(panel->isVisible());
    // Both the scene and the GUI are moved on by 30 s while the panel is hidden; the countdowns
    // must have followed once it is back.
    for (int second = 0; second < 30; ++second) {
        f.frame(sf::seconds(1));
        GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1)));
    }
    help->onClose.emit(help.get());
    ASSERT_TRUE(panel->isVisible());
    f.frame(sf::milliseconds(16));
    GuiManager::get().getGui().updateTime(gui::Duration(sf::milliseconds(16)));
    EXPECT_EQ(countdown(0), "<none>");
    // The gear had 60 s; 30 s and one frame of 16 ms later 29.984 s are left, shown rounded down
    // as 29. The coal's 10 s are over, so its layer is gone.
    EXPECT_EQ(countdown(1), "29s");

    // Arrived: it moves.
    toggle(0);
    press(child(ToChest));
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(topLayerOf<EntityPicker>());
}

TEST_F(StoragePanel, TheAmountIsTheValidSelectionMergedAndScaled) {
    struct Case {
        const char* name;
        std::vector<Stack> storage;
        float percent;
        Stacks expected;
    };
    // The result is rounded down and an item that comes to 0 is dropped: 3 at 50 % is 1.5 and
    // gives 1, 7 at 10 % is 0.7 and gives no entry at all. Two stacks of one item become one
    // entry: 20 and 10 at 50 % give a single 15.
    const std::vector<Case> cases{
        {"3 at 50 %", {Stack("COAL", 3)}, 50.f, {{"COAL", 1}}},
        {"7 at 10 %", {Stack("COAL", 7)}, 10.f, {}},
        {"30 in two stacks at 50 %", {Stack("COAL", 20), Stack("COAL", 10)}, 50.f, {{"COAL", 15}}},
        {"a reserved stack left out", {Stack("COAL", 20), Stack("GEAR", 4, std::nullopt)}, 100.f, {{"COAL", 20}}},
        {"the slider at 0", {Stack("COAL", 20)}, 0.f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPanel(c.storage);
        // Selects every stack, the reserved one too: leaving it out is the work of
        // getScaledSelection, not of the selection.
        for (std::size_t i = 0; i < c.storage.size(); ++i)
            toggle(i);
        slider()->setValue(c.percent);
        EXPECT_EQ(stacks(panel->getScaledSelection()), c.expected);
        press(child(Close));
    }
}

TEST_F(StoragePanel, DestroyListsTheScaledItemsAndShowsTheReply) {
    openPanel(std::vector<Stack>{Stack("COAL", 20), Stack("COAL", 10), Stack("GEAR", 3, std::nullopt)});
    // Only the reserved gear is selected, so no valid item remains and a toast takes the place of
    // the dialog.
    toggle(2);
    press(child(Destroy));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Can't destroy these items"});
    EXPECT_EQ(topLayerOf<Systems::CloudStoragePanel>(), panel) << "no dialog";
    toggle(2);

    toggle(0);
    toggle(1);
    slider()->setValue(50);
    press(child(Destroy));
    const auto dialog = topLayerOf<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    const auto list = dialog->get<InventoryList>("listDestroyed");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getListDisplayed().size(), 1u);
    // One line for both stacks: (20 + 10) at 50 % is 15, the same amount the request carries
    // below.
    EXPECT_EQ(list->getListDisplayed()[0].data.getNb(), 15u);
    // Choice 0 confirms and choice 1 declines; the request leaves only after the choice.
    dialog->onChoice.emit(dialog.get(), 0);
    EXPECT_FALSE(isOnTheStack(dialog));
    replies();
    EXPECT_EQ(bodiesOf(routeTake), std::vector<std::string>{invBody({{"COAL", 15}})});
    EXPECT_TRUE(childrenEnabled(false));
    EXPECT_FALSE(f.scene->hasPendingCriticalRequest()) << "a destruction does not touch the land";

    // The reply carries the whole remaining storage, and the panel shows it without another fetch:
    // 2 stacks in 9 slots.
    completeLast(routeTake, storageBody({Stack("COAL", 15), Stack("GEAR", 3, std::nullopt)}, 9));
    replies();
    EXPECT_TRUE(childrenEnabled(true));
    EXPECT_EQ(title(), "Cloud storage 2/9");
    EXPECT_TRUE(grid()->getSelectedCloudStorage().getStacks().empty());
    for (const Child shown : {Slider, Percentage, ToChest, Sell, Destroy, Encyclo})
        EXPECT_FALSE(child(shown)->isVisible()) << "the bar hides with the spent selection: " << shown;
    EXPECT_EQ(countOf(routeSave), 0u);
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}}));

    // Refused: the grid keeps what it showed, without selection.
    toggle(0);
    press(child(Destroy));
    topLayerOf<DialogWindowChoice>()->onChoice.emit(nullptr, 0);
    completeLast(routeTake, R"({"error":"Item not available anymore"})");
    replies();
    // The first toast is still the one from the reserved gear, as the host was not cleared in
    // between.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Can't destroy these items", "Can't remove items from storage"}));
    EXPECT_TRUE(loggedError("Error: Item not available anymore"));
    EXPECT_EQ(grid()->getListDisplayed().size(), 2u);
    EXPECT_TRUE(grid()->getSelectedCloudStorage().getStacks().empty());
    EXPECT_TRUE(childrenEnabled(true));

    // "No" sends nothing.
    toggle(0);
    press(child(Destroy));
    topLayerOf<DialogWindowChoice>()->onChoice.emit(nullptr, 1);
    replies();
    // The accepted and the refused destruction; declining added none.
    EXPECT_EQ(countOf(routeTake), 2u);
}

TEST_F(StoragePanel, AnAmountThatComesToNothingStartsNothing) {
    openPanel(std::vector<Stack>{Stack("COAL", 7)});
    const std::size_t layersBefore = layers().size();
    toggle(0);
    // 10 % of 7 is 0.7, which rounds down to nothing although a stack is selected.
    slider()->setValue(10);
    press(child(ToChest));
    press(child(Destroy));
    // Nothing selected after a reply left the buttons shown.
    slider()->setValue(100);
    // Empties the selection without telling the panel, so the buttons stay as they were. With the
    // slider at 100 the empty selection is the only reason left for doing nothing.
    grid()->deselectNoCallbacks();
    press(child(ToChest));
    press(child(Destroy));
    replies();
    EXPECT_EQ(countOf(routeTake), 0u);
    EXPECT_EQ(layers().size(), layersBefore) << "no picker, no dialog";
    EXPECT_TRUE(toasts().empty());
}

// Adds the common start of a move from the storage to the chest. After startMove() the take
// request for 15 COAL normally waits unanswered, and each test decides what happens to the reply,
// the chest, the panel or the scene.
class StorageMove : public StoragePanel {
protected:
    // Selects 30 COAL in two stacks at 50 % and confirms the move into the chest.
    void startMove() {
        openPanel(std::vector<Stack>{Stack("COAL", 20), Stack("COAL", 10), Stack("GEAR", 2)});
        toggle(0);
        toggle(1);
        slider()->setValue(50);
        press(child(ToChest));
        const auto picker = topLayerOf<EntityPicker>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->getSize(), gui::Vector2f(1024.f, 576.f));
        // The confirmation carries the chosen entity. The chest's capacity is checked at this
        // point, so a full chest still gets a picker but no request.
        picker->onConfirm.emit(picker.get(), chest());
        EXPECT_FALSE(isOnTheStack(picker));
        replies();
    }
    // The storage as it stands after the move: 15 of the 30 COAL remain, now in one stack, beside
    // the gear. Its 2 stacks in 9 slots differ from the first 3 in 50, so the title tells whether
    // the reply was shown.
    const std::string accepted = storageBody({Stack("COAL", 15), Stack("GEAR", 2)}, 9);
};

TEST_F(StorageMove, TheChestChangesOnlyAfterAcceptanceThenTheLandIsSaved) {
    // The chest's own window is open with its LOG selected, to show that an accepted move also
    // refreshes that grid and drops a selection made on the old content.
    f.scene->selectEntity(chest());
    const auto chestGrid = shownWidget<InventoryList>("itemContainer");
    ASSERT_TRUE(chestGrid);
    chestGrid->onClick.emit(chestGrid.get(), gui::Vector2f(3.f, 3.f));
    startMove();
    EXPECT_EQ(bodiesOf(routeTake), std::vector<std::string>{invBody({{"COAL", 15}})});
    EXPECT_TRUE(f.scene->hasPendingCriticalRequest());
    EXPECT_TRUE(childrenEnabled(false));
    // The critical request pauses the land's systems meanwhile.
    frame();
    frame();
    // Nothing is put into the chest ahead of the reply, so a refusal has nothing to undo.
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}}));

    completeLast(routeTake, accepted);
    replies();
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}, {"COAL", 15}}));
    EXPECT_EQ(chestGrid->getListDisplayed().size(), 2u);
    EXPECT_TRUE(chestGrid->getSelectedItems().getItemsWithConstraint().empty());
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_FALSE(f.scene->hasPendingCriticalRequest());
    EXPECT_TRUE(childrenEnabled(true));
    EXPECT_EQ(title(), "Cloud storage 2/9");
    EXPECT_TRUE(grid()->getSelectedCloudStorage().getStacks().empty());
    EXPECT_TRUE(toasts().empty());
    // The chest took all 15, so nothing goes back to the storage.
    EXPECT_EQ(countOf(routeAdd), 0u);
}

TEST_F(StorageMove, ARefusedOrUnusableMoveChangesNothing) {
    struct Case {
        const char* name;
        const char* body;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"refused", R"({"error":"Item not available anymore"})", "Error: Item not available anymore"},
        {"not JSON", "<html>", nullptr},
        {"error not a text", R"({"error":5})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        startMove();
        completeLast(routeTake, c.body);
        replies();
        // With the chest unchanged there is nothing to save, and the pending flag must fall as
        // well, because the land's systems stay paused while it is set.
        EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}}));
        EXPECT_EQ(countOf(routeSave), 0u);
        EXPECT_FALSE(f.scene->hasPendingCriticalRequest());
        EXPECT_TRUE(childrenEnabled(true));
        EXPECT_EQ(toasts(), std::vector<std::string>{"Can't remove items from storage"});
        if (c.logged) {
            EXPECT_TRUE(loggedError(c.logged));
        }
        press(child(Close));
    }
}

TEST_F(StorageMove, AnAcceptedMoveReachesTheChestAfterThePanelWasReleased) {
    // Leaving build mode releases the panel it was opened over; the GUI cleared takes every layer.
    f.scene->launchBuildMode();
    // Build mode makes a storage fetch of its own. It is answered first, so that the next fetch to
    // be completed is the panel's.
    completeLast(routeStorage, storageBody({}));
    replies();
    startMove();
    const std::weak_ptr<Systems::CloudStoragePanel> weak = panel;
    f.scene->quitBuildMode();
    GuiManager::get().clear();
    // The last owner after the scene and the GUI; the assertion below proves that the panel is
    // really gone before the reply comes.
    panel.reset();
    ASSERT_TRUE(weak.expired());
    completeLast(routeTake, accepted);
    replies();
    // The move is finished without the panel: the items have already left the storage, so dropping
    // the reply here would lose them.
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}, {"COAL", 15}}));
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_FALSE(f.scene->hasPendingCriticalRequest());
    EXPECT_EQ(countOf(routeAdd), 0u);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(StorageMove, AnAcceptedReplyWithoutAReadableStorageStillFillsTheChest) {
    struct Case {
        const char* name;
        std::string body;
    };
    // None of these bodies reports an error, so the items count as taken, even for the empty one;
    // "<html>" counts as a failure in the refusal test above. Only the refill of the grid is given
    // up.
    const std::vector<Case> cases{
        {"empty", ""},
        {"an object without storage", "{}"},
        {"an unknown item id",
         R"({"server_time":{"us":1},"storage":{"nb_slot":3,"stacks":[{"is":{"item_type_meta_data":)"
         R"({"item_enum":"NOPE","meta_data":[]},"nb":1},"status":{"AvailableAt":{"us":0}}}]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the chest back to its 10 LOG with the same number of slots, as the previous case
        // left 15 COAL in it.
        chestInv() = Inventory({ItemStack(land_support::item("LOG"), 10)}, chestInv().getMaxSlot());
        // Saves add up over the cases, so only the difference is compared.
        const std::size_t saves = countOf(routeSave);
        startMove();
        completeLast(routeTake, c.body);
        replies();
        EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}, {"COAL", 15}}));
        EXPECT_EQ(countOf(routeSave), saves + 1);
        EXPECT_EQ(title(), "Cloud storage 3/50") << "the grid is not refilled";
        EXPECT_TRUE(childrenEnabled(true));
        EXPECT_TRUE(toasts().empty());
        press(child(Close));
    }
}

TEST_F(StorageMove, AStatusOtherThan200SignsOutAndLeavesTheLandUnchanged) {
    startMove();
    replies();
    const std::vector<http::Request> sent = client.requests();
    // Looks backwards for the latest take request still waiting, because this reply needs a status
    // of its own. The test and the decrement in one expression let the unsigned index stop after 0
    // without wrapping.
    for (std::size_t i = sent.size(); i-- > 0;)
        if (client_support::routeOf(sent[i]) == routeTake && client.pending(i)) {
            // The body alone would pass for an accepted move, so only the status can make the
            // difference.
            client.complete(i, 500, R"({"server_time":{"us":1},"storage":{"nb_slot":3,"stacks":[]}})");
            break;
        }
    replies();
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}}));
    EXPECT_EQ(countOf(routeSave), 0u);
    EXPECT_EQ(countOf(routeAdd), 0u);
    EXPECT_EQ(client.host().loginReturns(), 1);
    // The reply's empty storage of 3 slots is not shown either.
    EXPECT_EQ(title(), "Cloud storage 3/50");
}

TEST_F(StorageMove, WhatTheChestCanNoLongerTakeGoesBack) {
    startMove();
    // Filled meanwhile: room for 5 COAL only.
    Inventory& inv = chestInv();
    const std::uint32_t coalStack = land_support::item("COAL").getIT()->getMaxStack();
    inv = Inventory({}, inv.getMaxSlot());
    // Full stacks of LOG take all slots but the last, which gets a COAL stack 5 short of its
    // maximum. Of the 15 COAL arriving, 5 fit and 10 have to go back.
    for (std::uint32_t s = 0; s + 1 < *inv.getMaxSlot(); ++s)
        inv.addItem(ItemStack(land_support::item("LOG"), land_support::item("LOG").getIT()->getMaxStack()));
    inv.addItem(ItemStack(land_support::item("COAL"), coalStack - 5));
    completeLast(routeTake, accepted);
    replies();
    EXPECT_EQ(inv.getItemsWithoutConstraint().back().getNb(), coalStack);
    EXPECT_EQ(bodiesOf(routeAdd), std::vector<std::string>{invBody({{"COAL", 10}})});
    EXPECT_TRUE(
        loggedError("Sending back to the cloud storage what the chest cannot take: " +
                    nlohmann::json(Inventory({ItemStack(land_support::item("COAL"), 10)}, std::nullopt)).dump()));
    // The chest did change by 5 COAL, so the land is saved although most of the move was returned.
    EXPECT_EQ(countOf(routeSave), 1u);
}

TEST_F(StorageMove, TheSceneReleasedSendsEverythingBack) {
    startMove();
    panel.reset();
    // With the scene goes the land that holds the chest. The accepted 15 COAL then have nowhere to
    // go, so the whole amount returns to the storage and no land is saved.
    f.scene.reset();
    completeLast(routeTake, accepted);
    replies();
    EXPECT_EQ(bodiesOf(routeAdd), std::vector<std::string>{invBody({{"COAL", 15}})});
    EXPECT_EQ(countOf(routeSave), 0u);
}

TEST_F(StorageMove, AChestThatCannotTakeEverythingIsRefusedBeforeSending) {
    Inventory& inv = chestInv();
    // Starts at 1 because the 10 LOG already use a slot. Adding a full stack for each other slot
    // occupies them all, with room left only in a LOG stack, so no COAL fits.
    for (std::uint32_t s = 1; s < *inv.getMaxSlot(); ++s)
        inv.addItem(ItemStack(land_support::item("LOG"), land_support::item("LOG").getIT()->getMaxStack()));
    startMove();
    EXPECT_EQ(toasts(), std::vector<std::string>{"This item container cannot accept these items"});
    EXPECT_EQ(countOf(routeTake), 0u);
    EXPECT_FALSE(f.scene->hasPendingCriticalRequest());
    EXPECT_TRUE(childrenEnabled(true));

    // A reserved stack: no picker.
    client.host().clear();
    press(child(Close));
    // A reserved stack fails earlier than a full chest: at the button, before a picker opens.
    openPanel(std::vector<Stack>{Stack("COAL", 2, std::nullopt)});
    toggle(0);
    press(child(ToChest));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Can't move these items"});
    EXPECT_EQ(topLayerOf<Systems::CloudStoragePanel>(), panel);
}

TEST_F(StoragePanel, InBuildModeAnAcceptedMoveOrDestructionRefreshesTheStrip) {
    f.scene->launchBuildMode();
    ASSERT_TRUE(f.scene->getBuildMode());
    // Answers build mode's own fetch, so that the one completed by openPanel() belongs to the
    // panel.
    completeLast(routeStorage, storageBody({Stack("COAL", 10)}));
    replies();
    openPanel(std::vector<Stack>{Stack("COAL", 10)});
    // Counted after both openings; from here each accepted take must add exactly one fetch, the
    // strip's.
    const std::size_t fetches = countOf(routeStorage);

    toggle(0);
    press(child(Destroy));
    topLayerOf<DialogWindowChoice>()->onChoice.emit(nullptr, 0);
    completeLast(routeTake, storageBody({Stack("COAL", 10)}));
    replies();
    EXPECT_EQ(countOf(routeStorage), fetches + 1);
    // Answers the strip's fetch before the move, so the two refreshes do not overlap.
    completeLast(routeStorage, storageBody({Stack("COAL", 10)}));

    toggle(0);
    press(child(ToChest));
    topLayerOf<EntityPicker>()->onConfirm.emit(nullptr, chest());
    completeLast(routeTake, storageBody({}));
    replies();
    EXPECT_EQ(countOf(routeStorage), fetches + 2);
    // All 10 COAL arrive because the slider, never touched here, starts at 100 %.
    EXPECT_EQ(stacks(chestInv()), (Stacks{{"LOG", 10}, {"COAL", 10}}));
}

TEST_F(StoragePanel, TheSalePopupSitsAboveItsButtonAndGoesWhenUnfocused) {
    openPanel(std::vector<Stack>{Stack("COAL", 20)});
    toggle(0);
    press(child(Sell));
    auto popup = this->popup();
    ASSERT_TRUE(popup);
    const auto sell = child(Sell);
    // Origins: the popup's bottom centre, the button's left middle.
    EXPECT_FLOAT_EQ(popup->getPosition().x, sell->getPosition().x + sell->getSize().x / 2.f);
    EXPECT_FLOAT_EQ(popup->getPosition().y, sell->getPosition().y - sell->getSize().y / 2.f);
    // Of the panel's inside, within its 1-pixel borders.
    EXPECT_NEAR(popup->getSize().x, 0.2f * 1086.f, 1e-3f);
    EXPECT_NEAR(popup->getSize().y, 0.15f * 610.f, 1e-3f);
    EXPECT_TRUE(popup->isFocused());
    popup->setFocused(false);
    // Losing the focus only schedules the removal. A popup that vanished at once would be gone
    // while the event that took its focus is still being handled.
    EXPECT_EQ(this->popup(), popup) << "still there until the next GUI update";
    GuiManager::get().getGui().updateTime(gui::Duration(sf::milliseconds(1)));
    EXPECT_FALSE(this->popup());

    // A new popup at each click; either button removes it at once and opens the market window.
    for (const char* button : {"btnPublicMarket", "btnAutoMarket"}) {
        SCOPED_TRACE(button);
        press(child(Sell));
        popup = this->popup();
        ASSERT_TRUE(popup);
        press(popup->get(button));
        EXPECT_FALSE(this->popup());
        const auto market = GuiManager::get().getWidget<MarketPlace>("marketPlace");
        ASSERT_TRUE(market);
        EXPECT_EQ(topLayerOf<MarketPlace>(), market);
        EXPECT_EQ(market->getSize(), panel->getSize());
        EXPECT_EQ(market->getPosition(), panel->getPosition());
        // A sale can change the storage, so closing the market window fetches it again; the count
        // is taken before the close to see just that request.
        const std::size_t fetches = countOf(routeStorage);
        market->onClose.emit(market.get());
        EXPECT_FALSE(isOnTheStack(market));
        replies();
        EXPECT_EQ(countOf(routeStorage), fetches + 1) << "the storage fetched again";
        completeLast(routeStorage, storageBody({Stack("COAL", 20)}));
        replies();
        toggle(0);
    }
}

TEST_F(StoragePanel, ASelectionTooLargeToValueInOneRequestOpensNoAutomaticSale) {
    // Far more full stacks of plates, all selected, than a body of the server's bound can list.
    openPanel(std::vector<Stack>(1000, Stack("IRON_PLATE", 100)), 1000);
    for (std::size_t i = 0; i < 1000; ++i)
        toggle(i);
    press(child(Sell));
    const auto popup = this->popup();
    ASSERT_TRUE(popup);
    press(popup->get("btnAutoMarket"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Too many items for one request: select fewer"});
    // The size is checked before the market window is made, so there is none to take down again.
    EXPECT_FALSE(GuiManager::get().getWidget<MarketPlace>("marketPlace"));
    EXPECT_EQ(topLayerOf<Systems::CloudStoragePanel>(), panel);
    EXPECT_TRUE(grid()->getListDisplayed()[0].selected) << "the selection stays for a smaller one";
}

TEST_F(StoragePanel, AMarketWindowClosesWithThePanelAndClosedAfterItWasReleasedFetchesNothing) {
    openPanel(std::vector<Stack>{Stack("COAL", 20)});
    toggle(0);
    // Called directly, without the popup, as only the market window's life matters here.
    panel->callbackSellAutoMarket();
    const auto market = GuiManager::get().getWidget<MarketPlace>("marketPlace");
    ASSERT_TRUE(market);
    const std::size_t fetches = countOf(routeStorage);
    // Closing the panel takes the market window with it. The test's own pointer keeps that window
    // alive, so its close signal can be sent once more after the panel is gone.
    panel->onClose.emit(nullptr);
    EXPECT_FALSE(isOnTheStack(market));
    panel.reset();
    market->onClose.emit(market.get());
    replies();
    EXPECT_EQ(countOf(routeStorage), fetches);
}

TEST_F(StoragePanel, RepliesAfterThePanelWasReleasedTouchNothing) {
    struct Case {
        const char* name;
        std::function<void()> start;
        std::string route;
    };
    // Each start leaves one request of the panel waiting on its route. The fetch needs no step,
    // since openPanel() without a storage leaves it open; the destruction answers it first and
    // then confirms the dialog.
    const std::vector<Case> cases{
        {"fetch", [] {}, routeStorage},
        {"destroy",
         [this] {
             completeLast(routeStorage, storageBody({Stack("COAL", 20)}));
             replies();
             toggle(0);
             press(child(Destroy));
             topLayerOf<DialogWindowChoice>()->onChoice.emit(nullptr, 0);
         },
         routeTake},
    };
    f.scene->launchBuildMode();
    completeLast(routeStorage, storageBody({}));
    replies();
    for (const Case& c : cases) {
        for (const char* body :
             {R"({"error":"x"})", "<html>", "{}", R"({"server_time":{"us":1},"storage":{"nb_slot":1,"stacks":[]}})"}) {
            SCOPED_TRACE(std::string(c.name) + " " + body);
            // Every round ends by leaving build mode, so from the second on it is entered again
            // and its fetch answered; the first uses the one launched above.
            if (!f.scene->getBuildMode()) {
                f.scene->launchBuildMode();
                completeLast(routeStorage, storageBody({}));
                replies();
            }
            openPanel();
            c.start();
            // The panel's request goes out while it lives.
            replies();
            const std::weak_ptr<Systems::CloudStoragePanel> weak = panel;
            f.scene->quitBuildMode();
            panel.reset();
            ASSERT_TRUE(weak.expired());
            // Counted once the panel is gone and before the reply, so any request the late reply
            // causes would show up as a difference.
            const std::size_t requests = client.count();
            completeLast(c.route, body);
            replies();
            // One frame more, so that something put off to the next update would also be noticed.
            frame();
            EXPECT_EQ(client.count(), requests) << "no strip refresh, no fetch";
            EXPECT_EQ(countOf(routeSave), 0u);
        }
    }
}

} // namespace
