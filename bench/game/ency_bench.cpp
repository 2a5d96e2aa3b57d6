// The cost of an encyclopedia navigation (page build, breadcrumb, layout), headless, on the game's
// own catalogue, as the HUD places the window in a 1280 x 720 root.
//   build/bench/ency_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_home": its time per iteration over the home page's, measured in the
// same run. A navigation must fit in a frame (16 ms).

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <SFML/Window/Event.hpp>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

double g_homeNs = 0.0;

Encyclopedia& ency() {
    static const Encyclopedia::Ptr window = [] {
        auto e = Encyclopedia::create({}, true);
        e->setOrigin(0.5f, 0.5f);
        e->setSize("50%", "95%");
        e->setPosition("50%", "50%");
        GuiManager::get().addLayer(e, false, false, false);
        return e;
    }();
    return *window;
}

void reportPerHome(benchmark::State& state) {
    state.counters["per_home"] = benchmark::Counter(g_homeNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

const Encyclopedia::Route routes[] = {
    {},
    {"recipes", "ass_mach"},
    {"recipes", "ass_mach", "150"},
    {"resources", "IRON_ORE"},
};
const char* const routeNames[] = {"home", "assembling list (235 tiles)", "recipe page", "resource page"};

void BM_EncyNavigate(benchmark::State& state) {
    const Encyclopedia::Route& route = routes[state.range(0)];
    state.SetLabel(routeNames[state.range(0)]);
    for (auto _ : state)
        ency().loadRoute(route);
    reportPerHome(state);
}
BENCHMARK(BM_EncyNavigate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Back from a recipe page to the assembling list scrolled half-way, through the back button.
void BM_EncyBack(benchmark::State& state) {
    Encyclopedia& e = ency();
    e.loadRoute({"recipes", "ass_mach"});
    const auto groupNavBtn = e.getBreadcrumb()->getParent();
    const auto back = groupNavBtn->getWidgetsRef().front();
    const gui::Vector2f c = back->getAbsolutePosition() + back->getSize() / 2.f;
    const auto area = e.getPageArea();
    const gui::Vector2f middle = area->getAbsolutePosition() + area->getSize() / 2.f;
    sf::Event wheel{};
    wheel.type = sf::Event::MouseWheelScrolled;
    wheel.mouseWheelScroll = {sf::Mouse::VerticalWheel, -1, static_cast<int>(middle.x), static_cast<int>(middle.y)};
    for (int i = 0; i < 100; ++i)
        GuiManager::get().getGui().handleEvent(wheel);
    sf::Event press{};
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Left, static_cast<int>(c.x), static_cast<int>(c.y)};
    sf::Event release = press;
    release.type = sf::Event::MouseButtonReleased;
    for (auto _ : state) {
        state.PauseTiming();
        e.loadRoute({"recipes", "ass_mach", "150"});
        state.ResumeTiming();
        GuiManager::get().getGui().handleEvent(press);
        GuiManager::get().getGui().handleEvent(release);
    }
    if (e.getCurrentRoute() != Encyclopedia::Route{"recipes", "ass_mach"} ||
        e.getPageArea()->getVerticalScrollbarValue() == 0)
        state.SkipWithError("back did not reach the scrolled list");
    reportPerHome(state);
}
BENCHMARK(BM_EncyBack)->Unit(benchmark::kMillisecond);

void setUp() {
    std::filesystem::current_path(QM_RUN_DIR);
    std::ifstream file(QM_ITEM_LIST);
    DataLoader::loadAll(nlohmann::json::parse(file));
    LanguageManager::loadLanguage("english");
    GuiManager& manager = GuiManager::get();
    manager.getGui().setSize({1280, 720});
    manager.loadEssentials();
    manager.loadTextures(false);
    manager.applyScaleForDpi(96);
    SoundManager::setPlayHook([](SoundEnum) {});

    // The baseline, in bulk: the home page, in processor time as the counters take it.
    constexpr int n = 500;
    ency().loadRoute({});
    const std::clock_t start = std::clock();
    for (int i = 0; i < n; ++i)
        ency().loadRoute({});
    g_homeNs = 1e9 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / n;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
