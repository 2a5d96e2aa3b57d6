#include "HttpsBench.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"
#include "server/Util/Random.hpp"

namespace server::test {
namespace {

using nlohmann::json;

struct Setup {
    LocalServer srv{LocalServerOptions{true}};
    std::string token;
    std::string bigSave; // about 2 MiB of Base64
    double baselineUs = 0;

    Setup() {
        token = srv.tokenFor(srv.addAccount("bench@example.org", "Bench"));
        TestClient client(srv.caFile());
        std::string save = json::parse(
            client.send(srv.host(), srv.gamePort(), "/map/get_map", std::string("[0,0]"), token).body)["save"];
        json doc = json::parse(zstream::decompress(*base64_decode_strict(save)));
        Rng rng(1, 2);
        uint64_t id = doc["entities"].size();
        while (bigSave.size() < 2u << 20) {
            for (int i = 0; i < 5000; ++i)
                doc["entities"].push_back(
                    {{"c_fromPresetEntity", {{"id", id++}, {"preset_entity", "TREE"}}},
                     {"c_resource",
                      {{"num_texture", rng.range(0, 4)}, {"pos", {rng.unit() * 1920, rng.unit() * 1728}}}}});
            bigSave = base64_encode(zstream::gzip(doc.dump()));
        }
        std::string body = "{\"coo_land\": [0,0],\n\"save\":\"" + bigSave + "\"}";
        if (client.send(srv.host(), srv.gamePort(), "/map/save_map", body, token).body != "")
            throw std::runtime_error("bench save refused");
        baselineUs = tlsBaselineUs(srv, token, "/game/get_chat");
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void run(benchmark::State& state, const std::string& route, const std::optional<std::string>& body) {
    Setup& s = setup();
    benchRequests(state, s.srv, s.token, s.baselineUs, route, body, [](const HttpReply& r) { return r.status == 200; });
}

void BM_GetItemTypes(benchmark::State& state) {
    run(state, "/game/get_item_types", std::nullopt);
}
void BM_GetStorage(benchmark::State& state) {
    run(state, "/map/get_storage", std::nullopt);
}
void BM_GetMap2MiB(benchmark::State& state) {
    run(state, "/map/get_map", std::string("[0,0]"));
}
void BM_SaveMap2MiB(benchmark::State& state) {
    run(state, "/map/save_map", "{\"coo_land\": [0,0],\n\"save\":\"" + setup().bigSave + "\"}");
}

BENCHMARK(BM_GetItemTypes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_GetStorage)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_GetMap2MiB)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SaveMap2MiB)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
} // namespace server::test

BENCHMARK_MAIN();
