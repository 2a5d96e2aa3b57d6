// Transfers between the shown chest and the cloud storage, as scripted sequences: the requests sent (route and
// body), the chest after each frame, the toasts, the log, the critical request and the saves. The chest changes
// only once the server has accepted.
#include "ChestFixture.hpp"

#include "Components/C_Sprite.hpp"
#include "Network/GameClient.hpp"
#include "Scenes/LandCamera.hpp"
#include "Utils/MyMaths.hpp"

#include "Systems/InfoWindowChest.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gui/Timer.hpp>

namespace {

using panels_support::routeAdd;
using panels_support::routeSave;
using panels_support::routeStorage;
using panels_support::routeTake;
using panels_support::Stack;
using panels_support::storageBody;
using panels_test::invBody;
using panels_test::stacks;

using Stacks = std::vector<std::pair<std::string, std::uint32_t>>;
// The chest's contents at the start of each test, in grid order: tile 0 is IRON_PLATE, tile 1 is
// LOG. The expected amounts come from these two numbers, so at 50% they give 3 and 5.
const Stacks initial{{"IRON_PLATE", 7}, {"LOG", 10}};

// Holds the two transfer routes and the storage route, so a request stays unanswered until the
// test calls completeLast. That leaves a window in which the waiting state can be checked before
// the outcome.
class Transfers : public panels_test::ChestScene {
protected:
    void SetUp() override {
        ChestScene::SetUp();
        client.hold(routeAdd);
        client.hold(routeTake);
        client.hold(routeStorage);
        // The observer captures this fixture, so it must not outlive it; TearDown replaces it with
        // an empty one.
        Tutorial::get().setActionObserver([this](TutorialAction a) { actions.push_back(a); });
    }
    void TearDown() override {
        // Cleared before the base teardown, so that nothing done there or later can reach the
        // actions list of a finished test.
        Tutorial::get().setActionObserver({});
        ChestScene::TearDown();
    }

    bool pending() { return f.scene->hasPendingCriticalRequest(); }
    // True only when the four buttons are enabled together. A false result shows that at least one
    // is disabled, not which one.
    bool transfersEnabled() {
        return button("btnChestToCloud")->isEnabled() && button("btnCloudToChest")->isEnabled() &&
               chestToChest()->isEnabled() && destroy()->isEnabled();
    }
    // Both tiles, at the slider's value: IRON_PLATE and LOG.
    void chestToCloud(float percent = 100.f) {
        // toggle flips a tile, so both tiles must be unselected on entry. Calling this twice
        // without deselecting in between would deselect them and send nothing.
        toggle(*grid(), 0);
        toggle(*grid(), 1);
        slider()->setValue(percent);
        press(button("btnChestToCloud"));
    }
    // Opens the popup and answers its storage request.
    void openPopup(const std::vector<Stack>& storage) {
        // The press already creates the popup, still empty, and sends the storage request. The
        // slider is left alone: a pick takes its share from the value the test set, or the whole
        // stack if it set none.
        press(button("btnCloudToChest"));
        completeLast(routeStorage, storageBody(storage));
        replies();
    }

