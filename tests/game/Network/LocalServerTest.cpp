// The route functions end to end: the real libcurl transport against the local server on free ports, one
// route family per test, every reply read through the reply readers.

#include "client/FakeClientHost.hpp"
#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/Success.hpp"
#include "Item/ItemType.hpp"
#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using client_support::FakeClientHost;
using client_support::LocalServer;
using client_support::TempDir;
using nlohmann::json;

// The email and password must be set before signIn, which fills in the token, id and main land
// from the server's replies.
struct Account {
    std::string email;
    std::string password;
    std::string token;
    std::uint64_t id = 0;
    sf::Vector2i mainLand;
};

// Looks the id up in the catalogue, so it must run after loadCatalogue() in SetUpTestSuite.
ItemStack stackOf(const char* id, std::uint32_t nb) {
    return ItemStack(DataLoader::getItemType(id), nb);
}

Inventory inventoryOf(const char* id, std::uint32_t nb) {
    return Inventory({stackOf(id, nb)}, std::nullopt);
}

// The server and Anna's account last for the whole suite, while each test gets a new cache
// directory, host and client state. Tests call signIn first when they need an identity, then the
// send helpers, which collect the route names for a count at the end of the test.
class LocalServerTest : public ::testing::Test {
protected:
    // Runs once before the first test. The account's password comes from the server process, so
    // the server must be started before it.
    static void SetUpTestSuite() {
        client_support::loadCatalogue();
        server = new LocalServer();
        anna.email = "anna@example.org";
        anna.password = server->process().addAccount(anna.email, "Anna");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // The client is a singleton, so the state left by an earlier test is cleared before it gets
    // this test's host and the server's settings.
    void SetUp() override {
        host = std::make_unique<FakeClientHost>(dir.path() / "cache");
        GameClient::get()->resetForTests();
        GameClient::get()->setApplication(*host);
        GameClient::get()->loadServerSettings(server->settingsFile());
    }
    // Resets the client while the host it was given still exists: the fixture's members are
    // destroyed only after TearDown. Success is a singleton too and would carry its cached list
    // into the next test.
    void TearDown() override {
        EXPECT_EQ(host->loginReturns(), 0) << "a request failed and signed out";
        GameClient::get()->resetForTests();
        Success::get().resetForTests();
    }

    // Runs the queue until it is empty; the limit only keeps a broken server from hanging the test.
    void runQueue() { ASSERT_TRUE(client_support::runQueue()) << "no reply within 60 s"; }

    // One in-game request: expected status 200, the reply handed back.
    http::Response send(const char* route, http::PendingResponse pending) {
        // The callback writes to this local by reference, which holds because runQueue empties the
        // queue before send returns.
        http::Response out;
        LinkedRequests lr;
        lr.addAsyncTask(
            std::move(pending),
            [&out](const http::Response& r) {
                out = r;
                return true;
            },
            200);
        GameClient::get()->request(lr);
        runQueue();
        EXPECT_EQ(out.status_code, 200) << route << ": " << out.text << " " << out.error.message;
        // The name is the caller's label, not taken from the request. As a set, routes counts a
        // route once however often it is sent.
        routes.insert(route);
        return out;
    }

    // A reply that must be an object without "error", read by `read` through the readers.
    void readObject(const char* route, http::PendingResponse pending, const std::function<void(const json&)>& read) {
        // The ASSERT below leaves only this helper, not the test, so a wrong reply skips `read`
        // and the test goes on with whatever its variables held.
        const auto body = Reply::classify(send(route, std::move(pending)).text);
        ASSERT_EQ(body.kind, Reply::Kind::Object) << route << ": " << body.value.dump() << " " << body.detail;
        // A false result from guard fails the test. This is why many readers are called below with
        // their results dropped: the call itself checks that the field is there and has the right
        // type.
        EXPECT_TRUE(Reply::guard(route, [&] { read(body.value); })) << route << ": " << body.value.dump();
    }

    // An action reply: empty, or an object without "error".
    void expectDone(const char* route, http::PendingResponse pending) {
        const auto r = send(route, std::move(pending));
        const auto body = Reply::classify(r.text);
        EXPECT_TRUE(body.kind == Reply::Kind::Empty || body.kind == Reply::Kind::Object) << route << ": " << r.text;
    }

    // A refusal still arrives with status 200, which send checks; the reason is in the body. It
    // must be one of `ids`, so a refusal for some other reason fails the test.
    void expectRefusal(const char* route, http::PendingResponse pending, const std::set<std::string>& ids) {
        const auto r = send(route, std::move(pending));
        const auto body = Reply::classify(r.text);
        ASSERT_EQ(body.kind, Reply::Kind::Refusal) << route << ": " << r.text;
        EXPECT_TRUE(ids.count(body.detail)) << route << ": " << body.detail;
    }

    // The sign-in scene's two chains: the password sign-in, then the token sign-in and the main-land
    // lookup as a side step, all without an expected status.
    void signIn(Account& account) {
        // Declared outside both chains because their callbacks share it by reference. It stays
        // alive until runQueue below has finished them.
        std::string cachedJwt;
        // -1 means that the callback never ran. That differs from 0, the status of a request that
        // got no HTTP reply, as in the TLS test.
        long passwordStatus = -1;
        LinkedRequests first;
        first.addAsyncTask(ConnectionService::signInQmAccount(account.email, account.password),
                           [&](const http::Response& r) {
                               passwordStatus = r.status_code;
                               if (r.status_code != 200)
                                   return false;
                               return Reply::guard("/qm/sign_in", [&] {
                                   cachedJwt = Reply::text(Reply::parseObject(r.text), "jwt");
                                   GameClient::get()->logIn(cachedJwt);
                               });
                           });
        long jwtStatus = -1, mainStatus = -1;
        // The second chain is built inside a task, not here, because SignInWithJwt takes the token
        // as an argument and cachedJwt is still empty while the first chain is being put together.
        first.addAsyncTask([&] {
            LinkedRequests second;
            second.addAsyncTask(ConnectionService::SignInWithJwt(cachedJwt), [&](const http::Response& r) {
                jwtStatus = r.status_code;
                if (r.status_code != 200)
                    return false;
                return Reply::guard("/qm/sign_in_with_jwt", [&] {
                    const json o = Reply::parseObject(r.text);
                    account.token = Reply::text(o, "jwt");
                    account.id = Reply::u64(o, "user_id");
                    // Replaces the cached token in the file by the fresh one, then sets the id and
                    // token that later requests are signed with. Both calls are needed: the file
                    // and the signed-in state are checked separately in the sign-in test.
                    GameClient::get()->logIn(account.token);
                    GameClient::get()->setAuthData(account.id, account.token);
                });
            });
            // Passes the function itself, not its result, so the request needn't be built at this
            // point, where the fresh token isn't known yet.
            second.addAsyncTask(
                std::function<http::PendingResponse()>(&WorldMapService::getMainMapCoo), [&](const http::Response& r) {
                    mainStatus = r.status_code;
                    return r.status_code == 200 && Reply::guard("/world_map/get_main_map_coo_for_user", [&] {
                               account.mainLand = Reply::vector2i(Reply::parseObject(r.text), "main_land");
                           });
                });
            GameClient::get()->request(second);
            return true;
        });
        GameClient::get()->request(first);
        runQueue();
        // A failed ASSERT here returns from signIn only. The calling test carries on, so the first
        // failure reported is the one to look at.
        ASSERT_EQ(passwordStatus, 200);
        ASSERT_EQ(jwtStatus, 200);
        ASSERT_EQ(mainStatus, 200);
        ASSERT_FALSE(account.token.empty());
        // These three went through the chains above, not through send, and are added by hand. They
        // are the "3u +" in the route counts at the end of the tests.
        routes.insert({"/qm/sign_in", "/qm/sign_in_with_jwt", "/world_map/get_main_map_coo_for_user"});
    }

    static LocalServer* server;
    static Account anna;
    // Declared before the host, so it is destroyed after it: the cache directory outlives the
    // object that was given its path.
    TempDir dir;
    std::unique_ptr<FakeClientHost> host;
    std::set<std::string> routes;
};

LocalServer* LocalServerTest::server = nullptr;
Account LocalServerTest::anna;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// std::system returns a wait status, not the exit code: an exit with 3 has to be unpacked by
// WEXITSTATUS to read as 3. A shell that didn't exit normally gives -1, which equals no exit code.
int shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The token is compared in the three places it must agree: the file, the account filled from the
// second reply and the Authorization header. A file still holding the first route's token would
// fail unless both replies carried the same one.
TEST_F(LocalServerTest, SignInThroughBothRoutesKeepsTheFreshToken) {
    signIn(anna);
    const auto jwt = dir.path() / "cache" / "jwt";
    EXPECT_EQ(fileText(jwt), anna.token);
    EXPECT_EQ(GameClient::get()->getId(), anna.id);
    EXPECT_EQ(GameClient::get()->getAuthHeader().at("Authorization"), "Bearer " + anna.token);

    // The stored token, posted by curl to the token sign-in, is accepted.
    const auto body = dir.path() / "jwt_body.json";
    // The body is a bare JSON string, not an object: dump() puts the token in quotes and escapes
    // it where needed.
    std::ofstream(body) << json(fileText(jwt)).dump();
    const std::string ca = server->process().caFile();
    // curl discards the reply's body and prints only the status, which the redirection puts into
    // the file "code". Without an option to fail on HTTP errors, curl exits with 0 even for a 401,
    // so the exit code and the status are checked separately.
    const std::string curl = "curl -s -o /dev/null -w '%{http_code}' --cacert " + ca +
                             " -H 'Content-Type: application/json' --data-binary @" + body.string() +
                             " https://localhost:" + std::to_string(server->process().authPort()) +
                             "/qm/sign_in_with_jwt > " + (dir.path() / "code").string();
    ASSERT_EQ(shell(curl), 0) << curl;
    EXPECT_EQ(fileText(dir.path() / "code"), "200");
}

TEST_F(LocalServerTest, TlsTrustsOnlyTheConfiguredCertificates) {
    // The system's store does not trust the fixture.
    GameClient::get()->loadServerSettings(server->settingsFileWithoutCa());
    // Waits on the pending response directly instead of using the queue. The failure is expected
    // here and must not count as a return to the login, which TearDown wants to be zero.
    auto pending = ConnectionService::signInQmAccount(anna.email, anna.password);
    // The bounded wait comes first because get() would block for as long as no reply came.
    ASSERT_EQ(pending->wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto refused = pending->get();
    // The handshake fails before any HTTP reply, so there is no status; the cause is in the error
    // code.
    EXPECT_EQ(refused.status_code, 0);
    EXPECT_EQ(refused.error.code, http::ErrorCode::TLS_FAILURE) << refused.error.message;

    // Loading the settings again is enough to change the trusted certificates: the next request
    // succeeds on the same client.
    GameClient::get()->loadServerSettings(server->settingsFile());
    pending = ConnectionService::signInQmAccount(anna.email, anna.password);
    ASSERT_EQ(pending->wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(pending->get().status_code, 200);

    // The fixture is sound: curl reaches it with the CA and fails without it.
    const std::string url =
        " -X POST https://localhost:" + std::to_string(server->process().gamePort()) + "/game/get_item_types";
    // Only the exit code counts: curl gives 0 once it has an HTTP reply, whatever its status, so
    // this tests the TLS connection and not whether the route accepts an unsigned request.
    EXPECT_EQ(shell("curl -s -o /dev/null --cacert " + server->process().caFile() + url), 0);
    EXPECT_NE(shell("curl -s -o /dev/null" + url), 0);
}

TEST_F(LocalServerTest, GameRoutes) {
    signIn(anna);
    readObject("/game/get_item_types", GameService::getItemTypes(), [](const json& o) {
        const auto& rows = Reply::array(o, "item_types");
        EXPECT_FALSE(rows.empty());
        for (const auto& row : rows) {
            Reply::text(row, "item_enum");
            Reply::u32(row, "index_texture");
            Reply::u32(row, "max_stack");
            Reply::text(row, "categorie");
            // "energy" is optional: its type is checked only for the rows that have it.
            if (row.contains("energy"))
                Reply::f32(row, "energy");
        }
    });

    // The successes through the cache: the list, a report, a claim.
    LinkedRequests lr;
    // Shared by the failure callbacks of the list and the claim, and checked after each queue run.
    int failures = 0;
    Success::get().fetchSuccesses(lr, [&](const std::string&) { ++failures; });
    GameClient::get()->request(lr);
    runQueue();
    EXPECT_EQ(failures, 0);
    // An ASSERT, because at("Tutorial") below would throw if the entry were missing.
    ASSERT_TRUE(Success::get().getCachedSuccesses().count("Tutorial"));
    EXPECT_FALSE(Success::get().getCachedSuccesses().at("Tutorial").done);
    // Takes no LinkedRequests, unlike the list and the claim; running the queue is enough to
    // complete the report. It comes before the claim, so the reward is asked for a success that is
    // already done.
    Success::get().receiveSuccess("Tutorial");
    runQueue();
    EXPECT_TRUE(Success::get().getCachedSuccesses().at("Tutorial").done);
    LinkedRequests claim;
    Success::get().requestReward(claim, "Tutorial", [&](const std::string&) { ++failures; });
    GameClient::get()->request(claim);
    runQueue();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Success::get().getCachedSuccesses().at("Tutorial").rewarded);
    // Compares the whole list, so an extra announcement, a missing one or a changed order fails.
    EXPECT_EQ(host->announces(), (std::vector<std::string>{"Success achieved", "Reward received"}));
    EXPECT_TRUE(host->errors().empty());

    // A leader row is an array, not an object: the name is at position 0 and the amount, a signed
    // number, at position 1. All three boards share this form.
    const auto board = [](const json& o) {
        for (const auto& row : Reply::array(o, "leaders")) {
            Reply::asText(Reply::at(row, 0), "pseudo");
            Reply::asI64(Reply::at(row, 1), "amount");
        }
    };
    readObject("/game/get_profit_leader_board", GameService::getProfitLeaderBoard(), board);
    readObject("/game/get_best_seller_leader_board", GameService::getBestSellerLeaderBoard(), board);
    readObject("/game/get_best_buyer_leader_board", GameService::getBestBuyerLeaderBoard(), board);

    struct Message {
        std::uint64_t id;
        std::string pseudo, message;
        sf::Time timePost;
        bool deleted;
    };
    std::vector<Message> messages;
    // Shared by the four chat routes, since each answers with the chat's messages. The list is
    // cleared first, so `messages` holds only the latest reply.
    const auto chat = [&messages](const json& o) {
        Reply::time(o, "server_time");
        messages.clear();
        for (const auto& m : Reply::array(Reply::object(o, "chat"), "messages"))
            messages.push_back({Reply::u64(m, "id"), Reply::text(m, "pseudo"), Reply::text(m, "message"),
                                Reply::time(m, "time_post"), Reply::boolean(m, "deleted")});
    };
    readObject("/game/get_chat", GameService::getChat(), chat);
    // Quotes, a backslash and non-ASCII letters must survive the escaping into the request and
    // back out of the reply.
    readObject("/game/post_chat_message", GameService::postChatMessage("Bonjour \"à\" tous \\o/"), chat);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().message, "Bonjour \"à\" tous \\o/");
    // The newest message is at the front, and its "id" is the id of the player who wrote it, not
    // of the message. That is why the deletion below names the message by its post time.
    EXPECT_EQ(messages.front().id, anna.id);
    EXPECT_EQ(messages.front().pseudo, "Anna");
    readObject("/game/delete_chat_message",
               GameService::deleteChatMessage(messages.front().timePost, server::test::kModerationPassword), chat);
    ASSERT_FALSE(messages.empty());
    // A deleted message stays in the list with its flag set, so the list must still have it at the
    // front.
    EXPECT_TRUE(messages.front().deleted);
    readObject("/game/clear_chat", GameService::requestClearChat(server::test::kModerationPassword), chat);

    // These went through Success and not through send, so they are added by hand.
    routes.insert({"/game/get_successes", "/game/set_success", "/game/request_success_reward"});
    // Eleven beyond the sign-in: the item types, three boards, four chat routes and the three
    // success routes.
    EXPECT_EQ(routes.size(), 3u + 11u);
}

TEST_F(LocalServerTest, MarketRoutes) {
    // A second player sells, so that Anna has someone else's offer to buy.
    Account boris;
    boris.email = "boris@example.org";
    boris.password = server->process().addAccount(boris.email, "Boris");
    signIn(boris);
    // Sent while Boris is signed in, so the offer is his. His unit price of 7 matters later: it
    // must stay above Anna's 6 for the lowest-price check.
    expectDone("/market/put_on_market", MarketService::putOnMarket(stackOf("IRON_PLATE", 4), 7, boris.mainLand));
    // Replaces the client's identity: from here on the requests are Anna's. The sign-in routes are
    // already in the set, so the route count doesn't change.
    signIn(anna);

    std::uint64_t money = 0;
    readObject("/market/get_money", MarketService::getMoney(), [&](const json& o) { money = Reply::u64(o, "money"); });
    // The starting balance. It is kept in `money` and compared again after the drone is bought.
    EXPECT_EQ(money, 2000u);

    readObject("/market/put_on_market", MarketService::putOnMarket(stackOf("IRON_PLATE", 10), 5, anna.mainLand),
               [](const json& o) { EXPECT_EQ(Reply::text(o, "success_achieved"), "First offer"); });

    std::uint64_t mine = 0;
    readObject("/market/get_owned_waiting_offers", MarketService::getOwnedWaitingOffers(), [&](const json& o) {
        const auto& offers = Reply::array(o, "offers");
        // Exactly one, although Boris has an offer too: this route lists only the signed-in
        // player's. The ASSERT leaves the lambda before offers[0] is read from an empty list.
        ASSERT_EQ(offers.size(), 1u);
        mine = Reply::u64(offers[0], "id");
        EXPECT_EQ(Reply::u64(offers[0], "unit_price"), 5u);
        EXPECT_EQ(Reply::vector2i(offers[0], "seller_land"), anna.mainLand);
        EXPECT_EQ(Reply::stack(offers[0], "is_sold").getNb(), 10u);
    });
    readObject("/market/get_offer", MarketService::getOffer(mine), [&](const json& o) {
        Reply::vector2i(o, "seller_land");
        EXPECT_EQ(Reply::u64(o, "seller_id"), GameClient::get()->getId());
        Reply::stack(o, "is_sold");
        Reply::u64(o, "unit_price");
        EXPECT_EQ(Reply::text(o, "seller_pseudo"), "Anna");
        Reply::time(o, "server_time");
        Reply::time(o, "last_update");
    });
    // The first number is a change in the amount, the second the new unit price: 10 plates become
    // 10 - 4 = 6, and the price goes from 5 to 6. Both results are checked further down.
    expectDone("/market/change_offer", MarketService::changeOffer(mine, -4, 6));

    struct Offer {
        std::uint64_t id, unitPrice, sellerId;
        ItemStack is;
        sf::Vector2i sellerLand;
    };
    std::vector<Offer> offers;
    readObject("/market/get_all_offers", MarketService::getAllOffers(0, 40), [&](const json& o) {
        // Counts both players' offers: Anna's and the one from Boris.
        EXPECT_EQ(Reply::u64(o, "nb_total"), 2u);
        Reply::time(o, "server_time");
        for (const auto& offer : Reply::array(o, "offers")) {
            Reply::u64(offer, "id");
            Reply::stack(offer, "is_sold");
            Reply::u64(offer, "unit_price");
        }
    });
    const ItemTypeMetaData plate(DataLoader::getItemType("IRON_PLATE"));
    readObject("/market/get_prices_and_offers_for", MarketService::getPricesAndOffersFor(0, 100, plate),
               [&](const json& o) {
                   Reply::time(o, "server_time");
                   EXPECT_EQ(Reply::u32(o, "nb_total"), 2u);
                   for (const auto& h : Reply::array(o, "history"))
                       Reply::asF32(h, "history");
                   for (const auto& offer : Reply::array(o, "offers"))
                       offers.push_back({Reply::u64(offer, "id"), Reply::u64(offer, "unit_price"),
                                         Reply::u64(offer, "seller_id"), Reply::stack(offer, "is_sold"),
                                         Reply::vector2i(offer, "seller_land")});
               });
    // Makes sure that both offers were read before the searches below rely on them.
    ASSERT_EQ(offers.size(), 2u);
    // With two offers in the list, the one whose id isn't Anna's must be the one from Boris.
    const auto theirs = std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.id != mine; });
    ASSERT_NE(theirs, offers.end());
    EXPECT_EQ(theirs->sellerId, boris.id);
    EXPECT_EQ(std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.id == mine; })->is.getNb(), 6u);

    // Registers a demand for the plate so that the next reply has a known entry to find.
    expectDone("/market/set_public_demand", MarketService::setPublicDemand(plate));
    readObject("/market/get_public_demand", MarketService::getPublicDemand(), [&](const json& o) {
        bool found = false;
        for (const auto& itmd : Reply::array(o, "public_demand"))
            found |= Reply::asItemTypeMetaData(itmd, "public_demand") == plate;
        EXPECT_TRUE(found);
    });
    readObject("/market/get_price_history", MarketService::getPriceHistory(), [](const json& o) {
        // This reply spells the key "sever_time", unlike the other replies, so the reader has to
        // ask for it in that form.
        Reply::time(o, "sever_time");
        for (const auto& [id, value] : Reply::object(o, "current_item_values").items()) {
            DataLoader::getItemType(id);
            Reply::asF32(value, id);
        }
        for (const auto& [id, value] : Reply::object(o, "base_values").items())
            Reply::asF32(value, id);
        // Here each id has an array of values, where the two tables above have a single number.
        for (const auto& [id, values] : Reply::object(o, "history_item_values").items())
            for (const auto& v : Reply::asArray(values, id))
                Reply::asF32(v, id);
    });
    // The lower of the two offers: Anna's changed price of 6 against 7 from Boris. Had the change
    // not been stored, this would read 5.
    readObject(
        "/market/get_lowest_public_market_price", MarketService::getLowestPublicMarketPrice(plate),
        [](const json& o) { EXPECT_EQ(Reply::nullableU64(o, "lowest_price"), std::optional<std::uint64_t>(6)); });

    // The server's own price is sent back in the sale below, leaving the travel time of one
    // microsecond as the thing to refuse.
    std::uint64_t autoPrice = 0;
    readObject("/market/get_auto_market_price", MarketService::getAutoMarketPrice(inventoryOf("COAL", 5)),
               [&](const json& o) { autoPrice = Reply::u64(o, "price"); });
    // The travel time is re-checked by the server.
    expectRefusal("/market/sell_to_npc",
                  MarketService::sellToNPC(inventoryOf("COAL", 5), stackOf("VAN", 1), autoPrice, sf::microseconds(1)),
                  {"Wrong travel time"});

    // Either reason passes for the purchases, as the path is checked as well as the time.
    const std::set<std::string> noRoute{"No path between you and the seller for one offer", "Wrong travel time"};
    // Asks for one item at the seller's unit price, with a path that goes straight from Anna's
    // land to the seller's. Both purchase routes get the same data, the first as separate
    // arguments and the second as a list of one.
    const MarketService::DataAcceptOffer purchase{
        theirs->id, anna.mainLand,    sf::microseconds(1), stackOf("VAN", 1), {anna.mainLand, theirs->sellerLand},
        1,          theirs->unitPrice};
    expectRefusal("/market/accept_offer",
                  MarketService::acceptOffer(purchase.idOffer, purchase.buyerLand, purchase.oneWayTravelTime,
                                             purchase.vehicle, purchase.indexPath, purchase.amountBought,
                                             purchase.askedPrice),
                  noRoute);
    expectRefusal("/market/accept_multi_offers", MarketService::acceptMultiOffers({purchase}), noRoute);

    // A starter offer: one unsalable drone at the smaller of 100 and the player's money.
    ItemStack drone = stackOf("DRONE", 1);
    drone.makeUnsalable();
    expectDone("/market/accept_npc_offer", MarketService::acceptNPCOffer(drone, 100));
    // 2000 - 100 = 1900. The comparison is with the balance read at the start, so it also shows
    // that the refused sale and purchases moved no money.
    readObject("/market/get_money", MarketService::getMoney(),
               [&](const json& o) { EXPECT_EQ(Reply::u64(o, "money"), money - 100); });

    // The id is the one read from the first list. With Anna's only offer gone, the list that
    // follows must be empty.
    expectDone("/market/remove_from_market", MarketService::removeFromMarket(mine));
    readObject("/market/get_owned_waiting_offers", MarketService::getOwnedWaitingOffers(),
               [](const json& o) { EXPECT_TRUE(Reply::array(o, "offers").empty()); });

    // Seventeen market routes; get_money and get_owned_waiting_offers are sent twice and
    // put_on_market by both players, but each counts once.
    EXPECT_EQ(routes.size(), 3u + 17u);
}

