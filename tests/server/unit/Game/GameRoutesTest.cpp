/*
 * Tests the successes, item list, leader boards, chat and moderation routes through the same
 * dispatch a request takes, with Alice and Bob as callers. Refusals by a game rule mostly come
 * back as status 200 with an error text in the body, so the tests read both; 400 is for a body of
 * the wrong shape. The clock moves when a test advances it, which makes rate limits and post times
 * exact. Chat and storage live in the fixture's server, so the steps within a test build on each
 * other.
 */
#include "RouteFixture.hpp"

#include <set>
#include <thread>

namespace server::test {
namespace {

TEST_F(RouteTest, SuccessesTable) {
    struct Step {
        const char* route;
        std::string body;
        int status;
        const char* error; // "" = accepted
    };
    // The rows run in order on one account and depend on it: the reward is refused until Tutorial
    // is set, then paid once. Setting a success twice is accepted without effect, but "Good buyer"
    // cannot simply be claimed by the client. One route takes a bare string and the other an
    // object, and the last two rows swap these shapes.
    const Step steps[] = {
        {"/game/set_success", R"("Nope")", 200, "Unknown success"},
        {"/game/set_success", R"("Good buyer")", 200, "Success not achieved"},
        {"/game/request_success_reward", R"({"success":"Tutorial"})", 200, "Success not achieved"},
        {"/game/request_success_reward", R"({"success":"Nope"})", 200, "Unknown success"},
        {"/game/set_success", R"("Tutorial")", 200, ""},
        {"/game/set_success", R"("Tutorial")", 200, ""},
        {"/game/request_success_reward", R"({"success":"Tutorial"})", 200, ""},
        {"/game/request_success_reward", R"({"success":"Tutorial"})", 200, "Reward already received"},
        {"/game/set_success", R"({"success":"Tutorial"})", 400, "Bad request"},
        {"/game/request_success_reward", R"("Tutorial")", 400, "Bad request"},
    };
    for (const auto& s : steps) {
        Reply r = call(s.route, std::optional<std::string>(s.body), aliceToken);
        EXPECT_EQ(r.status, s.status) << s.route << " " << s.body;
        EXPECT_EQ(errorOf(r), s.error) << s.route << " " << s.body;
        if (s.status == 200 && std::string(s.error).empty()) {
            EXPECT_EQ(r.body, "");
        }
    }
    // One of each shows that the second reward request, refused in the table, added nothing.
    EXPECT_EQ(countOf(aliceToken, "SHIRT"), 1u);
    EXPECT_EQ(countOf(aliceToken, "HAT"), 1u);

    auto list = json::parse(call("/game/get_successes", std::nullopt, aliceToken).body);
    EXPECT_EQ(list["data"].size(), 7u);
    // The refused "Good buyer" left no entry, and the reward is marked as received.
    EXPECT_EQ(list["progression"], json::parse(R"({"Tutorial":{"rewarded":true}})"));
    EXPECT_EQ(list["data"]["Discord"]["reward"]["items"][0]["item_type_meta_data"]["item_enum"], "VESPERINE_DRESS");
    // Bob's progression is his own.
    EXPECT_EQ(json::parse(call("/game/get_successes", std::nullopt, bobToken).body)["progression"], json::object());
}

// A reward that does not fit is refused whole and stays claimable. The filling works out as 40 -
// 12 = 28 free slots, taken by 2800 STONE at 100 to a slot.
TEST_F(RouteTest, RewardNeedsStorageSpace) {
    // Fill Alice's storage: the starter takes 12 of its 40 slots.
    ASSERT_EQ(
        call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("STONE", 2800)})}}, aliceToken).status,
        200);
    ASSERT_EQ(call("/game/set_success", json("Discord"), aliceToken).body, "");
    json before = storage(aliceToken);
    Reply r = call("/game/request_success_reward", json{{"success", "Discord"}}, aliceToken);
    EXPECT_EQ(errorOf(r), "Not enough space in cloud storage");
    EXPECT_EQ(storage(aliceToken), before);
    auto list = json::parse(call("/game/get_successes", std::nullopt, aliceToken).body);
    // The success stays achieved but unrewarded, so the refusal has not used the reward up.
    EXPECT_EQ(list["progression"]["Discord"]["rewarded"], false);
}

TEST_F(RouteTest, ItemTypesAreTheServedList) {
    Reply r = call("/game/get_item_types", std::nullopt, aliceToken);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body), srv.ctx().data.items.replyJson());
    EXPECT_EQ(json::parse(r.body)["item_types"].size(), 100u);
}

