/*
 * Exercises buying on the market through the server's routes, with Alice as the usual seller and
 * Bob as the buyer. A test puts an offer up, builds a request whose path and travel time agree,
 * posts it as Bob, then reads back money, storage, reservations and the vehicles on the road. For
 * refusals it takes snapshots of both players just before the request and compares them
 * afterwards, so setup that changes a player has to come first. The clock is moved by hand, which
 * decides whether a van is away or home.
 */
#include "MarketFixture.hpp"

#include "server/WorldMap/Travel.hpp"

#include <atomic>
#include <thread>

namespace server::test {
namespace {

// Lands are written as the routes take them, as a [q, r] array. The two are neighbours, so a path
// of just these two tiles has no gap.
const json kAliceMain = {0, 0};
const json kBobMain = {-1, 0};

// The time comes from the server's own travel functions, so a change of vehicle speed needs no new
// numbers here. The vehicle name must be a known one, as the kind is dereferenced without a check.
int64_t oneWayUs(const std::vector<world::Coo>& path, const std::string& vehicle,
                 std::optional<std::string> quality = std::nullopt) {
    auto kind = worldmap::vehicleKindOf(vehicle);
    return worldmap::travelTime(path, kind->getTimePerPxl(worldmap::qualityOf(quality))).asMicroseconds();
}

json pathJson(const std::vector<world::Coo>& path) {
    // Starting from an array makes an empty path [] instead of null.
    json p = json::array();
    for (auto c : path)
        p.push_back({c.q, c.r});
    return p;
}

// Builds a request that agrees with itself: the travel time is worked out from the same path and
// vehicle that are sent. A case with a bad path therefore still has the right time for it, and
// fails on the path. The total is the caller's to work out, as amount × unit price.
json purchase(uint64_t offer, json buyerLand, const std::vector<world::Coo>& path, uint64_t amount, uint64_t total,
              const std::string& vehicle = "VAN") {
    return {{"id_offer", offer},
            {"buyer_land", std::move(buyerLand)},
            {"one_way_travel_time", {{"us", oneWayUs(path, vehicle)}}},
            {"vehicle", stackOf(vehicle, 1)},
            {"path", pathJson(path)},
            {"amount_bought", amount},
            {"asked_total_price", total}};
}

const std::vector<world::Coo> kBobToAlice{{-1, 0}, {0, 0}};

using MarketPurchase = MarketTest;

TEST_F(MarketPurchase, APurchaseMovesMoneyItemsAndTheVehicleAndListsTheJourney) {
    const uint64_t id = offer(aliceToken, "IRON_PLATE", 30, 5);
    const uint64_t aliceMoney = money(aliceToken), bobMoney = money(bobToken);
    const int64_t oneWay = oneWayUs(kBobToAlice, "VAN");
    // With a travel time of zero the arrival would equal the start, and the checks on status and
    // time below would prove nothing.
    ASSERT_GT(oneWay, 0);
    // 20 of the 30 plates at 5 each make the total of 100 and leave 10 reserved for the offer.
    Reply r = call("/market/accept_offer", purchase(id, kBobMain, kBobToAlice, 20, 100), bobToken);
    ASSERT_EQ(r.body, "");
    EXPECT_EQ(money(aliceToken), aliceMoney + 100);
    EXPECT_EQ(money(bobToken), bobMoney - 100);
    EXPECT_EQ(reservedFor(aliceToken, id), 10u);
    EXPECT_EQ(post("/market/get_offer", json(id), bobToken)["is_sold"]["nb"], 10);

    // The van drives to the seller and back, so goods and van are due after twice the one-way
    // time.
    const int64_t arrival = kStartUs + 2 * oneWay;
    json st = storage(bobToken);
    int found = 0;
    for (const auto& s : st["stacks"]) {
        const auto& id2 = s["is"]["item_type_meta_data"]["item_enum"];
        // Just two stacks may carry this exact arrival time: the 20 plates bought and the van that
        // fetches them. The count after the loop catches one that is absent.
        if (s["status"] == json({{"AvailableAt", {{"us", arrival}}}})) {
            EXPECT_TRUE((id2 == "IRON_PLATE" && s["is"]["nb"] == 20) || (id2 == "VAN" && s["is"]["nb"] == 1)) << s;
            ++found;
        }
        // Looks at the van stacks whatever their time, so a copy left behind as available at 0
        // would be caught.
        if (id2 == "VAN") {
            EXPECT_NE(s["status"], json({{"AvailableAt", {{"us", 0}}}})) << "the van is on the road";
        }
    }
    EXPECT_EQ(found, 2);

    // Read with Alice's token: Bob's journey is visible to another player.
    json road = postEmpty("/world_map/get_on_the_road_vehicles", aliceToken);
    ASSERT_EQ(road["vehicles"].size(), 1u);
    const json& v = road["vehicles"][0];
    EXPECT_EQ(v["path"], pathJson(kBobToAlice));
    EXPECT_EQ(v["vehicle"], stackOf("VAN", 1));
    EXPECT_EQ(v["time_start"]["us"], kStartUs);
    // The path and the end tile describe the way out alone, but the end time covers the return as
    // well.
    EXPECT_EQ(v["time_end"]["us"], arrival);
    EXPECT_EQ(v["tile_start"], kBobMain);
    EXPECT_EQ(v["tile_end"], kAliceMain);
    EXPECT_EQ(v["owner_pseudo"], "Bob");

    json prices = post("/market/get_prices_and_offers_for",
                       json{{"itmd", {{"item_enum", "IRON_PLATE"}, {"meta_data", json::array()}}},
                            {"nb_requested", 5},
                            {"start_index", 0}},
                       bobToken);
    // The history keeps the price per unit, 5, and not the 100 paid in total.
    EXPECT_EQ(prices["history"], json::array({5}));

    // Once the round trip is over the journey is gone and the goods have arrived.
    srv.clock().set(arrival);
    // The clock stands exactly at the arrival time, so the end of a journey is inclusive.
    EXPECT_TRUE(postEmpty("/world_map/get_on_the_road_vehicles", aliceToken)["vehicles"].empty());
    EXPECT_EQ(countOf(bobToken, "IRON_PLATE"), 70u);

    // Alice sees the sale when she opens her land.
    json map = body(call("/map/get_map", kAliceMain, aliceToken));
    // The amount is the money from the sale, 20 × 5, and not the number of items.
    EXPECT_EQ(map["offline_sold_price"], 100);
}

struct PurchaseRefusal {
    const char* name;
    // A function, because the offer's id is known only once the running test has put the offer up.
    std::function<json(uint64_t offer)> body;
    const char* error;    // empty: {"new_offer"}
    bool vanBusy = false; // Bob's van left on an earlier purchase
};

void PrintTo(const PurchaseRefusal& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already brings GoogleTest's Test base, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MarketPurchaseRefusals : public MarketTest, public ::testing::WithParamInterface<PurchaseRefusal> {};

// Runs one bad request against a fresh offer of 30 plates at 5, and proves that the refusal left
// both players, the road and the reservation as they were.
TEST_P(MarketPurchaseRefusals, RefuseAndChangeNothing) {
    const auto& c = GetParam();
    const uint64_t id = offer(aliceToken, "IRON_PLATE", 30, 5);
    // This purchase sends Bob's van away and changes both players, so it has to be done before the
    // snapshots are taken.
    if (c.vanBusy) {
        const uint64_t coal = offer(aliceToken, "COAL", 5, 1);
        ASSERT_EQ(call("/market/accept_offer", purchase(coal, kBobMain, kBobToAlice, 1, 1), bobToken).body, "");
    }
    json a = snapshot(aliceToken), b = snapshot(bobToken);
    json road = postEmpty("/world_map/get_on_the_road_vehicles", bobToken)["vehicles"];
    Reply r = call("/market/accept_offer", c.body(id), bobToken);
    // When the amount or total no longer fits the offer, such as 31 of 30 or 80 where 100 is due,
    // the answer carries the current offer in place of an error, so the buyer can decide again.
    if (std::string(c.error).empty()) {
        json j = body(r);
        ASSERT_TRUE(j.contains("new_offer")) << r.body;
        EXPECT_EQ(j["new_offer"]["is_sold"]["nb"], 30);
        EXPECT_EQ(j["new_offer"]["id"], id);
        EXPECT_EQ(j["new_offer"]["seller_pseudo"], "Alice");
    } else {
        // A malformed body gets status 400. A request that is well formed but breaks a rule of the
        // game gets 200 with the error in the body.
        EXPECT_EQ(r.status, std::string(c.error) == "Bad request" ? 400 : 200);
        EXPECT_EQ(errorOf(r), c.error);
    }
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(snapshot(bobToken), b);
    EXPECT_EQ(postEmpty("/world_map/get_on_the_road_vehicles", bobToken)["vehicles"], road);
    EXPECT_EQ(reservedFor(aliceToken, id), 30u);
}

// Works on its own copy of the request, so a case can spoil one field and keep the rest valid.
json with(json j, const std::string& key, json value) {
    j[key] = std::move(value);
    return j;
}

// Alice's offer sells at 5: a 32-bit wrap of 2^32 + 100 would be 100.
INSTANTIATE_TEST_SUITE_P(
    Table, MarketPurchaseRefusals,
    ::testing::Values(
        PurchaseRefusal{"Missing", [](uint64_t) { return purchase(999, kBobMain, kBobToAlice, 20, 100); },
                        "Offer not found"},
        PurchaseRefusal{"ZeroAmount", [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 0, 0); },
                        "Invalid amount"},
        PurchaseRefusal{"MoreThanOffered", [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 31, 155); },
                        ""},
        PurchaseRefusal{"OldTotal", [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 20, 80); }, ""},
        PurchaseRefusal{"WrappedTotal",
                        [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 20, 100 + (1ULL << 32)); }, ""},
        PurchaseRefusal{"OthersLand",
                        [](uint64_t id) {
                            // The path starts at the land named and ends at Alice's without a gap,
                            // which leaves ownership as the fault.
                            return purchase(id, json{1, 0}, {{1, 0}, {0, 0}}, 20, 100);
                        },
                        "You don't own this land"},
        PurchaseRefusal{"NotAVehicle",
                        [](uint64_t id) {
                            return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "vehicle", stackOf("CHEST", 1));
                        },
                        "You must select a valid vehicle"},
        PurchaseRefusal{"TwoVans",
                        [](uint64_t id) {
                            // One purchase takes one vehicle, so a stack of two is refused even
                            // though its kind is right.
                            return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "vehicle", stackOf("VAN", 2));
                        },
                        "You must select a valid vehicle"},
        PurchaseRefusal{"VanNotOwned",
                        [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 20, 100, "TRUCK"); },
                        "Vehicle not available"},
        PurchaseRefusal{"VanOnTheRoad", [](uint64_t id) { return purchase(id, kBobMain, kBobToAlice, 10, 50); },
                        "Vehicle not available", true},
        PurchaseRefusal{"GapInPath",
                        [](uint64_t id) {
                            // Both ends are right, but the first step jumps from -1 to 1 over
                            // Alice's own tile.
                            return purchase(id, kBobMain, {{-1, 0}, {1, 0}, {0, 0}}, 20, 100);
                        },
                        "No path between you and the seller for one offer"},
        PurchaseRefusal{"WrongEnd",
                        [](uint64_t id) {
                            // The step is between neighbours, but it ends beside Alice's land and
                            // not on it.
                            return purchase(id, kBobMain, {{-1, 0}, {-1, 1}}, 20, 100);
                        },
                        "No path between you and the seller for one offer"},
        PurchaseRefusal{"OceanForTheVan",
                        [](uint64_t id) {
                            // The steps all join neighbours and the last tile is Alice's, so what
                            // is refused is the ground in between.
                            return purchase(id, kBobMain, {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}}, 20, 100);
                        },
                        "No path between you and the seller for one offer"},
        PurchaseRefusal{"HalvedTime",
                        [](uint64_t id) {
                            return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "one_way_travel_time",
                                        {{"us", oneWayUs(kBobToAlice, "VAN") / 2}});
                        },
                        "Wrong travel time"},
        PurchaseRefusal{"TimeOffByMoreThanAMillisecond",
                        [](uint64_t id) {
                            // 1001 microseconds is just past one millisecond, so this pins the
                            // upper edge of the tolerance.
                            return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "one_way_travel_time",
                                        {{"us", oneWayUs(kBobToAlice, "VAN") + 1001}});
                        },
                        "Wrong travel time"},
        PurchaseRefusal{"PathNotPairs",
                        [](uint64_t id) {
                            // The second element is a bare number where a [q, r] pair is needed,
                            // so the body fails as malformed before the path is judged.
                            return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "path", json{json{-1, 0}, 3});
                        },
                        "Bad request"},
        PurchaseRefusal{
            "TotalAsString",
            [](uint64_t id) { return with(purchase(id, kBobMain, kBobToAlice, 20, 100), "asked_total_price", "100"); },
            "Bad request"},
        PurchaseRefusal{"NoVehicle",
                        [](uint64_t id) {
                            json j = purchase(id, kBobMain, kBobToAlice, 20, 100);
                            j.erase("vehicle");
                            return j;
                        },
                        "Bad request"}));

