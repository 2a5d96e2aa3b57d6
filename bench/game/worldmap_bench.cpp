// The world map's routes, loading, zoom step and drawing on the 4,921-land benchmark world, as ratios to
// baselines measured in the same run:
//   build/bench/worldmap_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// per_B: over one pass summing every land's centre; per_visit: over a breadth-first visit of the land graph;
// per_parse: over parsing the world's JSON; per_clear: over clearing a 1600 x 900 render texture to glFinish.
// Under a display the map draws with vertex buffers, or its lands in one shader pass when it holds many ("one_pass"),
// and real pictures, timed in real time to glFinish; without one the draws are skipped. BM_ResultsPanel500 (display
// only) is held to a frame, 16 ms of the main thread's time (the CPU column: it draws nothing, and on a shared
// machine its wall time mostly measures the wait for a core), its one absolute bound.

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/SearchWorldMap/SearchWorldMap.hpp"
#include "Network/GameClient.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/BestLand.hpp"
#include "WorldMap/Hex.hpp"
#include "WorldMap/WorldMap.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>
#include <gui/EditBox.hpp>
#include <gui/Label.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
    nlohmann::json world = world_support::generatedWorld(40, 7);
    std::string body = world.dump();
    world_support::FakeWorldMapHost host;
    std::unique_ptr<WorldMap> map;
    sf::Vector2i farFrom{-38, 0};
    sf::Vector2i farTo;
    sf::Vector2i island{20, 0};
    std::unique_ptr<sf::RenderTexture> target;
    // The draws' map: the screen open over a scene, as the player sees it (the icons show when zoomed in).
    std::unique_ptr<client_support::ScriptedClient> screenClient;
    std::unique_ptr<land_support::SceneFixture> screen;
    double baseNs = 0, visitNs = 0, parseNs = 0, clearNs = 0;
};
Bench* g = nullptr;

