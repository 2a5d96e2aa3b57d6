// The base scene's frame in a 1280 x 720 window with its HUD, on the 10,000-entity factory of land_bench and on an
// empty land of the same size, next to a bare window clear, all in one run. Under a display only:
//   xvfb-run -a build/bench/frame_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Each iteration is one frame (the clock moved by 1/60 s, the scene's loop iteration, glFinish), at the default
// zoom (the scene's opening view), fully zoomed in and fully zoomed out (centred on the land), running and paused.
// Real time is the frame's wall time, CPU time the main thread's. "draws" counts glDrawArrays calls per frame (the
// bench stands in for the GL library's entry point); "process_ms" is the CPU time of every thread of the process per
// frame, the software rasterizer's threads included, which the machine's load stretches less than the wall time.
// The factory's cases carry "wall_per_empty", "cpu_per_empty", "process_per_empty" and "draws_per_empty": over the
// median of the empty land's repetitions of the same zoom and state, which run just before them in the same run.
// Goals: zoomed in, draws_per_empty <= 2; zoomed out, draws <= 300 and cpu_per_empty <= 1.5; at the default zoom,
// wall_per_empty <= 1.3.

#include "client/ScriptedClient.hpp"
#include "gl/DrawCallCounter.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"

#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Scenes/LandCamera.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Zoom { Default, In, Out };
const char* zoomName(Zoom z) {
    return z == Zoom::Default ? "default" : z == Zoom::In ? "in" : "out";
}

struct Bench {
    sf::RenderWindow window;
    std::optional<client_support::ScriptedClient> client;
    std::optional<world_support::FakeWorldMapHost> host;
    std::unique_ptr<land_support::SceneFixture> scene;
    nlohmann::json emptySave;
    nlohmann::json factorySave;
    const nlohmann::json* opened = nullptr;
    // Per frame, of the empty land's last case at each zoom and state.
    struct Figures {
        double wall = 0.0;
        double cpu = 0.0;
        double draws = 0.0;
        double process = 0.0;
    };
    // Each run of an empty land's case with its number of iterations: the repetitions are the runs of the largest
    // number, the runs before them only estimated it.
    struct Run {
        benchmark::IterationCount iterations;
        Figures figures;
    };
    std::map<std::string, std::vector<Run>> empty;
};

Bench* g = nullptr;

// A new scene on the save, over an emptied GUI: each opening starts from the same windows (the HUD alone).
void openScene(const nlohmann::json& save) {
    g->scene.reset();
    GuiManager::get().clear();
    g->scene = std::make_unique<land_support::SceneFixture>(g->window, VisitParam{}, sf::Vector2i{3, -2}, &*g->host);
    g->scene->open(save);
    g->opened = &save;
}

