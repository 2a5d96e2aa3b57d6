/*
 * Drives the world map routes on the market fixture, in which Alice and Bob each start with a main
 * land and 2000 money. The tests buy, rename and leave lands, then confirm the effect by reading
 * it back through other routes, as the other player too, and in one case from the database. A
 * table of refused requests checks that neither the players nor the map change. The last test
 * follows one land through a whole cycle, from Alice's purchase to Bob's.
 */
#include "../Market/MarketFixture.hpp"

#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

namespace server::test {
namespace {

using WorldMapRoutes = MarketTest;

// Coordinates are two-number JSON arrays, so these constants serve both as request bodies and as
// expected values.
const json kAliceMain = {0, 0};
const json kBobMain = {-1, 0};
const json kFree = {1, 0};

// Turns a save back into its document. Bad base64 and bad gzip both give JSON null, while text
// that unpacks but is not JSON still throws.
json decodeSave(const std::string& text) {
    auto gz = base64_decode_strict(text);
    if (!gz)
        return nullptr;
    try {
        return json::parse(zstream::decompress(*gz, {.singleGzipMember = true}));
    } catch (const zstream::Error&) {
        return json();
    }
}

// Gives null when the coordinate is not on the map, so a field comparison in the caller then
// fails.
json landOf(const json& map, const json& coo) {
    for (const auto& l : map["lands"])
        if (l["coo"] == coo)
            return l;
    return nullptr;
}

TEST_F(WorldMapRoutes, WorldMapListsEveryLandInOrderWithOwners) {
    json map = postEmpty("/world_map/get_world_map", aliceToken);
    // The small world is the centre and its ring of six.
    ASSERT_EQ(map["lands"].size(), 7u);
    for (size_t i = 1; i < map["lands"].size(); ++i) {
        auto a = map["lands"][i - 1]["coo"], b = map["lands"][i]["coo"];
        // Strictly rising by the first number, then the second, which also rules out a land listed
        // twice.
        EXPECT_TRUE(a[0] < b[0] || (a[0] == b[0] && a[1] < b[1])) << a << " " << b;
    }
    json mine = landOf(map, kAliceMain);
    EXPECT_EQ(mine["owner"], alice);
    EXPECT_EQ(mine["owner_pseudo"], "Alice");
    EXPECT_EQ(mine["stats"]["size_tile"], json({20, 18}));
    EXPECT_EQ(mine["stats"]["resources"], json({{"TREE", 12}, {"ROCK", 3}}));
    EXPECT_EQ(mine["stats"]["base_price"], 1000);
    json free = landOf(map, kFree);
    EXPECT_TRUE(free["owner"].is_null());
    EXPECT_TRUE(free["owner_pseudo"].is_null());
}

TEST_F(WorldMapRoutes, MainLandAndOwnLandsAgreeWithMapInfo) {
    EXPECT_EQ(postEmpty("/world_map/get_main_map_coo_for_user", bobToken)["main_land"], kBobMain);
    // Alice owns one land, so the next still costs the base price of 1000 and leaves half of her
    // money.
    ASSERT_EQ(post("/world_map/buy_land", kFree, aliceToken)["new_money"], 1000);
    json all = postEmpty("/world_map/get_all_map_coo_for_user", aliceToken);
    EXPECT_EQ(all["main_land"], kAliceMain);
    ASSERT_EQ(all["lands"].size(), 2u);
    EXPECT_EQ(all["lands"][0]["coo"], kAliceMain);
    EXPECT_EQ(all["lands"][1]["coo"], kFree);
    EXPECT_TRUE(all["lands"][1]["name"].is_null());

    json info = post("/world_map/get_map_info", kFree, aliceToken);
    EXPECT_EQ(info, json({{"coo", kFree}, {"name", nullptr}, {"owned", true}, {"owner_pseudo", "Alice"}}));
    json seen = post("/world_map/get_map_info", kFree, bobToken);
    // The owned flag is relative to the caller: Alice gets true for the same land, while the
    // owner's name is the same for both.
    EXPECT_EQ(seen["owned"], false);
    EXPECT_EQ(seen["owner_pseudo"], "Alice");
    EXPECT_EQ(landOf(postEmpty("/world_map/get_world_map", bobToken), kFree)["owner"], alice);
}

TEST_F(WorldMapRoutes, BuyingChargesTheGrowingPriceAndRecordsTheMoney) {
    // Raises the land limit so that the second purchase can fail only for lack of money.
    srv.ctx().config.maxLands = 10;
    EXPECT_EQ(post("/world_map/buy_land", kFree, aliceToken)["new_money"], 1000);
    // The third land costs trunc(1000 * 1.8f) = 1799 and Alice has 1000 left.
    EXPECT_EQ(errorOf(call("/world_map/buy_land", json{0, -1}, aliceToken)), "Not enough money");
    EXPECT_EQ(money(aliceToken), 1000u);
    // Looks at the recorded money events directly. A sum of exactly -1000 shows that the purchase
    // was written down and that the refused one left no trace.
    auto tx = db::Transaction(srv.ctx().db.connection(), db::Mode::Read);
    auto st = tx.prepare("SELECT SUM(delta) FROM money_events WHERE account_id = ? AND reason = 'land'");
    st->bind(1, alice);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->getInt(0), -1000);
}

struct LandRefusal {
    const char* name;
    const char* route;
    json body;
    const char* error;
};

void PrintTo(const LandRefusal& c, std::ostream* os) {
    *os << c.name;
}

// Adds parameters to the existing fixture, so a row runs with its own server and players.
class WorldMapRefusals : public MarketTest, public ::testing::WithParamInterface<LandRefusal> {};

TEST_P(WorldMapRefusals, RefuseAndChangeNothing) {
    const auto& c = GetParam();
    json a = snapshot(aliceToken), b = snapshot(bobToken);
    // The map is compared as well, because a wrongly sold or freed land would show there.
    json mapBefore = postEmpty("/world_map/get_world_map", aliceToken);
    Reply r = call(c.route, c.body, aliceToken);
    // A malformed body is a 400, but a well-formed request that the rules turn down is still a 200
    // with the error in its body.
    EXPECT_EQ(r.status, std::string(c.error) == "Bad request" ? 400 : 200);
    EXPECT_EQ(errorOf(r), c.error);
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(snapshot(bobToken), b);
    EXPECT_EQ(postEmpty("/world_map/get_world_map", aliceToken), mapBefore);
}

// A missing land is Land not found when asked about or bought, but leaving it gives the same
// answer as leaving someone else's. json{1} is an array with one element, whereas json("1,0") is a
// string, so both have the wrong shape. The long name has 41 characters, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, WorldMapRefusals,
    ::testing::Values(LandRefusal{"InfoMissing", "/world_map/get_map_info", json{7, 7}, "Land not found"},
                      LandRefusal{"InfoNotPair", "/world_map/get_map_info", json{1}, "Bad request"},
                      LandRefusal{"InfoFloat", "/world_map/get_map_info", json{1.5, 0}, "Bad request"},
                      LandRefusal{"BuyMissing", "/world_map/buy_land", json{7, 7}, "Land not found"},
                      LandRefusal{"BuyOwned", "/world_map/buy_land", kBobMain, "This land is not for sale"},
                      LandRefusal{"BuyOwnMain", "/world_map/buy_land", kAliceMain, "This land is not for sale"},
                      LandRefusal{"BuyString", "/world_map/buy_land", json("1,0"), "Bad request"},
                      LandRefusal{"LeaveFree", "/world_map/leave_land", kFree, "You don't own this land"},
                      LandRefusal{"LeaveOthers", "/world_map/leave_land", kBobMain, "You don't own this land"},
                      LandRefusal{"LeaveMissing", "/world_map/leave_land", json{9, 9}, "You don't own this land"},
                      LandRefusal{"LeaveMain", "/world_map/leave_land", kAliceMain, "You can't abandon your main land"},
                      LandRefusal{"RenameOthers", "/world_map/change_land_name",
                                  json{{"coo_land", kBobMain}, {"name", "x"}}, "You don't own this land"},
                      LandRefusal{"RenameLong", "/world_map/change_land_name",
                                  json{{"coo_land", kAliceMain}, {"name", std::string(41, 'x')}}, "Invalid name"},
                      LandRefusal{"RenameControl", "/world_map/change_land_name",
                                  json{{"coo_land", kAliceMain}, {"name", "a\x01"}}, "Invalid name"},
                      LandRefusal{"RenameNoName", "/world_map/change_land_name", json{{"coo_land", kAliceMain}},
                                  "Bad request"},
                      LandRefusal{"RenameNumber", "/world_map/change_land_name",
                                  json{{"coo_land", kAliceMain}, {"name", 3}}, "Bad request"}));