double medianNs(const std::function<void()>& fn, int runs = 31) {
    std::vector<double> times;
    fn();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        fn();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void ratio(benchmark::State& state, const char* name, double ns) {
    state.counters[name] =
        benchmark::Counter(ns * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

float sumCentres() {
    float sum = 0.f;
    for (const auto& [coo, tile] : g->map->getTiles())
        sum += hex::landCentre(coo).x;
    return sum;
}

std::size_t visitLandGraph() {
    const auto& graph = g->map->getGraphLandBased();
    std::set<sf::Vector2i> seen{g->farFrom};
    std::deque<sf::Vector2i> queue{g->farFrom};
    std::size_t links = 0;
    while (!queue.empty()) {
        const sf::Vector2i here = queue.front();
        queue.pop_front();
        for (const auto* set : {&graph.out_neighbors(here), &graph.in_neighbors(here)})
            for (const sf::Vector2i& next : *set) {
                ++links;
                if (seen.insert(next).second)
                    queue.push_back(next);
            }
    }
    return links + seen.size();
}

void clearTarget() {
    g->target->clear(sf::Color::Black);
    g->target->display();
    glFinish();
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sumCentres());
    ratio(state, "per_B", g->baseNs);
}

void BM_VisitLandGraph(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(visitLandGraph());
    ratio(state, "per_visit", g->visitNs);
}

void BM_ParseWorld(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(g->body));
    ratio(state, "per_parse", g->parseNs);
}

void BM_DrawNothing(benchmark::State& state) {
    if (!g->target) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        clearTarget();
    ratio(state, "per_clear", g->clearNs);
}

void route(benchmark::State& state, sf::Vector2i from, sf::Vector2i to, VehicleBaseEnum base) {
    std::size_t steps = 0;
    for (auto _ : state) {
        const auto path = g->map->getIndexPath(from, to, base);
        steps = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["steps"] = static_cast<double>(steps);
    ratio(state, "per_visit", g->visitNs);
}

void BM_AStarFarLand(benchmark::State& state) {
    route(state, g->farFrom, g->farTo, VehicleBaseEnum::LAND);
}

void BM_AStarUnreachable(benchmark::State& state) {
    route(state, g->farFrom, g->island, VehicleBaseEnum::LAND);
}

void BM_AStarNaval(benchmark::State& state) {
    route(state, {40, 0}, {-40, 0}, VehicleBaseEnum::NAVAL);
}

void BM_BestLandOfTen(benchmark::State& state) {
    std::vector<std::pair<sf::Vector2i, gui::String>> lands;
    for (int i = 0; i < 10; ++i)
        lands.emplace_back(sf::Vector2i(-30 + 3 * i, 10 - i), gui::String("land"));
    const ItemTypeMetaData van(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(VehicleEnum::VAN)));
    for (auto _ : state) {
        const auto best =
            bestLand(lands, [&](sf::Vector2i start) { return g->map->getIndexPathAndTime(start, g->farTo, van); });
        benchmark::DoNotOptimize(best);
    }
    ratio(state, "per_visit", g->visitNs);
}

void BM_LoadTiles5k(benchmark::State& state) {
    world_support::FakeWorldMapHost host;
    WorldMap map(host);
    map.loadTextures();
    for (auto _ : state)
        benchmark::DoNotOptimize(map.loadTiles(g->world));
    ratio(state, "per_parse", g->parseNs);
}

// 1,000 highlighted lands, 10 own lands, a 40-land route and 200 vehicles.
void decorate(WorldMap& map) {
    std::vector<sf::Vector2i> lit;
    for (const auto& [coo, tile] : map.getTiles())
        if (lit.size() < 1000)
            lit.push_back(coo);
    map.setHighlightedTile(lit);
    std::vector<sf::Vector2i> path;
    for (int q = -20; q < 20; ++q)
        path.push_back({q, -10});
    map.setDisplayedPath(path);
}

void BM_ZoomStep1000Highlighted(benchmark::State& state) {
    decorate(*g->map);
    for (auto _ : state)
        g->map->updateViewSize();
    ratio(state, "per_B", g->baseNs);
}

// A click on the land search's button: free lands up to a price, with two resource counters, over every land,
// then the results handler (the screen closed: the highlight alone).
void BM_SearchAll5k(benchmark::State& state) {
    SearchWorldMap& search = *g->map->getSearchPanel();
    search.resetFilter();
    search.get<gui::EditBox>("editPrice")->setText("1000000");
    search.get<gui::Label>("labelTREE")->setText("1");
    search.get<gui::Label>("labelROCK")->setText("1");
    for (auto _ : state)
        search.search();
    state.counters["found"] = static_cast<double>(g->map->getHighlightedCooTiles().size());
    ratio(state, "per_B", g->baseNs);
    g->map->unhighlight();
}

// The replies a scene and the screen's opening ask for: one own land, no vehicle; signed in as the fixture player.
void scriptScreenReplies(client_support::ScriptedClient& client) {
    std::vector<std::string> background = land_support::sceneStartupRoutes();
    background.insert(background.end(),
                      {WorldMapService::kGetAllMapCooForUser, WorldMapService::kGetOnTheRoadVehicles});
    client.setBackground(background);
    client.answer(WorldMapService::kGetAllMapCooForUser,
                  client_support::reply(200, R"({"main_land": [0, 0], "lands": [{"coo": [0, 0], "name": null}]})"));
    client.answer(WorldMapService::kGetOnTheRoadVehicles,
                  client_support::reply(200, R"({"server_time": {"us": 0}, "vehicles": []})"));
    GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
}

// The land search's results handler with 500 lands, the screen open over a scene: the "Filtered lands" panel
// rebuilt with its rows and the lands highlighted. It runs inside one frame's reply handling.
void BM_ResultsPanel500(benchmark::State& state) {
    if (!g->target) {
        state.SkipWithError("no display");
        return;
    }
    client_support::ScriptedClient client;
    scriptScreenReplies(client);
    land_support::SceneFixture f(VisitParam{}, {0, 0}, &g->host);
    land_support::LandFixture land(16, 10);
    f.open(land_support::savedDocument(land.land));
    f.scene->resizedEventHandler({1600, 900});
    if (!world_support::loadWorldMap(f.worldMap, g->world)) {
        state.SkipWithError("the benchmark world does not load");
        return;
    }
    f.worldMap.setEnabled(true, f.scene.get());
    for (int i = 0; i < 6; ++i)
        GameClient::get()->handleReplies();
    std::vector<sf::Vector2i> lands;
    for (const auto& [coo, tile] : f.worldMap.getTiles())
        if (lands.size() < 500)
            lands.push_back(coo);
    SearchWorldMap& search = *f.worldMap.getSearchPanel();
    for (auto _ : state)
        search.onSearch.emit(&search, lands);
    std::size_t rows = 0;
    for (const auto& widget : f.worldMap.getPanelSearchLands()->getWidgets())
        if (const auto list = std::dynamic_pointer_cast<MyScrollablePanel>(widget))
            rows = list->getWidgets().size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["highlighted"] = static_cast<double>(f.worldMap.getHighlightedCooTiles().size());
    f.worldMap.setEnabled(false, nullptr);
}

void addVehicles(WorldMap& map) {
    if (!map.getVehicles().empty())
        return;
    const ItemStack van(
        ItemTypeMetaData(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(VehicleEnum::VAN))), 1);
    for (int i = 0; i < 200; ++i) {
        const int r = -30 + (i % 60);
        PosPath centres{hex::landCentre({-10, r}), hex::landCentre({10, r})};
        map.addVehicle(Vehicle(std::ref(map), "owner", {-10, r}, {10, r}, sf::seconds(static_cast<float>(i % 10)),
                               sf::Time::Zero, sf::seconds(20), true, van, centres));
    }
}

