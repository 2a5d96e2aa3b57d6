/*
 * Times four game routes over HTTPS and sets the two 2 MiB map routes against a bare HTTPS server
 * doing the same transfer. The first call of setup grows the land's save with random trees, stores
 * it through the game server, reads it back, and has TrivialServer answer or take those bytes for
 * 1 and 8 connections. The benchmarks then go through run to benchRequests, which divides their
 * time by the figures Setup kept.
 */
#include "HttpsBench.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"
#include "server/Util/Random.hpp"

#include <httplib.h>

#include <map>
#include <thread>
#include <vector>

namespace server::test {
namespace {

using nlohmann::json;

// A bare cpp-httplib HTTPS server with the same certificate and keep-alive as the game server:
// "/reply" answers a fixed text, "/take" reads the body and answers nothing.
class TrivialServer {
public:
    TrivialServer(const Config& c, std::string reply)
        : m_srv(c.tlsCert.string().c_str(), c.tlsKey.string().c_str()), m_reply(std::move(reply)) {
        m_srv.set_keep_alive_max_count(static_cast<size_t>(c.keepAliveMaxRequests));
        m_srv.set_keep_alive_timeout(c.keepAliveTimeoutS);
        m_srv.set_tcp_nodelay(true);
        m_srv.set_payload_max_length(33u << 20);
        m_srv.Post("/reply", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_reply, "application/json");
        });
        m_srv.Post("/take", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        // Bound before the thread starts, so the port the system picks is known here while
        // listening goes on in the background.
        m_port = m_srv.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_srv.listen_after_bind(); });
        while (!m_srv.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TrivialServer() {
        // stop makes listen_after_bind return; without it join would wait forever, and a thread
        // destroyed unjoined ends the process.
        m_srv.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    httplib::SSLServer m_srv;
    std::string m_reply;
    int m_port = 0;
    std::thread m_thread;
};

// Microseconds per request of `connections` clients at once, each on its kept connection.
double timePerRequestUs(const std::string& caFile, int port, const std::string& route, const std::string& body,
                        int connections) {
    const int n = 40;
    std::vector<double> us(static_cast<size_t>(connections));
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&, i] {
            TestClient client(caFile);
            // Three untimed requests keep the opening of the connection and its TLS handshake out
            // of the figure.
            for (int k = 0; k < 3; ++k)
                client.send("localhost", port, route, body);
            auto t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < n; ++k)
                if (client.send("localhost", port, route, body).status != 200)
                    throw std::runtime_error("trivial route failed");
            us[static_cast<size_t>(i)] =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
        });
    for (auto& t : threads)
        t.join();
    double sum = 0;
    for (double u : us)
        sum += u;
    // The mean time one client waits, not divided by the connections: eight clients that each need
    // 80 ms for 40 requests give 2000 us. benchRequests averages over threads in the same way, so
    // the ratio compares like with like.
    return sum / connections;
}

struct Setup {
    LocalServer srv{LocalServerOptions{true}};
    std::string token;
    std::string bigSave; // about 2 MiB of Base64
    double baselineUs = 0;
    // The same 2 MiB answered or taken by a bare HTTPS route, per number of connections.
    std::map<int, double> trivialReplyUs, trivialTakeUs;

    Setup() {
        token = srv.tokenFor(srv.addAccount("bench@example.org", "Bench"));
        TestClient client(srv.caFile());
        std::string save = json::parse(
            client.send(srv.host(), srv.gamePort(), "/map/get_map", std::string("[0,0]"), token).body)["save"];
        json doc = json::parse(zstream::decompress(*base64_decode_strict(save)));
        Rng rng(1, 2);
        uint64_t id = doc["entities"].size();
        // Runs until the Base64 text reaches 2,097,152 characters. Every pass compresses the whole
        // document again, hence 5000 trees at a time; the random positions keep gzip from
        // shrinking them to almost nothing.
        while (bigSave.size() < 2u << 20) {
            for (int i = 0; i < 5000; ++i)
                doc["entities"].push_back(
                    {{"c_fromPresetEntity", {{"id", id++}, {"preset_entity", "TREE"}}},
                     {"c_resource",
                      {{"num_texture", rng.range(0, 4)}, {"pos", {rng.unit() * 1920, rng.unit() * 1728}}}}});
            bigSave = base64_encode(zstream::gzip(doc.dump()));
        }
        std::string body = "{\"coo_land\": [0,0],\n\"save\":\"" + bigSave + "\"}";
        // An accepted save answers an empty body; anything else stops the setup here, before a
        // small map could be timed as the big one.
        if (client.send(srv.host(), srv.gamePort(), "/map/save_map", body, token).body != "")
            throw std::runtime_error("bench save refused");
        baselineUs = tlsBaselineUs(srv, token, "/game/get_chat");
        const std::string mapReply =
            client.send(srv.host(), srv.gamePort(), "/map/get_map", std::string("[0,0]"), token).body;
        // Lives only until the constructor ends, so it is stopped before the game server's
        // benchmarks are timed.
        TrivialServer trivial(srv.ctx().config, mapReply);
        for (int connections : {1, 8}) {
            trivialReplyUs[connections] =
                timePerRequestUs(srv.caFile(), trivial.port(), "/reply", "[0,0]", connections);
            trivialTakeUs[connections] = timePerRequestUs(srv.caFile(), trivial.port(), "/take", body, connections);
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void run(benchmark::State& state, const std::string& route, const std::optional<std::string>& body,
         double trivialUs = 0) {
    Setup& s = setup();
    benchRequests(
        state, s.srv, s.token, s.baselineUs, route, body, [](const HttpReply& r) { return r.status == 200; },
        trivialUs);
}

void BM_GetItemTypes(benchmark::State& state) {
    run(state, "/game/get_item_types", std::nullopt);
}
void BM_GetStorage(benchmark::State& state) {
    run(state, "/map/get_storage", std::nullopt);
}
// x_trivial: against a bare HTTPS route answering the same reply, with as many connections.
void BM_GetMap2MiB(benchmark::State& state) {
    // at throws for a thread count that Setup did not measure, so a new Threads value has to be
    // added to the loop there as well.
    run(state, "/map/get_map", std::string("[0,0]"), setup().trivialReplyUs.at(state.threads()));
}
// x_trivial: against a bare HTTPS route taking the same body.
void BM_SaveMap2MiB(benchmark::State& state) {
    run(state, "/map/save_map", "{\"coo_land\": [0,0],\n\"save\":\"" + setup().bigSave + "\"}",
        setup().trivialTakeUs.at(state.threads()));
}

// Real time, because a client mostly waits for the server and its own CPU time would leave that
// out.
BENCHMARK(BM_GetItemTypes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_GetStorage)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_GetMap2MiB)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SaveMap2MiB)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
} // namespace server::test

BENCHMARK_MAIN();
