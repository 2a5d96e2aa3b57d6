// The successes cache over the scripted transport.

#include "client/ScriptedClient.hpp"

#include "Core/Success.hpp"
#include "Network/GameClient.hpp"
#include "Utils/Logging.hpp"

#include "gui/Group.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using client_support::reply;
using client_support::routeOf;
using client_support::ScriptedClient;

// Covers the states a success can have: "First offer" is in the progression but not rewarded,
// "Tutorial" is rewarded, and "Good buyer" is missing from the progression, so it is not done.
// "Ghost" has progress but no entry in "data".
const char* kList = R"({
    "data": {
        "First offer": {"title": "First offer", "description": "_first", "reward": {"items": [
            {"item_type_meta_data": {"item_enum": "COAL", "meta_data": []}, "nb": 10}]}},
        "Tutorial": {"title": "Tutorial", "description": "_tuto", "reward": {"items": []}},
        "Good buyer": {"title": "Good buyer", "description": "_buyer", "reward": {"items": []}}
    },
    "progression": {"First offer": {"rewarded": false}, "Tutorial": {"rewarded": true}, "Ghost": {"rewarded": true}}
})";

// A fresh cache, the catalogue, and the client over scripted replies.
class Successes : public ::testing::Test {
protected:
    // The cache is a singleton shared by the tests of the process, so it is reset before each one
    // and again in TearDown. Otherwise a list loaded by one test would be visible to the next.
    void SetUp() override {
        client_support::loadCatalogue();
        Success::get().resetForTests();
    }
    void TearDown() override { Success::get().resetForTests(); }

    // Replies take effect only in handleReplies(), and handling one can send the next request, as
    // a claim does with its refresh. Several passes let such a chain finish without real waiting.
    void run(int passes = 6) {
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }
    // The reply is scripted first, then the fetch is put in a chain, the chain is handed to the
    // client and run() processes it. Tests that call this find one request already recorded, so
    // they compare counts with a baseline.
    void fillCache() {
        sc.answer("/game/get_successes", reply(200, kList));
        LinkedRequests lr;
        Success::get().fetchSuccesses(lr);
        GameClient::get()->request(lr);
        run();
    }
    // The routes in sending order, which lets a test check sequence and number in a single
    // comparison.
    std::vector<std::string> routes() const {
        std::vector<std::string> out;
        for (const auto& r : sc.requests())
            out.push_back(routeOf(r));
        return out;
    }

    ScriptedClient sc;
};

TEST_F(Successes, TheListFillsTheCacheAndSkipsUnknownProgressionIds) {
    // Must exist before fillCache(), because the warning checked at the end is logged while the
    // list is being processed.
    Logging::Capture capture;
    fillCache();
    const auto& cache = Success::get().getCachedSuccesses();
    // Three entries from "data" alone. The size check is fatal because the at() calls below throw
    // on a missing key.
    ASSERT_EQ(cache.size(), 3u);
    const auto& first = cache.at("First offer");
    EXPECT_EQ(first.titleId, "First offer");
    EXPECT_EQ(first.descriptionId, "_first");
    // `done` comes from merely being listed in the progression, whatever the "rewarded" value
    // there: false here still means done.
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(first.rewarded);
    ASSERT_EQ(first.reward.getItemsWithConstraint().size(), 1u);
    EXPECT_EQ(first.reward.getItemsWithConstraint()[0].getNb(), 10u);
    EXPECT_TRUE(cache.at("Tutorial").done);
    EXPECT_TRUE(cache.at("Tutorial").rewarded);
    EXPECT_FALSE(cache.at("Good buyer").done);
    EXPECT_FALSE(cache.at("Good buyer").rewarded);
    EXPECT_EQ(cache.count("Ghost"), 0u);
    EXPECT_TRUE(
        capture.contains(Logging::Level::Warning, "Success \"Ghost\" of the progression is not in the list: skipped"));
}

TEST_F(Successes, ReportingADoneSuccessSendsNothing) {
    fillCache();
    auto badge = gui::Group::create();
    badge->setVisible(false);
    Success::get().setNotifWidget(badge);
    // Taken after the fill, whose own request would otherwise count against the report.
    const auto before = sc.count();
    Success::get().receiveSuccess("Tutorial");
    run();
    EXPECT_EQ(sc.count(), before);
    EXPECT_FALSE(badge->isVisible());
}

// With an empty cache nothing is known to be done, so both reports go out, in contrast to the test
// above where the cached state holds them back.
TEST_F(Successes, ReportingSendsEachTimeAndShowsTheBadgeAtOnce) {
    auto badge = gui::Group::create();
    badge->setVisible(false);
    Success::get().setNotifWidget(badge);
    // Before the cache was ever filled, and twice before the refreshed list arrives.
    Success::get().receiveSuccess("Good buyer");
    Success::get().receiveSuccess("Good buyer");
    EXPECT_TRUE(badge->isVisible());
    // Checked before any run(): reports are sent by the call itself and do not wait for a pass of
    // handleReplies().
    EXPECT_EQ(routes(), (std::vector<std::string>{"/game/set_success", "/game/set_success"}));
    // The body is a bare JSON string, so the quotes belong to it.
    EXPECT_EQ(*sc.requests()[0].body, "\"Good buyer\"");

    // The server refuses: only a log, no toast, no refresh; the badge stays.
    Logging::Capture capture;
    // Both replies have status 200, so the refusal is recognised by the "error" field in the body.
    // Request 1 has no such field and counts as accepted.
    sc.complete(0, 200, R"({"error":"Already achieved"})");
    sc.complete(1, 200);
    sc.answer("/game/get_successes", reply(200, kList));
    run();
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: Already achieved"));
    // One toast and one refresh for two reports, both owed to the accepted one.
    EXPECT_EQ(sc.host().announces(), (std::vector<std::string>{"Success achieved"}));
    EXPECT_TRUE(sc.host().errors().empty());
    EXPECT_EQ(routes(), (std::vector<std::string>{"/game/set_success", "/game/set_success", "/game/get_successes"}));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(Success::get().getCachedSuccesses().size(), 3u);
}

