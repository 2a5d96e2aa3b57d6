// The information window's cost in a click's frame, as a ratio to a plain loop measured in the same run.
//   xvfb-run -a build/bench/infowindow_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_B": its time per iteration over the baseline's (copying 200 stacks into a vector).
// BM_InfoWindowChestSelect selects a gold chest of 48 stacks in a 1280 x 720 scene, runs the frame (which draws the
// land), deselects it and runs the next frame; "ms" is the time of that pair (the bound is 5 ms in the optimised
// build); BM_TwoFramesNothingSelected gives the share of the land's own frames. Needs a display: the window's bubble is
// drawn on a canvas.

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Systems/Toolbox.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"

#include <SFML/Graphics/View.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_baselineNs = 0.0;

void reportPerB(benchmark::State& state) {
    state.counters["per_B"] = benchmark::Counter(g_baselineNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

std::vector<ItemStack> someStacks(std::size_t n) {
    std::vector<std::shared_ptr<const ItemType>> types;
    for (const auto& [id, type] : DataLoader::getItemTypes())
        types.push_back(type);
    std::vector<ItemStack> out;
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(types[i % types.size()], static_cast<std::uint32_t>(1 + i % 7));
    return out;
}

void measureBaseline() {
    const std::vector<ItemStack> stacks = someStacks(200);
    std::vector<ItemStack> out;
    out.reserve(200);
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        constexpr int n = 20000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            out.clear();
            for (const ItemStack& s : stacks)
                out.push_back(s);
            benchmark::DoNotOptimize(out.data());
        }
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n);
    }
    std::sort(rounds.begin(), rounds.end());
    g_baselineNs = rounds[2];
}

// The scene of the chest: a gold chest of 48 stacks on a 16 x 10 land, at 1280 x 720.
struct ChestScene {
    ChestScene() {
        client.setBackground(land_support::sceneStartupRoutes());
        land_support::LandFixture land(16, 10);
        ItemTypeMetaData goldChest = land_support::item("CHEST");
        goldChest.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
        auto& inv = land.reg().get<C_ItemContainer>(land.placeItem(goldChest, {2, 2})).m_inv;
        for (const ItemStack& s : someStacks(48))
            inv.addItem(s);
        f.open(land_support::savedDocument(land.land));
        f.scene->resizedEventHandler({1280, 720});
        f.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1280.f, 720.f)));
        chest = f.scene->getTileMap().getEntityAt({2, 2});
    }

    client_support::ScriptedClient client;
    land_support::SceneFixture f{VisitParam{}, {3, -2}, land_support::SelectionWindows::Program};
    ecs::entity chest = ecs::null;
};

const sf::Time frameTime = sf::seconds(1.f / 60.f);

// Select, frame, deselect, frame: the click's work with the land's drawing.
void BM_InfoWindowChestSelect(benchmark::State& state) {
    ChestScene s;
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        s.f.scene->selectEntity(s.chest);
        s.f.frame(frameTime);
        s.f.scene->deselectEntity();
        s.f.frame(frameTime);
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["stacks"] = static_cast<double>(
        s.f.scene->getRegistry().get<C_ItemContainer>(s.chest).m_inv.getItemsWithConstraint().size());
    reportPerB(state);
}
BENCHMARK(BM_InfoWindowChestSelect)->Unit(benchmark::kMillisecond);

// The same two frames with nothing selected: what the land's drawing takes of the figure above.
void BM_TwoFramesNothingSelected(benchmark::State& state) {
    ChestScene s;
    for (auto _ : state) {
        s.f.frame(frameTime);
        s.f.frame(frameTime);
    }
    reportPerB(state);
}
BENCHMARK(BM_TwoFramesNothingSelected)->Unit(benchmark::kMillisecond);

// Six assembling machines selected at once in build mode: the toolbox's bar rebuilt and laid out, as a click
// there does; "ms" per selection.
void BM_ToolboxSelect(benchmark::State& state) {
    client_support::ScriptedClient client;
    client.setBackground(land_support::sceneStartupRoutes());
    land_support::LandFixture land(48, 10);
    for (int i = 0; i < 6; ++i)
        land.place(PresetEntity::BUILDING_ASS, {7 * i, 0});
    land_support::SceneFixture f{VisitParam{}, {3, -2}, land_support::SelectionWindows::Program};
    f.open(land_support::savedDocument(land.land));
    f.scene->resizedEventHandler({1280, 720});
    std::vector<ecs::entity> machines;
    for (const ecs::entity e : f.scene->getRegistry().view<C_RecipeProcessing>())
        machines.push_back(e);
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        f.scene->getToolbox().selectEntities(machines, true);
        f.scene->getToolbox().updatePos(true);
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    f.scene->getToolbox().deselect();
    state.counters["ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["machines"] = static_cast<double>(machines.size());
    reportPerB(state);
}
BENCHMARK(BM_ToolboxSelect)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "infowindow_bench needs a display: run it under xvfb-run\n";
        return 1;
    }
    std::filesystem::current_path(QM_RUN_DIR);
    client_support::loadCatalogue();
    measureBaseline();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