TEST_F(RouteTest, LeaderBoardsRankTheLedger) {
    uint64_t carol = srv.addAccount("carol@example.org", "Carol");
    // Writes ledger rows directly, past the rules of the trading routes. A missing buyer or seller
    // is stored as NULL, and since the count is 1 the unit price equals the total. Repeated rows
    // share one transaction, so thousands of them cost a single commit.
    auto trade = [&](const char* kind, std::optional<uint64_t> buyer, std::optional<uint64_t> seller, int64_t total,
                     int times = 1) {
        db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
            for (int i = 0; i < times; ++i) {
                auto st =
                    tx.prepare("INSERT INTO trades (kind, buyer, seller, item_key, count, unit_price, total, time_us) "
                               "VALUES (?, ?, ?, 'k', 1, ?, ?, 0)");
                st->bind(1, kind);
                if (buyer)
                    st->bind(2, *buyer);
                else
                    st->bindNull(2);
                if (seller)
                    st->bind(3, *seller);
                else
                    st->bindNull(3);
                st->bind(4, total).bind(5, total);
                st->run();
            }
        });
    };
    trade("player", bob, alice, 500);           // Alice earns 500, Bob spends 500
    trade("automatic", std::nullopt, bob, 300); // Bob earns 300
    trade("starter", carol, std::nullopt, 200); // Carol spends 200
    trade("land", alice, std::nullopt, 10000);  // land purchases do not count
    auto board = [&](const char* route) { return json::parse(call(route, std::nullopt, aliceToken).body)["leaders"]; };
    // Accounts without trades are listed with 0. Profit is earnings less spending: Alice 500 - 0,
    // Bob 300 - 500 = -200, Carol 0 - 200 = -200. Alice's land purchase of 10000 shows in neither
    // her spending nor her profit.
    EXPECT_EQ(board("/game/get_best_seller_leader_board"), json::parse(R"([["Alice",500],["Bob",300],["Carol",0]])"));
    EXPECT_EQ(board("/game/get_best_buyer_leader_board"), json::parse(R"([["Bob",500],["Carol",200],["Alice",0]])"));
    EXPECT_EQ(board("/game/get_profit_leader_board"), json::parse(R"([["Alice",500],["Bob",-200],["Carol",-200]])"));

    // Lifetime sums pass what one trade can hold: exact while they fit in 64 bits, then clamped.
    const int64_t big = 999'999'999'999'999;
    trade("player", bob, alice, big, 5000);
    // 5000 × 999,999,999,999,999 + 500 = 4,999,999,999,999,995,500. A double cannot hold this
    // value exactly, so a sum made in floating point would fail here.
    EXPECT_EQ(board("/game/get_best_seller_leader_board")[0], json::parse(R"(["Alice",4999999999999995500])"));
    trade("player", bob, alice, big, 5000);
    const int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(board("/game/get_best_seller_leader_board")[0], json::array({"Alice", max}));
    EXPECT_EQ(board("/game/get_best_buyer_leader_board")[0], json::array({"Bob", max}));
    // Bob's true result is 300 less about 10^19, below the 64-bit minimum. The difference must be
    // formed before clamping: 300 less an already clamped spending would give a value just above
    // the minimum.
    EXPECT_EQ(board("/game/get_profit_leader_board").back(), json::array({"Bob", min}));
}

TEST_F(RouteTest, ChatPostsComeBackNewestFirstWithUniqueTimes) {
    ASSERT_EQ(call("/game/post_chat_message", json{{"message", "first"}}, aliceToken).status, 200);
    // Same clock reading: the second post still gets a later time.
    Reply r = call("/game/post_chat_message", json{{"message", "second **x**"}}, bobToken);
    ASSERT_EQ(r.status, 200);
    auto msgs = json::parse(r.body)["chat"]["messages"];
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0]["message"], "second **x**");
    EXPECT_EQ(msgs[0]["pseudo"], "Bob");
    EXPECT_EQ(msgs[0]["id"], bob);
    EXPECT_EQ(msgs[1]["message"], "first");
    // Exactly one microsecond apart: a post that would share a time is moved just past the one
    // before it. Times must differ because deletion names a message by its post time.
    EXPECT_EQ(msgs[0]["time_post"]["us"].get<int64_t>(), msgs[1]["time_post"]["us"].get<int64_t>() + 1);
    // The reported server time is the plain clock reading, not pushed on by the second post.
    EXPECT_EQ(json::parse(r.body)["server_time"]["us"], srv.clock().nowUs());
}