// The claim and the refresh of the list form one chain, and the refresh follows only once the
// claim has been answered.
TEST_F(Successes, AClaimAnnouncesAndRefreshes) {
    sc.answer("/game/request_success_reward", reply(200));
    sc.answer("/game/get_successes", reply(200, kList));
    LinkedRequests lr;
    int failures = 0;
    Success::get().requestReward(lr, "First offer", [&](const std::string&) { ++failures; });
    EXPECT_EQ(sc.count(), 0u); // sent when the chain reaches it
    GameClient::get()->request(lr);
    run();
    EXPECT_EQ(routes(), (std::vector<std::string>{"/game/request_success_reward", "/game/get_successes"}));
    EXPECT_EQ(*sc.requests()[0].body, R"({"success":"First offer"})");
    EXPECT_EQ(sc.host().announces(), (std::vector<std::string>{"Reward received"}));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Success::get().getCachedSuccesses().size(), 3u);
}

TEST_F(Successes, FailuresReachTheCallerOnceAndKeepTheCache) {
    // `requests` counts what is sent after the initial fill. It is 1 for the claims as well,
    // because a failed claim must not go on to fetch the list.
    struct Case {
        const char* name;
        const char* claimReply; // nullptr: only a fetch
        const char* listReply;
        std::size_t requests;
    };
    // Each reply arrives with status 200, so the failure has to be found in the body. In the list
    // cut halfway, "A" is valid and "B" has a number as its description, which shows whether
    // entries read before the error get into the cache. The claims come with a valid list, so a
    // refresh sent by mistake would show in the request count.
    const Case cases[] = {
        {"refused list", nullptr, R"({"error":"Not signed in"})", 1},
        {"list cut halfway", nullptr,
         R"({"data": {"A": {"title": "A", "description": "a", "reward": {"items": []}},
                      "B": {"title": "B", "description": 5, "reward": {"items": []}}}, "progression": {}})",
         1},
        {"list that is no JSON", nullptr, "<html>", 1},
        {"list with an unknown reward item", nullptr,
         R"({"data": {"A": {"title": "A", "description": "a", "reward": {"items": [
             {"item_type_meta_data": {"item_enum": "NOPE", "meta_data": []}, "nb": 1}]}}}, "progression": {}})",
         1},
        // Ten bytes of reward can open a thousand stacks: all the rewards together hold one inventory's at most.
        {"rewards of more stacks than an inventory holds", nullptr,
         R"({"data": {"A": {"title": "A", "description": "a", "reward": {"items": [
             {"item_type_meta_data": {"item_enum": "VAN", "meta_data": []}, "nb": 4000}]}},
                      "B": {"title": "B", "description": "b", "reward": {"items": [
             {"item_type_meta_data": {"item_enum": "VAN", "meta_data": []}, "nb": 4000}]}}}, "progression": {}})",
         1},
        {"refused claim", R"({"error":"Already rewarded"})", kList, 1},
        {"unreadable claim", "oops", kList, 1},
        {"claim with a number beyond a double", R"({"done": 1e400})", kList, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Success::get().resetForTests();
        // A new client for each case, used in place of the fixture's `sc`, so request counts,
        // announcements and login returns start from nothing.
        ScriptedClient local;
        local.answer("/game/get_successes", reply(200, kList));
        {
            // A scope of its own, because the chain under test below is also called `lr`.
            LinkedRequests lr;
            Success::get().fetchSuccesses(lr);
            GameClient::get()->request(lr);
            run();
        }
        ASSERT_EQ(Success::get().getCachedSuccesses().size(), 3u);
        const auto before = local.count();

        // Scripted only after the fill, which needs the valid list. From here on a fetch gets the
        // reply of the case.
        local.answer("/game/get_successes", reply(200, c.listReply));
        if (c.claimReply)
            local.answer("/game/request_success_reward", reply(200, c.claimReply));
        // The callbacks hold this by reference, so it has to live until run() has delivered the
        // failure.
        std::vector<std::string> reasons;
        LinkedRequests lr;
        if (c.claimReply)
            Success::get().requestReward(lr, "First offer", [&](const std::string& r) { reasons.push_back(r); });
        else
            Success::get().fetchSuccesses(lr, [&](const std::string& r) { reasons.push_back(r); });
        GameClient::get()->request(lr);
        run();
        // Exactly one: an empty vector would mean a swallowed failure, and two would mean that the
        // caller is told twice.
        EXPECT_EQ(reasons.size(), 1u);
        EXPECT_EQ(local.count() - before, c.requests);
        // A failed step must also end its chain, leaving nothing waiting in the client.
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        // Holds for the "Not signed in" reply as well: it reaches the caller as an ordinary
        // failure.
        EXPECT_EQ(local.host().loginReturns(), 0);
        EXPECT_TRUE(local.host().announces().empty());
        const auto& cache = Success::get().getCachedSuccesses();
        ASSERT_EQ(cache.size(), 3u);
        EXPECT_TRUE(cache.at("First offer").done);
        // Together with the size of 3, this shows that a list is taken whole or not at all: the
        // valid "A" read before a bad entry leaves no trace.
        EXPECT_EQ(cache.count("A"), 0u);
    }
}

} // namespace