// The benchmark world loaded into a scene's world map, its screen opened (lands cache and vehicles answered, the
// vehicles then added); null when the world does not load.
WorldMap* openScreen() {
    if (g->screen)
        return &g->screen->worldMap;
    g->screenClient = std::make_unique<client_support::ScriptedClient>();
    client_support::ScriptedClient& client = *g->screenClient;
    scriptScreenReplies(client);
    g->screen = std::make_unique<land_support::SceneFixture>(VisitParam{}, sf::Vector2i{0, 0}, &g->host);
    land_support::SceneFixture& f = *g->screen;
    land_support::LandFixture land(16, 10);
    f.open(land_support::savedDocument(land.land));
    f.scene->resizedEventHandler({1600, 900});
    if (!world_support::loadWorldMap(f.worldMap, g->world))
        return nullptr;
    f.worldMap.setEnabled(true, f.scene.get());
    for (int i = 0; i < 6; ++i)
        GameClient::get()->handleReplies();
    decorate(f.worldMap);
    addVehicles(f.worldMap);
    return &f.worldMap;
}

void draw(benchmark::State& state, float width) {
    if (!g->target) {
        state.SkipWithError("no display");
        return;
    }
    WorldMap* map = openScreen();
    if (!map) {
        state.SkipWithError("the benchmark world does not load");
        return;
    }
    map->resizedEventHandler({1600, 900});
    map->onZoomMoved({1.f - width / 1600.f, {800, 450}});
    state.counters["icons"] = map->isDrawingTileIcons() ? 1 : 0;
    // The first frame of a state pays the software renderer's compilation of its pipelines: not timed.
    g->target->clear(sf::Color::Black);
    map->drawOnTarget(*g->target);
    g->target->display();
    glFinish();
    for (auto _ : state) {
        g->target->clear(sf::Color::Black);
        map->drawOnTarget(*g->target);
        g->target->display();
        glFinish();
    }
    ratio(state, "per_clear", g->clearNs);
    state.counters["one_pass"] = map->drewLandsInOnePass() ? 1 : 0;
}