TEST_F(RouteTest, ChatHoldsTheNewestThirtyMessages) {
    // 31 posts are one more than the chat keeps, so m0 drops out and m1 is the oldest left. At 3.1
    // seconds apart, 19 earlier posts at most lie within the last 60 seconds, which stays inside
    // the limit of 20 a minute.
    for (int i = 0; i < 31; ++i) {
        ASSERT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "m" + std::to_string(i)}}, aliceToken)), "")
            << i;
        // Past the per-second and the per-minute limits.
        srv.clock().advance(3'100'000);
    }
    auto msgs = json::parse(call("/game/get_chat", std::nullopt, aliceToken).body)["chat"]["messages"];
    ASSERT_EQ(msgs.size(), 30u);
    EXPECT_EQ(msgs.front()["message"], "m30");
    EXPECT_EQ(msgs.back()["message"], "m1");
    for (size_t i = 1; i < msgs.size(); ++i)
        EXPECT_GT(msgs[i - 1]["time_post"]["us"].get<int64_t>(), msgs[i]["time_post"]["us"].get<int64_t>()) << i;
}

TEST_F(RouteTest, ChatRefusals) {
    struct Case {
        std::string message;
        const char* error;
    };
    // The clock does not move between these rows, yet each gets its own error and not the one for
    // posting too fast, so refused messages do not count towards the rate limit. The literal with
    // \x01 is split because the b after it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"", "Empty message"},
        {" \t\n ", "Empty message"},
        {std::string(1501, 'a'), "Message too long"},
        {"a\x01"
         "b",
         "Invalid text"},
        {"a\x7f", "Invalid text"},
        {"/moderation pw clear", "Moderation commands are not posted"},
        {"  /moderation pw clear", "Moderation commands are not posted"},
        {"\n/moderation", "Moderation commands are not posted"},
        // The white space a client skips before a command: no-break and other Unicode spaces too.
        {"\u00a0\u00a0/moderation pw clear", "Moderation commands are not posted"},
        {"/moderation\u00a0pw clear", "Moderation commands are not posted"},
        {"\u3000/moderation\u2002pw", "Moderation commands are not posted"},
        {" \t/moderation", "Moderation commands are not posted"},
    };
    for (const auto& c : cases) {
        Reply r = call("/game/post_chat_message", json{{"message", c.message}}, aliceToken);
        EXPECT_EQ(errorOf(r), c.error) << json(c.message).dump();
    }
    EXPECT_EQ(json::parse(call("/game/get_chat", std::nullopt, aliceToken).body)["chat"]["messages"].size(), 0u);
    // Accepted near misses.
    for (std::string ok :
         {std::string(1500, 'a'), std::string("é").append(1499, 'b'), std::string("line\nnext\ttab"),
          std::string("/moderationx"), std::string("say /moderation"), std::string("\u00a0/moderationx")}) {
        // The length limit counts characters, not bytes: é and 1499 letters make 1500 characters
        // but 1501 bytes. A command is refused only as a whole word at the start, so /moderationx
        // and "say /moderation" pass. The clock then moves just over a second to clear the limit
        // between posts.
        Reply r = call("/game/post_chat_message", json{{"message", ok}}, aliceToken);
        EXPECT_EQ(errorOf(r), "") << ok.substr(0, 20);
        srv.clock().advance(1'000'001);
    }
    EXPECT_EQ(call("/game/post_chat_message", std::optional<std::string>(R"({"message":5})"), aliceToken).status, 400);
}

TEST_F(RouteTest, ChatRateLimitPerAccount) {
    EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "a"}}, aliceToken)), "");
    EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "b"}}, aliceToken)),
              "You are sending messages too fast");
    EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "c"}}, bobToken)), "");
    // With her first post these 19 make 20 within about 19 seconds. The next one comes more than a
    // second after the last, so only the limit per minute can refuse it.
    for (int i = 0; i < 19; ++i) {
        srv.clock().advance(1'000'001);
        EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "m"}}, aliceToken)), "") << i;
    }
    srv.clock().advance(1'000'001);
    EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "21st"}}, aliceToken)),
              "You are sending messages too fast");
    // A further minute puts the earlier posts outside the window, and Alice may write again.
    srv.clock().advance(60'000'000);
    EXPECT_EQ(errorOf(call("/game/post_chat_message", json{{"message", "later"}}, aliceToken)), "");
}

