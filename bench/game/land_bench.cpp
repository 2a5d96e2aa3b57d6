// The cost of stepping a land, as ratios to the step of an empty land measured in the same run.
//   build/bench/land_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every step figure carries "per_E": its time per iteration over BM_StepEmptyLand's. BM_StepFactory10k also
// carries "per_walk": the median ratio of the step to BM_WalkFactory10k's walk (the bound is 10);
// BM_StepFactory10kCold is the same step with the caches flushed before each, as a frame's drawing leaves them.
// The land save's figures carry "per_parse" or "per_dump" (over parsing or dumping the same document with
// nlohmann-json) and, at 20,000 entities, "per_10k" (over the same operation at 10,000); bounds: 10, 10 and 2.5. Under
// a display (xvfb-run), BM_DrawFactory10k draws the factory into a 1600 x 900 render texture, the view over the whole
// land, and carries "per_empty": its time over BM_DrawEmptyLand's (the same land size, no entity).

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Render.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_emptyStepNs = 0.0;

// "per_E": time per iteration over the empty land's step, measured in bulk before the benchmarks run.
void reportPerE(benchmark::State& state) {
    state.counters["per_E"] = benchmark::Counter(g_emptyStepNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

land_support::LandFixture& emptyLand() {
    static auto f = std::make_unique<land_support::LandFixture>(200, 200);
    return *f;
}

land_support::LandFixture& factory() {
    static const auto f = [] {
        const sf::Vector2i size = land_support::factoryMapSize(10000);
        auto land = std::make_unique<land_support::LandFixture>(size.x, size.y);
        land->land.getRandomGen().seed({1, 2});
        land_support::buildFactory(*land, 10000, 7);
        land->step(3000);
        return land;
    }();
    return *f;
}

void BM_StepEmptyLand(benchmark::State& state) {
    auto& f = emptyLand();
    for (auto _ : state)
        f.land.updateUPS();
    reportPerE(state);
}

// The baseline E: the median of five bulk timings of the empty land's step.
void measureEmptyStep() {
    auto& f = emptyLand();
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        constexpr int n = 200000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            f.land.updateUPS();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n);
    }
    std::sort(rounds.begin(), rounds.end());
    g_emptyStepNs = rounds[2];
}

std::uint64_t walkFactory(ecs::registry& reg);

// "per_walk": the step over one walk of the same land, interleaved in rounds so that both see the same load.
void BM_StepFactory10k(benchmark::State& state) {
    auto& f = factory();
    state.counters["entities"] = static_cast<double>(f.reg().alive());
    for (auto _ : state)
        f.land.updateUPS();
    reportPerE(state);
    std::vector<double> ratios;
    for (int r = 0; r < 7; ++r) {
        constexpr int n = 200;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            f.land.updateUPS();
        const auto middle = Clock::now();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(walkFactory(f.reg()));
        const auto end = Clock::now();
        ratios.push_back(std::chrono::duration<double>(middle - start).count() /
                         std::chrono::duration<double>(end - middle).count());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["per_walk"] = ratios[3];
}

// The step after the caches were flushed, as it runs in a frame after the drawing: 64 MiB written between steps.
void BM_StepFactory10kCold(benchmark::State& state) {
    auto& f = factory();
    std::vector<std::uint64_t> evict(std::size_t{8} << 20);
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(evict.begin(), evict.end(), ++round);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        f.land.updateUPS();
    }
    reportPerE(state);
}

// One walk of the step's ten views, reading one field of each component.
std::uint64_t walkFactory(ecs::registry& reg) {
    std::uint64_t sum = 0;
    reg.view<C_Sprite>().each([&](C_Sprite& c) { sum += c.m_numFrameAnim; });
    reg.view<C_Processing>().each([&](C_Processing& c) { sum += c.inputsQueue().size(); });
    reg.view<C_Processing>().each([&](C_Processing& c) { sum += c.outputsQueue().size(); });
    reg.view<C_BeltPath>().each([&](C_BeltPath& c) { sum += c.m_frameToFirst; });
    reg.view<C_ResourceCollector, C_Sprite>(ecs::exclude<C_Preview>).each([&](C_ResourceCollector& c, C_Sprite&) {
        sum += c.getProds().size();
    });
    reg.view<C_RecipeProcessing, C_Sprite>(ecs::exclude<C_Preview>).each([&](C_RecipeProcessing& c, C_Sprite&) {
        sum += c.m_nbFrameLeft;
    });
    reg.view<C_Furnace, C_Sprite>(ecs::exclude<C_Preview>).each([&](C_Furnace& c, C_Sprite&) {
        sum += c.m_nbFrameLeft;
    });
    reg.view<C_QualityImprover, C_Sprite>(ecs::exclude<C_Preview>).each([&](C_QualityImprover& c, C_Sprite&) {
        sum += c.m_nbFrameLeft;
    });
    reg.view<C_Balancer>(ecs::exclude<C_Preview>).each([&](C_Balancer& c) { sum += c.m_nbFrameLeftNewItem; });
    reg.view<C_Inserter>(ecs::exclude<C_Preview>).each([&](C_Inserter& c) { sum += c.m_nbFrameLeft; });
    return sum;
}

