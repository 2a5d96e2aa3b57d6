// Registry walks against plain vector loops doing the same work, plus a few informational costs.
// The program ends with the ratios of each registry figure to its baseline of the same run.

#include "ecs/registry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Entity counts come from the benchmark's argument, so that no loop's trip count is known at compile time.
constexpr int kEntities = 100'000;

struct Position {
    float x = 0.f;
    float y = 0.f;
};
struct Velocity {
    float x = 0.f;
    float y = 0.f;
};
struct Counter {
    int n = 0;
};
struct Hidden {};
struct Sprite {
    float left = 0.f;
    float top = 0.f;
    float height = 0.f;
};

// One element holds all three components side by side, so the baseline walks a single contiguous
// array.
struct Row {
    Position p;
    Velocity v;
    Counter c;
};

// Both the vector and the registry take their velocities from here, so the two sides add the same
// numbers. For i = 13 the result is {3.0, 0.75}, from 13 % 7 = 6 and 13 % 5 = 3.
Velocity velocityOf(int i) {
    return {static_cast<float>(i % 7) * 0.5f, static_cast<float>(i % 5) * 0.25f};
}

// With hiddenEvery at 0 no entity is tagged, and the test before the modulo also keeps it from
// dividing by zero. With 10, entities 0, 10, 20 and so on get the tag: 10,000 of 100,000.
void fill(ecs::registry& reg, int count, int hiddenEvery = 0) {
    for (int i = 0; i < count; ++i) {
        const ecs::entity e = reg.create();
        reg.emplace<Position>(e, static_cast<float>(i), 0.f);
        reg.emplace<Velocity>(e, velocityOf(i));
        reg.emplace<Counter>(e);
        if (hiddenEvery > 0 && i % hiddenEvery == 0) {
            reg.emplace<Hidden>(e);
        }
    }
}

// Shared by the vector loop and the views, so that their ratio reflects the walk and not a
// difference in the work per entity.
void step(Position& p, const Velocity& v, Counter& c) {
    p.x += v.x;
    p.y += v.y;
    ++c.n;
}

