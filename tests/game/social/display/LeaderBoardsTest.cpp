// The leaderboards window over a base scene that is not loaded (its window, never opened, needs the display), with
// the gallery world loaded into its world map, clicked through the GUI root: the one request at opening and the
// lock while it runs, the tabs, the rows and their podium colours, and a row that shows a player's lands.
#include "../BoardsSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Utils/Logging.hpp"

#include <gui/Tabs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using client_support::reply;
using client_support::routeOf;
using namespace social_test;

// Drives the leaderboards window with GUI events while a scripted client holds back every board
// reply, so that the window can be examined both during a request and after it. A test usually
// calls open(), then replies(), checks the waiting state, and lets answerLast() complete the
// newest request before looking at the rows. The fixture owns the client, the map host and the
// scene, and empties the shared GUI before and after each test.
const std::string routeProfit = GameService::kGetProfitLeaderBoard;
const std::string routeSeller = GameService::kGetBestSellerLeaderBoard;
const std::string routeBuyer = GameService::kGetBestBuyerLeaderBoard;
// Used to hold the replies, to filter the requests and to find the newest one; a board route left
// out would escape all three. It copies the strings above, so it has to follow them.
const std::vector<std::string> boardRoutes{routeProfit, routeSeller, routeBuyer};

class LeaderBoardsWindow : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it builds a scene.
        if (IsSkipped())
            return;
        GuiManager::get().clear();
        // Held requests stay pending until a test completes them, which makes the locked state
        // observable.
        for (const std::string& route : boardRoutes)
            client.hold(route);
        f.emplace(VisitParam{}, sf::Vector2i{3, -2}, &host);
        // The scene's window is never opened: the root takes the pictures' size.
        GuiManager::get().getGui().setSize({1280, 720});
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no scene. Otherwise the world
        // map is switched off here, as a test may leave it shown.
        if (f)
            f->worldMap.setEnabled(false, nullptr);
        GuiManager::get().clear();
        DisplayTest::TearDown();
    }

    // The window as the HUD opens it.
    LeaderBoards::Ptr open() {
        auto window = LeaderBoards::create(*f->scene);
        openWindow(window, window->onClose, {.size = gui::Layout2d{"50%", "95%"}});
        return window;
    }
    // The board requests, in order.
    std::vector<std::string> boardRequests() const { return routesOf(client, boardRoutes); }
    // Completes the last board request, which must be pending and of that route.
    void answerLast(const std::string& route, const std::string& body) {
        // The request count means "none found"; the loop then keeps the highest matching index.
        // With the routes other, profit, other it ends at 1, and with no board request the first
        // assertion fails.
        std::size_t last = client.count();
        for (std::size_t i = 0; i < client.count(); ++i)
            if (std::find(boardRoutes.begin(), boardRoutes.end(), routeOf(client.requests()[i])) != boardRoutes.end())
                last = i;
        // A fatal assertion in a helper leaves only the helper: the calling test carries on with
        // the request unanswered.
        ASSERT_LT(last, client.count());
        ASSERT_EQ(routeOf(client.requests()[last]), route);
        ASSERT_TRUE(client.pending(last));
        client.complete(last, 200, body);
        // Lets the window process the completed reply, so callers can check the rows and the lock
        // straight away.
        replies();
    }
    static gui::Tabs::Ptr tabs(const LeaderBoards::Ptr& w) { return w->get<gui::Tabs>("tabsLeaderBoards"); }
    static std::vector<gui::Widget::Ptr> rows(const LeaderBoards::Ptr& w) {
        return w->get<MyScrollablePanel>("listLeaders")->getWidgets();
    }
    // A click on the first tab ("Profit") or the last ("Best buyer"), through the GUI.
    static void clickTab(const LeaderBoards::Ptr& w, bool last) {
        const auto t = tabs(w);
        const gui::Vector2f at = t->getAbsolutePosition();
        // Three pixels inside the left or right edge, at mid-height, so the point falls on an
        // outer tab whatever the widths of the tabs.
        const sf::Vector2i point{static_cast<int>(at.x + (last ? t->getSize().x - 3.f : 3.f)),
                                 static_cast<int>(at.y + t->getSize().y / 2.f)};
        gui::Gui& gui = GuiManager::get().getGui();
        gui.handleEvent(mouse(sf::Event::MouseButtonPressed, point));
        gui.handleEvent(mouse(sf::Event::MouseButtonReleased, point));
    }
    // Locked means that closing and every direct child are disabled. The window itself stays
    // enabled in both states, which is why its check does not depend on `locked`.
    static void expectLocked(const LeaderBoards::Ptr& w, bool locked) {
        EXPECT_EQ(w->onClose.isEnabled(), !locked);
        for (const gui::Widget::Ptr& child : w->getWidgets())
            EXPECT_EQ(child->isEnabled(), !locked);
        EXPECT_TRUE(w->isEnabled());
    }

    // Members are destroyed in reverse order, so the scene goes before the host whose address it
    // holds. It is optional because a skipped test never builds one.
    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::optional<land_support::SceneFixture> f;
    Logging::Capture capture;
};

