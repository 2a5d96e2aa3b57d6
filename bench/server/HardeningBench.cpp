// Latency of the local server under hostile load, each case against its quiet baseline in the same
// run: a one-row write while 8 clients post gzip bombs, a real sign-in while 64 attempts at unknown
// e-mails flood the check, and get_storage on kept connections with the old and new keep-alive.
// All load goes to 127.0.0.1, bounded in count and time.
#include "LocalServer.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace server;
using namespace server::test;
using Clock = std::chrono::steady_clock;

double p99Ms(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Background clients that stop after `seconds` or when the case ends.
struct Load {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    ~Load() {
        stop = true;
        for (auto& t : threads)
            t.join();
    }
};

void BM_OneRowWrite(benchmark::State& state) {
    const bool bombs = state.range(0) != 0;
    LocalServer srv(LocalServerOptions{true, grassDisc(3), 40, 32, {}});
    const std::string token = srv.tokenFor(srv.addAccount("alice@example.org", "Alice"));
    Load load;
    std::atomic<int> answered{0};
    if (bombs) {
        // About 70 KB of gzip that inflates past the 64 MiB limit, from 8 accounts.
        const std::string b64 = base64_encode(zstream::gzip(std::string(65u << 20, ' ')));
        const std::string body = "{\"coo_land\": [1,0],\n\"save\":\"" + b64 + "\"}";
        for (int i = 0; i < 8; ++i) {
            const std::string who = "bomber" + std::to_string(i);
            load.threads.emplace_back([&, body, bomber = srv.tokenFor(srv.addAccount(who + "@example.org", who))] {
                TestClient c(srv.caFile());
                for (int n = 0; n < 2000 && !load.stop; ++n) {
                    c.send(srv.host(), srv.gamePort(), "/map/save_map", body, bomber);
                    ++answered;
                }
            });
        }
        // Measured once the bombs are being inflated.
        while (answered < 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int before = answered;
    TestClient client(srv.caFile());
    const std::string demand = R"({"item_enum":"COAL","meta_data":[]})";
    std::vector<double> ms;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(client.send(srv.host(), srv.gamePort(), "/market/set_public_demand", demand, token));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    state.counters["p99_ms"] = p99Ms(ms);
    state.counters["bombs_per_s"] = benchmark::Counter(answered - before, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneRowWrite)->Arg(0)->Arg(1)->Iterations(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignIn(benchmark::State& state) {
    const bool flood = state.range(0) != 0;
    LocalServer srv(LocalServerOptions{true, smallWorld(), 40, 128, [](Config& c) { c.pbkdf2Iterations = 600000; }});
    // As a real account: its password derived as the configuration says.
    srv.addAccount("alice@example.org", "Alice", "password123", 600000);
    Load load;
    std::atomic<int> tries{0};
    std::atomic<int> limited{0};
    std::atomic<int> refused{0};
    if (flood)
        for (int i = 0; i < 64; ++i)
            // Over HTTPS from another loopback address, each attempt at an unknown e-mail.
            load.threads.emplace_back([&, i] {
                TestClient c(srv.caFile());
                c.setSourceAddress("127.0.0.2");
                for (int n = 0; n < 100000 && !load.stop; ++n) {
                    const std::string body =
                        "{\"email\":\"x" + std::to_string(i * 100000 + n) + "@example.org\",\"password\":\"g\"}";
                    const long status = c.send(srv.host(), srv.authPort(), "/qm/sign_in", body).status;
                    ++(status == 429 ? limited : refused);
                    ++tries;
                }
            });
    // Measured once the attempts the address may make have been answered 401, with the flood
    // going on against the limit.
    if (flood)
        while (refused < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int before = tries;
    TestClient client(srv.caFile());
    const std::string right = R"({"email":"alice@example.org","password":"password123"})";
    for (auto _ : state) {
        if (client.send(srv.host(), srv.authPort(), "/qm/sign_in", right).status != 200)
            state.SkipWithError("the real sign-in failed");
    }
    state.counters["flood_per_s"] = benchmark::Counter(tries - before, benchmark::Counter::kIsRate);
    state.counters["flood_401"] = refused.load();
    state.counters["flood_429"] = limited.load();
}
BENCHMARK(BM_SignIn)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: connections, and 1 for the old keep-alive (5 requests, 1 s) or 0 for the current one.
void BM_GetStorage(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    const bool old = state.range(1) != 0;
    LocalServer srv(LocalServerOptions{true, smallWorld(), 40, 32, [old](Config& c) {
                                           if (old) {
                                               c.keepAliveMaxRequests = 5;
                                               c.keepAliveTimeoutS = 1;
                                           }
                                       }});
    const std::string token = srv.tokenFor(srv.addAccount("alice@example.org", "Alice"));
    const int perConnection = 400;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i)
            threads.emplace_back([&] {
                TestClient c(srv.caFile());
                for (int n = 0; n < perConnection; ++n)
                    benchmark::DoNotOptimize(
                        c.send(srv.host(), srv.gamePort(), "/map/get_storage", std::nullopt, token));
            });
        for (auto& t : threads)
            t.join();
    }
    state.counters["requests_per_s"] = benchmark::Counter(
        double(connections) * perConnection * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetStorage)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({8, 1})
    ->Args({8, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