TEST_F(WorldMapRoutes, TheLandLimitStopsPurchases) {
    // The main land counts towards the limit, so with a limit of 1 Alice cannot buy, although 2000
    // would cover the price of 1000.
    srv.ctx().config.maxLands = 1;
    EXPECT_EQ(errorOf(call("/world_map/buy_land", kFree, aliceToken)), "You can't own more lands");
    EXPECT_EQ(money(aliceToken), 2000u);
}

TEST_F(WorldMapRoutes, RenameTrimsAndAnEmptyNameClears) {
    EXPECT_EQ(
        errorOf(call("/world_map/change_land_name", json{{"coo_land", kAliceMain}, {"name", "  Cité  "}}, aliceToken)),
        "");
    // Read as Bob, which shows that the trimmed name was stored and is visible to other players.
    EXPECT_EQ(post("/world_map/get_map_info", kAliceMain, bobToken)["name"], "Cité");
    EXPECT_EQ(postEmpty("/world_map/get_all_map_coo_for_user", aliceToken)["lands"][0]["name"], "Cité");
    // A single blank is trimmed to nothing, which is accepted and removes the name; an empty error
    // means success.
    EXPECT_EQ(errorOf(call("/world_map/change_land_name", json{{"coo_land", kAliceMain}, {"name", " "}}, aliceToken)),
              "");
    // A cleared name reads as null and not as an empty string.
    EXPECT_TRUE(post("/world_map/get_map_info", kAliceMain, aliceToken)["name"].is_null());
}

