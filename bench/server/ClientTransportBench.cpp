// The client's transport against the local server: 50 sequential requests on kept connections
// against a new connection (and TLS handshake) for each.
#include "LocalServer.hpp"

#include "http/Http.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace server::test {
namespace {

constexpr int kRequests = 50;

struct Setup {
    LocalServer srv{LocalServerOptions{true}};
    ::http::Url url;
    ::http::Header header;
    ::http::SslOptions ssl;

    Setup() {
        const std::string token = srv.tokenFor(srv.addAccount("bench@example.org", "Bench"));
        url = "https://" + srv.host() + ":" + std::to_string(srv.gamePort()) + "/game/get_chat";
        header = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
        ssl.ca_file = srv.caFile();
    }

    void request() const {
        const ::http::Response r = ::http::PostAsync(url, header, ssl)->get();
        if (r.status_code != 200)
            throw std::runtime_error("get_chat failed: " + r.error.message);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_SequentialRequests(benchmark::State& state) {
    const bool reuse = state.range(0) == 1;
    ::http::setTransferOptions({.reuseConnections = reuse});
    Setup& s = setup();
    s.request(); // the first connection, the CA store and the name
    for (auto _ : state)
        for (int i = 0; i < kRequests; ++i)
            s.request();
    ::http::setTransferOptions({});
    state.SetItemsProcessed(state.iterations() * kRequests);
    state.SetLabel(reuse ? "kept connections" : "a new connection each");
}

BENCHMARK(BM_SequentialRequests)->ArgName("reuse")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace server::test

BENCHMARK_MAIN();
