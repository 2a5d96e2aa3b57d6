/*
 * Follows the storage requests of build mode from sending to their visible results, with a
 * scripted client in place of the server. In the fixture, run() scripts the answer, ask() sends
 * the request and passes() handles the replies. The outcome collects in shown, refused and
 * busyMarks, while the client keeps the requests sent and the error messages. One test lets
 * requests finish normally, another ends the WindowScope while a request is still held, and the
 * last sends slot requests without a scope.
 */
#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Graphics/WindowScope.hpp"
#include "Systems/BuildModeRequests.hpp"

#include <gtest/gtest.h>
#include <gui/Group.hpp>
#include <gui/Signal.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using client_support::reply;
using client_support::ScriptedClient;
using land_support::item;
namespace BR = Systems::BuildModeRequests;
using json = nlohmann::json;

namespace {

// Builds a storage of 10 slots holding one stack. Its AvailableAt of 0 lies before the server time
// of 100, so the stack is not waiting for a later moment.
std::string storageBody(const std::string& id, std::uint32_t nb) {
    return json{
        {"server_time", {{"us", 100}}},
        {"storage",
         {{"nb_slot", 10},
          {"stacks", json::array({{{"is", ItemStack(item(id), nb)}, {"status", {{"AvailableAt", {{"us", 0}}}}}}})}}}}
        .dump();
}

class BuildModeRequests : public ::testing::Test {
protected:
    void SetUp() override {
        land_support::prepareProcess();
        LanguageManager::loadLanguage("english");
        // Held by pointer so that a test can end the scope in the middle of a request. The marker
        // only writes down each busy change, so a finished request leaves {true, false}.
        scope = std::make_unique<WindowScope>(
            window, onClose, std::weak_ptr<const void>(),
            WindowScope::BusyStyle{.disable = false, .marker = [this](bool busy) { busyMarks.push_back(busy); }});
    }

    static Inventory belts() { return Inventory({ItemStack(item("BELT"), 5)}, std::nullopt); }
    // Several rounds, because handling one reply can send another request, such as the one giving
    // items back, whose own reply needs a later round.
    static void passes() {
        for (int i = 0; i < 5; ++i)
            GameClient::get()->handleReplies();
    }
    // Runs the request to its end, answering it with `body`.
    void run(bool take, const std::string& body) {
        sc.answer(take ? routeTake : routeStorage, reply(200, body));
        ask(take);
        passes();
    }
    void ask(bool take) {
        const auto show = [this](Inventory& content) {
            // Each call adds one list, even for empty content, so the size of shown counts how
            // often the callback ran.
            auto& s = shown.emplace_back();
            for (const ItemStack& st : content.getItemsWithConstraint())
                s.emplace_back(st.getIT()->getTypeEnum(), st.getNb());
        };
        // Only taking has a refusal callback; a failed fetch shows up through its error message
        // alone.
        if (take)
            BR::takeItems(*scope, belts(), show, [this] { ++refused; });
        else
            BR::fetchStorage(*scope, show);
    }

    static constexpr const char* routeTake = "/map/remove_available_items_from_storage";
    static constexpr const char* routeStorage = "/map/get_storage";
    static constexpr const char* routeGiveBack = "/map/add_available_items_in_storage";
    ScriptedClient sc;
    gui::Group::Ptr window = gui::Group::create();
    gui::Signal onClose{"onClose"};
    std::unique_ptr<WindowScope> scope;
    std::vector<bool> busyMarks;
    int refused = 0;
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> shown;

