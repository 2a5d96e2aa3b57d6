#include "MarketFixture.hpp"

#include "server/WorldMap/Travel.hpp"

namespace server::test {
namespace {

int64_t fullTravelUs(const std::string& vehicle) {
    auto kind = worldmap::vehicleKindOf(vehicle);
    return kind ? (kind->getTimePerPxl(std::nullopt) * 1000.0f).asMicroseconds() : 0;
}

json sale(json inv, uint64_t asked, const std::string& vehicle = "VAN") {
    return {{"inv_sold", std::move(inv)},
            {"vehicle", stackOf(vehicle, 1)},
            {"asked_total_price", asked},
            {"full_travel_time", {{"us", fullTravelUs(vehicle)}}}};
}

// A table row, built before the catalogue is loaded: the travel time is filled in by the test.
json saleRow(json inv, const std::string& vehicle = "VAN") {
    return {{"inv_sold", std::move(inv)},
            {"vehicle", stackOf(vehicle, 1)},
            {"asked_total_price", 0},
            {"full_travel_time", {{"us", "vehicle"}}}};
}

class MarketAutoBuyer : public MarketTest {
protected:
    MarketAutoBuyer() {
        srv.ctx().config.baseSlots = 1000;
        EXPECT_EQ(call("/map/add_available_items_in_storage",
                       json{{"inv", invOf({stackOf("STEEL", 200), stackOf("VAN", 1), stackOf("TRUCK", 1)})}},
                       aliceToken)
                      .status,
                  200);
    }
    uint64_t quote(const json& inv) { return post("/market/get_auto_market_price", inv, aliceToken)["price"]; }
};

TEST_F(MarketAutoBuyer, ASaleLowersTheNextQuoteAndAnHourBringsBackAFifthOfTheGap) {
    const json lot = invOf({stackOf("STEEL", 100)});
    const uint64_t first = quote(lot);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(quote(lot), first) << "quotes change nothing";
    EXPECT_EQ(quote(invOf({})), 0u);
    const uint64_t moneyBefore = money(aliceToken);

    ASSERT_EQ(call("/market/sell_to_npc", sale(lot, first), aliceToken).body, "");
    EXPECT_EQ(money(aliceToken), moneyBefore + first);
    EXPECT_EQ(countOf(aliceToken, "STEEL"), 100u);

    json a = snapshot(aliceToken);
    Reply again = call("/market/sell_to_npc", sale(lot, first), aliceToken);
    json j = body(again);
    ASSERT_TRUE(j.contains("new_price")) << again.body;
    const uint64_t second = j["new_price"];
    EXPECT_LT(second, first);
    EXPECT_EQ(second, quote(lot));
    EXPECT_EQ(snapshot(aliceToken), a) << "nothing sold";

    srv.clock().advance(3600LL * 1'000'000);
    const double expected = double(second) + 0.2 * double(first - second);
    EXPECT_NEAR(double(quote(lot)), expected, 100.0); // one unit of rounding per item
    EXPECT_GT(quote(lot), second);
}

TEST_F(MarketAutoBuyer, ASaleThatWouldPassTheMoneyCapIsRefused) {
    const json lot = invOf({stackOf("STEEL", 10)});
    const uint64_t price = quote(lot);
    ASSERT_GT(price, 0u);
    setMoney(srv, alice, kMoneyCap - price + 1);
    json a = snapshot(aliceToken);
    EXPECT_EQ(errorOf(call("/market/sell_to_npc", sale(lot, price), aliceToken)), "You can't hold more money");
    EXPECT_EQ(snapshot(aliceToken), a);
    setMoney(srv, alice, kMoneyCap - price);
    ASSERT_EQ(call("/market/sell_to_npc", sale(lot, price), aliceToken).body, "");
    EXPECT_EQ(money(aliceToken), kMoneyCap);
}

TEST_F(MarketAutoBuyer, TheVehicleComesBackAfterTheFullTravelTime) {
    const json lot = invOf({stackOf("STEEL", 10)});
    ASSERT_EQ(call("/market/sell_to_npc", sale(lot, quote(lot)), aliceToken).body, "");
    // Alice's only van is away until its time has passed.
    const json more = invOf({stackOf("STEEL", 1)});
    EXPECT_EQ(errorOf(call("/market/sell_to_npc", sale(more, quote(more)), aliceToken)), "");
    EXPECT_EQ(errorOf(call("/market/sell_to_npc", sale(more, quote(more)), aliceToken)), "Item not available anymore");
    srv.clock().advance(fullTravelUs("VAN"));
    EXPECT_EQ(errorOf(call("/market/sell_to_npc", sale(more, quote(more)), aliceToken)), "");
    EXPECT_TRUE(postEmpty("/world_map/get_on_the_road_vehicles", aliceToken)["vehicles"].empty());
}

TEST_F(MarketAutoBuyer, PriceHistoryHoldsEveryItemAndHourlySnapshots) {
    json h = postEmpty("/market/get_price_history", aliceToken);
    ASSERT_TRUE(h.contains("sever_time"));
    const json items = postEmpty("/game/get_item_types", aliceToken)["item_types"];
    for (const auto& it : items) {
        const std::string id = it["item_enum"];
        EXPECT_GE(h["base_values"][id].get<uint64_t>(), 1u) << id;
        EXPECT_EQ(h["current_item_values"][id], h["base_values"][id]) << id;
        EXPECT_TRUE(h["history_item_values"][id].empty()) << id;
    }
    EXPECT_EQ(h["base_values"]["IRON_ORE"], 5) << "raw items take the listed value";
    srv.clock().advance(50LL * 3600 * 1'000'000);
    h = postEmpty("/market/get_price_history", aliceToken);
    EXPECT_EQ(h["history_item_values"]["STEEL"].size(), 48u);
    EXPECT_EQ(h["sever_time"]["us"], srv.clock().nowUs());
}

TEST_F(MarketAutoBuyer, AFullOutfitAndABigSaleAreSuccesses) {
    ASSERT_EQ(call("/map/add_available_items_in_storage",
                   json{{"inv",
                         invOf({stackOf("SHIRT", 1), stackOf("PANTS", 1), stackOf("SNEAKERS", 1), stackOf("HAT", 1)})}},
                   aliceToken)
                  .status,
              200);
    const json outfit = invOf({stackOf("SHIRT", 1), stackOf("PANTS", 1), stackOf("SNEAKERS", 1), stackOf("HAT", 1)});
    EXPECT_EQ(errorOf(call("/market/sell_to_npc", sale(outfit, quote(outfit)), aliceToken)),
              "This vehicle can't carry so many items");
    ASSERT_EQ(call("/market/sell_to_npc", sale(outfit, quote(outfit), "TRUCK"), aliceToken).body, "");
    json progression = postEmpty("/game/get_successes", aliceToken)["progression"];
    EXPECT_TRUE(progression.contains("Full outfit"));
    EXPECT_TRUE(progression.contains("Good seller"));
    EXPECT_FALSE(progression.contains("Vesperine"));
}

struct SaleRefusal {
    const char* name;
    json body; // "asked_total_price" 0 is replaced by the current quote of "inv_sold"
    const char* error;
};

void PrintTo(const SaleRefusal& c, std::ostream* os) {
    *os << c.name;
}

class MarketSaleRefusals : public MarketAutoBuyer, public ::testing::WithParamInterface<SaleRefusal> {};

TEST_P(MarketSaleRefusals, RefuseAndChangeNothing) {
    const auto& c = GetParam();
    json b = c.body;
    if (b.is_object() && b.contains("full_travel_time") && b["full_travel_time"].is_object() &&
        b["full_travel_time"]["us"] == "vehicle")
        b["full_travel_time"]["us"] = fullTravelUs(b["vehicle"]["item_type_meta_data"]["item_enum"]);
    if (b.is_object() && b.contains("asked_total_price") && b["asked_total_price"] == 0 && b["inv_sold"].is_object() &&
        !b["inv_sold"]["items"].empty()) {
        Reply q = call("/market/get_auto_market_price", b["inv_sold"], aliceToken);
        if (errorOf(q).empty() && q.status == 200)
            b["asked_total_price"] = body(q)["price"];
    }
    json a = snapshot(aliceToken), other = snapshot(bobToken);
    Reply r = call("/market/sell_to_npc", b, aliceToken);
    EXPECT_EQ(r.status, std::string(c.error) == "Bad request" ? 400 : 200);
    EXPECT_EQ(errorOf(r), c.error);
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(snapshot(bobToken), other);
}

const json kUnsalable = json::array({{{"Unsalable", json::object()}}});

json with(json j, const std::string& key, json value) {
    j[key] = std::move(value);
    return j;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarketSaleRefusals,
    ::testing::Values(
        SaleRefusal{"Nothing", saleRow(invOf({})), "You must sell something"},
        SaleRefusal{"Unsalable", saleRow(invOf({stackOf("COAL", 1, kUnsalable)})), "You can't sell these items"},
        SaleRefusal{"UnknownItem", saleRow(invOf({stackOf("NOPE", 1)})), "Unknown item"},
        SaleRefusal{"NotAVehicle", with(saleRow(invOf({stackOf("COAL", 1)})), "vehicle", stackOf("CHEST", 1)),
                    "You must select a valid vehicle"},
        SaleRefusal{"TwoVans", with(saleRow(invOf({stackOf("COAL", 1)})), "vehicle", stackOf("VAN", 2)),
                    "You must select a valid vehicle"},
        SaleRefusal{"MoreThanHeld", saleRow(invOf({stackOf("COAL", 51)})), "Item not available anymore"},
        SaleRefusal{"TheVanItself", saleRow(invOf({stackOf("VAN", 2)})), "Item not available anymore"},
        SaleRefusal{"VehicleNotHeld", saleRow(invOf({stackOf("COAL", 1)}), "JET"), "Item not available anymore"},
        SaleRefusal{"FourStacks",
                    saleRow(invOf({stackOf("STEEL", 200), stackOf("COAL", 50), stackOf("IRON_PLATE", 1)})),
                    "This vehicle can't carry so many items"},
        SaleRefusal{"ShortTravel", with(saleRow(invOf({stackOf("COAL", 1)})), "full_travel_time", {{"us", 1000}}),
                    "Wrong travel time"},
        SaleRefusal{"TimeAsNumber", with(saleRow(invOf({stackOf("COAL", 1)})), "full_travel_time", 5), "Bad request"},
        SaleRefusal{"NoInventory", json{{"vehicle", stackOf("VAN", 1)}, {"asked_total_price", 1}}, "Bad request"},
        SaleRefusal{"NegativeTotal", with(saleRow(invOf({stackOf("COAL", 1)})), "asked_total_price", -5),
                    "Bad request"}));

} // namespace
} // namespace server::test
