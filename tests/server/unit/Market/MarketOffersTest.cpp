#include "MarketFixture.hpp"

namespace server::test {
namespace {

using MarketOffers = MarketTest;

const json kAliceMain = {0, 0};
const json kBobMain = {-1, 0};

json item(const std::string& id, json meta = json::array()) {
    return {{"item_enum", id}, {"meta_data", std::move(meta)}};
}

TEST_F(MarketOffers, PuttingAnOfferReservesItsItemsAndShowsInEveryList) {
    Reply first =
        call("/market/put_on_market",
             json{{"is_sold", stackOf("IRON_PLATE", 30)}, {"seller_land", kAliceMain}, {"unit_price", 5}}, aliceToken);
    EXPECT_EQ(body(first), json({{"success_achieved", "First offer"}}));
    const uint64_t id = postEmpty("/market/get_owned_waiting_offers", aliceToken)["offers"][0]["id"];
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(reservedFor(aliceToken, id), 30u);
    EXPECT_EQ(countOf(aliceToken, "IRON_PLATE"), 20u);

    const json expected = {{"id", id},
                           {"is_sold", stackOf("IRON_PLATE", 30)},
                           {"unit_price", 5},
                           {"seller_land", kAliceMain},
                           {"seller_id", alice}};
    json all = post("/market/get_all_offers", json{{"nb_requested", 40}, {"start_index", 0}}, bobToken);
    EXPECT_EQ(all["nb_total"], 1);
    EXPECT_EQ(all["offers"], json::array({expected}));
    EXPECT_TRUE(all["server_time"].contains("us"));

    json detail = post("/market/get_offer", json(id), bobToken);
    EXPECT_EQ(detail["seller_pseudo"], "Alice");
    EXPECT_EQ(detail["last_update"], json({{"us", kStartUs}}));
    EXPECT_EQ(detail["server_time"], json({{"us", kStartUs}}));
    for (const auto& [k, v] : expected.items())
        EXPECT_EQ(detail[k], v) << k;

    json prices = post("/market/get_prices_and_offers_for",
                       json{{"itmd", item("IRON_PLATE")}, {"nb_requested", 10}, {"start_index", 0}}, bobToken);
    EXPECT_EQ(prices["nb_total"], 1);
    EXPECT_EQ(prices["offers"], json::array({expected}));
    EXPECT_EQ(post("/market/get_lowest_public_market_price", item("IRON_PLATE"), bobToken)["lowest_price"], 5);
    EXPECT_TRUE(post("/market/get_lowest_public_market_price", item("COAL"), bobToken)["lowest_price"].is_null());

    // Only the first offer of an account is a success.
    Reply second = call(
        "/market/put_on_market",
        json{{"is_sold", stackOf("COAL", 1)}, {"seller_land", kAliceMain}, {"unit_price", 4294967295ULL}}, aliceToken);
    EXPECT_EQ(second.body, "");
}

TEST_F(MarketOffers, ListsPageNewestFirstAndSortByPriceThenId) {
    const uint64_t a = offer(aliceToken, "COAL", 5, 9);
    const uint64_t b = offer(bobToken, "COAL", 5, 3);
    const uint64_t c = offer(aliceToken, "COAL", 5, 9);
    const uint64_t d = offer(bobToken, "IRON_PLATE", 5, 1);
    auto ids = [](const json& offers) {
        std::vector<uint64_t> v;
        for (const auto& o : offers)
            v.push_back(o["id"]);
        return v;
    };
    auto page = [&](uint32_t n, uint32_t start) {
        return post("/market/get_all_offers", json{{"nb_requested", n}, {"start_index", start}}, aliceToken);
    };
    EXPECT_EQ(ids(page(10, 0)["offers"]), (std::vector<uint64_t>{d, c, b, a}));
    EXPECT_EQ(ids(page(2, 1)["offers"]), (std::vector<uint64_t>{c, b}));
    json past = page(10, 4);
    EXPECT_TRUE(past["offers"].empty());
    EXPECT_EQ(past["nb_total"], 4);
    EXPECT_EQ(ids(page(4294967295U, 0)["offers"]).size(), 4u);

    json coal = post("/market/get_prices_and_offers_for",
                     json{{"itmd", item("COAL")}, {"nb_requested", 10}, {"start_index", 0}}, aliceToken);
    EXPECT_EQ(ids(coal["offers"]), (std::vector<uint64_t>{b, a, c}));
    EXPECT_EQ(coal["nb_total"], 3);
    EXPECT_EQ(ids(postEmpty("/market/get_owned_waiting_offers", aliceToken)["offers"]), (std::vector<uint64_t>{c, a}));
    EXPECT_EQ(post("/market/get_lowest_public_market_price", item("COAL"), aliceToken)["lowest_price"], 3);
}

TEST_F(MarketOffers, ChangingAnOfferMovesItemsBothWaysAndKeepsTheReservedRowEqual) {
    const uint64_t id = offer(aliceToken, "IRON_PLATE", 30, 5);
    struct Step {
        int nbAdded;
        uint32_t price;
        uint64_t offered;
        uint64_t available;
    };
    for (const Step& s : {Step{10, 6, 40, 10}, Step{-25, 7, 15, 35}, Step{0, 8, 15, 35}, Step{-15, 9, 0, 50}}) {
        srv.clock().advance(1000);
        Reply r = call("/market/change_offer",
                       json{{"id_offer", id}, {"nb_added", s.nbAdded}, {"new_unit_price", s.price}}, aliceToken);
        ASSERT_EQ(r.body, "") << s.nbAdded;
        EXPECT_EQ(reservedFor(aliceToken, id), s.offered);
        EXPECT_EQ(countOf(aliceToken, "IRON_PLATE"), s.available);
        Reply got = call("/market/get_offer", json(id), bobToken);
        if (s.offered == 0) {
            EXPECT_EQ(errorOf(got), "Offer not found");
            continue;
        }
        json d = body(got);
        EXPECT_EQ(d["is_sold"]["nb"], s.offered);
        EXPECT_EQ(d["unit_price"], s.price);
        EXPECT_EQ(d["last_update"]["us"], srv.clock().nowUs());
    }
}

TEST_F(MarketOffers, RemovingReturnsTheItems) {
    const uint64_t id = offer(aliceToken, "COAL", 20, 2);
    ASSERT_EQ(countOf(aliceToken, "COAL"), 30u);
    EXPECT_EQ(call("/market/remove_from_market", json(id), aliceToken).body, "");
    EXPECT_EQ(countOf(aliceToken, "COAL"), 50u);
    EXPECT_EQ(reservedFor(aliceToken, id), 0u);
    EXPECT_EQ(errorOf(call("/market/get_offer", json(id), aliceToken)), "Offer not found");
    // Ids are never reused.
    EXPECT_GT(offer(aliceToken, "COAL", 1, 2), id);
}

TEST_F(MarketOffers, AnAccountHoldsAtMostOneHundredOffers) {
    srv.ctx().config.baseSlots = 1000;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(errorOf(call("/market/put_on_market",
                               json{{"is_sold", stackOf("BELT", 1)}, {"seller_land", kAliceMain}, {"unit_price", 1}},
                               aliceToken)),
                  "");
    json before = snapshot(aliceToken);
    EXPECT_EQ(errorOf(call("/market/put_on_market",
                           json{{"is_sold", stackOf("COAL", 1)}, {"seller_land", kAliceMain}, {"unit_price", 1}},
                           aliceToken)),
              "Too many offers");
    EXPECT_EQ(snapshot(aliceToken), before);
}

TEST_F(MarketOffers, ASplitThatNeedsASlotIsRefusedWhenTheStorageIsFull) {
    json st = storage(aliceToken);
    srv.ctx().config.baseSlots = static_cast<uint32_t>(st["stacks"].size());
    json before = snapshot(aliceToken);
    EXPECT_EQ(errorOf(call("/market/put_on_market",
                           json{{"is_sold", stackOf("COAL", 10)}, {"seller_land", kAliceMain}, {"unit_price", 1}},
                           aliceToken)),
              "Not enough space in cloud storage");
    EXPECT_EQ(snapshot(aliceToken), before);
    // Offering a whole row needs no new slot.
    EXPECT_EQ(errorOf(call("/market/put_on_market",
                           json{{"is_sold", stackOf("COAL", 50)}, {"seller_land", kAliceMain}, {"unit_price", 1}},
                           aliceToken)),
              "");
}

struct OfferRefusal {
    const char* name;
    const char* route;
    json body; // "$offer" stands for the id of Alice's offer of 30 IRON_PLATE
    const char* error;
    bool asBob = false;
};

void PrintTo(const OfferRefusal& c, std::ostream* os) {
    *os << c.name;
}

class MarketOfferRefusals : public MarketTest, public ::testing::WithParamInterface<OfferRefusal> {};

json withOffer(json j, uint64_t id) {
    if (j == "$offer")
        return id;
    if (j.is_object())
        for (auto& [k, v] : j.items())
            v = withOffer(v, id);
    return j;
}

TEST_P(MarketOfferRefusals, RefuseAndChangeNothing) {
    const auto& c = GetParam();
    const uint64_t id = offer(aliceToken, "IRON_PLATE", 30, 5);
    json a = snapshot(aliceToken), b = snapshot(bobToken);
    Reply r = call(c.route, withOffer(c.body, id), c.asBob ? bobToken : aliceToken);
    EXPECT_EQ(r.status, std::string(c.error) == "Bad request" ? 400 : 200);
    EXPECT_EQ(errorOf(r), c.error);
    EXPECT_EQ(snapshot(aliceToken), a);
    EXPECT_EQ(snapshot(bobToken), b);
    EXPECT_EQ(reservedFor(aliceToken, id), 30u);
}

json put(json stack, json land, json price) {
    return {{"is_sold", std::move(stack)}, {"seller_land", std::move(land)}, {"unit_price", std::move(price)}};
}
json change(json id, json added, json price) {
    return {{"id_offer", std::move(id)}, {"nb_added", std::move(added)}, {"new_unit_price", std::move(price)}};
}
const json kUnsalableMeta = json::array({{{"Unsalable", json::object()}}});

INSTANTIATE_TEST_SUITE_P(
    Table, MarketOfferRefusals,
    ::testing::Values(
        OfferRefusal{"PutPriceZero", "/market/put_on_market", put(stackOf("COAL", 1), kAliceMain, 0),
                     "You must select a valid price"},
        OfferRefusal{"PutPriceTooHigh", "/market/put_on_market", put(stackOf("COAL", 1), kAliceMain, 4294967296ULL),
                     "You must select a valid price"},
        OfferRefusal{"PutPriceNegative", "/market/put_on_market", put(stackOf("COAL", 1), kAliceMain, -1),
                     "Bad request"},
        OfferRefusal{"PutPriceFloat", "/market/put_on_market", put(stackOf("COAL", 1), kAliceMain, 1.5), "Bad request"},
        OfferRefusal{"PutOthersLand", "/market/put_on_market", put(stackOf("COAL", 1), kBobMain, 3),
                     "You don't own this land"},
        OfferRefusal{"PutFreeLand", "/market/put_on_market", put(stackOf("COAL", 1), json{1, 0}, 3),
                     "You don't own this land"},
        OfferRefusal{"PutUnsalable", "/market/put_on_market", put(stackOf("COAL", 1, kUnsalableMeta), kAliceMain, 3),
                     "You can't sell these items"},
        OfferRefusal{"PutTooMany", "/market/put_on_market", put(stackOf("COAL", 51), kAliceMain, 3),
                     "Item not available anymore"},
        OfferRefusal{"PutReservedItems", "/market/put_on_market", put(stackOf("IRON_PLATE", 21), kAliceMain, 3),
                     "Item not available anymore"},
        OfferRefusal{"PutUnknownItem", "/market/put_on_market", put(stackOf("NOPE", 1), kAliceMain, 3), "Unknown item"},
        OfferRefusal{"PutNoLand", "/market/put_on_market", json{{"is_sold", stackOf("COAL", 1)}, {"unit_price", 3}},
                     "Bad request"},
        OfferRefusal{"GetMissing", "/market/get_offer", json(999), "Offer not found"},
        OfferRefusal{"GetString", "/market/get_offer", json("1"), "Bad request"},
        OfferRefusal{"RemoveMissing", "/market/remove_from_market", json(999), "Offer not found"},
        OfferRefusal{"RemoveOthers", "/market/remove_from_market", json("$offer"), "This offer is not yours", true},
        OfferRefusal{"ChangeMissing", "/market/change_offer", change(999, 1, 5), "Offer not found"},
        OfferRefusal{"ChangeOthers", "/market/change_offer", change("$offer", 1, 5), "This offer is not yours", true},
        OfferRefusal{"ChangePriceZero", "/market/change_offer", change("$offer", 1, 0),
                     "You must select a valid price"},
        OfferRefusal{"ChangeBelowCount", "/market/change_offer", change("$offer", -31, 5), "Invalid amount"},
        OfferRefusal{"ChangeMoreThanHeld", "/market/change_offer", change("$offer", 21, 5),
                     "Item not available anymore"},
        OfferRefusal{"ChangePriceTooWide", "/market/change_offer", change("$offer", 1, 4294967296ULL), "Bad request"},
        OfferRefusal{"ChangeAddedTooWide", "/market/change_offer", change("$offer", 2147483648LL, 5), "Bad request"},
        OfferRefusal{"ChangeNoId", "/market/change_offer", json{{"nb_added", 1}, {"new_unit_price", 5}}, "Bad request"},
        OfferRefusal{"PricesBadItem", "/market/get_prices_and_offers_for",
                     json{{"itmd", item("NOPE")}, {"nb_requested", 1}, {"start_index", 0}}, "Unknown item"},
        OfferRefusal{"PricesNoPage", "/market/get_prices_and_offers_for", json{{"itmd", item("COAL")}}, "Bad request"},
        OfferRefusal{"AllOffersFloat", "/market/get_all_offers", json{{"nb_requested", 1.0}, {"start_index", 0}},
                     "Bad request"},
        OfferRefusal{"LowestBadMeta", "/market/get_lowest_public_market_price",
                     item("COAL", json::array({{{"Quality", {{"quality", "GOLD"}}}}})), "Invalid item"},
        OfferRefusal{"DemandUnsalable", "/market/set_public_demand", item("COAL", kUnsalableMeta),
                     "You can't ask for unsalable items"},
        OfferRefusal{"DemandUnknown", "/market/set_public_demand", item("NOPE"), "Unknown item"}));

TEST_F(MarketOffers, PublicDemandCountsAskersKeepsSevenDaysAndTwentyPerAccount) {
    srv.ctx().config.baseSlots = 40;
    ASSERT_EQ(call("/market/set_public_demand", item("COAL"), aliceToken).body, "");
    srv.clock().advance(1000);
    ASSERT_EQ(call("/market/set_public_demand", item("STEEL"), aliceToken).body, "");
    ASSERT_EQ(call("/market/set_public_demand", item("COAL"), bobToken).body, "");
    srv.clock().advance(1000);
    ASSERT_EQ(call("/market/set_public_demand", item("STEEL"), aliceToken).body, ""); // refreshed, not doubled
    json list = postEmpty("/market/get_public_demand", bobToken)["public_demand"];
    EXPECT_EQ(list, json::array({item("COAL"), item("STEEL")}));

    // Twenty more items from Alice push her oldest ones out.
    const char* ids[] = {"LOG",          "STONE",      "IRON_ORE",   "COPPER_ORE",   "GOLD_ORE",
                         "ALU_ORE",      "DIAMOND",    "CLAY",       "URANIUM_ORE",  "SAND",
                         "WATER_BARREL", "OIL_BARREL", "IRON_PLATE", "COPPER_PLATE", "GOLD_INGOT",
                         "ALU_SHEET",    "PLASTIC",    "BELT",       "CHEST",        "INSERTER"};
    for (const char* id : ids) {
        srv.clock().advance(1000);
        ASSERT_EQ(call("/market/set_public_demand", item(id), aliceToken).body, "") << id;
    }
    list = postEmpty("/market/get_public_demand", bobToken)["public_demand"];
    EXPECT_EQ(list.size(), 21u); // Bob's COAL stays
    EXPECT_EQ(list[0], item("INSERTER"));
    EXPECT_EQ(std::count(list.begin(), list.end(), item("STEEL")), 0);
    EXPECT_EQ(std::count(list.begin(), list.end(), item("COAL")), 1);

    // Bob's COAL is older than seven days; Alice's twenty are just younger.
    srv.clock().advance(7LL * 24 * 3600 * 1'000'000 - 20'000);
    const std::string carol = srv.tokenFor(bob);
    list = postEmpty("/market/get_public_demand", carol)["public_demand"];
    EXPECT_EQ(list.size(), 20u);
    EXPECT_EQ(std::count(list.begin(), list.end(), item("COAL")), 0);
}

} // namespace
} // namespace server::test