void ThreeComponentsVector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Row> rows(n);
    for (int i = 0; i < n; ++i) {
        rows[i] = Row{{static_cast<float>(i), 0.f}, velocityOf(i), {}};
    }
    for (auto _ : state) {
        for (Row& r : rows) {
            step(r.p, r.v, r.c);
        }
        // Exposing the pointer and then clobbering memory makes the compiler treat the stored rows
        // as read; without the pair it could drop or merge the writes of successive iterations.
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ThreeComponentsView(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ecs::registry reg;
    fill(reg, n);
    for (auto _ : state) {
        // The view is built inside the timed loop, so its construction is part of the figure.
        reg.view<Position, Velocity, Counter>().each([](Position& p, const Velocity& v, Counter& c) { step(p, v, c); });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void OneComponentVector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Position> positions(n);
    for (auto _ : state) {
        for (Position& p : positions) {
            p.x += 1.f;
            p.y += 0.5f;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void OneComponentView(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ecs::registry reg;
    // The entities also hold Velocity and Counter, though only Position is walked.
    fill(reg, n);
    for (auto _ : state) {
        reg.view<Position>().each([](Position& p) {
            p.x += 1.f;
            p.y += 0.5f;
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// 10 % of the entities hold the excluded tag.
void ExcludeView(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ecs::registry reg;
    fill(reg, n, 10);
    for (auto _ : state) {
        reg.view<Position, Velocity, Counter>(ecs::exclude<Hidden>)
            .each([](Position& p, const Velocity& v, Counter& c) { step(p, v, c); });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Every hundredth entity, destroyed one by one or as one range.
template <bool batch> void destroyEveryHundredth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Destroying uses up the registry, so each iteration needs a freshly filled one; building
        // it and choosing the victims stay outside the timing.
        state.PauseTiming();
        ecs::registry reg;
        fill(reg, n);
        // The victims are gathered first, so nothing is destroyed while the view is being
        // iterated.
        std::vector<ecs::entity> victims;
        for (ecs::entity e : reg.view<Counter>()) {
            if (e.index() % 100 == 0) {
                victims.push_back(e);
            }
        }
        state.ResumeTiming();
        // The choice is made at compile time, so the timed section holds no test of the mode.
        if constexpr (batch) {
            reg.destroy(victims.begin(), victims.end());
        } else {
            for (ecs::entity e : victims) {
                reg.destroy(e);
            }
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(reg.alive());
        // The registry's destruction is not part of the figure.
        { ecs::registry gone = std::move(reg); }
        // The timer must be running again here: the next iteration begins by pausing it, and the
        // end of the loop stops it.
        state.ResumeTiming();
    }
}

void Destroy1000(benchmark::State& state) {
    destroyEveryHundredth<false>(state);
}

void DestroyBatch1000(benchmark::State& state) {
    destroyEveryHundredth<true>(state);
}

void SortSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ecs::registry reg;
    // The fixed seed gives the same sequence of positions each time the program runs with the same
    // standard library.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cell(0, 400);
    for (int i = 0; i < n; ++i) {
        reg.emplace<Sprite>(reg.create());
    }
    // Orders by bottom edge, then by left edge. With heights of 96, a sprite at top 0 (bottom 96)
    // comes before one at top 96 (bottom 192). Rows take only 401 values, so with 100,000 sprites
    // the tie-break on left is used often.
    const auto drawOrder = [](const Sprite& a, const Sprite& b) {
        const float bottomA = a.top + a.height;
        const float bottomB = b.top + b.height;
        return bottomA != bottomB ? bottomA < bottomB : a.left < b.left;
    };
    for (auto _ : state) {
        state.PauseTiming();
        // New positions before each sort, untimed; otherwise every iteration after the first would
        // sort an already ordered set.
        reg.view<Sprite>().each([&](Sprite& s) {
            s = Sprite{static_cast<float>(cell(rng)) * 96.f, static_cast<float>(cell(rng)) * 96.f, 96.f};
        });
        state.ResumeTiming();
        reg.sort<Sprite>(drawOrder);
    }
}

BENCHMARK(ThreeComponentsVector)->Arg(kEntities);
BENCHMARK(ThreeComponentsView)->Arg(kEntities);
BENCHMARK(OneComponentVector)->Arg(kEntities);
BENCHMARK(OneComponentView)->Arg(kEntities);
BENCHMARK(ExcludeView)->Arg(kEntities);
// The count is fixed because the library would otherwise choose it from the timed part alone, and
// the much longer untimed fill would be repeated as many times.
BENCHMARK(Destroy1000)->Arg(kEntities)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(DestroyBatch1000)->Arg(kEntities)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(SortSprites)->Arg(kEntities)->Unit(benchmark::kMillisecond)->Iterations(10);

// Console output as usual, and the real times kept for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only plain iteration runs that succeeded, leaving out aggregates such as mean or
    // median, then passes all the runs on so that the usual table is still printed.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // CPU time: the figures stay comparable on a machine shared with other work.
                // With repetitions, the fastest one: the least disturbed by other work.
                const double ns = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
                // The function name carries no argument suffix, so printRatios can look up
                // "SortSprites" as it is. emplace leaves an existing entry alone, hence the
                // separate comparison for the minimum.
                auto [it, added] = m_nanoseconds.emplace(run.run_name.function_name, ns);
                if (!added && ns < it->second) {
                    it->second = ns;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\nRatios of CPU time (registry / baseline, same run):\n");
        ratio("view<A, B, C>().each / vector<struct{A; B; C;}>", "ThreeComponentsView", "ThreeComponentsVector", 3.0);
        ratio("view<A>().each / vector<A>", "OneComponentView", "OneComponentVector", 1.5);
        // A limit of 0 prints the ratio as information, without a verdict.
        ratio("view<A, B, C>(exclude<X>), X on 10 % / vector<struct>", "ExcludeView", "ThreeComponentsVector", 0);
        info("destroy 1,000 of 100,000 entities one by one", "Destroy1000");
        info("destroy 1,000 of 100,000 entities as one range", "DestroyBatch1000");
        info("sort 100,000 sprites", "SortSprites");
    }

private:
    void ratio(const char* what, const std::string& name, const std::string& baseline, double limit) const {
        const auto n = m_nanoseconds.find(name);
        const auto b = m_nanoseconds.find(baseline);
        // A benchmark left out by a filter or ended by an error has no entry, and its line is then
        // skipped. The last test prevents a division by zero.
        if (n == m_nanoseconds.end() || b == m_nanoseconds.end() || b->second <= 0) {
            return;
        }
        // For example, 300,000 ns over 150,000 ns gives 2.00, which is "ok" under a limit of 3.0.
        // A ratio equal to the limit also passes; "ABOVE" is only printed and does not change the
        // exit code.
        const double r = n->second / b->second;
        if (limit > 0) {
            std::printf("  %-58s %6.2f  (limit %.1f: %s)\n", what, r, limit, r <= limit ? "ok" : "ABOVE");
        } else {
            std::printf("  %-58s %6.2f  (information)\n", what, r);
        }
    }

    void info(const char* what, const std::string& name) const {
        const auto n = m_nanoseconds.find(name);
        if (n != m_nanoseconds.end()) {
            // Stored nanoseconds become milliseconds whatever unit the table uses: 2,500,000 ns
            // prints as 2.500 ms.
            std::printf("  %-58s %9.3f ms  (information)\n", what, n->second / 1e6);
        }
    }

    // Lowest CPU time per iteration, in nanoseconds, by benchmark function name.
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever is left counts as unrecognized
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, since the map is filled only while the benchmarks report.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
