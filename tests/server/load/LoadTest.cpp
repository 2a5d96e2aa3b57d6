/*
 * Drives one local server from many client threads at once, then checks its stores against what
 * the replies told the clients. Each thread adds accepted storage moves to its own tally and
 * accepted chat texts to a shared set, while a ticker thread advances the server's clock. Once the
 * clients and the ticker are joined, the tallies are compared with the storage read through the
 * server's own requests, and the chat texts with rows read straight from the database.
 */
#include "LocalServer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace server::test {
namespace {

using nlohmann::json;

// 32 client threads on loopback, 50 requests each, all of them sent whatever the machine's speed:
// storage moves, saves, land reads and chat.
TEST(LoadTest, ConcurrentClientsKeepEveryStoreExact) {
    LocalServer srv(LocalServerOptions{true, std::nullopt, 40, 32});
    constexpr int kThreads = 32, kRequests = 50, kAccounts = 8;
    const char* kItems[] = {"STONE", "SAND", "CLAY", "GLASS"}; // one item per thread of an account
    std::vector<uint64_t> ids;
    std::vector<std::string> tokens;
    for (int a = 0; a < kAccounts; ++a) {
        ids.push_back(srv.addAccount("load" + std::to_string(a) + "@example.org", "Load" + std::to_string(a)));
        tokens.push_back(srv.tokenFor(ids.back()));
    }
    std::atomic<bool> done{false};
    // The clock moves on, so the chat's rate limit lets some posts through.
    std::thread ticker([&] {
        while (!done) {
            srv.clock().advance(300'000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::atomic<int> serverErrors{0}, transportErrors{0};
    // Each thread writes only its own slot, so no lock is needed; the slots are read after the
    // joins.
    std::vector<int64_t> expected(kThreads, 0);
    std::mutex chatMutex;
    std::set<std::string> acceptedPosts;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TestClient client(srv.caFile());
            // Four threads share an account but never an item: thread 13 uses account 5 and SAND.
            const int account = t % kAccounts;
            const std::string& token = tokens[account];
            const std::string item = kItems[t / kAccounts];
            auto inv = [&](int n) {
                return json{
                    {"inv",
                     {{"items",
                       {{{"item_type_meta_data", {{"item_enum", item}, {"meta_data", json::array()}}}, {"nb", n}}}}}}};
            };
            std::string save;
            for (int i = 0; i < kRequests; ++i) {
                HttpReply r;
                // The offset by t makes neighbouring threads send different kinds at the same
                // step. Saves that can't be sent fall through to chat.
                int kind = (t + i) % 6;
                if (kind == 0 || kind == 1) {
                    int n = 1 + (t * 7 + i) % 9;
                    r = client.send(srv.host(), srv.gamePort(), "/map/add_available_items_in_storage", inv(n).dump(),
                                    token);
                    // A refusal may arrive with status 200 and an "error" in the body, so both are
                    // checked before the tally moves.
                    if (r.status == 200 && !json::parse(r.body).contains("error"))
                        expected[t] += n;
                } else if (kind == 2) {
                    // A removal may ask for more than is held: thread 2 starts by removing 3
                    // before adding anything. The tally counts all of n or nothing.
                    int n = 1 + (t + i) % 12;
                    r = client.send(srv.host(), srv.gamePort(), "/map/remove_available_items_from_storage",
                                    inv(n).dump(), token);
                    if (r.status == 200 && !json::parse(r.body).contains("error"))
                        expected[t] -= n;
                } else if (kind == 3) {
                    r = client.send(srv.host(), srv.gamePort(), "/map/get_map", std::string("[0,0]"), token);
                    // The first save read is kept for the later save requests, which paste it in
                    // unescaped, so it must hold no quote or backslash.
                    if (r.status == 200 && save.empty())
                        save = json::parse(r.body)["save"];
                } else if (kind == 4 && !save.empty() && t < kAccounts) {
                    // Land (0, 0) belongs to the first account only; others are refused without harm.
                    r = client.send(srv.host(), srv.gamePort(), "/map/save_map",
                                    "{\"coo_land\": [0,0],\n\"save\":\"" + save + "\"}", token);
                } else {
                    // Thread and request number make each text unique, so a lost or doubled post
                    // can be told apart.
                    std::string text = "t" + std::to_string(t) + "-" + std::to_string(i);
                    r = client.send(srv.host(), srv.gamePort(), "/game/post_chat_message",
                                    json{{"message", text}}.dump(), token);
                    if (r.status == 200 && !json::parse(r.body).contains("error")) {
                        std::lock_guard lock(chatMutex);
                        acceptedPosts.insert(text);
                    }
                }
                if (r.status == 0)
                    ++transportErrors;
                if (r.status >= 500)
                    ++serverErrors;
            }
        });
    for (auto& th : threads)
        th.join();
    // Set only after the clients are joined, so the clock moves until their last request.
    done = true;
    ticker.join();
    EXPECT_EQ(serverErrors.load(), 0);
    EXPECT_EQ(transportErrors.load(), 0);

    TestClient client(srv.caFile());
    for (int a = 0; a < kAccounts; ++a) {
        json st =
            json::parse(client.send(srv.host(), srv.gamePort(), "/map/get_storage", std::nullopt, tokens[a]).body);
        std::map<std::string, int64_t> held;
        for (const auto& s : st["storage"]["stacks"])
            held[s["is"]["item_type_meta_data"]["item_enum"]] += s["is"]["nb"].get<int64_t>();
        // Account 5 is checked for threads 5, 13, 21 and 29. An item with no stack left reads as
        // 0.
        for (int t = a; t < kThreads; t += kAccounts)
            EXPECT_EQ(held[kItems[t / kAccounts]], expected[t]) << "account " << a << " thread " << t;
    }
    auto rows = db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        std::vector<std::pair<std::string, int64_t>> out;
        auto st = tx.prepare("SELECT message, time_post FROM chat_messages");
        while (st->step())
            out.emplace_back(st->getText(0), st->getInt(1));
        // SQLite answers a single "ok" row when the database is sound; it travels as the last row
        // and is popped before the posts are compared.
        auto check = tx.prepare("PRAGMA integrity_check");
        check->step();
        out.emplace_back("integrity:" + check->getText(0), 0);
        return out;
    });
    EXPECT_EQ(rows.back().first, "integrity:ok");
    rows.pop_back();
    // A multiset keeps duplicates, so a message stored twice fails the comparison.
    std::multiset<std::string> posted;
    std::set<int64_t> times;
    for (const auto& [m, t] : rows) {
        posted.insert(m);
        times.insert(t);
    }
    EXPECT_EQ(posted, std::multiset<std::string>(acceptedPosts.begin(), acceptedPosts.end()));
    EXPECT_EQ(times.size(), rows.size());
    // Without this, a run in which every post was refused would pass with both sides empty.
    EXPECT_GT(acceptedPosts.size(), 0u);
}

} // namespace
} // namespace server::test