    std::vector<TutorialAction> actions;
};

TEST_F(Transfers, ChestToCloudAcceptedMovesTheAmountAtTheReplyAndFliesOneIconPerKind) {
    // Half of 7 is 3.5, rounded down to 3; half of 10 is 5.
    chestToCloud(50.f);
    replies();
    // Both kinds travel in one request, so the server accepts or refuses them together.
    ASSERT_EQ(client.count(), 1u);
    EXPECT_EQ(bodiesOf(routeAdd), std::vector<std::string>{invBody({{"IRON_PLATE", 3}, {"LOG", 5}})});
    EXPECT_TRUE(pending());
    EXPECT_FALSE(transfersEnabled());
    frame();
    frame();
    EXPECT_EQ(stacks(inv(source())), initial) << "unchanged until the reply";

    completeLast(routeAdd, storageBody({Stack("IRON_PLATE", 3), Stack("LOG", 5)}));
    replies();
    // The chest loses what was sent, 7 - 3 = 4 and 10 - 5 = 5. Both kinds remain, so the grid
    // keeps two tiles.
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 4}, {"LOG", 5}}));
    EXPECT_FALSE(pending());
    EXPECT_TRUE(transfersEnabled());
    EXPECT_EQ(grid()->getListDisplayed().size(), 2u);
    EXPECT_TRUE(grid()->getSelectedItems().getItemsWithConstraint().empty());
    // Nothing is selected any more: nothing that acts on a selection is shown.
    EXPECT_FALSE(button("btnChestToCloud")->isVisible());
    EXPECT_FALSE(chestToChest()->isVisible());
    EXPECT_FALSE(destroy()->isVisible());
    EXPECT_TRUE(button("btnCloudToChest")->isVisible());
    const auto& flying = f.scene->getTransfers().get();
    ASSERT_EQ(flying.size(), 2u);
    for (const auto& t : flying) {
        // The chest's centre on screen, in whole pixels.
        const sf::Vector2f centre = MyMaths::getMiddle(reg().get<C_Sprite>(source()).m_sprite.getGlobalBounds());
        const sf::Vector2i pixel = LandCamera::mapCoordsToPixel(f.scene->getViewMap(), centre, {1280, 720});
        EXPECT_NEAR(t.posStart.x, centre.x, 1.f);
        EXPECT_NEAR(t.posStart.y, centre.y, 1.f);
        // The icon starts at a pixel position, not a map position. The two looser checks above
        // also pass because this view shows the map at about one unit per pixel.
        EXPECT_EQ(t.posStart, sf::Vector2f(static_cast<float>(pixel.x), static_cast<float>(pixel.y)));
        const auto hudButton = f.scene->getGroupSceneBase()->get("btnCloudStorage");
        EXPECT_EQ(t.posEnd, sf::Vector2f(hudButton->getPosition().x, hudButton->getPosition().y));
        EXPECT_NEAR(t.sprite.getGlobalBounds().width, 64.f, 1e-3);
        EXPECT_NEAR(t.sprite.getGlobalBounds().height, 64.f, 1e-3);
    }
    // One action for the whole transfer, although two kinds moved and two icons fly.
    EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsMovedToCloudStorage});
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_TRUE(toasts().empty());
    // The icons are gone after a second.
    for (int i = 0; i < 70; ++i)
        frame();
    EXPECT_TRUE(f.scene->getTransfers().get().empty());
}

