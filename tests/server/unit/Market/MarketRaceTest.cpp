/*
 * Lets sixteen buyers accept the same offer at the same moment and checks that it is sold once.
 * The accounts, drones and request bodies are prepared one after another; then one thread per
 * buyer waits until all are ready and sends its request. After the threads are joined, the
 * replies, the money on both sides, the seller's reserved stock and the remaining offer must all
 * tell of a single sale.
 */
#include "MarketFixture.hpp"

#include "server/WorldMap/Travel.hpp"

#include <atomic>
#include <thread>

namespace server::test {
namespace {

TEST(MarketRace, SixteenBuyersOfOneOfferOnlyOneWins) {
    LocalServerOptions opt;
    opt.world = grassDisc(3); // room for every racing buyer
    // As many server threads as buyers, so the requests can really overlap instead of queueing for
    // a worker.
    opt.threads = 16;
    LocalServer srv(opt);
    const uint64_t seller = srv.addAccount("seller@example.org", "Seller");
    const std::string sellerToken = srv.tokenFor(seller);
    auto call = [&](const std::string& route, const json& body, const std::string& token) {
        return srv.call(route, body.dump(), token);
    };
    auto get = [&](const std::string& route, const std::string& token) {
        return json::parse(srv.call(route, std::nullopt, token).body);
    };
    const json sellerLand = get("/world_map/get_main_map_coo_for_user", sellerToken)["main_land"];
    ASSERT_EQ(call("/market/put_on_market",
                   json{{"is_sold", stackOf("IRON_PLATE", 30)}, {"seller_land", sellerLand}, {"unit_price", 5}},
                   sellerToken)
                  .status,
              200);
    // The seller has put up a single offer, so the first in the list is the one to race for.
    const uint64_t offerId = get("/market/get_owned_waiting_offers", sellerToken)["offers"][0]["id"];

    // A thread writes to its own buyer's reply and to no other, so the replies need no lock.
    struct Buyer {
        std::string token;
        json body;
        uint64_t money = 0;
        Reply reply;
    };
    // Sized once and not resized later, because the threads hold references to the elements.
    std::vector<Buyer> buyers(16);
    for (size_t i = 0; i < buyers.size(); ++i) {
        auto& b = buyers[i];
        const uint64_t id = srv.addAccount("b" + std::to_string(i) + "@example.org", "Buyer" + std::to_string(i));
        b.token = srv.tokenFor(id);
        ASSERT_EQ(
            call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("DRONE", 1)})}}, b.token).status,
            200);
        const json land = get("/world_map/get_main_map_coo_for_user", b.token)["main_land"];
        // Names just the two ends, though the lands need not be neighbours. The travel time below
        // must be worked out from this same path.
        std::vector<world::Coo> path{{land[0], land[1]}, {sellerLand[0], sellerLand[1]}};
        auto kind = worldmap::vehicleKindOf("DRONE");
        // Buying 20 of 30 leaves 10, so after one sale no other request can be met.
        b.body = {{"id_offer", offerId},
                  {"buyer_land", land},
                  {"one_way_travel_time",
                   {{"us", worldmap::travelTime(path, kind->getTimePerPxl(std::nullopt)).asMicroseconds()}}},
                  {"vehicle", stackOf("DRONE", 1)},
                  {"path", {land, sellerLand}},
                  {"amount_bought", 20},
                  {"asked_total_price", 100}};
        b.money = get("/market/get_money", b.token)["money"];
    }
    const uint64_t sellerMoney = get("/market/get_money", sellerToken)["money"];

    // A starting gate: a thread adds itself, then spins until the count reaches sixteen. Without
    // it, early threads could finish before later ones start.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (auto& b : buyers)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < static_cast<int>(buyers.size()))
                std::this_thread::yield();
            b.reply = srv.call("/market/accept_offer", b.body.dump(), b.token);
        });
    // The replies may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& t : threads)
        t.join();

    int won = 0;
    for (auto& b : buyers) {
        // Losing the race is a normal answer with status 200, so a server error caused by the
        // contention would fail here.
        ASSERT_EQ(b.reply.status, 200) << b.reply.body;
        const uint64_t now = get("/market/get_money", b.token)["money"];
        if (b.reply.body.empty()) {
            ++won;
            EXPECT_EQ(now, b.money - 100);
            continue;
        }
        json j = json::parse(b.reply.body);
        ASSERT_TRUE(j.contains("new_offer")) << b.reply.body;
        // A loser must be shown the 10 that are left after the sale, not the 30 it tried to buy
        // from.
        EXPECT_EQ(j["new_offer"]["is_sold"]["nb"], 10);
        EXPECT_EQ(now, b.money);
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(get("/market/get_money", sellerToken)["money"], sellerMoney + 100);
    // Adds up all reserved stacks, which belong to this one offer: 30 - 20 = 10. A second sale or
    // a lost update would change the sum.
    uint64_t reserved = 0;
    const json st = get("/map/get_storage", sellerToken);
    for (const auto& s : st["storage"]["stacks"])
        if (s["status"].contains("ReservedBy"))
            reserved += s["is"]["nb"].get<uint64_t>();
    EXPECT_EQ(reserved, 10u);
    EXPECT_EQ(json::parse(call("/market/get_offer", json(offerId), sellerToken).body)["is_sold"]["nb"], 10);
}

} // namespace
} // namespace server::test
