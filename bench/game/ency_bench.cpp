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
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/BuildPaths.hpp"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// The item pages that walk the most: the Industry item whose page shows the most recipe tiles, the
// quality improver's page with its groups and table, and a GOLD improver's stack page. Found once
// the catalogue is loaded.
std::vector<std::pair<Encyclopedia::Route, std::string>> itemRoutes;

void findItemRoutes() {
    std::shared_ptr<const ItemType> busiest;
    std::size_t mostTiles = 0;
    for (const auto& it : DataLoader::getCategories().at("Industry")->getChildrenItems()) {
        ency().loadRoute(Encyclopedia::getRouteFor(it));
        std::size_t tiles = 0;
        for (const auto& w : ency().getPageArea()->getWidgetsRef())
            tiles += std::dynamic_pointer_cast<PictureTextWidget>(w) != nullptr;
        if (tiles > mostTiles) {
            mostTiles = tiles;
            busiest = it;
        }
    }
    itemRoutes.emplace_back(Encyclopedia::getRouteFor(busiest),
                            busiest->getTypeEnum() + " page (" + std::to_string(mostTiles) + " tiles)");
    itemRoutes.emplace_back(Encyclopedia::getRouteFor(DataLoader::getItemType("QUALITY_IMPROVER")),
                            "QUALITY_IMPROVER page");
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    itemRoutes.emplace_back(
        Encyclopedia::getRouteFor(ItemStack(ItemTypeMetaData(DataLoader::getItemType("QUALITY_IMPROVER"), gold), 1)),
        "GOLD QUALITY_IMPROVER stack page");
}

void BM_EncyNavigate(benchmark::State& state) {
    const auto i = static_cast<std::size_t>(state.range(0));
    const Encyclopedia::Route& route = i < std::size(routes) ? routes[i] : itemRoutes.at(i - std::size(routes)).first;
    state.SetLabel(i < std::size(routes) ? routeNames[i] : itemRoutes.at(i - std::size(routes)).second);
    for (auto _ : state)
        ency().loadRoute(route);
    reportPerHome(state);
}
BENCHMARK(BM_EncyNavigate)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Every item type page in turn, one per iteration; "slowest_ms" is the longest single build seen.
void BM_EncyEveryItemPage(benchmark::State& state) {
    std::vector<Encyclopedia::Route> all;
    for (const auto& [id, it] : DataLoader::getItemTypes())
        all.push_back(Encyclopedia::getRouteFor(it));
    std::size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ency().loadRoute(all[next]);
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        next = (next + 1) % all.size();
    }
    state.counters["slowest_ms"] = slowest;
    state.SetLabel(std::to_string(all.size()) + " item pages");
    reportPerHome(state);
}
BENCHMARK(BM_EncyEveryItemPage)->Unit(benchmark::kMillisecond);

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
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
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
    findItemRoutes();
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
