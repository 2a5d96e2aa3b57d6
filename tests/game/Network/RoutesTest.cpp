// Every route function against the scripted transport: exact URL, header set and body bytes.

#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/WorldMapService.hpp"
#include "server/Game/Routes.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using client_support::routeOf;
using client_support::ScriptedClient;

// One expected exchange: the URL, the call that produces it and the exact body bytes. sendAll
// compares these with what the transport recorded, while the name test below reads the URLs alone.
struct RouteCase {
    std::string url;
    // Deferred, so building the table sends nothing, which lets the name test build it without a
    // ScriptedClient. sendAll runs once per sign-in state, so each call must give the same request
    // every time it is invoked.
    std::function<http::PendingResponse()> send;
    std::optional<std::string> body; // nullopt: no body at all
};

// Looks the type up in DataLoader, so the tests load the catalogue before they call routeCases().
ItemStack plate(std::uint32_t nb) {
    return ItemStack(DataLoader::getItemType("IRON_PLATE"), nb);
}

ItemStack van() {
    return ItemStack(DataLoader::getItemType("VAN"), 1);
}

// Bodies are compared byte for byte, so these fragments fix spacing and key order as well as
// values. Keys stand in alphabetical order within each object, and a stack without metadata still
// carries an empty "meta_data" array.
const std::string kPlate5 = R"({"item_type_meta_data":{"item_enum":"IRON_PLATE","meta_data":[]},"nb":5})";
const std::string kVan = R"({"item_type_meta_data":{"item_enum":"VAN","meta_data":[]},"nb":1})";
// A metadata flag travels as an object with a single key and an empty value inside the "meta_data"
// array, here {"Unsalable":{}}.
const std::string kItmd = R"({"item_enum":"IRON_PLATE","meta_data":[{"Unsalable":{}}]})";
// Built from kPlate5, so it must stay below it: namespace-scope strings in one source file are
// initialised from top to bottom.
const std::string kInv = R"({"items":[)" + kPlate5 + "]}";
// Same items as kInv, plus the slot limit. "max_slot" appears only when the inventory has one:
// std::nullopt gives kInv, while 3u gives this string.
const std::string kInvLimited = R"({"items":[)" + kPlate5 + R"(],"max_slot":3})";

// Sets the flag directly on the metadata. The result must serialise to kItmd, which the three
// routes taking an ItemTypeMetaData rely on.
ItemTypeMetaData unsalablePlate() {
    ItemTypeMetaData itmd(DataLoader::getItemType("IRON_PLATE"));
    itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    return itmd;
}