// Four bodies that must not count as an acceptance. Each round sends the full chest, so an amount
// removed too early would show as missing stacks.
TEST_F(Transfers, ChestToCloudRefusedOrUnusableChangesNothing) {
    struct Case {
        const char* name;
        std::string body;
        // nullptr means that the log is not checked for that case, not that it must stay empty.
        const char* logged;
    };
    const std::vector<Case> cases{
        {"refused", R"({"error":"Not enough space in cloud storage"})", "Error: Not enough space in cloud storage"},
        {"not JSON", "<html>", nullptr},
        {"not an object", "[1,2]", nullptr},
        {"error not a text", R"({"error":5})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the toasts of the previous round, since each round expects exactly one.
        client.host().clear();
        // The request count runs on across the rounds, so saves are compared with the count at the
        // start of the round.
        const std::size_t saves = countOf(routeSave);
        chestToCloud();
        completeLast(routeAdd, c.body);
        replies();
        EXPECT_EQ(stacks(inv(source())), initial);
        EXPECT_FALSE(pending());
        EXPECT_TRUE(transfersEnabled());
        EXPECT_TRUE(f.scene->getTransfers().get().empty());
        EXPECT_EQ(countOf(routeSave), saves);
        EXPECT_EQ(toasts(), std::vector<std::string>{"Can't add items to storage"});
        if (c.logged) {
            EXPECT_TRUE(loggedError(c.logged));
        }
        // Deselect what the failed press left selected.
        grid()->deselectNoCallbacks();
    }
    EXPECT_TRUE(actions.empty());
}

// The amount can come to nothing in two ways: tiles selected with the slider at 0, or the slider
// at 100 with no selection. Each of the three actions must then stop before sending a request or
// opening a layer.
TEST_F(Transfers, AnAmountThatComesToNothingStartsNothing) {
    const std::size_t layersBefore = panels_test::layers().size();
    // Slider at 0.
    toggle(*grid(), 0);
    slider()->setValue(0);
    press(button("btnChestToCloud"));
    press(chestToChest());
    press(destroy());
    // Nothing selected after a transfer left the buttons visible.
    slider()->setValue(100);
    // Without callbacks the panel does not learn of the change and keeps its buttons shown, so the
    // presses below reach the handlers with an empty selection.
    grid()->deselectNoCallbacks();
    press(button("btnChestToCloud"));
    press(chestToChest());
    press(destroy());
    replies();
    EXPECT_TRUE(routes().empty());
    EXPECT_FALSE(pending());
    EXPECT_EQ(panels_test::layers().size(), layersBefore) << "no picker, no dialog";
    EXPECT_TRUE(actions.empty());
}

TEST_F(Transfers, APickIsScaledCutToTheRoomAndAddedAtTheReply) {
    slider()->setValue(50);
    openPopup({Stack("IRON_PLATE", 7), Stack("LOG", 20)});
    ASSERT_TRUE(popupGrid());
    ASSERT_EQ(popupGrid()->getListDisplayed().size(), 2u);
    // Clicking a tile is the pick itself; there is no button to confirm it. Half of 7 is rounded
    // down to 3, and the request leaves at once.
    toggle(*popupGrid(), 0);
    replies();
    EXPECT_EQ(bodiesOf(routeTake), std::vector<std::string>{invBody({{"IRON_PLATE", 3}})});
    EXPECT_TRUE(pending());
    EXPECT_FALSE(popupGrid()->isEnabled());
    EXPECT_FALSE(transfersEnabled());
    frame();
    EXPECT_EQ(stacks(inv(source())), initial);
    completeLast(routeTake, storageBody({Stack("IRON_PLATE", 4), Stack("LOG", 20)}));
    replies();
    // The chest gains what was asked for, 7 + 3 = 10, while the popup shows the 4 that the reply
    // lists as left in storage.
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 10}, {"LOG", 10}}));
    EXPECT_EQ(grid()->getListDisplayed()[0].data.getNb(), 10u);
    EXPECT_FALSE(pending());
    EXPECT_TRUE(popupGrid()->isEnabled());
    ASSERT_EQ(popupGrid()->getListDisplayed().size(), 2u);
    EXPECT_EQ(popupGrid()->getListDisplayed()[0].data.getNb(), 4u) << "refilled from the reply";
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_TRUE(actions.empty()) << "no tutorial action for moves into the chest";

    // Refused: nothing changes, the popup keeps its tiles.
    toggle(*popupGrid(), 1);
    // The refused pick asked for half of 20 LOG. The chest keeps its 10, and the save count stays
    // at the one from the accepted pick.
    completeLast(routeTake, R"({"error":"Item not available anymore"})");
    replies();
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 10}, {"LOG", 10}}));
    EXPECT_EQ(popupGrid()->getListDisplayed().size(), 2u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Can't remove items from storage"});
    EXPECT_TRUE(loggedError("Error: Item not available anymore"));
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_FALSE(pending());
}

