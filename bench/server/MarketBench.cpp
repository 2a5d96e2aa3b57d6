/*
 * Measures how fast the server answers two market listing routes over HTTPS while its database
 * holds 10,000 offers. The first benchmark to run builds a shared Setup, which fills the database
 * and then takes the baseline round trip; later benchmarks and threads reuse that server. Each
 * benchmark hands its route and JSON body through run to benchRequests, which does the timing and
 * fills the counters.
 */
#include "HttpsBench.hpp"

namespace server::test {
namespace {

using nlohmann::json;

constexpr int kOffers = 10'000;

// A server holding 10,000 offers of four items from one seller.
struct Setup {
    LocalServer srv{LocalServerOptions{true}};
    std::string token;
    double baselineUs = 0;

    Setup() {
        const uint64_t seller = srv.addAccount("seller@example.org", "Seller");
        token = srv.tokenFor(srv.addAccount("bench@example.org", "Bench"));
        db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
            const char* ids[] = {"COAL", "IRON_PLATE", "STEEL", "GEAR"};
            auto land = tx.prepare("SELECT main_land FROM accounts WHERE id = ?");
            land->bind(1, seller);
            land->step();
            const int64_t landId = land->getInt(0);
            auto offer = tx.prepare("INSERT INTO offers (seller, seller_land, item_key, count, unit_price, created_us, "
                                    "updated_us) VALUES (?, ?, ?, ?, ?, 0, 0) RETURNING id");
            auto row = tx.prepare("INSERT INTO storage_rows (account_id, item_key, status_kind, status_value, count) "
                                  "VALUES (?, ?, 1, ?, ?)");
            for (int i = 0; i < kOffers; ++i) {
                const std::string key = json{{"item_enum", ids[i % 4]}, {"meta_data", json::array()}}.dump();
                // Counts run from 1 to 50 and prices from 1 to 1000. 7919 shares no factor with
                // 1000, so the prices jump about and each comes exactly ten times: i = 1 gives
                // 920, i = 2 gives 839.
                offer->bind(1, seller).bind(2, landId).bind(3, key).bind(4, 1 + i % 50).bind(5, 1 + (i * 7919) % 1000);
                offer->step();
                // The new id is read before reset drops the returned row; the storage row below
                // carries it as status_value, with the offer's count.
                const int64_t id = offer->getInt(0);
                offer->reset();
                row->bind(1, seller).bind(2, key).bind(3, id).bind(4, 1 + i % 50);
                row->run();
                row->reset();
            }
        });
        baselineUs = tlsBaselineUs(srv, token, "/market/get_money");
    }
};

Setup& setup() {
    // When eight threads arrive together, one builds the static and the others wait for it.
    static Setup s;
    return s;
}

void run(benchmark::State& state, const std::string& route, const std::string& body) {
    Setup& s = setup();
    benchRequests(state, s.srv, s.token, s.baselineUs, route, body,
                  [](const HttpReply& r) { return r.status == 200 && r.body.find("\"offers\"") != std::string::npos; });
}

void BM_AllOffersFirstPage(benchmark::State& state) {
    run(state, "/market/get_all_offers", R"({"nb_requested":40,"start_index":0})");
}
void BM_AllOffersMiddlePage(benchmark::State& state) {
    run(state, "/market/get_all_offers", R"({"nb_requested":40,"start_index":5000})");
}
void BM_PricesAndOffersFor(benchmark::State& state) {
    run(state, "/market/get_prices_and_offers_for",
        R"({"itmd":{"item_enum":"STEEL","meta_data":[]},"nb_requested":40,"start_index":0})");
}

BENCHMARK(BM_AllOffersFirstPage)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_AllOffersMiddlePage)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_PricesAndOffersFor)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
} // namespace server::test

BENCHMARK_MAIN();
