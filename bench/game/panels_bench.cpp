// The item windows' costs inside one click's frame, as ratios to a plain toolkit build measured in the same run.
//   build/bench/panels_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_B": its time per iteration over the baseline's (a group of 100 labels added to and
// removed from a 1280 x 720 root). Runs from the run folder (pictures, theme, fonts) with the project's item
// list. Both cases must stay well within a frame (16 ms at 60 frames a second).

#include "GuiBenchSetup.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/RecipeEnum.hpp"

#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>

namespace {

double baselineSeconds = 0.0;

void perBaseline(benchmark::State& state) {
    state.counters["per_B"] = benchmark::Counter(baselineSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

// The manager's root, set to 1280 x 720 in main.
gui::Gui& root() {
    return GuiManager::get().getGui();
}

void hundredLabels() {
    auto group = gui::Group::create();
    for (int i = 0; i < 100; ++i) {
        auto label = gui::Label::create("label");
        label->setPosition({0, static_cast<float>(20 * i)});
        group->add(label);
    }
    root().add(group);
    root().remove(group);
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state)
        hundredLabels();
    perBaseline(state);
}

// The median of five timed rounds, before the cases run.
void measureBaseline() {
    std::array<double, 5> rounds{};
    for (double& round : rounds) {
        constexpr int n = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            hundredLabels();
        round = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    }
    std::sort(rounds.begin(), rounds.end());
    baselineSeconds = rounds[2];
}

// A picker of 4 a row, 400 pixels wide, built and every category unfolded as its rows' clicks do.
void BM_ItemTypePickerUnfoldAll(benchmark::State& state) {
    std::size_t tiles = 0;
    for (auto _ : state) {
        auto picker = ItemTypePicker::create(4);
        picker->setSize({400, 0});
        root().add(picker);
        for (const auto& category : picker->getWidgets()) {
            const auto row = std::dynamic_pointer_cast<gui::Panel>(
                std::dynamic_pointer_cast<gui::Group>(category)->getWidgets().front());
            row->onClick.emit(row.get(), gui::Vector2f(0, 0));
        }
        benchmark::DoNotOptimize(picker->getSize());
        tiles = 0;
        for (const auto& category : picker->getWidgets())
            tiles += std::dynamic_pointer_cast<gui::Group>(
                         std::dynamic_pointer_cast<gui::Group>(category)->getWidgets().back())
                         ->getWidgets()
                         .size();
        root().remove(picker);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    perBaseline(state);
}

// An item creator built and laid out at 80 % of the root, as its openers show it.
void BM_ItemCreatorBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto creator = ItemCreator::create();
        creator->setOrigin(0.5f, 0.5f);
        creator->setPosition({"50%", "50%"});
        creator->setSize({"80%", "80%"});
        root().add(creator);
        benchmark::DoNotOptimize(creator->getSize());
        root().remove(creator);
    }
    perBaseline(state);
}

// The recipe picker over every listed assembling recipe, built and laid out at 80 % of the root as the toolbox
// opens it.
void BM_RecipePickerAll(benchmark::State& state) {
    std::vector<std::shared_ptr<const Recipe>> recipes;
    for (const RecipeEnum r : allRecipes)
        recipes.push_back(DataLoader::getRecipe(r));
    for (auto _ : state) {
        auto picker = RecipePicker<Recipe>::create(recipes);
        picker->setOrigin(0.5f, 0.5f);
        picker->setPosition({"50%", "50%"});
        picker->setSize({"80%", "80%"});
        root().add(picker);
        benchmark::DoNotOptimize(picker->getTiles().back()->getPosition());
        root().remove(picker);
    }
    state.counters["recipes"] = static_cast<double>(recipes.size());
    perBaseline(state);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemTypePickerUnfoldAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemCreatorBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecipePickerAll)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runGuiBench(argc, argv, [] {
        GuiManager::get().getGui().setSize({1280, 720});
        GuiManager::get().getGui().setDrawingUpdatesTime(false);
        measureBaseline();
    });
}