TEST_F(Transfers, APickIntoAChestWithRoomForTwoAsksForTwo) {
    Inventory& chest = inv(source());
    // The most plates the chest could hold with each slot full. The slot limit is optional, so the
    // dereference needs a chest that has one.
    const std::uint32_t room = *chest.getMaxSlot() * land_support::item("IRON_PLATE").getIT()->getMaxStack();
    // Assigned in place, so the reference still points to the chest's own inventory, now empty
    // with the same slot limit.
    chest = Inventory(chest.getMaxSlot());
    chest.addItem(ItemStack(land_support::item("IRON_PLATE"), room - 2));
    // The chest was changed directly, so selecting it again makes the panel start from the new
    // contents.
    f.scene->deselectEntity();
    f.scene->selectEntity(source());
    slider()->setValue(50);
    openPopup({Stack("IRON_PLATE", 7)});
    toggle(*popupGrid(), 0);
    replies();
    // The slider is applied before the cut to the free room: half of 7 gives 3, then 2 fit. The
    // other order would cut 7 to 2 and ask for 1.
    EXPECT_EQ(bodiesOf(routeTake), std::vector<std::string>{invBody({{"IRON_PLATE", 2}})});
    completeLast(routeTake, storageBody({Stack("IRON_PLATE", 5)}));
    replies();
    EXPECT_TRUE(chest.hasItems(Inventory({ItemStack(land_support::item("IRON_PLATE"), room)}, std::nullopt)));

    // Full now: the toast, the popup's selection cleared, nothing sent.
    toggle(*popupGrid(), 0);
    replies();
    // Still the one request from the first pick: with no room left, the second is refused locally.
    EXPECT_EQ(countOf(routeTake), 1u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"This item container cannot accept these items"});
    EXPECT_TRUE(popupGrid()->getSelectedItems().getItemsWithConstraint().empty());
}

// In the popup's grid a selection change starts a pick, but a click that only empties the
// selection must send nothing and show no toast.
TEST_F(Transfers, DeselectingThePickedTileIsSilent) {
    openPopup({Stack("IRON_PLATE", 7)});
    const auto list = popupGrid();
    ASSERT_TRUE(list);
    // A tile left selected: the next click on it deselects it.
    list->onSelectionChanged.setEnabled(false);
    // With the signal switched off, the tile becomes selected without a pick being sent.
    toggle(*list, 0);
    list->onSelectionChanged.setEnabled(true);
    ASSERT_FALSE(list->getSelectedItems().getItemsWithConstraint().empty());
    toggle(*list, 0);
    replies();
    EXPECT_EQ(countOf(routeTake), 0u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(pending());
}

// One transfer at a time: while a reply is awaited, a second one is blocked by the disabled
// widgets and also by the handlers themselves.
TEST_F(Transfers, ASecondTransferWhileOneWaitsSendsNothing) {
    openPopup({Stack("IRON_PLATE", 7), Stack("LOG", 3)});
    const auto popupPanel = popup();
    toggle(*popupGrid(), 0);
    replies();
    ASSERT_EQ(countOf(routeTake), 1u);
    EXPECT_TRUE(pending());
    // The disabled grid keeps the popup focused: it stays open.
    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(0.02f)));
    EXPECT_EQ(popup(), popupPanel);
    EXPECT_TRUE(popupPanel->isFocused());
    EXPECT_FALSE(button("btnChestToCloud")->isEnabled());
    EXPECT_FALSE(button("btnCloudToChest")->isEnabled());

    // Handlers called directly send nothing while the first waits.
    toggle(*grid(), 1);
    // Called directly because the disabled button would not pass on a press. LOG is selected in
    // the chest, so only the waiting request can stop it.
    Systems::InfoWindowChest::itemContainerChestToCloud(source(), *f.scene, reg());
    // Enabled just long enough for the click to reach the selection handler, then disabled again
    // as the waiting transfer had left it.
    popupGrid()->setEnabled(true);
    toggle(*popupGrid(), 1);
    popupGrid()->setEnabled(false);
    replies();
    EXPECT_EQ(routes(), (std::vector<std::string>{routeStorage, routeTake}));
    EXPECT_TRUE(pending());

    completeLast(routeTake, storageBody({Stack("LOG", 3)}));
    replies();
    EXPECT_FALSE(pending());
    EXPECT_TRUE(button("btnChestToCloud")->isEnabled());
    // Only the first pick took effect: 7 + 7 = 14 plates, and LOG is unchanged by the two blocked
    // attempts.
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 14}, {"LOG", 10}}));
}