TEST_F(LeaderBoardsWindow, OpeningAsksForProfitOnceAndNothingClosesOrSwitchesUntilTheReply) {
    const auto window = open();
    // The profit route is held, so this delivers no board reply and the request is still running
    // below.
    replies();
    EXPECT_EQ(boardRequests(), std::vector<std::string>{routeProfit});
    EXPECT_EQ(tabs(window)->getSelected(), "Profit");
    expectLocked(window, true);

    // Escape, the close button and another tab are tried in turn; none may close the window,
    // change the selection or send a second request.
    pressEscape();
    ASSERT_NE(window->get("btnClose"), nullptr);
    clickThroughGui(*window->get("btnClose"));
    clickTab(window, true);
    EXPECT_TRUE(isLayer(window));
    EXPECT_EQ(tabs(window)->getSelected(), "Profit");
    EXPECT_EQ(boardRequests(), std::vector<std::string>{routeProfit});

    // An empty board: no row, and the window is usable again.
    answerLast(routeProfit, leadersBody({}));
    expectLocked(window, false);
    EXPECT_TRUE(rows(window).empty());
    // The same key that had no effect during the request now closes the window.
    pressEscape();
    EXPECT_FALSE(isLayer(window));
}

TEST_F(LeaderBoardsWindow, RowsShowPseudoAndValueInOrderWithOnlyThePodiumColoured) {
    const auto window = open();
    replies();
    // The last value is the largest, so the expected order below also shows that rows follow the
    // reply and are not sorted by value.
    answerLast(routeProfit,
               leadersBody({{"Gold", 9}, {"Silver", 8}, {"Bronze", 7}, {"Fourth", -1500}, {"Fifth", 1234567}}));
    const auto list = rows(window);
    ASSERT_EQ(list.size(), 5u);
    // Read from the theme, so that a change of the theme's text colour does not break the
    // expectations; only the podium colours are fixed numbers.
    const gui::Color theme =
        GuiManager::get().getTheme().getRenderer("LabelOutline")->getProperty("TextColor").getColor();
    struct Row {
        const char* name;
        const char* value;
        gui::Color colour;
    };
    const std::vector<Row> expected{
        {"Gold", "9", gui::Color(255, 190, 39, 255)},
        {"Silver", "8", gui::Color(150, 150, 150, 255)},
        {"Bronze", "7", gui::Color(196, 81, 19, 255)},
        {"Fourth", "-1500", theme},
        {"Fifth", "1234567", theme},
    };
    // Starting from 0, the first row too must lie strictly below the top of the list.
    float previousBottom = 0.f;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto row = std::dynamic_pointer_cast<gui::Panel>(list[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(labelText(*row, "name"), expected[i].name);
        EXPECT_EQ(labelText(*row, "value"), expected[i].value);
        EXPECT_EQ(row->get<gui::Label>("name")->getSharedRenderer()->getTextColor(), expected[i].colour);
        // The podium colour is for the name alone: even the first three values keep the theme's
        // colour.
        EXPECT_EQ(row->get<gui::Label>("value")->getSharedRenderer()->getTextColor(), theme);
        // Each row lies below the one before it.
        EXPECT_GT(row->getPosition().y, previousBottom);
        previousBottom = row->getPosition().y + row->getSize().y;
    }
}

// The longest pseudo the server allows never runs into its value: it is cut with "…" short of it.
TEST_F(LeaderBoardsWindow, ALongPseudoStopsShortOfItsValue) {
    const auto window = open();
    replies();
    // Twenty wide letters next to a twelve-digit value leave the name little room.
    const std::string longest(20, 'W');
    answerLast(routeProfit, leadersBody({{longest, 999999999999}, {"Short", 1}}));
    const auto list = rows(window);
    ASSERT_EQ(list.size(), 2u);
    for (const gui::Widget::Ptr& w : list) {
        const auto row = std::dynamic_pointer_cast<gui::Panel>(w);
        ASSERT_TRUE(row);
        const auto name = row->get<gui::Label>("name");
        const auto value = row->get<gui::Label>("value");
        // The name's right edge is compared with the value's left edge, in absolute coordinates so
        // that both share one origin.
        EXPECT_LT(name->getAbsolutePosition().x + name->getSize().x, value->getAbsolutePosition().x);
    }
    const auto first = std::dynamic_pointer_cast<gui::Panel>(list[0]);
    const std::string shown = labelText(*first, "name");
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    // A name that fits keeps its full text, without the ellipsis.
    EXPECT_EQ(labelText(*std::dynamic_pointer_cast<gui::Panel>(list[1]), "name"), "Short");
}

TEST_F(LeaderBoardsWindow, EachTabSelectionAsksAgainAndRebuildsTheList) {
    const auto window = open();
    replies();
    answerLast(routeProfit, leadersBody({{"Amy", 3}, {"Bob", 2}}));
    clickTab(window, true);
    replies();
    EXPECT_EQ(tabs(window)->getSelected(), "Best buyer");
    expectLocked(window, true);
    // The old rows are gone as soon as the new request starts, not only when its reply arrives.
    EXPECT_TRUE(rows(window).empty());
    answerLast(routeBuyer, leadersBody({{"Bob", 40}}));
    ASSERT_EQ(rows(window).size(), 1u);

    clickTab(window, false);
    replies();
    // Going back to Profit sends a second request for it; the earlier reply is not reused.
    EXPECT_EQ(boardRequests(), (std::vector<std::string>{routeProfit, routeBuyer, routeProfit}));
    answerLast(routeProfit, leadersBody({{"Cid", 1}, {"Amy", 0}, {"Bob", -2}}));
    // Three rows and not four: the single buyer row was replaced, not added to.
    ASSERT_EQ(rows(window).size(), 3u);
    EXPECT_EQ(labelText(*std::dynamic_pointer_cast<gui::Panel>(rows(window)[0]), "name"), "Cid");
}

TEST_F(LeaderBoardsWindow, AnUnusableReplyStillUnlocksTheWindow) {
    // Each body comes with the number of rows it should leave. In the last one, 2.5 is not a whole
    // number: the count of 1 means that reading ends there, since skipping only that entry would
    // leave two rows.
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {"not json", 0},
        {R"({"error": "Not signed in"})", 0},
        {R"({"leaders": [["Amy", 3], ["Bob", 2.5], ["Cid", 1]]})", 1},
    };
    for (const auto& [body, count] : cases) {
        SCOPED_TRACE(body);
        const auto window = open();
        replies();
        answerLast(routeProfit, body);
        expectLocked(window, false);
        EXPECT_EQ(rows(window).size(), count);
        // Removes this round's window, so the next body meets a freshly opened one with its own
        // request.
        GuiManager::get().clear();
    }
    // Covers all three bodies at once: none of them may have been reported as an error through the
    // client's host.
    EXPECT_TRUE(client.host().errors().empty());
}

