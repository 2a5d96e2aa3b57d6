// The successes window on the GUI root without a display, over the scripted transport: the row of each state, the
// claim and its rebuild, the refused or unreadable chains that leave the window usable, and Escape while a chain
// is pending.
#include "BoardsSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Core/SoundManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using client_support::reply;
using client_support::routeOf;
using namespace social_test;

// The tests open the successes window on the real GUI root, click its reward buttons and decide
// when each request is answered. Opening starts a fetch of the list; a claim sends the reward
// request and then the list again, and the window's children stay disabled until the chain ends. A
// route is either held, so a test can look at the locked window before completing it, or answered
// at once. Rows are drawn from the Success cache, which outlives the window and is reset around
// each test.
const std::string routeList = GameService::kGetSuccesses;
const std::string routeReward = GameService::kRequestSuccessReward;

// One success per state; the claimable one's reward is two stacks of one item.
const std::vector<CannedSuccess> kStates{
    {"Good buyer", {{"TRUCK", 1}}, false, false},
    {"First offer", {{"VESPERINE_DRESS", 1}, {"VESPERINE_DRESS", 1}}, true, false},
    {"Tutorial", {{"SHIRT", 1}}, true, true},
};

// Opens the protected scroll area to the test.
class ProbeSuccessPanel : public SuccessPanel {
public:
    using SuccessPanel::m_sp;
};

class SuccessWindow : public ::testing::Test {
protected:
    // The GUI manager, the success cache and the sound hook are shared by the process, so they are
    // prepared here and put back in TearDown. The hook set here does nothing.
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        client_support::loadCatalogue();
        Success::get().resetForTests();
        SoundManager::setPlayHook([](SoundEnum) {});
    }
    void TearDown() override {
        SoundManager::setPlayHook({});
        Success::get().resetForTests();
        GuiManager::get().clear();
    }

    // The window as the HUD opens it.
    SuccessPanel::Ptr open() {
        auto window = SuccessPanel::create();
        openWindow(window, window->onClose, {.size = gui::Layout2d{"50%", "70%"}});
        return window;
    }
    std::vector<std::string> routes() const { return routesOf(client); }
    // Completes the last request, which must be pending and of that route; a side step is sent when its chain
    // reaches it, so the chains run first.
    void completeLast(const std::string& route, const std::string& body) {
        replies();
        // An ASSERT in a helper leaves only the helper; the calling test carries on and fails at
        // its own later checks.
        ASSERT_GT(client.count(), 0u);
        const std::size_t last = client.count() - 1;
        ASSERT_EQ(routeOf(client.requests()[last]), route);
        ASSERT_TRUE(client.pending(last));
        client.complete(last, 200, body);
        replies();
    }
    static std::vector<gui::Widget::Ptr> rows(const SuccessPanel::Ptr& window) {
        return static_cast<ProbeSuccessPanel&>(*window).m_sp->getWidgets();
    }
    // A row is a panel named by its success's id, so tests find it whatever its place in the list.
    // The result is null when there is no such row.
    static gui::Panel::Ptr row(const SuccessPanel::Ptr& window, const std::string& id) {
        return static_cast<ProbeSuccessPanel&>(*window).m_sp->get<gui::Panel>(id);
    }
    // Every child enabled (true), or every one disabled (false); anything else fails.
    static void expectChildrenEnabled(const SuccessPanel::Ptr& window, bool enabled) {
        for (const gui::Widget::Ptr& child : window->getWidgets())
            EXPECT_EQ(child->isEnabled(), enabled);
        // The close button has to be enabled in both states, so a window locked by a pending chain
        // can still be closed.
        EXPECT_TRUE(window->onClose.isEnabled());
    }

    // Matches the start of the line only, for messages whose ending depends on what was wrong with
    // the reply.
    bool loggedErrorStarting(const std::string& start) const {
        for (const Logging::Record& r : capture.records())
            if (r.level == Logging::Level::Error && r.message.rfind(start, 0) == 0)
                return true;
        return false;
    }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // client and the capture are still there while TearDown clears the GUI.
    gui_support::GlobalGuiState state;
    client_support::ScriptedClient client;
    Logging::Capture capture;
};