void BM_DrawWorldWhole(benchmark::State& state) {
    draw(state, 1e9f);
}

void BM_DrawWorldZoomed(benchmark::State& state) {
    draw(state, 900.f);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisitLandGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawNothing)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AStarFarLand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStarUnreachable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStarNaval)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BestLandOfTen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiles5k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep1000Highlighted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAll5k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsPanel500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWorldWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawWorldZoomed)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same draw at widths of 900 to 6,000 map pixels, the lands as triangles (0) or in one pass (1): where the pass
// starts to pay on this renderer, which the automatic choice follows.
void BM_DrawLandsBothWays(benchmark::State& state) {
    WorldMap* map = openScreen();
    if (!map) {
        state.SkipWithError("the benchmark world does not load");
        return;
    }
    map->setLandsDrawing(state.range(1) != 0 ? WorldMap::LandsDrawing::OnePass : WorldMap::LandsDrawing::Triangles);
    draw(state, static_cast<float>(state.range(0)));
    map->setLandsDrawing(WorldMap::LandsDrawing::Auto);
}
BENCHMARK(BM_DrawLandsBothWays)
    ->ArgsProduct({{900, 2500, 4000, 6000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool display = std::getenv("DISPLAY") != nullptr;
    Bench bench;
    g = &bench;
    try {
        // The GUI's theme and pictures too: the loading makes the land search window.
        if (display) {
            land_support::displayTestApplication();
        } else {
            land_support::prepareProcess();
            GuiManager::get().loadEssentials();
            GuiManager::get().loadTextures(false);
        }
        bench.host.windowSize = {1600, 900};
        bench.map = std::make_unique<WorldMap>(bench.host);
        bench.map->loadTextures();
        if (!bench.map->loadTiles(bench.world))
            throw std::runtime_error("the benchmark world does not load");
        bench.map->loadVariables();
        if (display) {
            bench.target = std::make_unique<sf::RenderTexture>();
            if (!bench.target->create(1600, 900))
                throw std::runtime_error("no 1600 x 900 render texture");
            (void)bench.target->setActive(true);
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            std::cout << "renderer: " << (renderer ? renderer : "unknown") << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << " (build the assets target first)\n";
        return 1;
    }
    // The far land: the reachable land farthest (in map pixels) from the start.
    {
        const auto& graph = bench.map->getGraphLandBased();
        std::set<sf::Vector2i> seen{bench.farFrom};
        std::deque<sf::Vector2i> queue{bench.farFrom};
        float farthest = 0.f;
        while (!queue.empty()) {
            const sf::Vector2i here = queue.front();
            queue.pop_front();
            const sf::Vector2f d = hex::landCentre(here) - hex::landCentre(bench.farFrom);
            if (d.x * d.x + d.y * d.y > farthest) {
                farthest = d.x * d.x + d.y * d.y;
                bench.farTo = here;
            }
            for (const auto* set : {&graph.out_neighbors(here), &graph.in_neighbors(here)})
                for (const sf::Vector2i& next : *set)
                    if (seen.insert(next).second)
                        queue.push_back(next);
        }
    }
    bench.baseNs = medianNs([] { benchmark::DoNotOptimize(sumCentres()); });
    bench.visitNs = medianNs([] { benchmark::DoNotOptimize(visitLandGraph()); });
    bench.parseNs = medianNs([] { benchmark::DoNotOptimize(nlohmann::json::parse(g->body)); }, 9);
    if (bench.target)
        bench.clearNs = medianNs(clearTarget);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bench.screen)
        bench.screen->worldMap.setEnabled(false, nullptr);
    bench.screen.reset();
    bench.screenClient.reset();
    bench.map.reset();
    return 0;
}