TEST_F(RouteTest, ModerationDeletesClearsAndLimitsAttempts) {
    call("/game/post_chat_message", json{{"message", "spam"}}, aliceToken);
    Reply posted = call("/game/post_chat_message", json{{"message", "keep"}}, bobToken);
    auto msgs = json::parse(posted.body)["chat"]["messages"];
    // The newest message comes first, so index 1 is Alice's "spam". Its time is passed back
    // unchanged to name the message.
    json spamTime = msgs[1]["time_post"];

    EXPECT_EQ(
        errorOf(call("/game/delete_chat_message", json{{"password", "wrong"}, {"post_time", spamTime}}, bobToken)),
        "Wrong password");
    EXPECT_EQ(errorOf(call("/game/delete_chat_message",
                           json{{"password", kModerationPassword}, {"post_time", {{"us", 5}}}}, bobToken)),
              "Message not found");
    Reply del =
        call("/game/delete_chat_message", json{{"password", kModerationPassword}, {"post_time", spamTime}}, bobToken);
    ASSERT_EQ(errorOf(del), "");
    auto after = json::parse(del.body)["chat"]["messages"];
    // A deleted message keeps its place in the list, with its text emptied and a flag set. Bob
    // could remove Alice's message because the password decides, not who wrote it.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1]["deleted"], true);
    EXPECT_EQ(after[1]["message"], "");
    EXPECT_EQ(after[0]["message"], "keep");
    EXPECT_EQ(
        call("/game/delete_chat_message", std::optional<std::string>(R"({"password":"x","post_time":5})"), bobToken)
            .status,
        400);

    // Alice fails five times; then even the right password is refused for ten minutes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(errorOf(call("/game/clear_chat", json("wrong"), aliceToken)), "Wrong password");
    // Bob's wrong password above does not count here, as failures are kept per account.
    EXPECT_EQ(errorOf(call("/game/clear_chat", json(kModerationPassword), aliceToken)),
              "Too many attempts, try again later");
    // Both moderation routes share one count: the failures came from clearing, and deleting is
    // blocked too.
    EXPECT_EQ(errorOf(call("/game/delete_chat_message",
                           json{{"password", kModerationPassword}, {"post_time", spamTime}}, aliceToken)),
              "Too many attempts, try again later");
    srv.clock().advance(kTenMinutesUs);
    Reply cleared = call("/game/clear_chat", json(kModerationPassword), aliceToken);
    EXPECT_EQ(errorOf(cleared), "");
    // Clearing also removes the entry left by the deleted message, so the list is empty.
    EXPECT_EQ(json::parse(cleared.body)["chat"]["messages"].size(), 0u);
}

TEST_F(RouteTest, ParallelChatPostsKeepUniqueTimes) {
    std::vector<std::string> tokens;
    // Three is as many as the fixed world has room for: it has three usable starter lands left
    // after Alice and Bob, and a further account would throw.
    for (int i = 0; i < 3; ++i)
        tokens.push_back(
            srv.tokenFor(srv.addAccount("c" + std::to_string(i) + "@example.org", "Chat" + std::to_string(i))));
    tokens.push_back(aliceToken);
    tokens.push_back(bobToken);
    std::vector<std::thread> threads;
    std::atomic<int> accepted{0};
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is shared by reference and outlives them, as they are joined below.
    for (size_t t = 0; t < tokens.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                Reply r = call("/game/post_chat_message", json{{"message", "m" + std::to_string(i)}}, tokens[t]);
                if (r.status == 200 && errorOf(r).empty())
                    ++accepted;
            }
        });
    for (auto& t : threads)
        t.join();
    // The clock stands still, so each account gets exactly one post through.
    EXPECT_EQ(accepted.load(), 5);
    auto msgs = json::parse(call("/game/get_chat", std::nullopt, aliceToken).body)["chat"]["messages"];
    // A set drops repeats, so equal sizes mean that no two messages share a time, although the
    // posts were made at one clock reading.
    std::set<int64_t> times;
    for (const auto& m : msgs)
        times.insert(m["time_post"]["us"].get<int64_t>());
    EXPECT_EQ(times.size(), msgs.size());
    EXPECT_EQ(msgs.size(), 5u);
}

} // namespace
} // namespace server::test
