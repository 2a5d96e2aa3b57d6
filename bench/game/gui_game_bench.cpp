// The cost of the game's tile lists and link label, as ratios to a plain loop measured in the same run.
//   build/bench/gui_game_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_B": its time per iteration over the baseline's (copying 200 stacks into a
// vector). Runs from the run folder (pictures, theme, fonts) with the project's item list.

#include "GuiBenchSetup.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Item/ItemType.hpp"

#include <gui/Font.hpp>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_baselineNs = 0.0;

void reportPerB(benchmark::State& state) {
    state.counters["per_B"] = benchmark::Counter(g_baselineNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

// 200 stacks of the first item types, 10 of each.
const std::vector<ItemStack>& stacks() {
    static const std::vector<ItemStack> all = [] {
        std::vector<std::shared_ptr<const ItemType>> types;
        for (const auto& [id, type] : DataLoader::getItemTypes())
            types.push_back(type);
        std::vector<ItemStack> out;
        for (int i = 0; i < 200; ++i)
            out.emplace_back(types[static_cast<std::size_t>(i / 10) % types.size()], static_cast<std::uint32_t>(1 + i));
        return out;
    }();
    return all;
}

Inventory inventory() {
    Inventory inv;
    for (const ItemStack& s : stacks())
        inv.addItem(s);
    return inv;
}

void baselineLoop(std::vector<ItemStack>& out) {
    out.clear();
    for (const ItemStack& s : stacks())
        out.push_back(s);
    benchmark::DoNotOptimize(out.data());
}

void BM_Baseline(benchmark::State& state) {
    std::vector<ItemStack> out;
    out.reserve(200);
    for (auto _ : state)
        baselineLoop(out);
    reportPerB(state);
}

void measureBaseline() {
    std::vector<ItemStack> out;
    out.reserve(200);
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        constexpr int n = 20000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            baselineLoop(out);
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n);
    }
    std::sort(rounds.begin(), rounds.end());
    g_baselineNs = rounds[2];
}

InventoryList::Ptr makeList() {
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {510, 400});
    return list;
}

// A chest refresh: 200 stacks with names turned into tiles and laid out, 10 per row.
void BM_TileListResynchro(benchmark::State& state) {
    auto list = makeList();
    const Inventory inv = inventory();
    for (auto _ : state)
        list->resynchro(list->easyConvertWithConstraint(inv, true));
    reportPerB(state);
}

// One frame of the border colours and the pulse over 200 tiles, a few highlighted.
void BM_TileListUpdateTime(benchmark::State& state) {
    auto list = makeList();
    list->resynchro(list->easyConvertWithConstraint(inventory(), false));
    for (std::size_t i = 0; i < 200; i += 20)
        list->setHighlighted(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(list->updateTime(std::chrono::milliseconds(16)));
    reportPerB(state);
}

// A chat message of 2000 characters with 20 links, wrapped at 400 pixels.
gui::String longMessage() {
    std::string text;
    int link = 0;
    while (text.size() < 1900) {
        text += "some words of the message that run on ";
        if (link < 20 && text.size() > static_cast<std::size_t>(link) * 90) {
            text += "<clickable>[item link " + std::to_string(link) + "]</clickable> ";
            ++link;
        }
    }
    text.resize(2000, 'x');
    return text;
}

void BM_LinkLabelLayout(benchmark::State& state) {
    auto label = LinkTextLabel::create("");
    label->setMaximumTextWidth(400);
    const gui::String text = longMessage();
    for (auto _ : state)
        label->setText(text);
    state.counters["links"] = static_cast<double>(label->getLinkBoxes().size());
    reportPerB(state);
}

BENCHMARK(BM_Baseline);
BENCHMARK(BM_TileListResynchro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileListUpdateTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkLabelLayout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runGuiBench(argc, argv, measureBaseline);
}