TEST_F(MarketPurchase, OwnOffersMoneyAndSpaceAreChecked) {
    // The seller is Bob himself, so the path goes from his land to the same land and its end is
    // correct; the refusal is about the owner.
    const uint64_t own = offer(bobToken, "COAL", 10, 1);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(own, kBobMain, {{-1, 0}, {-1, 0}}, 1, 1), bobToken)),
              "You can't buy your own offer");
    // The price is 2^32 - 1, the largest 32-bit value, so even a single plate costs more than Bob
    // has.
    const uint64_t dear = offer(aliceToken, "IRON_PLATE", 10, 4294967295ULL);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(dear, kBobMain, kBobToAlice, 1, 4294967295ULL), bobToken)),
              "Not enough money");
    // With a second van, one is still at home for the last purchase of this test, which is made
    // while the other is out.
    ASSERT_EQ(call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("VAN", 1)})}}, bobToken).status,
              200);
    const uint64_t coal = offer(aliceToken, "COAL", 50, 1);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(coal, kBobMain, kBobToAlice, 50, 50), bobToken)), "");
    // A seller at the money cap: the sale is refused rather than money lost.
    srv.clock().advance(2 * oneWayUs(kBobToAlice, "VAN") + 1);
    const uint64_t more = offer(aliceToken, "IRON_PLATE", 10, 1);
    // Five below the cap at a price of 1: selling 6 would pass it by one, while selling 5 lands
    // exactly on it and is allowed.
    setMoney(srv, alice, kMoneyCap - 5);
    json capA = snapshot(aliceToken), capB = snapshot(bobToken);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(more, kBobMain, kBobToAlice, 6, 6), bobToken)),
              "The seller can't hold more money");
    EXPECT_EQ(snapshot(aliceToken), capA);
    EXPECT_EQ(snapshot(bobToken), capB);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(more, kBobMain, kBobToAlice, 5, 5), bobToken)), "");
    EXPECT_EQ(money(aliceToken), kMoneyCap);
    // Full storage: the goods and the van on their way need one more slot than the van at home.
    srv.clock().advance(1);
    // The slots are set to the number of stacks Bob holds now, so his storage is exactly full.
    srv.ctx().config.baseSlots = static_cast<uint32_t>(storage(bobToken)["stacks"].size());
    json b = snapshot(bobToken);
    const uint64_t plates = offer(aliceToken, "IRON_PLATE", 20, 1);
    // Alice still stands at the money cap, so this sale would break that rule too. The expected
    // error needs the space check to come first.
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(plates, kBobMain, kBobToAlice, 20, 20), bobToken)),
              "Not enough space in cloud storage");
    EXPECT_EQ(snapshot(bobToken), b);
}