TEST_F(LeaderBoardsWindow, ARowShowsThatPlayersLandsOnTheWorldMapAndTheWindowGoes) {
    // The lands must be in the world map before the click, or there would be nothing to highlight.
    ASSERT_TRUE(world_support::loadWorldMap(f->worldMap, world_support::galleryWorld()));
    // Sets of pairs make the comparison independent of tile order; sf::Vector2i has no ordering of
    // its own for a std::set.
    const std::set<std::pair<int, int>> merchant = [] {
        std::set<std::pair<int, int>> out;
        for (const sf::Vector2i c : world_support::kGalleryMerchant)
            out.insert({c.x, c.y});
        return out;
    }();
    // Reads the map anew at each call, so it gives the state after the click.
    const auto highlighted = [&] {
        std::set<std::pair<int, int>> out;
        for (const sf::Vector2i c : f->worldMap.getHighlightedCooTiles())
            out.insert({c.x, c.y});
        return out;
    };
    // From the base scene, the screen closed; then from the screen itself, already shown.
    for (const bool fromScreen : {false, true}) {
        SCOPED_TRACE(fromScreen ? "from the world-map screen" : "from the base scene");
        EXPECT_EQ(f->worldMap.isEnabled(), fromScreen);
        const auto window = open();
        replies();
        answerLast(routeProfit,
                   leadersBody({{world_support::kFixturePlayerPseudo, 5}, {world_support::kMerchantPseudo, 3}}));
        ASSERT_EQ(rows(window).size(), 2u);
        // The second row is clicked, not the fixture player's own, so the highlighted lands have
        // to come from the row's player.
        clickThroughGui(*rows(window)[1]);
        EXPECT_TRUE(f->worldMap.isEnabled());
        EXPECT_EQ(highlighted(), merchant);
        EXPECT_NE(f->worldMap.getPanelSearchLands(), nullptr);
        EXPECT_FALSE(isLayer(window));
    }
}

} // namespace
