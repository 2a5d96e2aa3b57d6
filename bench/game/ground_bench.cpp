// The cost of building a land's ground geometry, once per land at load: the six fade layers of a mixed map, and
// a map of one kind (tiles only), each reported as "per_plain": its time over a plain loop writing six vertices
// per tile into a vector, measured in the same run.
//   build/bench/ground_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]

#include "Map/GroundVertices.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int side = 256;

using Grid = std::vector<std::vector<TileEnum>>;

// Patches of 4 x 4 tiles of random kinds, so that every layer has borders and corners.
Grid mixedGrid() {
    xoroshiro128plus gen;
    gen.seed({7, 11});
    Grid grid(side, std::vector<TileEnum>(side, TileEnum::GRASS));
    for (int r = 0; r < side; r += 4)
        for (int c = 0; c < side; c += 4) {
            const TileEnum kind = allTiles[gen.next() % allTiles.size()];
            for (int y = r; y < r + 4; ++y)
                for (int x = c; x < c + 4; ++x)
                    grid[y][x] = kind;
        }
    return grid;
}

double g_plainNs = 0.0;

std::size_t plainLoop(const Grid& grid) {
    std::vector<sf::Vertex> out;
    for (std::size_t r = 0; r < grid.size(); ++r)
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            const sf::Vector2f p(static_cast<float>(c) * 96.f, static_cast<float>(r) * 96.f);
            for (int k = 0; k < 6; ++k)
                out.emplace_back(p, sf::Color::White, p);
        }
    return out.size();
}

void reportPerPlain(benchmark::State& state) {
    state.counters["per_plain"] = benchmark::Counter(g_plainNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_PlainLoop(benchmark::State& state) {
    const Grid grid(side, std::vector<TileEnum>(side, TileEnum::GRASS));
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoop(grid));
}

void BM_GroundOneKind(benchmark::State& state) {
    const Grid grid(side, std::vector<TileEnum>(side, TileEnum::GRASS));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildGroundVertices(grid, TileEnum::GRASS, TileFade{nullptr, 30.f}));
    reportPerPlain(state);
}

void BM_GroundSixLayersMixed(benchmark::State& state) {
    const Grid grid = mixedGrid();
    std::size_t vertices = 0;
    for (auto _ : state)
        for (const TileEnum kind : allTiles) {
            const GroundVertices lists = buildGroundVertices(grid, kind, TileFade{nullptr, 30.f});
            vertices = lists.main.size();
            benchmark::DoNotOptimize(vertices);
        }
    reportPerPlain(state);
}

// The baseline: the median of five bulk timings of the plain loop.
void measurePlain() {
    const Grid grid(side, std::vector<TileEnum>(side, TileEnum::GRASS));
    benchmark::DoNotOptimize(plainLoop(grid));
    std::array<double, 5> runs{};
    for (double& run : runs) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(plainLoop(grid));
        run = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / 5.0;
    }
    std::sort(runs.begin(), runs.end());
    g_plainNs = runs[2];
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundOneKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundSixLayersMixed)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    measurePlain();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