// The default zoom is the view the scene opens with: the window's size over the land's top left corner (the
// camera's limits apply from the first pan or zoom), so its cases open the land anew. Fully in and out go as far
// as those limits allow, centred.
void setView(const nlohmann::json& save, Zoom zoom) {
    if (zoom == Zoom::Default || g->opened != &save)
        openScene(save);
    if (zoom == Zoom::Default)
        return;
    land_support::SceneFixture& f = *g->scene;
    const sf::Vector2f land = f.scene->getTileMap().getFullSize();
    const sf::Vector2u window = f.scene->getWindowSize();
    sf::View view(sf::FloatRect(0.f, 0.f, static_cast<float>(window.x), static_cast<float>(window.y)));
    view.setCenter(land / 2.f);
    const sf::Vector2i middle(static_cast<int>(window.x / 2), static_cast<int>(window.y / 2));
    for (int i = 0; i < 40; ++i)
        LandCamera::zoomAt(view, middle, zoom == Zoom::In ? 0.5f : 2.f, window, land);
    f.scene->setViewMap(view);
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each figure's median over the repetitions of an empty land's case (an odd count gives the middle one).
Bench::Figures medianOf(const std::vector<Bench::Run>& runs) {
    benchmark::IterationCount most = 0;
    for (const Bench::Run& r : runs)
        most = std::max(most, r.iterations);
    std::vector<Bench::Figures> repetitions;
    for (const Bench::Run& r : runs)
        if (r.iterations == most)
            repetitions.push_back(r.figures);
    const auto median = [&](double Bench::Figures::*figure) {
        std::vector<double> values;
        for (const Bench::Figures& f : repetitions)
            values.push_back(f.*figure);
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return {median(&Bench::Figures::wall), median(&Bench::Figures::cpu), median(&Bench::Figures::draws),
            median(&Bench::Figures::process)};
}

const sf::Time frameTime = sf::seconds(1.f / 60.f);

void frame(land_support::SceneFixture& f) {
    f.frame(frameTime);
    glFinish();
}

void BM_WindowClear(benchmark::State& state) {
    (void)g->window.setActive(true);
    const std::uint64_t draws = gl_support::drawCalls();
    for (auto _ : state) {
        g->window.clear(sf::Color::Black);
        g->window.display();
        glFinish();
    }
    state.counters["draws"] =
        benchmark::Counter(static_cast<double>(gl_support::drawCalls() - draws), benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state, bool factory, Zoom zoom, bool paused) {
    const nlohmann::json& save = factory ? g->factorySave : g->emptySave;
    setView(save, zoom);
    land_support::SceneFixture& f = *g->scene;
    f.scene->setPaused(paused);
    // The first frames build what the view needs; the land has stepped a while before it was saved.
    for (int i = 0; i < 5; ++i)
        frame(f);
    state.counters["entities"] = static_cast<double>(f.scene->getRegistry().alive());
    state.counters["view_w"] = f.scene->getViewMap().getSize().x;

    const std::uint64_t draws = gl_support::drawCalls();
    const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame(f);
    const double n = static_cast<double>(state.iterations());
    const Bench::Figures figures{
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() / n,
        (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) / n, static_cast<double>(gl_support::drawCalls() - draws) / n,
        (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / n};
    state.counters["draws"] = figures.draws;
    state.counters["process_ms"] = figures.process * 1e3;
    const std::string key = std::string(zoomName(zoom)) + (paused ? "/paused" : "/running");
    if (!factory) {
        g->empty[key].push_back({state.iterations(), figures});
        return;
    }
    if (const auto it = g->empty.find(key); it != g->empty.end() && !it->second.empty()) {
        const Bench::Figures e = medianOf(it->second);
        state.counters["wall_per_empty"] = figures.wall / e.wall;
        state.counters["cpu_per_empty"] = figures.cpu / e.cpu;
        state.counters["process_per_empty"] = figures.process / e.process;
        state.counters["draws_per_empty"] = figures.draws / e.draws;
    }
}

void registerCases() {
    benchmark::RegisterBenchmark("BM_WindowClear", BM_WindowClear)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    // Each factory case right after the empty land's of the same zoom and state: the two are seconds apart, so
    // that a change of the machine's load over the run weighs less on their ratio.
    for (const Zoom zoom : {Zoom::Default, Zoom::In, Zoom::Out})
        for (const bool paused : {false, true})
            for (const bool factory : {false, true}) {
                const std::string name = std::string("BM_Frame/") + (factory ? "factory10k/" : "empty/") +
                                         zoomName(zoom) + (paused ? "/paused" : "/running");
                benchmark::RegisterBenchmark(name.c_str(), BM_Frame, factory, zoom, paused)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(0.5);
            }
}

// The factory of land_bench's BM_StepFactory10k, stepped as there, and an empty land of its size, as saves.
void prepareLands(Bench& b) {
    const sf::Vector2i size = land_support::factoryMapSize(10000);
    land_support::LandFixture factory(size.x, size.y);
    factory.land.getRandomGen().seed({1, 2});
    land_support::buildFactory(factory, 10000, 7);
    factory.step(3000);
    b.factorySave = land_support::savedDocument(factory.land);
    land_support::LandFixture empty(size.x, size.y);
    b.emptySave = land_support::savedDocument(empty.land);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("DISPLAY") == nullptr) {
        std::cout << "frame_bench needs a display (xvfb-run); nothing measured\n";
        return 0;
    }
    Bench bench;
    g = &bench;
    try {
        land_support::displayTestApplication();
        client_support::loadCatalogue();
        Settings::get().setFirstTimeGame(false);
        bench.client.emplace();
        bench.client->setBackground(land_support::sceneStartupRoutes());
        bench.window.create(sf::VideoMode(1280, 720), "frame_bench", sf::Style::Titlebar);
        bench.window.setVerticalSyncEnabled(false);
        bench.host.emplace();
        bench.scene =
            std::make_unique<land_support::SceneFixture>(bench.window, VisitParam{}, sf::Vector2i{3, -2}, &*bench.host);
        prepareLands(bench);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::cout << "renderer: " << (renderer ? renderer : "unknown") << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << " (build the assets target first)\n";
        return 1;
    }
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.scene.reset();
    return 0;
}