TEST_F(MarketPurchase, AVanCarriesThreeStacksAtMost) {
    // Plenty of slots, so that the van's load is the limit under test and not the storage.
    srv.ctx().config.baseSlots = 1000;
    ASSERT_EQ(
        call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("BELT", 400)})}}, aliceToken).status,
        200);
    const uint64_t id = offer(aliceToken, "BELT", 400, 1);
    json a = snapshot(aliceToken), b = snapshot(bobToken);
    // Three stacks hold 300 belts, so 301 would need a fourth. The 300 bought below show that the
    // limit itself is allowed.
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(id, kBobMain, kBobToAlice, 301, 301), bobToken)),
              "A vehicle can't carry all the item of one offer");
    EXPECT_EQ(snapshot(bobToken), b);
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(errorOf(call("/market/accept_offer", purchase(id, kBobMain, kBobToAlice, 300, 300), bobToken)), "");
}

TEST_F(MarketPurchase, SeveralOffersPassTogetherOrNotAtAll) {
    srv.ctx().config.baseSlots = 1000;
    const uint64_t one = offer(aliceToken, "IRON_PLATE", 30, 5);
    const uint64_t two = offer(aliceToken, "COAL", 30, 2);
    ASSERT_EQ(call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("VAN", 1)})}}, bobToken).status,
              200);
    json a = snapshot(aliceToken), b = snapshot(bobToken);
    // Posts the purchases as one request in Bob's name; they succeed or fail as a unit.
    auto multi = [&](std::vector<json> list) {
        return call("/market/accept_multi_offers", json{{"data_offers", list}}, bobToken);
    };

    EXPECT_EQ(
        errorOf(multi({purchase(one, kBobMain, kBobToAlice, 5, 25), purchase(one, kBobMain, kBobToAlice, 5, 25)})),
        "The same offer twice");
    // The second total is 11 where 5 × 2 = 10 is due. The first purchase is valid, but it must not
    // go through alone.
    EXPECT_EQ(
        errorOf(multi({purchase(one, kBobMain, kBobToAlice, 5, 25), purchase(two, kBobMain, kBobToAlice, 5, 11)})),
        "An offer has changed");
    EXPECT_EQ(errorOf(multi({purchase(one, kBobMain, kBobToAlice, 5, 25), purchase(two, kBobMain, kBobToAlice, 5, 10),
                             purchase(999, kBobMain, kBobToAlice, 1, 1)})),
              "Offer not found");
    // An empty list and one of 101 purchases are both refused as malformed, with status 400.
    EXPECT_EQ(multi({}).status, 400);
    EXPECT_EQ(multi(std::vector<json>(101, purchase(one, kBobMain, kBobToAlice, 1, 5))).status, 400);
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(snapshot(bobToken), b);

    // A failure at any statement of the request leaves everything as it was; Bob owns two vans: one per element.
    int failures = 0;
    // Makes statement 1 fail, then 2, and so on, until n is past the last statement of the request
    // and it succeeds. The limit of 500 only keeps the loop from running on.
    for (int n = 1; n < 500; ++n) {
        // The failure is set for the next transaction alone, so it has to be set again in each
        // round, right before the request.
        srv.ctx().db.failNthStatementOfNextTransaction(n);
        Reply r = multi({purchase(one, kBobMain, kBobToAlice, 5, 25), purchase(two, kBobMain, kBobToAlice, 5, 10)});
        if (r.status == 200) {
            ASSERT_EQ(r.body, "");
            break;
        }
        ++failures;
        // The snapshots from before the loop stay valid for all failed rounds, since a rolled back
        // request may leave no trace, not even a reserved van.
        ASSERT_EQ(r.status, 500) << n;
        ASSERT_EQ(snapshot(aliceToken), a) << n;
        ASSERT_EQ(snapshot(bobToken), b) << n;
    }
    // Guards the loop itself: if the failures were never triggered, the first round would succeed
    // and the rollback checks would not have run.
    EXPECT_GT(failures, 20);
    // 5 × 5 for the plates and 5 × 2 for the coal make 35, paid once in spite of all the failed
    // rounds.
    EXPECT_EQ(money(bobToken), b["money"]["money"].get<uint64_t>() - 35);
    EXPECT_EQ(money(aliceToken), a["money"]["money"].get<uint64_t>() + 35);
    EXPECT_EQ(reservedFor(aliceToken, one), 25u);
    EXPECT_EQ(reservedFor(aliceToken, two), 25u);
    EXPECT_EQ(postEmpty("/world_map/get_on_the_road_vehicles", bobToken)["vehicles"].size(), 2u);
    // Both vans are on the road now, so even a valid purchase finds none.
    EXPECT_EQ(errorOf(multi({purchase(one, kBobMain, kBobToAlice, 1, 5)})), "Vehicle not available");
}