void BM_WalkFactory10k(benchmark::State& state) {
    ecs::registry& reg = factory().reg();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkFactory(reg));
    reportPerE(state);
}

// A path holding n items that all wait: the front at the end, the others 25 frames apart.
void BM_BeltPathWaiting(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const int tiles = n / 2 + 1;
    land_support::LandFixture f(3, tiles + 2);
    for (int y = tiles; y >= 1; --y)
        f.place(PresetEntity::BELT, {1, y}, Orientation::S_N);
    C_BeltPath& p =
        f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(f.land.getTileMap().getEntityAt({1, 1})).m_beltPathAssigned);
    while (static_cast<int>(p.m_items.size()) < n) {
        Systems::BeltPath::receiveItem(p, f.reg(), land_support::item("IRON_PLATE"));
        Systems::BeltPath::updateItems(p, f.reg());
    }
    for (int i = 0; i < 50 * tiles; ++i)
        Systems::BeltPath::updateItems(p, f.reg());
    for (auto _ : state)
        Systems::BeltPath::updateItems(p, f.reg());
    reportPerE(state);
}

void BM_BeltPathEmpty(benchmark::State& state) {
    land_support::LandFixture f(3, 12);
    for (int y = 10; y >= 1; --y)
        f.place(PresetEntity::BELT, {1, y}, Orientation::S_N);
    C_BeltPath& p =
        f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(f.land.getTileMap().getEntityAt({1, 1})).m_beltPathAssigned);
    for (auto _ : state)
        Systems::BeltPath::updateItems(p, f.reg());
    reportPerE(state);
}

// Building one more belt at the end of a pipeline's path, with its upkeep, the inserter check and the sprite sort.
void BM_BuildBelt10k(benchmark::State& state) {
    auto& f = factory();
    const sf::Vector2i size = f.land.getTileMap().getNbTile();
    const sf::Vector2i tile{size.x - 1, size.y - 1};
    for (auto _ : state) {
        state.PauseTiming();
        const ecs::entity belt = f.land.createEntity(PresetEntity::BELT);
        f.prepare(belt, tile, Orientation::W_E);
        state.ResumeTiming();
        f.land.buildEntity(belt);
        state.PauseTiming();
        f.land.destroyEntity(belt);
        state.ResumeTiming();
    }
    reportPerE(state);
}

// Destroying one machine with its inserters, a different machine each time.
void BM_DestroyMachine10k(benchmark::State& state) {
    auto& f = factory();
    std::vector<ecs::entity> machines;
    for (const ecs::entity e : f.reg().view<C_RecipeProcessing>())
        machines.push_back(e);
    std::size_t next = 0;
    for (auto _ : state)
        f.land.destroyEntity(machines[next++ % machines.size()]);
    reportPerE(state);
}

// The step benchmark's land at n entities, saved, then reloaded once so that its machines hold the catalogue's
// recipes: the document of that reloaded land, its text, and the land itself.
struct SavedFactory {
    std::unique_ptr<land_support::LandFixture> land;
    nlohmann::json doc;
    std::string text;
};

const SavedFactory& savedFactory(std::size_t n) {
    static std::map<std::size_t, SavedFactory> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    const sf::Vector2i size = land_support::factoryMapSize(n);
    land_support::LandFixture built(size.x, size.y);
    built.land.getRandomGen().seed({1, 2});
    land_support::buildFactory(built, n, 7);
    built.step(3000);
    SavedFactory s;
    s.land = std::make_unique<land_support::LandFixture>(size.x, size.y);
    s.land->land.loadFromJson(land_support::savedDocument(built.land));
    s.doc = s.land->land.getJsonSave();
    s.text = s.doc.dump();
    return cache.emplace(n, std::move(s)).first->second;
}

