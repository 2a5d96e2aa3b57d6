/*
 * Sends one valid and one malformed request to each route in the server's table, over HTTPS. A
 * setup phase first creates what the valid requests need: offers, vehicles, a quote, a chat
 * message and a save. The cases then run in list order against the same server, so later ones
 * build on earlier ones. A comparison with the route table fails the test when a route has no
 * case, and a final look at Bob's money checks the sums.
 */
#include "../Game/RouteFixture.hpp"

#include "server/Game/Routes.hpp"
#include "server/WorldMap/Travel.hpp"

#include <set>

namespace server::test {
namespace {

// An item without an amount, for routes that ask about a kind of item; stackOf is used where an
// amount belongs to it.
json itemJson(const std::string& id) {
    return {{"item_enum", id}, {"meta_data", json::array()}};
}

// Every route over HTTPS: one valid request and one malformed one.
TEST(RouteCoverage, EveryRouteAnswersOverHttps) {
    LocalServer srv(LocalServerOptions{true});
    // The accounts are created in this order, and the requests below rely on the land each one
    // gets: {0, 0} for Alice and {-1, 0} for Bob.
    const uint64_t alice = srv.addAccount("alice@example.org", "Alice");
    const uint64_t bob = srv.addAccount("bob@example.org", "Bob");
    const std::string a = srv.tokenFor(alice), b = srv.tokenFor(bob);
    TestClient client(srv.caFile());
    // Chooses the port from the route table. The route must be in it, as the result of findRoute
    // is used unchecked; the loop below asserts that before it calls.
    auto send = [&](const std::string& route, const std::optional<std::string>& body, const std::string& token) {
        const int port = game::findRoute(route)->port == game::Port::Auth ? srv.authPort() : srv.gamePort();
        return client.send(srv.host(), port, route, body, token);
    };
    // Alice's offer 1 for Bob to buy, offer 2 for her to change and offer 3 to remove.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(send("/market/put_on_market",
                       json{{"is_sold", stackOf("IRON_PLATE", 10)}, {"seller_land", {0, 0}}, {"unit_price", 5}}.dump(),
                       a)
                      .status,
                  200);
    ASSERT_EQ(
        send("/map/add_available_items_in_storage", json{{"inv", {{"items", {stackOf("VAN", 1)}}}}}.dump(), b).status,
        200); // one van for each purchase
    // The same path that `purchase` sends, from the buyer's land to the seller's.
    const std::vector<world::Coo> path{{-1, 0}, {0, 0}};
    // Computed with the server's own functions, so the request states the time the server expects
    // even if the speed of the vehicle is changed.
    const int64_t oneWay =
        worldmap::travelTime(path, worldmap::vehicleKindOf("VAN")->getTimePerPxl(std::nullopt)).asMicroseconds();
    // The time for 1000 pixels, sent as full_travel_time when selling to the NPC.
    const int64_t full = (worldmap::vehicleKindOf("VAN")->getTimePerPxl(std::nullopt) * 1000.0f).asMicroseconds();
    // Buys `n` units of offer 1, which was listed at 5 each, so n = 2 asks for a total of 10.
    auto purchase = [&](uint64_t n) {
        return json{{"id_offer", 1},
                    {"buyer_land", {-1, 0}},
                    {"one_way_travel_time", {{"us", oneWay}}},
                    {"vehicle", stackOf("VAN", 1)},
                    {"path", {{-1, 0}, {0, 0}}},
                    {"amount_bought", n},
                    {"asked_total_price", 5 * n}};
    };
    const json lot = json{{"items", {stackOf("COAL", 1)}}};
    // The price in this reply is sent back as asked_total_price by the sell_to_npc case, so the
    // cases that run before it must not move the price of this lot.
    const std::string quote = send("/market/get_auto_market_price", lot.dump(), a).body;
    // A chat message to delete, a skin to swap, and the stored save of Alice's land to send back.
    const json chat = json::parse(send("/game/post_chat_message", json{{"message", "to delete"}}.dump(), b).body);
    // The message is identified by its post time. Index 0 is right because the chat of this new
    // server holds just this message.
    const json postTime = chat["chat"]["messages"][0]["time_post"];
    ASSERT_EQ(
        send("/map/add_available_items_in_storage", json{{"inv", {{"items", {stackOf("SKIN_STONE", 1)}}}}}.dump(), a)
            .status,
        200);
    // Fetched before the cases start, so save_map gets a save that the server itself produced.
    const std::string save = json::parse(send("/map/get_map", std::string("[0,0]"), a).body)["save"];
    const json coal = json{{"items", {stackOf("COAL", 2)}}};
    struct Case {
        const char* route;
        std::optional<json> body; // nothing: the route takes no body
        // Purchases go out as Bob, since the offers are Alice's.
        bool asBob = false;
    };
    // Order matters. A success is set before its reward is claimed, one message is deleted before
    // the chat is cleared, coal is added before it is removed, and land {1, 0} is bought before it
    // is renamed and left.
    const std::vector<Case> cases = {
        {"/qm/sign_in", json{{"email", "alice@example.org"}, {"password", "password123"}}},
        {"/qm/sign_in_with_jwt", json(a)},
        {"/game/set_success", json("Tutorial")},
        {"/game/request_success_reward", json{{"success", "Tutorial"}}},
        {"/game/get_successes", std::nullopt},
        {"/game/get_item_types", std::nullopt},
        {"/game/get_profit_leader_board", std::nullopt},
        {"/game/get_best_seller_leader_board", std::nullopt},
        {"/game/get_best_buyer_leader_board", std::nullopt},
        {"/game/get_chat", std::nullopt},
        {"/game/post_chat_message", json{{"message", "hello"}}},
        {"/game/delete_chat_message", json{{"password", kModerationPassword}, {"post_time", postTime}}},
        {"/game/clear_chat", json(kModerationPassword)},
        {"/map/get_map", json{0, 0}},
        {"/map/get_storage", std::nullopt},
        {"/map/add_storage_slot", json(0)},
        {"/map/add_available_items_in_storage", json{{"inv", coal}}},
        {"/map/remove_available_items_from_storage", json{{"inv", coal}}},
        {"/map/swap_available_items_from_storage", json{{"inv_to_add", {{"items", {stackOf("SKIN_WOOD", 1)}}}},
                                                        {"inv_to_remove", {{"items", {stackOf("SKIN_STONE", 1)}}}}}},
        {"/map/save_map", json{{"coo_land", {0, 0}}, {"save", save}}},
        {"/market/get_money", std::nullopt},
        {"/market/get_all_offers", json{{"nb_requested", 10}, {"start_index", 0}}},
        {"/market/get_owned_waiting_offers", std::nullopt},
        {"/market/get_offer", json(1)},
        {"/market/set_public_demand", itemJson("COAL")},
        {"/market/get_public_demand", std::nullopt},
        {"/market/get_prices_and_offers_for",
         json{{"itmd", itemJson("IRON_PLATE")}, {"nb_requested", 5}, {"start_index", 0}}},
        {"/market/get_price_history", std::nullopt},
        {"/market/get_lowest_public_market_price", itemJson("IRON_PLATE")},
        {"/market/get_auto_market_price", lot},
        {"/market/put_on_market", json{{"is_sold", stackOf("COAL", 1)}, {"seller_land", {0, 0}}, {"unit_price", 2}}},
        {"/market/remove_from_market", json(3)},
        {"/market/change_offer", json{{"id_offer", 2}, {"nb_added", 1}, {"new_unit_price", 6}}},
        {"/market/accept_offer", purchase(2), true},
        {"/market/accept_multi_offers", json{{"data_offers", {purchase(1)}}}, true},
        {"/market/accept_npc_offer",
         json{{"is_bought", stackOf("DRONE", 1, json::array({{{"Unsalable", json::object()}}}))}, {"price", 100}}},
        {"/market/sell_to_npc", json{{"inv_sold", lot},
                                     {"vehicle", stackOf("VAN", 1)},
                                     {"asked_total_price", json::parse(quote)["price"]},
                                     {"full_travel_time", {{"us", full}}}}},
        {"/world_map/get_world_map", std::nullopt},
        {"/world_map/get_main_map_coo_for_user", std::nullopt},
        {"/world_map/get_on_the_road_vehicles", std::nullopt},
        {"/world_map/get_all_map_coo_for_user", std::nullopt},
        {"/world_map/get_map_info", json{1, 0}},
        {"/world_map/buy_land", json{1, 0}},
        {"/world_map/change_land_name", json{{"coo_land", {1, 0}}, {"name", "Farm"}}},
        {"/world_map/leave_land", json{1, 0}},
    };
    // Sets, so two cases for one route would count once; what matters is that no route is left
    // out.
    std::set<std::string> covered;
    for (const auto& c : cases)
        covered.insert(c.route);
    std::set<std::string> all;
    for (const auto& r : game::routeTable())
        all.insert(r.path);
    // Fails in both directions: for a route without a case and for a case whose route is gone.
    ASSERT_EQ(covered, all);
    // A fixed number, so that dropping a route from the table and from the cases together still
    // gets noticed.
    ASSERT_EQ(all.size(), 45u);
    for (const auto& c : cases) {
        ASSERT_TRUE(game::findRoute(c.route)) << c.route;
        HttpReply ok =
            send(c.route, c.body ? std::optional<std::string>(c.body->dump()) : std::nullopt, c.asBob ? b : a);
        EXPECT_EQ(ok.status, 200) << c.route;
        if (!ok.body.empty()) {
            // Parses without exceptions: bad JSON gives a discarded value, which is no object and
            // so fails the check below with the route's name.
            json j = json::parse(ok.body, nullptr, false);
            // A status of 200 is not enough, because a refusal can come as a body with an error, a
            // changed offer or a new price.
            EXPECT_TRUE(j.is_object() && !j.contains("error") && !j.contains("new_offer") && !j.contains("new_price"))
                << c.route << " " << ok.body;
        }
        // Routes with a body get JSON that breaks off and must answer 400. Routes without one
        // cannot be sent a malformed body, so they get a bad token and must answer 403.
        HttpReply bad =
            c.body ? send(c.route, std::string("{\"broken\":"), a) : send(c.route, std::nullopt, "not-a-token");
        EXPECT_EQ(bad.status, c.body ? 400 : 403) << c.route;
    }
    // Bob starts with 2000 and buys 2 and then 1 units at 5: 2000 - 10 - 5 = 1985. The malformed
    // requests in between must have cost him nothing.
    EXPECT_EQ(json::parse(send("/market/get_money", std::nullopt, b).body)["money"], 2000 - 10 - 5);
}

} // namespace
} // namespace server::test