TEST_F(LocalServerTest, MapRoutes) {
    signIn(anna);
    // Adds up all the stacks, because an item's amount may be spread over several of them.
    const auto coal = [](const CloudStorage& storage) {
        std::uint32_t n = 0;
        for (const auto& s : storage.getStacks())
            if (s.is.getIT()->getTypeEnum() == "COAL")
                n += s.is.getNb();
        return n;
    };
    CloudStorage storage;
    // Replaces the whole storage with the one in the reply, so the counts after each call are the
    // server's and not a local calculation.
    const auto readStorage = [&](const json& o) {
        Reply::time(o, "server_time");
        storage = Reply::cloudStorage(o, "storage");
    };
    readObject("/map/get_storage", MapService::getStorage(), readStorage);
    EXPECT_EQ(coal(storage), 50u);
    // This reply carries the storage after the removal, so 50 - 5 = 45 can be checked without
    // asking again. Adding items is checked only as done, which is why get_storage is sent once
    // more after it.
    readObject("/map/remove_available_items_from_storage",
               MapService::removeAvailableItemsFromCloudStorage(inventoryOf("COAL", 5)), readStorage);
    EXPECT_EQ(coal(storage), 45u);
    expectDone("/map/add_available_items_in_storage",
               MapService::addAvailableItemsInCloudStorage(inventoryOf("COAL", 5)));
    readObject("/map/get_storage", MapService::getStorage(), readStorage);
    EXPECT_EQ(coal(storage), 50u);
    // Only a skin or a dye swaps for one of the same kind.
    expectRefusal("/map/swap_available_items_from_storage",
                  MapService::swapAvailableItemsFromCloudStorage(inventoryOf("CHEST", 1), inventoryOf("COAL", 1)),
                  {"Invalid item"});
    // Uses send directly: only the status of 200 is checked, and the body may be of any kind, a
    // refusal included.
    send("/map/add_storage_slot", MapService::addStorageSlot(0));

    // Kept outside the reader, in its encoded form, to be sent back as it came.
    std::string save;
    readObject("/map/get_map", MapService::getMap(anna.mainLand), [&](const json& o) {
        Reply::u32(o, "nb_frame_offline");
        Reply::inventory(o, "offline_sold_items");
        Reply::u64(o, "offline_sold_price");
        save = Reply::text(o, "save");
        EXPECT_FALSE(base64_decode(save).empty());
    });
    // Saves the land with its own unchanged data. The reply must be empty, and the next get_map
    // must give back exactly the same text, which shows that the save survives the round trip.
    const auto saved = send("/map/save_map", MapService::saveMap(anna.mainLand, save));
    EXPECT_EQ(saved.text, "");
    readObject("/map/get_map", MapService::getMap(anna.mainLand),
               [&](const json& o) { EXPECT_EQ(Reply::text(o, "save"), save); });

    // Seven map routes; get_storage and get_map are repeated but count once.
    EXPECT_EQ(routes.size(), 3u + 7u);
}