TEST_F(MarketPurchase, GoodBuyerNeedsMoreThan9999) {
    srv.ctx().config.baseSlots = 1000;
    // Has no WHERE clause, so all accounts get the money. Bob needs 9999 + 10000 for the two
    // purchases below.
    db::withTransaction(srv.ctx().db, db::Mode::Write,
                        [&](db::Transaction& tx) { tx.prepare("UPDATE accounts SET money = 100000")->run(); });
    // The clock does not move in this test, so the second purchase needs a van of its own.
    ASSERT_EQ(call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("VAN", 1)})}}, bobToken).status,
              200);
    auto achieved = [&] { return postEmpty("/game/get_successes", bobToken)["progression"].contains("Good buyer"); };
    // Spends exactly 9999, the highest total that must not yet count.
    const uint64_t a = offer(aliceToken, "IRON_PLATE", 1, 9999);
    ASSERT_EQ(call("/market/accept_offer", purchase(a, kBobMain, kBobToAlice, 1, 9999), bobToken).body, "");
    EXPECT_FALSE(achieved());
    // Two at 5000 make 10000, one more than the purchase that did not count.
    const uint64_t b = offer(aliceToken, "COAL", 2, 5000);
    ASSERT_EQ(call("/market/accept_offer", purchase(b, kBobMain, kBobToAlice, 2, 10000), bobToken).body, "");
    EXPECT_TRUE(achieved());
}

} // namespace
} // namespace server::test
