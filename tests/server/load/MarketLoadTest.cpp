/*
 * Runs 32 client threads against one in-process HTTPS server; they list, change, withdraw and buy
 * goods at random. Accounts and drones are set up first, then item and money sums are taken, and
 * the same sums are read again once the threads have joined. Goods and money may move between
 * players, but their sums must stay the same. Each account's change in money must also equal the
 * events recorded for it in between. The threads write to no shared variable but three atomic
 * counters, and each has its own TLS client and random generator.
 */
#include "MarketFixture.hpp"

#include "server/Util/Random.hpp"
#include "server/WorldMap/Travel.hpp"

#include <atomic>
#include <thread>

namespace server::test {
namespace {

// A snapshot of the database: item counts summed over all storage rows, money by account id, and
// the highest money event id. Events with a greater id came after the snapshot.
struct Totals {
    std::map<std::string, int64_t> items;
    std::map<int64_t, int64_t> money;
    int64_t lastEvent = 0;
};

Totals totals(LocalServer& srv) {
    // The three queries share one transaction, so the sums and the event id describe the same
    // moment.
    return db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        Totals t;
        auto st = tx.prepare("SELECT item_key, SUM(count) FROM storage_rows GROUP BY item_key");
        while (st->step())
            t.items[st->getText(0)] = st->getInt(1);
        auto m = tx.prepare("SELECT id, money FROM accounts");
        while (m->step())
            t.money[m->getInt(0)] = m->getInt(1);
        // MAX without GROUP BY yields a row even for an empty table, so one step is enough, and
        // COALESCE turns its NULL into 0.
        auto e = tx.prepare("SELECT COALESCE(MAX(id), 0) FROM money_events");
        e->step();
        t.lastEvent = e->getInt(0);
        return t;
    });
}

