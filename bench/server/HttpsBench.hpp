#pragma once

#include "LocalServer.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace server::test {

// The TLS round trip of a request refused before any handler (wrong method), in microseconds.
inline double tlsBaselineUs(LocalServer& srv, const std::string& token, const std::string& route) {
    TestClient client(srv.caFile());
    for (int i = 0; i < 20; ++i)
        client.send(srv.host(), srv.gamePort(), route, std::string(), token, "GET");
    auto t0 = std::chrono::steady_clock::now();
    const int n = 200;
    for (int i = 0; i < n; ++i)
        client.send(srv.host(), srv.gamePort(), route, std::string(), token, "GET");
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
}

// Sends one request per iteration on a kept-alive connection; reports requests per second and the
// time of one request against the baseline round trip (and against `otherUs` as x_trivial if given).
inline void benchRequests(benchmark::State& state, LocalServer& srv, const std::string& token, double baselineUs,
                          const std::string& route, const std::optional<std::string>& body,
                          const std::function<bool(const HttpReply&)>& ok, double otherUs = 0) {
    TestClient client(srv.caFile());
    client.send(srv.host(), srv.gamePort(), route, body, token); // opens the connection
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        HttpReply r = client.send(srv.host(), srv.gamePort(), route, body, token);
        if (!ok(r))
            state.SkipWithError("unexpected reply");
        ++n;
    }
    double perUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(std::max<int64_t>(n, 1));
    state.SetItemsProcessed(n);
    state.counters["req_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["x_baseline"] = benchmark::Counter(perUs / baselineUs, benchmark::Counter::kAvgThreads);
    if (otherUs > 0)
        state.counters["x_trivial"] = benchmark::Counter(perUs / otherUs, benchmark::Counter::kAvgThreads);
}

} // namespace server::test