    // Keeps the order of sending and turns a missing body into an empty string, so the size of the
    // result is the number of requests on that route.
    std::vector<std::string> bodiesOf(const std::string& route) const {
        std::vector<std::string> out;
        for (const http::Request& r : sc.requests())
            if (client_support::routeOf(r) == route)
                out.push_back(r.body.value_or(""));
        return out;
    }
};

TEST_F(BuildModeRequests, RepliesFillTheStripOrShowTheRequestsRefusal) {
    struct Case {
        const char* name;
        bool take;
        std::string body;
        std::size_t shownCount;
        std::vector<std::string> toasts;
    };
    const std::vector<Case> cases = {
        {"fetched", false, storageBody("BELT", 95), 1, {}},
        {"fetch refused", false, R"({"error":"Not logged"})", 0, {"Error in getting storage"}},
        {"fetch unusable", false, "<html>", 0, {"Error in getting storage"}},
        {"taken", true, storageBody("BELT", 95), 1, {}},
        {"take refused", true, R"({"error":"Not enough items"})", 0, {"Item not available anymore"}},
        {"take without storage", true, R"({"server_time":{"us":1}})", 0, {"Item not available anymore"}},
        {"take of an unknown item",
         true,
         [] {
             // The unknown name goes in after serialising, because storageBody builds a real
             // ItemStack from its id. The 4 is the length of the replaced "BELT".
             std::string b = storageBody("BELT", 1);
             return b.replace(b.find("BELT"), 4, "NOT_AN_ITEM");
         }(),
         0,
         {"Item not available anymore"}},
    };
    for (const Case& c : cases) {
        sc.host().clear();
        shown.clear();
        busyMarks.clear();
        refused = 0;
        // The client keeps its requests from one case to the next, so only the difference counts.
        const std::size_t before = sc.count();
        run(c.take, c.body);
        ASSERT_EQ(sc.count(), before + 1) << c.name;
        // Busy from the request to its end, whatever the reply.
        EXPECT_EQ(busyMarks, (std::vector<bool>{true, false})) << c.name;
        // One refusal is expected when a take shows nothing: "take refused" gives 1, "fetch
        // refused" gives 0.
        EXPECT_EQ(refused, c.take && c.shownCount == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(shown.size(), c.shownCount) << c.name;
        EXPECT_EQ(sc.host().errors(), c.toasts) << c.name;
    }
    // The items taken travel as {"inv": ...}: one stack of 5 belts; none goes back while the mode lasts.
    const std::vector<std::string> takes = bodiesOf(routeTake);
    ASSERT_FALSE(takes.empty());
    // Compared as parsed JSON, so key order and spacing do not matter.
    EXPECT_EQ(json::parse(takes.front()), json({{"inv", belts()}}));
    EXPECT_TRUE(bodiesOf(routeGiveBack).empty());
}

TEST_F(BuildModeRequests, ItemsTakenOnceTheModeIsLeftGoBackToTheCloudStorage) {
    struct Case {
        const char* name;
        bool take;
        std::string body;
        bool givenBack;
        std::vector<std::string> toasts;
    };
    const std::vector<Case> cases = {
        {"taken", true, storageBody("BELT", 4), true, {}},
        {"take refused: nothing was taken",
         true,
         R"({"error":"Not enough items"})",
         false,
         {"Item not available anymore"}},
        {"a fetch is dropped", false, R"({"error":"Not logged"})", false, {}},
    };
    sc.answer(routeGiveBack, reply(200, ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends its scope, so the next one needs a new one.
        scope = std::make_unique<WindowScope>(window, onClose, std::weak_ptr<const void>(), WindowScope::BusyStyle{});
        shown.clear();
        sc.host().clear();
        const std::size_t backBefore = bodiesOf(routeGiveBack).size();
        // A held request stays unanswered until complete() is called, which leaves time to end the
        // scope in between.
        sc.hold(c.take ? routeTake : routeStorage);
        ask(c.take);
        GameClient::get()->handleReplies();
        // Build mode left while the request waits.
        scope.reset();
        // The held request is the newest one, hence count() - 1. The index is taken before
        // handling the reply can send a give-back.
        sc.complete(sc.count() - 1, 200, c.body);
        passes();
        // Even a successful take must not reach the callback any more, since the strip it would
        // fill went with the scope. A refused take still reports its error, while a fetch stays
        // silent.
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(sc.host().errors(), c.toasts);
        const std::vector<std::string> back = bodiesOf(routeGiveBack);
        ASSERT_EQ(back.size(), backBefore + (c.givenBack ? 1u : 0u));
        if (c.givenBack) {
            // What goes back is the 5 belts asked for, not the 4 that the reply lists as storage
            // content.
            EXPECT_EQ(json::parse(back.back()), json({{"inv", belts()}}));
        }
        // The give-back must have been answered as well, so that nothing leaks into the next case.
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    }
}

TEST_F(BuildModeRequests, SlotsAreSentBareAndTheirRefusalIsShown) {
    sc.answer("/map/add_storage_slot", reply(200, R"({"error":"Not enough warehouses"})"));
    GameClient::get()->request(BR::addSlots(3));
    passes();
    ASSERT_EQ(sc.count(), 1u);
    // The body is the bare number, not an object around it.
    EXPECT_EQ(sc.requests()[0].body, std::optional<std::string>("3"));
    // The refusal comes in a reply with status 200, and the server's own text is shown, unlike the
    // fixed messages for fetching and taking.
    EXPECT_EQ(sc.host().errors(), std::vector<std::string>{"Not enough warehouses"});
    sc.host().clear();
    sc.answer("/map/add_storage_slot", reply(200, ""));
    GameClient::get()->request(BR::addSlots(0));
    passes();
    // Zero is sent like any other number; addSlots does not filter it out.
    EXPECT_EQ(sc.requests()[1].body, std::optional<std::string>("0"));
    EXPECT_TRUE(sc.host().errors().empty());
}

} // namespace