TEST_F(SuccessWindow, EachRowShowsItsStateAndOnlyAnUnlockedRewardClaims) {
    // Both routes are held so that the window can be seen locked before the list arrives, and so
    // that the claim at the end of the table stays unanswered.
    client.hold(routeList);
    client.hold(routeReward);
    const auto window = open();
    expectChildrenEnabled(window, false);
    EXPECT_TRUE(rows(window).empty());
    completeLast(routeList, successesBody(kStates));
    expectChildrenEnabled(window, true);
    ASSERT_EQ(rows(window).size(), kStates.size());

    struct Expected {
        const char* id;
        TextureGUIEnum medal;
        TextureGUIEnum button;
        bool tiles;
        bool claims;
    };
    const std::vector<Expected> table{
        {"Good buyer", TextureGUIEnum::EMPTY_MEDAL, TextureGUIEnum::REWARD_LOCKED, true, false},
        {"Tutorial", TextureGUIEnum::MEDAL, TextureGUIEnum::REWARD_REWARDED, false, false},
        // Last: its click locks the window.
        {"First offer", TextureGUIEnum::MEDAL, TextureGUIEnum::REWARD_UNLOCKED, true, true},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        const auto r = row(window, e.id);
        ASSERT_TRUE(r);
        EXPECT_EQ(labelText(*r, "title"), e.id);
        EXPECT_EQ(labelText(*r, "description"), std::string("_") + e.id);
        EXPECT_TRUE(shows(r->get("medal"), e.medal));
        EXPECT_TRUE(shows(r->get("btnReward"), e.button));
        // The reward's tiles are shown while it can still be had, locked or claimable, and are
        // absent once it has been given.
        const gui::Widget::Ptr tiles = r->get("rewardTiles");
        EXPECT_EQ(tiles != nullptr, e.tiles);
        // The row ends one margin below its last widget.
        const gui::Widget::Ptr last = tiles ? tiles : r->get("description");
        const float bottom = last->getPosition().y + last->getSize().y;
        // The margin is 2% of the row's width: with a width of 400 and a last widget ending at 60,
        // the row is 68 high. Half a pixel is allowed for rounding.
        EXPECT_NEAR(r->getSize().y, bottom + 0.02f * r->getSize().x, 0.5f);

        // Counted anew for each row, so a click on a locked or already given reward must add no
        // request and the claimable one exactly one.
        const std::size_t before = client.count();
        clickThroughGui(*r->get("btnReward"));
        replies();
        EXPECT_EQ(client.count(), before + (e.claims ? 1u : 0u));
    }
    EXPECT_EQ(routes(), (std::vector<std::string>{routeList, routeReward}));

    // Two stacks of one item: one merged tile of 2, without the item's name.
    const auto tiles = row(window, "First offer")->get<InventoryList>("rewardTiles");
    // The reward is listed as 1 and 1 of the same item, so the merged tile holds 2. The claim is
    // still pending, so the row has not been rebuilt yet.
    ASSERT_EQ(tiles->getListDisplayed().size(), 1u);
    EXPECT_EQ(tiles->getListDisplayed()[0].data.getNb(), 2u);
    EXPECT_FALSE(tiles->getListDisplayed()[0].picText.getLayerIndexById("name").has_value());
}

TEST_F(SuccessWindow, AnEmptyListShowsNoRowInAnEnabledWindow) {
    // An empty list is a valid reply: the window unlocks just as it does with rows.
    client.answer(routeList, reply(200, successesBody({})));
    const auto window = open();
    replies();
    expectChildrenEnabled(window, true);
    EXPECT_TRUE(rows(window).empty());
}

TEST_F(SuccessWindow, AClaimAsksForTheRewardThenTheListAndRebuildsTheRow) {
    client.answer(routeList, reply(200, successesBody(kStates)));
    client.hold(routeReward);
    const auto window = open();
    replies();
    // The opening fetch has been answered by now. Holding the route from here on stops the claim's
    // second list request, so the window can be checked between the two steps.
    client.hold(routeList);
    clickThroughGui(*row(window, "First offer")->get("btnReward"));
    replies();
    expectChildrenEnabled(window, false);
    ASSERT_EQ(client.count(), 2u);
    // Request 0 is the opening fetch and request 1 the claim. Comparing parsed JSON keeps spacing
    // out of the check.
    EXPECT_EQ(nlohmann::json::parse(client.requests()[1].body.value_or("")),
              (nlohmann::json{{"success", "First offer"}}));

    // An empty body is a granted reward; the list follows.
    completeLast(routeReward, "");
    EXPECT_EQ(routes(), (std::vector<std::string>{routeList, routeReward, routeList}));
    // The granted reward alone does not unlock the window; it waits for the new list.
    expectChildrenEnabled(window, false);
    std::vector<CannedSuccess> after = kStates;
    // Index 1 is "First offer", the one just claimed.
    after[1].rewarded = true;
    completeLast(routeList, successesBody(after));
    expectChildrenEnabled(window, true);
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Reward received"});
    // Looked up again after the rebuild, since a row pointer taken before the claim could be to a
    // replaced widget.
    const auto claimed = row(window, "First offer");
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(shows(claimed->get("btnReward"), TextureGUIEnum::REWARD_REWARDED));
    EXPECT_EQ(claimed->get("rewardTiles"), nullptr);
    EXPECT_EQ(rows(window).size(), kStates.size());
}

