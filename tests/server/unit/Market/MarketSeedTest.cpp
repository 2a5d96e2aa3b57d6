/*
 * Runs a local server on a chosen world and checks the goods that seeding puts on the market, both
 * through the routes a player uses and through direct calls on the server context. The first test
 * is one long sequence on a single server: it reads the seeded offers and the map, seeds again,
 * empties an offer, restocks, then looks into the storage table, so later numbers depend on
 * earlier steps. The other two tests use the default small world, where seeding returns nothing or
 * throws.
 */
#include "MarketFixture.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Market/Offers.hpp"
#include "server/Market/Seed.hpp"
#include "server/World/Hex.hpp"

namespace server::test {
namespace {

LocalServerOptions discOptions() {
    LocalServerOptions o;
    o.world = grassDisc(4, {{-3, 0}}); // lands at distance 3 to 5, one Ocean at 3
    return o;
}

TEST(MarketSeed, TheMerchantOffersItsStockFromThreeLands) {
    LocalServer srv(discOptions());
    const uint64_t buyer = srv.addAccount("buyer@example.org", "Buyer");
    const std::string token = srv.tokenFor(buyer);
    auto offers =
        json::parse(srv.call("/market/get_all_offers", R"({"nb_requested":100,"start_index":0})", token).body);
    ASSERT_EQ(offers["nb_total"], 45) << "seeded with the world";
    std::map<std::string, uint64_t> offered;
    for (const auto& o : offers["offers"]) {
        // There are 45 offers but only 12 item kinds, so counts are added up per item and not read
        // from a single offer.
        offered[o["is_sold"]["item_type_meta_data"]["item_enum"]] += o["is_sold"]["nb"].get<uint64_t>();
        EXPECT_GT(o["unit_price"].get<uint64_t>(), 0u);
    }
    EXPECT_EQ(offered["IRON_PLATE"], 500u);
    EXPECT_EQ(offered["VAN"], 20u);
    EXPECT_EQ(offered.size(), 12u);

    json map = json::parse(srv.call("/world_map/get_world_map", std::nullopt, token).body);
    int owned = 0;
    for (const auto& l : map["lands"])
        if (l["owner_pseudo"] == "Merchant") {
            ++owned;
            const world::Coo c{l["coo"][0].get<int32_t>(), l["coo"][1].get<int32_t>()};
            EXPECT_GE(world::hexDistance(c, {0, 0}), 3);
            EXPECT_LE(world::hexDistance(c, {0, 0}), 5);
            // The disc has an Ocean land at distance 3, within the accepted range, so this shows
            // that the choice looks at the biome and not only at the distance.
            EXPECT_NE(l["stats"]["biome"], "Ocean");
        }
    EXPECT_EQ(owned, 3);

    // Seeding again changes nothing; a restock refills what was sold.
    auto merchant = market::seedMarket(srv.ctx());
    ASSERT_TRUE(merchant);
    // Nothing has been sold yet, so there is nothing to refill. The result counts units, not
    // offers: emptying one offer below makes it 100.
    EXPECT_EQ(market::restockMarket(srv.ctx()), 0u);
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        auto o = market::findOffer(tx, 1);
        // Inside a lambda a failed ASSERT leaves only the lambda; the test itself goes on with the
        // restock.
        ASSERT_TRUE(o);
        market::setOfferCount(tx, *o, 0, 0);
    });
    EXPECT_EQ(market::restockMarket(srv.ctx()), 100u);
    offers = json::parse(srv.call("/market/get_all_offers", R"({"nb_requested":100,"start_index":0})", token).body);
    // The refill restores the offer total to 45 and adds no extra one.
    EXPECT_EQ(offers["nb_total"], 45);

    // The Merchant cannot sign in and holds exactly what it offers.
    db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        auto acc = game::findAccountById(tx, *merchant);
        ASSERT_TRUE(acc);
        EXPECT_FALSE(acc->password);
        auto st = tx.prepare("SELECT SUM(count) FROM storage_rows WHERE account_id = ? AND status_kind = 1");
        st->bind(1, *merchant);
        ASSERT_TRUE(st->step());
        // Seven kinds at 500 and five at 20 make the 12 kinds found above, 3600 units in all. A
        // second seed or restock that added goods would raise this sum.
        EXPECT_EQ(st->getInt(0), 7 * 500 + 5 * 20);
    });
}

TEST(MarketSeed, AWorldWithoutRoomHasNoMerchant) {
    LocalServer srv; // the small world reaches distance 1 only
    // Lack of room gives an empty result, not an exception, unlike the name clash in the next
    // test.
    EXPECT_FALSE(market::seedMarket(srv.ctx()));
    const uint64_t a = srv.addAccount("a@example.org", "Anna");
    auto offers =
        json::parse(srv.call("/market/get_all_offers", R"({"nb_requested":10,"start_index":0})", srv.tokenFor(a)).body);
    EXPECT_EQ(offers["nb_total"], 0);
}

TEST(MarketSeed, APlayerHoldingTheMerchantsNameStopsTheSeedWithAClearMessage) {
    LocalServer srv; // a world made before the market: no Merchant yet
    // The lower-case spelling still clashes with Merchant, so the name comparison ignores case.
    srv.addAccount("someone@example.org", "merchant");
    try {
        market::seedMarket(srv.ctx());
        ADD_FAILURE() << "the seed went on";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be seeded"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace server::test