TEST_F(LocalServerTest, WorldMapRoutes) {
    signIn(anna);
    struct Land {
        sf::Vector2i coo;
        // Empty for a land that nobody owns, which is what the search for a free land relies on.
        std::optional<std::uint64_t> owner;
        std::string biome;
        std::uint64_t basePrice;
    };
    std::vector<Land> lands;
    readObject("/world_map/get_world_map", WorldMapService::getWorldMap(), [&](const json& o) {
        for (const auto& land : Reply::array(o, "lands")) {
            // The coordinates and owner are in the land itself, while the biome and price come
            // from its "stats" and are filled in below.
            Land l{Reply::vector2i(land, "coo"), Reply::nullableU64(land, "owner"), {}, 0};
            Reply::nullableText(land, "owner_pseudo");
            const auto& stats = Reply::object(land, "stats");
            const auto& size = Reply::array(stats, "size_tile");
            Reply::asU32(Reply::at(size, 0), "size_tile");
            Reply::asU32(Reply::at(size, 1), "size_tile");
            for (const auto& [kind, count] : Reply::object(stats, "resources").items())
                Reply::asU32(count, kind);
            Reply::u32(stats, "building_area");
            l.biome = Reply::text(stats, "biome");
            // The colour is an array, and its first three elements must be there as unsigned
            // numbers.
            for (std::size_t i = 0; i < 3; ++i)
                Reply::asU32(Reply::at(Reply::array(stats, "color"), i), "color");
            l.basePrice = Reply::u64(stats, "base_price");
            lands.push_back(l);
        }
    });
    ASSERT_FALSE(lands.empty());
    readObject("/world_map/get_on_the_road_vehicles", WorldMapService::getOnTheRoadVehicles(), [](const json& o) {
        Reply::time(o, "server_time");
        // The list may be empty, in which case only the server time and the array itself are
        // checked.
        for (const auto& v : Reply::array(o, "vehicles")) {
            for (const auto& p : Reply::array(v, "path"))
                Reply::asVector2i(p, "path");
            Reply::stack(v, "vehicle");
            Reply::time(v, "time_start");
            Reply::time(v, "time_end");
            Reply::vector2i(v, "tile_start");
            Reply::vector2i(v, "tile_end");
            Reply::text(v, "owner_pseudo");
        }
    });
    readObject("/world_map/get_map_info", WorldMapService::getMapInfo(anna.mainLand), [&](const json& o) {
        Reply::nullableText(o, "name");
        EXPECT_TRUE(Reply::boolean(o, "owned"));
        EXPECT_EQ(Reply::vector2i(o, "coo"), anna.mainLand);
        EXPECT_EQ(Reply::nullableText(o, "owner_pseudo"), std::optional<std::string>("Anna"));
    });

    // A land to buy must have no owner and must not be ocean. The ASSERT below stops the test if
    // there is none, since the iterator is used in all that follows.
    const auto freeLand =
        std::find_if(lands.begin(), lands.end(), [](const Land& l) { return !l.owner && l.biome != "Ocean"; });
    ASSERT_NE(freeLand, lands.end());
    std::uint64_t money = 0;
    readObject("/market/get_money", MarketService::getMoney(), [&](const json& o) { money = Reply::u64(o, "money"); });
    // This request only gives the balance to compare with. It belongs to another route family, so
    // it is taken out of the count at the end.
    routes.erase("/market/get_money");
    // The first land beyond the main one costs its base price.
    readObject("/world_map/buy_land", WorldMapService::buyLand(freeLand->coo),
               [&](const json& o) { EXPECT_EQ(Reply::u64(o, "new_money"), money - freeLand->basePrice); });
    // A non-ASCII letter and quotes in the name test the conversion from the interface's string
    // type as well as the escaping; the name is read back in the next reply.
    expectDone("/world_map/change_land_name",
               WorldMapService::changeLandName(freeLand->coo, gui::String(U"Forêt \"7\"")));
    readObject("/world_map/get_all_map_coo_for_user", WorldMapService::getAllMapCoo(), [&](const json& o) {
        EXPECT_EQ(Reply::vector2i(o, "main_land"), anna.mainLand);
        // Keyed by a pair of numbers because sf::Vector2i has no ordering, which std::map needs
        // for its keys.
        std::map<std::pair<int, int>, std::optional<std::string>> names;
        for (const auto& land : Reply::array(o, "lands")) {
            const auto coo = Reply::vector2i(land, "coo");
            names[{coo.x, coo.y}] = Reply::nullableText(land, "name");
        }
        // The main land and the one just bought. A land kept from another test would break this
        // count, as Anna's account is shared by the suite.
        EXPECT_EQ(names.size(), 2u);
        // operator[] adds an empty name for a missing key, so a land that isn't in the reply fails
        // the comparison instead of throwing.
        EXPECT_EQ(names[std::make_pair(freeLand->coo.x, freeLand->coo.y)], std::optional<std::string>("Forêt \"7\""));
    });
    const auto left = send("/world_map/leave_land", WorldMapService::leaveLand(freeLand->coo));
    EXPECT_EQ(left.text, "");
    // Asks about the same land again, so the flag shows that the server has really given it up and
    // not merely sent an empty reply.
    readObject("/world_map/get_map_info", WorldMapService::getMapInfo(freeLand->coo),
               [](const json& o) { EXPECT_FALSE(Reply::boolean(o, "owned")); });

    // Seven world map routes, with get_map_info counted once. The main-land lookup is already
    // among the three of the sign-in.
    EXPECT_EQ(routes.size(), 3u + 7u);
}

} // namespace