TEST_F(Transfers, LateReplies) {
    // A popup closed before its storage reply: nothing filled.
    press(button("btnCloudToChest"));
    auto first = popup();
    ASSERT_TRUE(first);
    GuiManager::get().removeLayer(first);
    // With the test's own pointer released, the weak one shows whether anything, such as the
    // storage reply's handler, still keeps the closed panel alive.
    std::weak_ptr<gui::Panel> weakFirst = first;
    first.reset();
    completeLast(routeStorage, storageBody({Stack("IRON_PLATE", 7)}));
    replies();
    EXPECT_TRUE(weakFirst.expired());

    // A popup closed before the pick's reply: the chest still gets what the server took.
    openPopup({Stack("IRON_PLATE", 7)});
    toggle(*popupGrid(), 0);
    replies();
    GuiManager::get().removeLayer(popup());
    completeLast(routeTake, storageBody({}));
    replies();
    // The server has already removed the 7 plates, so they must reach the chest even with no popup
    // left to refill: 7 + 7 = 14.
    EXPECT_EQ(stacks(inv(source())), (Stacks{{"IRON_PLATE", 14}, {"LOG", 10}}));
    EXPECT_EQ(countOf(routeSave), 1u);

    // The chest gone at the pick's acceptance: what the server took goes back.
    openPopup({Stack("LOG", 4)});
    toggle(*popupGrid(), 0);
    replies();
    // The chest disappears between the request and its acceptance, so the 4 LOG taken from storage
    // have nowhere to go.
    f.scene->destroyEntity(source());
    completeLast(routeTake, storageBody({}));
    replies();
    EXPECT_TRUE(loggedError("Sending back to the cloud storage what the chest cannot take: " +
                            nlohmann::json(Inventory({ItemStack(land_support::item("LOG"), 4)}, std::nullopt)).dump()));
    EXPECT_EQ(bodiesOf(routeAdd), std::vector<std::string>{invBody({{"LOG", 4}})});
    // The request that gives the items back is still held here, yet nothing critical is pending:
    // only the transfer itself counts as such.
    EXPECT_FALSE(pending());
}

TEST_F(Transfers, TheSceneGoneBeforeTheReplyIsNotTouched) {
    chestToCloud();
    replies();
    // Destroys the scene while the request waits, so the reply's handler must find out that it is
    // gone before using it.
    f.scene.reset();
    completeLast(routeAdd, "{}");
    replies();
    // No chest is left to update, so the log records the full content of the accepted request: 7
    // plates and 10 LOG.
    EXPECT_TRUE(loggedError("/map/add_available_items_in_storage accepted after the land was closed: " +
                            nlohmann::json(Inventory({ItemStack(land_support::item("IRON_PLATE"), 7),
                                                      ItemStack(land_support::item("LOG"), 10)},
                                                     std::nullopt))
                                .dump()));
}