// Builds 47 cases for 45 distinct URLs, since post_chat_message and add_storage_slot each appear
// twice with different input. Order matters to sendAll, which pairs case i with the i-th request
// of its pass.
std::vector<RouteCase> routeCases() {
    const std::string game = "https://localhost:3000";
    const std::string auth = "https://localhost:3001";
    // The same five plates without and with a slot limit, so both serialised forms of an inventory
    // get exercised.
    const Inventory inv({plate(5)}, std::nullopt);
    const Inventory limited({plate(5)}, 3u);
    // Uses values that show up truncation: the price 5,000,000,000 is above the 32-bit maximum of
    // 4,294,967,295 and one coordinate is negative. The 2,500,000 microseconds must come out as
    // {"us":2500000}, a whole number in a wrapper object.
    MarketService::DataAcceptOffer first{
        9, {0, -3}, sf::microseconds(2'500'000), van(), {{1, 1}, {0, -3}}, 100'000, 5'000'000'000ull};
    // A second offer with small values that differ from the first in id, travel time, path, amount
    // and price, so a list that repeated or swapped its elements would not match.
    MarketService::DataAcceptOffer second{10, {0, -3}, sf::microseconds(1), van(), {{0, 0}, {0, -3}}, 1, 9};
    const std::string firstJson = R"({"amount_bought":100000,"asked_total_price":5000000000,"buyer_land":[0,-3],)"
                                  R"("id_offer":9,"one_way_travel_time":{"us":2500000},"path":[[1,1],[0,-3]],)"
                                  R"("vehicle":)" +
                                  kVan + "}";
    const std::string secondJson = R"({"amount_bought":1,"asked_total_price":9,"buyer_land":[0,-3],"id_offer":10,)"
                                   R"("one_way_travel_time":{"us":1},"path":[[0,0],[0,-3]],"vehicle":)" +
                                   kVan + "}";
    // Covers the flag set through ItemStack itself rather than through the metadata. The
    // accept_npc_offer case expects the same {"Unsalable":{}} entry as unsalablePlate() gives.
    ItemStack drone(DataLoader::getItemType("DRONE"), 1);
    drone.makeUnsalable();

    // The lambdas capture by value because they outlive the locals of this function. Routes
    // without parameters are given as plain function pointers and expect std::nullopt, meaning no
    // body rather than an empty one. The get_offer id is 2^64 - 1, which a detour through a double
    // or a signed integer would change, and the sell_to_npc price is 2^32, which would become 0 in
    // 32 bits.
    return {
        {auth + "/qm/sign_in", [] { return ConnectionService::signInQmAccount(R"(a"b\c@x.fr)", R"(p"w\d)"); },
         R"({"email":"a\"b\\c@x.fr","password":"p\"w\\d"})"},
        {auth + "/qm/sign_in_with_jwt", [] { return ConnectionService::SignInWithJwt(R"(tok"en\)"); },
         R"("tok\"en\\")"},

        {game + "/game/set_success", [] { return GameService::setSuccess("Good buyer"); }, R"("Good buyer")"},
        {game + "/game/request_success_reward", [] { return GameService::requestSuccessReward("Tutorial"); },
         R"({"success":"Tutorial"})"},
        {game + "/game/get_successes", &GameService::getSuccesses, std::nullopt},
        {game + "/game/get_item_types", &GameService::getItemTypes, std::nullopt},
        {game + "/game/get_profit_leader_board", &GameService::getProfitLeaderBoard, std::nullopt},
        {game + "/game/get_best_seller_leader_board", &GameService::getBestSellerLeaderBoard, std::nullopt},
        {game + "/game/get_best_buyer_leader_board", &GameService::getBestBuyerLeaderBoard, std::nullopt},
        {game + "/game/get_chat", &GameService::getChat, std::nullopt},
        {game + "/game/post_chat_message", [] { return GameService::postChatMessage("héllo \"x\" \\ <b>"); },
         R"({"message":"héllo \"x\" \\ <b>"})"},
        // Invalid UTF-8 goes out as U+FFFD.
        {game + "/game/post_chat_message",
         [] {
             // The literal is split because a hex escape takes as many hex digits as follow it,
             // and "b" is one: joined, it would read as \xffb. The expected body is split after
             // \xBD for the same reason.
             return GameService::postChatMessage("a\xff"
                                                 "b");
         },
         "{\"message\":\"a\xEF\xBF\xBD"
         "b\"}"},
        {game + "/game/clear_chat", [] { return GameService::requestClearChat(R"(p"\)"); }, R"("p\"\\")"},
        {game + "/game/delete_chat_message",
         [] { return GameService::deleteChatMessage(sf::microseconds(1'700'000'000'123'456), "pw"); },
         R"({"password":"pw","post_time":{"us":1700000000123456}})"},

        {game + "/market/get_money", &MarketService::getMoney, std::nullopt},
        {game + "/market/get_all_offers", [] { return MarketService::getAllOffers(80, 40); },
         R"({"nb_requested":40,"start_index":80})"},
        {game + "/market/get_owned_waiting_offers", &MarketService::getOwnedWaitingOffers, std::nullopt},
        {game + "/market/get_offer", [] { return MarketService::getOffer(18'446'744'073'709'551'615ull); },
         "18446744073709551615"},
        {game + "/market/set_public_demand", [] { return MarketService::setPublicDemand(unsalablePlate()); }, kItmd},
        {game + "/market/get_public_demand", &MarketService::getPublicDemand, std::nullopt},
        {game + "/market/get_prices_and_offers_for",
         [] { return MarketService::getPricesAndOffersFor(0, 100, unsalablePlate()); },
         R"({"itmd":)" + kItmd + R"(,"nb_requested":100,"start_index":0})"},
        {game + "/market/get_price_history", &MarketService::getPriceHistory, std::nullopt},
        {game + "/market/get_lowest_public_market_price",
         [] { return MarketService::getLowestPublicMarketPrice(unsalablePlate()); }, kItmd},
        {game + "/market/get_auto_market_price", [limited] { return MarketService::getAutoMarketPrice(limited); },
         kInvLimited},
        {game + "/market/put_on_market",
         [] {
             // The land is written as a two-element array, [3,-2], and the unit price again needs
             // more than 32 bits.
             return MarketService::putOnMarket(plate(5), 5'000'000'000ull, {3, -2});
         },
         R"({"is_sold":)" + kPlate5 + R"(,"seller_land":[3,-2],"unit_price":5000000000})"},
        {game + "/market/remove_from_market", [] { return MarketService::removeFromMarket(7); }, "7"},
        {game + "/market/change_offer", [] { return MarketService::changeOffer(7, -12, 30); },
         R"({"id_offer":7,"nb_added":-12,"new_unit_price":30})"},
        {game + "/market/accept_offer",
         [first] {
             // Passes the fields of `first` one by one and expects firstJson, the string also used
             // as the first element of the multi-offer body. The single and the multiple form must
             // therefore write an offer identically.
             return MarketService::acceptOffer(first.idOffer, first.buyerLand, first.oneWayTravelTime, first.vehicle,
                                               first.indexPath, first.amountBought, first.askedPrice);
         },
         firstJson},
        {game + "/market/accept_multi_offers",
         [first, second] {
             // The list must keep the order given, first and then second, because the whole body
             // is compared as one string.
             return MarketService::acceptMultiOffers({first, second});
         },
         R"({"data_offers":[)" + firstJson + "," + secondJson + "]}"},
        {game + "/market/accept_npc_offer", [drone] { return MarketService::acceptNPCOffer(drone, 100); },
         R"({"is_bought":{"item_type_meta_data":{"item_enum":"DRONE","meta_data":[{"Unsalable":{}}]},"nb":1},)"
         R"("price":100})"},
        {game + "/market/sell_to_npc",
         [inv] { return MarketService::sellToNPC(inv, van(), 4'294'967'296ull, sf::microseconds(120'000'000)); },
         R"({"asked_total_price":4294967296,"full_travel_time":{"us":120000000},"inv_sold":)" + kInv +
             R"(,"vehicle":)" + kVan + "}"},

        {game + "/map/get_map",
         [] {
             return MapService::getMap({3, -2});
         },
         "[3,-2]"},
        {game + "/map/get_storage", &MapService::getStorage, std::nullopt},
        {game + "/map/add_storage_slot", [] { return MapService::addStorageSlot(-40); }, "-40"},
        {game + "/map/add_storage_slot", [] { return MapService::addStorageSlot(0); }, "0"},
        {game + "/map/add_available_items_in_storage",
         [inv] { return MapService::addAvailableItemsInCloudStorage(inv); }, R"({"inv":)" + kInv + "}"},
        {game + "/map/remove_available_items_from_storage",
         [inv] { return MapService::removeAvailableItemsFromCloudStorage(inv); }, R"({"inv":)" + kInv + "}"},
        {game + "/map/swap_available_items_from_storage",
         [inv] { return MapService::swapAvailableItemsFromCloudStorage(Inventory(), inv); },
         R"({"inv_to_add":)" + kInv + R"(,"inv_to_remove":{"items":[]}})"},
        {game + "/map/save_map",
         [] {
             // Unlike the other bodies, this one has a space after the first colon and a newline
             // between the fields. Both are part of the comparison, so writing this body in the
             // compact style would fail here.
             return MapService::saveMap({-1, 12}, "SGVsbG8=");
         },
         "{\"coo_land\": [-1,12],\n\"save\":\"SGVsbG8=\"}"},

        {game + "/world_map/get_world_map", &WorldMapService::getWorldMap, std::nullopt},
        {game + "/world_map/get_main_map_coo_for_user", &WorldMapService::getMainMapCoo, std::nullopt},
        {game + "/world_map/get_on_the_road_vehicles", &WorldMapService::getOnTheRoadVehicles, std::nullopt},
        {game + "/world_map/get_all_map_coo_for_user", &WorldMapService::getAllMapCoo, std::nullopt},
        {game + "/world_map/get_map_info",
         [] {
             // This case and the next two send the same body, so only the URL tells reading a land
             // from buying or leaving it.
             return WorldMapService::getMapInfo({0, -3});
         },
         "[0,-3]"},
        {game + "/world_map/buy_land",
         [] {
             return WorldMapService::buyLand({0, -3});
         },
         "[0,-3]"},
        {game + "/world_map/leave_land",
         [] {
             return WorldMapService::leaveLand({0, -3});
         },
         "[0,-3]"},
        {game + "/world_map/change_land_name",
         [] {
             // The name starts as UTF-32 and must leave as UTF-8: the accented letter stays a raw
             // character, while the quote and the backslash are escaped.
             return WorldMapService::changeLandName({2, 5}, gui::String(U"Forêt \"d\\"));
         },
         R"({"coo_land":[2,5],"name":"Forêt \"d\\"})"},
    };
}

// Recognises the sign-in server by its port, so it depends on the `auth` prefix in routeCases().
// The colon and slash around the number keep a match from coming out of a path.
bool isSignIn(const std::string& url) {
    return url.find(":3001/") != std::string::npos;
}

// What the two sign-in routes send in every pass. Even with a token set they carry no
// Authorization header.
const http::Header kPlain{{"Content-Type", "application/json"}};

// Sends every case and checks what went on the wire; `signedIn` is the header the 43 game routes
// must carry.
void sendAll(ScriptedClient& sc, const std::vector<RouteCase>& cases, const http::Header& signedIn,
             nlohmann::json* captured) {
    // The client keeps recording across passes, so each pass looks only at requests from this
    // index on: 0, then 47, then 94.
    const std::size_t before = sc.count();
    for (const auto& c : cases) {
        auto pending = c.send();
        // A fatal assertion leaves only this helper, not the calling test, which goes on with its
        // next step.
        ASSERT_TRUE(pending) << c.url;
    }
    const auto requests = sc.requests();
    // Guards the indexing below: with fewer requests than cases, requests[before + i] would read
    // past the end.
    ASSERT_EQ(requests.size(), before + cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& r = requests[before + i];
        // Adds the URL to any failure reported within this iteration, since the checks below look
        // alike for every case.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(r.url, c.url);
        // Compares the complete header set, so an extra header fails just as a missing one does.
        EXPECT_EQ(r.header, isSignIn(c.url) ? kPlain : signedIn);
        // Checked apart from the content, so that an empty body is not taken for an absent one.
        // The condition that follows then keeps either optional from being dereferenced when it is
        // unset.
        EXPECT_EQ(r.body.has_value(), c.body.has_value());
        if (c.body && r.body) {
            EXPECT_EQ(*r.body, *c.body);
            // Only the signed-in pass hands over an array, so each body is collected once instead
            // of three times.
            if (captured)
                captured->push_back({{"route", routeOf(r)}, {"body", *r.body}});
        }
        EXPECT_FALSE(r.ssl.ca_file.has_value());
    }
}

// Runs the same table before sign-in, signed in and after logout. The order is essential, because
// the sign-in state lives in the shared GameClient and each pass relies on what the step before it
// left there.
TEST(Routes, EveryRouteSendsItsUrlHeaderAndBody) {
    client_support::loadCatalogue();
    ScriptedClient sc;
    const auto cases = routeCases();

    std::set<std::string> routes;
    for (const auto& c : cases)
        routes.insert(c.url);
    // The set folds the two repeated URLs, so 47 cases give 45 entries. Adding or dropping a route
    // in the table means changing this number.
    EXPECT_EQ(routes.size(), 45u);

    // Before any sign-in the game routes carry no header at all, not even "Content-Type".
    sendAll(sc, cases, {}, nullptr);

    GameClient::get()->setAuthData(42, "tok.en");
    const http::Header signedIn{{"Content-Type", "application/json"}, {"Authorization", "Bearer tok.en"}};
    EXPECT_EQ(GameClient::get()->getAuthHeader(), signedIn);
    // Starts as an explicit array, because a default json value is null and would be dumped as
    // such if nothing were captured.
    nlohmann::json captured = nlohmann::json::array();
    sendAll(sc, cases, signedIn, &captured);

    // Logging out must clear both the header and the user id. The pass that follows expects the
    // same bare requests as the first one, which shows that no token lingers.
    GameClient::get()->logOut();
    EXPECT_TRUE(GameClient::get()->getAuthHeader().empty());
    EXPECT_EQ(GameClient::get()->getId(), 0u);
    sendAll(sc, cases, {}, nullptr);

    // The captured bodies pass an independent JSON writer's check.
    const auto file = sc.dir() / "bodies.json";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the script below opens it.
    std::ofstream(file) << captured.dump();
    const std::string cmd =
        "python3 " + (build_paths::sourceDir() / "tests/game/Network/check_bodies.py").string() + " " + file.string();
    // Zero means that the command ran and the script accepted the file. Otherwise the full command
    // is printed, ready to be run by hand.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The route names the callers use are the ones the local server serves, on the right server: a route renamed on
// either side fails here.
TEST(Routes, EveryRouteNameIsServedByTheLocalServer) {
    using server::game::Port;
    // Pairs a route constant of a service class with the server expected to serve it.
    struct Named {
        std::string path;
        Port port;
    };
    // Kept by hand next to routeCases(): a new route needs an entry in both, or the set comparison
    // at the end of this test fails.
    const std::vector<Named> names = {
        {ConnectionService::kSignIn, Port::Auth},
        {ConnectionService::kSignInWithJwt, Port::Auth},
        {GameService::kSetSuccess, Port::Game},
        {GameService::kRequestSuccessReward, Port::Game},
        {GameService::kGetSuccesses, Port::Game},
        {GameService::kGetItemTypes, Port::Game},
        {GameService::kGetProfitLeaderBoard, Port::Game},
        {GameService::kGetBestSellerLeaderBoard, Port::Game},
        {GameService::kGetBestBuyerLeaderBoard, Port::Game},
        {GameService::kGetChat, Port::Game},
        {GameService::kPostChatMessage, Port::Game},
        {GameService::kClearChat, Port::Game},
        {GameService::kDeleteChatMessage, Port::Game},
        {MarketService::kGetMoney, Port::Game},
        {MarketService::kGetAllOffers, Port::Game},
        {MarketService::kGetOwnedWaitingOffers, Port::Game},
        {MarketService::kGetOffer, Port::Game},
        {MarketService::kSetPublicDemand, Port::Game},
        {MarketService::kGetPublicDemand, Port::Game},
        {MarketService::kGetPricesAndOffersFor, Port::Game},
        {MarketService::kGetPriceHistory, Port::Game},
        {MarketService::kGetLowestPublicMarketPrice, Port::Game},
        {MarketService::kGetAutoMarketPrice, Port::Game},
        {MarketService::kPutOnMarket, Port::Game},
        {MarketService::kRemoveFromMarket, Port::Game},
        {MarketService::kChangeOffer, Port::Game},
        {MarketService::kAcceptOffer, Port::Game},
        {MarketService::kAcceptMultiOffers, Port::Game},
        {MarketService::kAcceptNpcOffer, Port::Game},
        {MarketService::kSellToNpc, Port::Game},
        {MapService::kGetMap, Port::Game},
        {MapService::kGetStorage, Port::Game},
        {MapService::kAddStorageSlot, Port::Game},
        {MapService::kAddAvailableItemsInStorage, Port::Game},
        {MapService::kRemoveAvailableItemsFromStorage, Port::Game},
        {MapService::kSwapAvailableItemsFromStorage, Port::Game},
        {MapService::kSaveMap, Port::Game},
        {WorldMapService::kGetWorldMap, Port::Game},
        {WorldMapService::kGetMainMapCooForUser, Port::Game},
        {WorldMapService::kGetOnTheRoadVehicles, Port::Game},
        {WorldMapService::kGetAllMapCooForUser, Port::Game},
        {WorldMapService::kGetMapInfo, Port::Game},
        {WorldMapService::kBuyLand, Port::Game},
        {WorldMapService::kLeaveLand, Port::Game},
        {WorldMapService::kChangeLandName, Port::Game},
    };
    std::set<std::string> distinct;
    for (const Named& n : names) {
        SCOPED_TRACE(n.path);
        distinct.insert(n.path);
        const server::game::Route* route = server::game::findRoute(n.path);
        // Fatal because the next line dereferences the pointer. The first unknown name therefore
        // ends the test, and neither the later names nor the comparison with the sent URLs are
        // reached.
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->port, n.port);
    }
    // Every route the wire test sends has its name here.
    client_support::loadCatalogue();
    std::set<std::string> sent;
    for (const RouteCase& c : routeCases())
        sent.insert(c.url.substr(c.url.find('/', std::string("https://").size())));
    // Equality works in both directions: a name that no case sends fails just like a sent path
    // that has no name. Repeated paths do not matter, as both sides are sets.
    EXPECT_EQ(distinct, sent);
}

// No reply is scripted here, so a route function that waited for its answer would never get as far
// as the assertions.
TEST(Routes, RouteFunctionsReturnAtOnceWhileTheServerIsSilent) {
    client_support::loadCatalogue();
    ScriptedClient sc;
    auto pending = MapService::getStorage();
    ASSERT_TRUE(pending);
    // A zero wait only polls: timeout means that the request is out and its result is still open.
    EXPECT_EQ(pending->wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Completes request 0 with status 0. Only after this can get() return, so the two lines cannot
    // be swapped.
    sc.complete(0, 0);
    EXPECT_EQ(pending->get().status_code, 0);
}

// setAuthData takes the token as it is, and the refusal comes when a request is made with it. A
// line break inside a header value would end that header and start another, here "X-Evil".
TEST(Routes, ATokenWithALineBreakIsRefusedBeforeSending) {
    ScriptedClient sc;
    GameClient::get()->setAuthData(1, "abc\r\nX-Evil: 1");
    auto pending = GameService::getChat();
    // The result must be there already, since nothing was sent that could be answered later. Being
    // fatal, the check also keeps get() from blocking on an open future.
    ASSERT_EQ(pending->wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const auto response = pending->get();
    EXPECT_EQ(response.status_code, 0);
    EXPECT_EQ(response.error.code, http::ErrorCode::INVALID_REQUEST);
    // The error alone would not prove that nothing left the client, so the transport's own count
    // is checked too.
    EXPECT_EQ(sc.count(), 0u);
}

} // namespace