TEST(MarketLoad, ThirtyTwoClientsKeepItemsAndMoneyWithinThePlayers) {
    LocalServerOptions opt;
    opt.https = true;
    // Radius 5 gives 3 * 5 * 6 + 1 = 91 lands, more than the 32 clients.
    opt.world = grassDisc(5);
    opt.threads = 16;
    opt.baseSlots = 200;
    LocalServer srv(opt);
    constexpr int kClients = 32;
    constexpr int kOps = 50;
    struct Client {
        std::string token;
        json land;
    };
    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
        auto& c = clients[i];
        c.token = srv.tokenFor(srv.addAccount("load" + std::to_string(i) + "@example.org", "Load" + std::to_string(i)));
        // A purchase below names one DRONE as its vehicle, so a client without drones would make
        // the load pointless; hence the hard check.
        ASSERT_EQ(
            srv.call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("DRONE", 6)})}}.dump(), c.token)
                .status,
            200);
        c.land = json::parse(srv.call("/world_map/get_main_map_coo_for_user", std::nullopt, c.token).body)["main_land"];
    }
    // This must follow the setup and precede the threads: drones added after it would look like
    // items made from nothing.
    const Totals before = totals(srv);
    const auto droneTime = worldmap::vehicleKindOf("DRONE")->getTimePerPxl(std::nullopt);

    std::atomic<int> serverErrors{0}, done{0}, bought{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            TestClient http(srv.caFile());
            // Seeds 1000 to 1031 give each client its own stream. Which numbers it draws still
            // depends on the replies, so two runs can differ.
            Rng rng = Rng::fromSeed(1000 + i);
            const Client& me = clients[i];
            auto send = [&](const std::string& route, const std::optional<json>& body) {
                HttpReply r = http.send(srv.host(), srv.gamePort(), route,
                                        body ? std::optional<std::string>(body->dump()) : std::nullopt, me.token);
                // Status 0 counts like a 5xx. A 4xx does not, since another client may have taken
                // or changed the offer after it was listed.
                if (r.status >= 500 || r.status == 0)
                    serverErrors.fetch_add(1);
                return r;
            };
            auto parse = [](const HttpReply& r) {
                // With exceptions off, a malformed body becomes a discarded value and an empty one
                // a null. Callers therefore test is_object() before using the result.
                return r.body.empty() ? json() : json::parse(r.body, nullptr, false);
            };
            // Travel time and total are worked out here from the offer as it was listed: 3 units
            // at 4 ask for 12. If the seller changes the price meanwhile, the request still
            // carries the old total.
            auto purchaseOf = [&](const json& o, uint64_t n) {
                std::vector<world::Coo> path{{me.land[0], me.land[1]}, {o["seller_land"][0], o["seller_land"][1]}};
                return json{{"id_offer", o["id"]},
                            {"buyer_land", me.land},
                            {"one_way_travel_time", {{"us", worldmap::travelTime(path, droneTime).asMicroseconds()}}},
                            {"vehicle", stackOf("DRONE", 1)},
                            {"path", {me.land, o["seller_land"]}},
                            {"amount_bought", n},
                            {"asked_total_price", n * o["unit_price"].get<uint64_t>()}};
            };
            const char* goods[] = {"COAL", "IRON_PLATE", "BELT"};
            for (int op = 0; op < kOps; ++op) {
                // Both ends are included, so there are eight equal draws: two list goods, one
                // edits an own offer, two buy, and the last three rename the land or only read.
                switch (rng.range(0, 7)) {
                    case 0:
                    case 1:
                        send("/market/put_on_market",
                             json{{"is_sold", stackOf(goods[rng.range(0, 2)], uint64_t(rng.range(1, 10)))},
                                  {"seller_land", me.land},
                                  {"unit_price", rng.range(1, 9)}});
                        break;
                    case 2: {
                        json own = parse(send("/market/get_owned_waiting_offers", std::nullopt));
                        // If the reply has no offers field, the lookup gives a null, which is
                        // empty too. Without this check the range below would run from 0 to -1.
                        if (own.is_object() && !own["offers"].empty()) {
                            const json& o = own["offers"][size_t(rng.range(0, int64_t(own["offers"].size()) - 1))];
                            if (rng.range(0, 1) == 0)
                                send("/market/remove_from_market", o["id"]);
                            else
                                send("/market/change_offer", json{{"id_offer", o["id"]},
                                                                  {"nb_added", rng.range(-3, 3)},
                                                                  {"new_unit_price", rng.range(1, 9)}});
                        }
                        break;
                    }
                    case 3:
                    case 4: {
                        json all =
                            parse(send("/market/get_all_offers", json{{"nb_requested", 40}, {"start_index", 0}}));
                        if (!all.is_object())
                            break;
                        std::vector<json> others;
                        // The chosen offers are copied and the vector is not changed after this
                        // loop, so the references taken from it below stay valid.
                        for (const auto& o : all["offers"])
                            if (o["seller_land"] != me.land &&
                                o["is_sold"]["item_type_meta_data"]["item_enum"] != "VAN")
                                others.push_back(o);
                        if (others.empty())
                            break;
                        const json& o = others[size_t(rng.range(0, int64_t(others.size()) - 1))];
                        HttpReply r;
                        if (others.size() >= 2 && rng.range(0, 1) == 0) {
                            // Stepping 1 to size - 1 places on from the first pick, modulo the
                            // size, can't land on it again. With 5 offers, a first pick at 3 and a
                            // step of 4 give (4 + 3) % 5 = 2.
                            const json& o2 =
                                others[(size_t(rng.range(1, int64_t(others.size()) - 1)) + size_t(&o - &others[0])) %
                                       others.size()];
                            r = send("/market/accept_multi_offers",
                                     json{{"data_offers", {purchaseOf(o, 1), purchaseOf(o2, 1)}}});
                        } else {
                            r = send("/market/accept_offer", purchaseOf(o, uint64_t(rng.range(1, 5))));
                        }
                        // A 200 with text in its body is not counted as a purchase. A double
                        // purchase counts once.
                        if (r.status == 200 && r.body.empty())
                            bought.fetch_add(1);
                        break;
                    }
                    case 5:
                        send("/map/get_storage", std::nullopt);
                        break;
                    case 6:
                        send("/world_map/change_land_name",
                             json{{"coo_land", me.land}, {"name", "Land " + std::to_string(op)}});
                        break;
                    default:
                        send("/market/get_prices_and_offers_for",
                             json{{"itmd", {{"item_enum", goods[rng.range(0, 2)]}, {"meta_data", json::array()}}},
                                  {"nb_requested", 20},
                                  {"start_index", 0}});
                }
                done.fetch_add(1);
            }
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(serverErrors.load(), 0);
    // Without a single purchase, the sums below would prove little about trading.
    EXPECT_GT(bought.load(), 0);
    RecordProperty("operations", done.load());
    RecordProperty("purchases", bought.load());
    const Totals after = totals(srv);
    // The maps must match key by key, so a gain in one item can't hide a loss in another.
    EXPECT_EQ(after.items, before.items);
    int64_t moneyBefore = 0, moneyAfter = 0;
    for (const auto& [id, m] : before.money)
        moneyBefore += m;
    for (const auto& [id, m] : after.money)
        moneyAfter += m;
    EXPECT_EQ(moneyAfter, moneyBefore);
    db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        auto st = tx.prepare("SELECT account_id, SUM(delta) FROM money_events WHERE id > ? GROUP BY account_id");
        st->bind(1, before.lastEvent);
        std::map<int64_t, int64_t> events;
        while (st->step())
            events[st->getInt(0)] = st->getInt(1);
        // An account without events gets 0 from the map, so its money must be unchanged. One that
        // went from 500 to 470 needs events adding up to -30.
        for (const auto& [id, m] : after.money)
            EXPECT_EQ(events[id], m - before.money.at(id)) << "account " << id;
        auto chk = tx.prepare("PRAGMA integrity_check");
        // A failed ASSERT leaves only this lambda, which must return void for the macro to
        // compile.
        ASSERT_TRUE(chk->step());
        EXPECT_EQ(chk->getText(0), "ok");
    });
}

} // namespace
} // namespace server::test