TEST_F(WorldMapRoutes, AbandonFreesTheLandWithdrawsItsOffersAndKeepsTheStorage) {
    ASSERT_EQ(post("/world_map/buy_land", kFree, aliceToken)["new_money"], 1000);
    ASSERT_EQ(errorOf(call("/world_map/change_land_name", json{{"coo_land", kFree}, {"name", "Farm"}}, aliceToken)),
              "");
    // The offer names the bought land as its seller land, which ties it to that land and makes
    // leaving withdraw it.
    ASSERT_EQ(
        errorOf(call("/market/put_on_market",
                     json{{"is_sold", stackOf("COAL", 30)}, {"seller_land", kFree}, {"unit_price", 4}}, aliceToken)),
        "");
    // Must be fetched before leaving, while the land is still Alice's, to have something to
    // compare Bob's save with.
    const std::string saveBefore = json::parse(call("/map/get_map", kFree, aliceToken).body)["save"];
    // Taken after the offer was made, so the 30 units on the market are not in this count.
    const uint64_t coalBefore = countOf(aliceToken, "COAL");

    ASSERT_EQ(call("/world_map/leave_land", kFree, aliceToken).body, "");

    json info = post("/world_map/get_map_info", kFree, aliceToken);
    // The name Farm goes along with the owner, so the next buyer does not inherit it.
    EXPECT_EQ(info, json({{"coo", kFree}, {"name", nullptr}, {"owned", false}, {"owner_pseudo", nullptr}}));
    json onMap = landOf(postEmpty("/world_map/get_world_map", bobToken), kFree);
    EXPECT_TRUE(onMap["owner"].is_null());
    EXPECT_EQ(postEmpty("/world_map/get_all_map_coo_for_user", aliceToken)["lands"].size(), 1u);
    EXPECT_TRUE(postEmpty("/market/get_owned_waiting_offers", aliceToken)["offers"].empty());
    // The offer must be gone from the list Bob can buy from as well as from Alice's own.
    EXPECT_EQ(post("/market/get_all_offers", json{{"nb_requested", 10}, {"start_index", 0}}, bobToken)["nb_total"], 0);
    // The withdrawn units return to Alice's storage, so nothing offered is lost with the land.
    EXPECT_EQ(countOf(aliceToken, "COAL"), coalBefore + 30);
    // Leaving pays nothing back: the 1000 spent on the land stays spent.
    EXPECT_EQ(money(aliceToken), 1000u);

    // Bob buys it and finds a fresh save of the same ground.
    ASSERT_EQ(post("/world_map/buy_land", kFree, bobToken)["new_money"], 1000);
    const std::string saveAfter = json::parse(call("/map/get_map", kFree, bobToken).body)["save"];
    // If neither save could be decoded, the two equal checks below would pass on nulls, but the
    // check that the random states differ would then fail.
    json before = decodeSave(saveBefore), after = decodeSave(saveAfter);
    EXPECT_EQ(after["tile_map"], before["tile_map"]);
    EXPECT_EQ(after["entities"], before["entities"]);
    // The ground and its entities are the same as before, so the new random state is what shows
    // that Bob did not receive Alice's old save.
    EXPECT_NE(after["random_state"], before["random_state"]);
}

} // namespace
} // namespace server::test