// The room is measured again at the reply, not only at the pick: what still fits goes in, and the
// rest returns to the storage.
TEST_F(Transfers, AnAcceptedPickTheChestCanNoLongerTakeSendsTheRestBack) {
    openPopup({Stack("IRON_PLATE", 7)});
    toggle(*popupGrid(), 0);
    replies();
    // Forced: the chest fills up while the reply is awaited (impossible in play, the land being paused).
    Inventory& chest = inv(source());
    const std::uint32_t room = *chest.getMaxSlot() * land_support::item("IRON_PLATE").getIT()->getMaxStack();
    // The chest then holds room - 103 plates. LOG occupies a slot worth 100 more, which leaves
    // space for 3. Of the 7 plates accepted, 3 go in and 4 are sent back.
    chest.addItem(ItemStack(land_support::item("IRON_PLATE"), room - 7 - 100 - 3));
    completeLast(routeTake, storageBody({}));
    replies();
    EXPECT_EQ(bodiesOf(routeAdd), std::vector<std::string>{invBody({{"IRON_PLATE", 4}})});
    EXPECT_TRUE(
        loggedError("Sending back to the cloud storage what the chest cannot take: " +
                    nlohmann::json(Inventory({ItemStack(land_support::item("IRON_PLATE"), 4)}, std::nullopt)).dump()));
    EXPECT_EQ(countOf(routeSave), 1u) << "saved either way";
}

TEST_F(Transfers, ThePopupListsValidStacksMergedBesideTheGroupAndClosesOnUnfocus) {
    openPopup({Stack("IRON_PLATE", 7), Stack("IRON_PLATE", 5), Stack("LOG", 3, std::nullopt), Stack("LOG", 2, 500)});
    const auto p = popup();
    ASSERT_TRUE(p);
    // One tile from four stacks: the plates merge into 7 + 5 = 12, and the LOG stacks given
    // nullopt and 500 are left out.
    ASSERT_EQ(popupGrid()->getListDisplayed().size(), 1u);
    EXPECT_EQ(popupGrid()->getListDisplayed()[0].data.getNb(), 12u);
    EXPECT_NEAR(p->getPosition().y, 492.f, 1e-3);
    EXPECT_NEAR(p->getPosition().x, shown()->getPosition().x, 1e-3);
    // The position refers to the middle of the popup's right edge, so it extends leftwards from
    // the group's x. Its height is 180, so around y = 492 it spans 402 to 582.
    EXPECT_EQ(p->getOrigin(), gui::Vector2f(1.f, 0.5f));
    EXPECT_FLOAT_EQ(p->getSize().x, shown()->getSize().x);
    EXPECT_FLOAT_EQ(p->getSize().y, 0.25f * 720.f);

    // A click outside takes its focus: it goes at the next GUI update.
    PanelsScene::click(*f.scene->getGroupSceneBase()->get("btnCloudStorage"));
    EXPECT_EQ(popup(), p) << "not inside its own signal";
    // The click only marks the popup for closing; this update carries it out. Without it the popup
    // would still be there.
    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(0.02f)));
    EXPECT_FALSE(popup());

    // Another layer added closes it too.
    openPopup({Stack("IRON_PLATE", 7)});
    ASSERT_TRUE(popup());
    auto other = gui::Panel::create();
    GuiManager::get().addLayer(other, false, true, false);
    // The other layer is removed again before the update, and the popup must close all the same.
    GuiManager::get().removeLayer(other);
    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(0.02f)));
    EXPECT_FALSE(popup());
}

// An error, an object without a storage list and a text that is not JSON end alike: one toast and
// an open popup without tiles. An empty object is an acceptance for an add request, but not here.
TEST_F(Transfers, AStorageFetchRefusedOrUnreadableLeavesThePopupOpenAndEmpty) {
    for (const std::string& body : {std::string(R"({"error":"x"})"), std::string("{}"), std::string("nope")}) {
        SCOPED_TRACE(body);
        client.host().clear();
        press(button("btnCloudToChest"));
        completeLast(routeStorage, body);
        replies();
        ASSERT_TRUE(popupGrid());
        EXPECT_TRUE(popupGrid()->getListDisplayed().empty());
        EXPECT_EQ(toasts(), std::vector<std::string>{"Error in getting storage"});
        // Closed by hand so that the next round's press opens a popup of its own.
        GuiManager::get().removeLayer(popup());
    }
    // Logged in the first round and still found after the later clear() calls, which therefore
    // leave the log alone.
    EXPECT_TRUE(loggedError("Error: x"));
}

} // namespace