// Median of five timings of f, in nanoseconds.
double medianNs(const std::function<void()>& f) {
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        const auto start = Clock::now();
        f();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

struct SaveBaselines {
    double parse = 0.0;
    double dump = 0.0;
    double load = 0.0;
    double save = 0.0;
};

// Measured in bulk the first time a benchmark of that size asks, so a filtered run builds no large land.
const SaveBaselines& saveBaselines(std::size_t n) {
    static std::map<std::size_t, SaveBaselines> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    const SavedFactory& s = savedFactory(n);
    SaveBaselines b;
    b.parse = medianNs([&] { benchmark::DoNotOptimize(nlohmann::json::parse(s.text)); });
    b.dump = medianNs([&] { benchmark::DoNotOptimize(s.doc.dump()); });
    b.load = medianNs([&] { s.land->land.loadFromJson(s.doc); });
    b.save = medianNs([&] { benchmark::DoNotOptimize(s.land->land.getJsonSave()); });
    return cache.emplace(n, b).first->second;
}

void reportOver(benchmark::State& state, const char* name, double baselineNs) {
    state.counters[name] = benchmark::Counter(baselineNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

void parseFactory(benchmark::State& state, std::size_t n) {
    const SavedFactory& s = savedFactory(n);
    state.counters["entities"] = static_cast<double>(s.doc["entities"].size());
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(s.text));
}

void dumpFactory(benchmark::State& state, std::size_t n) {
    const SavedFactory& s = savedFactory(n);
    state.counters["bytes"] = static_cast<double>(s.text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.doc.dump());
}

// The whole of loadFromJson on the same land each time: clearing the registry, the ground and every pass.
void loadFactory(benchmark::State& state, std::size_t n) {
    const SavedFactory& s = savedFactory(n);
    for (auto _ : state)
        s.land->land.loadFromJson(s.doc);
    state.counters["entities"] = static_cast<double>(s.land->reg().alive());
    reportOver(state, "per_parse", saveBaselines(n).parse);
    if (n == 20000)
        reportOver(state, "per_10k", saveBaselines(10000).load);
}

void saveFactory(benchmark::State& state, std::size_t n) {
    const SavedFactory& s = savedFactory(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.land->land.getJsonSave());
    reportOver(state, "per_dump", saveBaselines(n).dump);
    if (n == 20000)
        reportOver(state, "per_10k", saveBaselines(10000).save);
}

void BM_ParseFactory10k(benchmark::State& state) {
    parseFactory(state, 10000);
}
void BM_DumpFactory10k(benchmark::State& state) {
    dumpFactory(state, 10000);
}
void BM_LoadFactory10k(benchmark::State& state) {
    loadFactory(state, 10000);
}
void BM_SaveFactory10k(benchmark::State& state) {
    saveFactory(state, 10000);
}
void BM_ParseFactory20k(benchmark::State& state) {
    parseFactory(state, 20000);
}
void BM_DumpFactory20k(benchmark::State& state) {
    dumpFactory(state, 20000);
}
void BM_LoadFactory20k(benchmark::State& state) {
    loadFactory(state, 20000);
}
void BM_SaveFactory20k(benchmark::State& state) {
    saveFactory(state, 20000);
}

} // namespace

BENCHMARK(BM_StepEmptyLand);
BENCHMARK(BM_BeltPathEmpty);
BENCHMARK(BM_BeltPathWaiting)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_StepFactory10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepFactory10kCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkFactory10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildBelt10k)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_DestroyMachine10k)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_ParseFactory10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpFactory10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFactory10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFactory10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFactory20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpFactory20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFactory20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFactory20k)->Unit(benchmark::kMillisecond);

namespace {

double g_emptyDrawNs = 0.0;

// One frame of the land into the texture, waited for so that the GPU's (or the software renderer's) work counts.
void drawFrame(sf::RenderTexture& target, const ecs::registry& reg) {
    target.clear(sf::Color::Black);
    Systems::Render::renderOnTarget(reg, target, ecs::null, sf::seconds(1.f), false, false);
    target.display();
    glFinish();
}

// Made only under a display: a render texture needs one from its construction on.
std::unique_ptr<sf::RenderTexture> prepareTarget(benchmark::State& state, sf::Vector2f landSize) {
    std::unique_ptr<sf::RenderTexture> target;
    if (std::getenv("DISPLAY") != nullptr) {
        target = std::make_unique<sf::RenderTexture>();
        if (!target->create(1600, 900))
            target.reset();
    }
    if (!target) {
        state.SkipWithError("needs a display (xvfb-run)");
        return target;
    }
    target->setView(sf::View(sf::FloatRect(0.f, 0.f, landSize.x, landSize.y)));
    return target;
}

void BM_DrawEmptyLand(benchmark::State& state) {
    const sf::Vector2i size = land_support::factoryMapSize(10000);
    static auto f = std::make_unique<land_support::LandFixture>(size.x, size.y);
    const auto target = prepareTarget(state, f->land.getTileMap().getFullSize());
    if (!target)
        return;
    const auto start = Clock::now();
    for (auto _ : state)
        drawFrame(*target, f->reg());
    g_emptyDrawNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(state.iterations());
}

void BM_DrawFactory10k(benchmark::State& state) {
    auto& f = factory();
    state.counters["entities"] = static_cast<double>(f.reg().alive());
    const auto target = prepareTarget(state, f.land.getTileMap().getFullSize());
    if (!target)
        return;
    const auto start = Clock::now();
    for (auto _ : state)
        drawFrame(*target, f.reg());
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    if (g_emptyDrawNs > 0.0)
        state.counters["per_empty"] = ns / g_emptyDrawNs;
}

} // namespace

BENCHMARK(BM_DrawEmptyLand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFactory10k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Real textures when a display can draw them; the first land made decides.
    if (std::getenv("DISPLAY") != nullptr)
        land_support::prepareDisplayProcess();
    measureEmptyStep();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