TEST_F(SuccessWindow, ARefusedOrUnreadableChainEnablesTheWindowWithTheCachedList) {
    struct Case {
        const char* name;
        bool claim;         // the claim's chain fails, else the opening fetch
        const char* route;  // the failing step
        std::string body;   // its reply
        const char* logged; // the Error line
    };
    // A null last field means the reply could not be read, and the log is then searched for the
    // "Unusable reply" line of the list route instead of the server's own error text.
    const std::vector<Case> cases{
        {"fetch refused", false, GameService::kGetSuccesses, R"({"error": "Not signed in"})", "Error: Not signed in"},
        {"fetch not JSON", false, GameService::kGetSuccesses, "<html>", nullptr},
        {"claim refused", true, GameService::kRequestSuccessReward, R"({"error": "Already rewarded"})",
         "Error: Already rewarded"},
        {"claim's list without progression", true, GameService::kGetSuccesses, R"({"data": {}})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        // The cache as an earlier fetch left it.
        client.answer(routeList, reply(200, successesBody(kStates)));
        // Filled by a chain of its own with no window open, so in the fetch cases the rows seen
        // later can only come from the cache.
        LinkedRequests fill;
        Success::get().fetchSuccesses(fill);
        GameClient::get()->request(fill);
        replies();
        ASSERT_EQ(Success::get().getCachedSuccesses().size(), kStates.size());

        // The reward is granted unless a case says otherwise, which lets the last case get past it
        // and fail on the list that follows.
        client.answer(routeReward, reply(200, ""));
        if (!c.claim)
            client.answer(c.route, reply(200, c.body));
        const auto window = open();
        replies();
        // A claim case puts its failing answer in place only after the opening fetch has
        // succeeded. Set before open(), the last case, which fails on the list route, would break
        // the opening fetch instead of the claim.
        if (c.claim) {
            client.answer(c.route, reply(200, c.body));
            clickThroughGui(*row(window, "First offer")->get("btnReward"));
            replies();
        }
        expectChildrenEnabled(window, true);
        EXPECT_EQ(rows(window).size(), kStates.size());
        // Still claimable even in the last case, where the reward was granted: the list that would
        // have said so was not readable, so the cached state stands.
        EXPECT_TRUE(shows(row(window, "First offer")->get("btnReward"), TextureGUIEnum::REWARD_UNLOCKED));
        EXPECT_TRUE(client.host().errors().empty());
        if (c.logged)
            EXPECT_TRUE(capture.contains(Logging::Level::Error, c.logged));
        else
            EXPECT_TRUE(loggedErrorStarting(std::string("Unusable reply to ") + GameService::kGetSuccesses));
    }
}

TEST_F(SuccessWindow, EscapeWhileAChainIsPendingClosesTheWindowAndTheLateStepDoesNothing) {
    for (const bool claim : {false, true}) {
        SCOPED_TRACE(claim ? "claim" : "fetch");
        GuiManager::get().clear();
        Success::get().resetForTests();
        std::vector<CannedSuccess> later = kStates;
        // In the claim pass the late list marks "First offer" as rewarded; in the fetch pass it
        // equals kStates.
        later[1].rewarded = claim;
        client.answer(routeList, reply(200, successesBody(kStates)));
        client.hold(routeReward);
        // The only strong pointer the test holds ends with the inner block, so the window expires
        // only if neither the GUI nor the pending chain keeps it alive.
        std::weak_ptr<SuccessPanel> weak;
        {
            auto window = open();
            weak = window;
            if (claim) {
                replies();
                clickThroughGui(*row(window, "First offer")->get("btnReward"));
                // The refill after the reward.
                client.answer(routeList, reply(200, successesBody(later)));
            } else {
                // Takes the place of the good answer set above, so the opening fetch is still
                // pending when Escape is pressed.
                client.hold(routeList);
            }
            replies();
            pressEscape();
            EXPECT_FALSE(isLayer(window));
        }
        EXPECT_TRUE(weak.expired());
        // In the claim pass this completes the reward, and the list step after it gets the
        // scripted answer. In the fetch pass the list itself is completed.
        completeLast(claim ? routeReward : routeList, claim ? "" : successesBody(later));
        replies();
        // The cache still took the reply.
        ASSERT_EQ(Success::get().getCachedSuccesses().size(), kStates.size());
        // True in the claim pass shows that the chain went on to refill the cache after its window
        // was gone.
        EXPECT_EQ(Success::get().getCachedSuccesses().at("First offer").rewarded, claim);
        // The late reply must not bring a window back.
        EXPECT_TRUE(layers().empty());
    }
}

} // namespace
