// The offline computation on generated lands. For each scenario and step count: the jump engine, and the
// frame-by-frame reference ("/reference") whose output hash must equal the jump engine's.
// Against the live factory ("<land>/S:<S>" and "<land>/S:<S>/live" on lands built live): the offline engine
// and the live land stepped frame by frame from the same canonical save; both labels are the hash of the
// normalised result, and the live case reports live_over_offline.
// Counters: setup_us, loop_us, writeback_us, nb_loop, loops_per_step, ns_per_iteration, ns_per_visit,
// last_frame_before_jump_to_end, peak_heap_bytes, allocations, save_bytes; the label is the output hash.

#include "OfflineLands.hpp"
#include "land/LandFixture.hpp"
#include "live/LiveLands.hpp"
#include "live/LiveStepper.hpp"
#include "offline.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <tuple>

// ---- counting allocator ----

namespace {

// These four are constant-initialised, so operator new can use them even when it is called before
// main, while other globals are being built.
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_allocations{0};
// Bytes taken minus bytes released since counting began. It is signed because a block from before
// the start may be freed during the count: freeing 64 such bytes first gives -64.
std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};

void* countedAlloc(std::size_t size) {
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        // fetch_add returns the old value, so the size is added once more to get the new total:
        // 100 before plus 32 gives 132. The usable size is counted, not the requested one, because
        // countedFree can ask for the same number again.
        const auto now =
            g_current.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
            static_cast<std::int64_t>(malloc_usable_size(p));
        auto peak = g_peak.load(std::memory_order_relaxed);
        // A failed exchange reloads peak with the value another thread stored. The loop ends when
        // this total is written or a peak at least as high is already there.
        while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void countedFree(void* p) noexcept {
    if (!p)
        return;
    // The size has to be read before std::free, after which the block may no longer be queried.
    if (g_counting.load(std::memory_order_relaxed))
        g_current.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

// The flag is set last, so counting starts from zeroed totals.
void startCounting() {
    g_allocations = 0;
    g_current = 0;
    g_peak = 0;
    g_counting = true;
}

void stopCounting() {
    g_counting = false;
}

// The library calls Start and Stop around a run made for memory figures. runCase uses the same
// totals and restarts them in its loop, so for its cases the result describes the last computation
// only; the live cases do not, so their whole run is counted.
class CountingMemoryManager : public benchmark::MemoryManager {
public:
    void Start() override { startCounting(); }
    // The pointer and the reference form are both present and lead to the same code.
    void Stop(Result* result) override { Stop(*result); }
    void Stop(Result& result) override {
        stopCounting();
        result.num_allocs = g_allocations;
        result.max_bytes_used = g_peak;
    }
};

} // namespace

// Replaces the global operator for the whole program. Whatever the forms of new below take comes
// from malloc, so each matching form of delete must end in std::free.
void* operator new(std::size_t size) {
    return countedAlloc(size);
}
void* operator new[](std::size_t size) {
    return countedAlloc(size);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
// The size passed in is not needed, since countedFree asks the allocator for it.
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

// ---- cases ----

namespace {

// Lengths in steps, at 50 steps a second: 3600 * 50 = 180000. A day is 24 of these and a week 7
// days.
constexpr unsigned hour = 180000;
constexpr unsigned day = 4320000;
constexpr unsigned week = 30240000;

using LandKey = std::tuple<std::string, std::uint32_t, offlineLands::Phases>;

const nlohmann::json& land(const offlineLands::ScenarioParams& params) {
    // A map never moves its elements, so the returned reference stays valid while other lands are
    // added. Each land is generated on first use, which runCase does before its timed loop.
    static std::map<LandKey, nlohmann::json> cache;
    const LandKey key{params.name, params.modules, params.phases};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, offlineLands::generate(params)).first;
    return it->second;
}

// The jump engine's hash of a land and S, computed once.
const std::string& jumpHash(const offlineLands::ScenarioParams& params, unsigned steps) {
    static std::map<std::pair<LandKey, unsigned>, std::string> cache;
    const auto key = std::make_pair(LandKey{params.name, params.modules, params.phases}, steps);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, offlineLands::outputHash(offlineComp::compute(land(params), steps))).first;
    return it->second;
}

// Jump turns on jumpCycles, Reference turns on stepEveryFrame, and NoJump leaves both off.
enum class Mode { Jump, NoJump, Reference };

void runCase(benchmark::State& state, offlineLands::ScenarioParams params, unsigned steps, Mode mode) {
    const auto& save = land(params);
    // True for NoJump as well, so both slower modes are checked against the jump engine's hash.
    const bool referenceMode = mode != Mode::Jump;
    offlineComp::Options options;
    options.stepEveryFrame = mode == Mode::Reference;
    options.jumpCycles = mode == Mode::Jump;
    offlineComp::Result result;
    std::int64_t allocations = 0;
    std::int64_t peak = 0;
    for (auto _ : state) {
        // Only the computation is counted. Each pass starts again from zero and overwrites the two
        // copies, so the last pass is reported.
        startCounting();
        // From the second pass on, the assignment also frees the previous result while counting is
        // on. That lowers the running total but not the peak already reached.
        result = offlineComp::computeWithStats(save, steps, options);
        stopCounting();
        allocations = g_allocations;
        peak = g_peak;
        benchmark::DoNotOptimize(result.save);
    }
    const auto hash = offlineLands::outputHash(result.save);
    // In Jump mode the first test fails and jumpHash is not called. On a mismatch the function
    // leaves before any counter is set, so no figures stand beside a wrong result.
    if (referenceMode && hash != jumpHash(params, steps)) {
        state.SkipWithError(("hash " + hash + " differs from the jump engine's " + jumpHash(params, steps)).c_str());
        return;
    }
    const auto& s = result.stats;
    const double visits = static_cast<double>(s.nbObjects() + s.nbQueueEntries);
    state.counters["setup_us"] = static_cast<double>(s.setup);
    state.counters["loop_us"] = static_cast<double>(s.loop);
    state.counters["writeback_us"] = static_cast<double>(s.writeBack);
    state.counters["nb_loop"] = s.nbLoop;
    // 0.01 means that an iteration covers 100 steps on average.
    state.counters["loops_per_step"] = static_cast<double>(s.nbLoop) / steps;
    // The loop time is in microseconds, hence the 1000: 2000 us over 500 iterations are 4000 ns
    // each, and with 100 visits per iteration 40 ns a visit. The tests for zero avoid a division
    // by it.
    state.counters["ns_per_iteration"] = s.nbLoop ? 1000.0 * static_cast<double>(s.loop) / s.nbLoop : 0.0;
    state.counters["ns_per_visit"] =
        s.nbLoop && visits > 0 ? 1000.0 * static_cast<double>(s.loop) / (s.nbLoop * visits) : 0.0;
    state.counters["last_frame_before_jump_to_end"] = s.lastFrameBeforeJumpToEnd;
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["save_bytes"] = static_cast<double>(result.save.dump().size());
    state.counters["objects"] = static_cast<double>(s.nbObjects());
    state.counters["groups"] = s.nbGroups;
    state.counters["periods_found"] = s.periodsFound;
    state.counters["periods_jumped"] = static_cast<double>(s.periodsJumped);
    state.SetLabel(hash);
}

// "<name>/S:<S>" jumps whole periods; "/nojump" is the plain loop and "/reference" steps frame by frame, both
// with the jump's hash.
void add(const std::string& name, const offlineLands::ScenarioParams& params, unsigned steps, bool withReference,
         bool withNoJump = false) {
    const std::string base = name + "/S:" + std::to_string(steps);
    // The library keeps its own copies of the name and the arguments, because the case runs long
    // after the caller's temporaries are gone.
    benchmark::RegisterBenchmark(base.c_str(), runCase, params, steps, Mode::Jump)->Unit(benchmark::kMillisecond);
    if (withNoJump)
        benchmark::RegisterBenchmark((base + "/nojump").c_str(), runCase, params, steps, Mode::NoJump)
            ->Unit(benchmark::kMillisecond);
    // A single pass, since a week means stepping through about 30 million frames.
    if (withReference)
        benchmark::RegisterBenchmark((base + "/reference").c_str(), runCase, params, steps, Mode::Reference)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

// ---- against the live factory ----

const nlohmann::json& liveCanonical(const std::string& name) {
    // Filled on first use, so a live land is built only when one of its cases runs.
    static std::map<std::string, nlohmann::json> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, live_support::canonicalSave(live_support::buildLiveLand(name))).first;
    return it->second;
}

struct OfflineRun {
    std::string hash;
    double seconds = 0;
};

// The offline engine on a live land, timed once; shared by the pair's two cases.
const OfflineRun& offlineRun(const std::string& name, unsigned steps) {
    static std::map<std::pair<std::string, unsigned>, OfflineRun> cache;
    const auto key = std::make_pair(name, steps);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // runLiveCase has already fetched the save, so liveCanonical is a plain lookup here and
        // building the land does not enter the time. Hashing comes after the clock is read.
        const auto start = std::chrono::steady_clock::now();
        const nlohmann::json out = offlineComp::compute(liveCanonical(name), steps);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        it =
            cache.emplace(key, OfflineRun{offlineLands::outputHash(live_support::normalise(out)), taken.count()}).first;
    }
    return it->second;
}

void runLiveCase(benchmark::State& state, std::string name, unsigned steps, bool live) {
    const nlohmann::json& save = liveCanonical(name);
    nlohmann::json out;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        out = live ? live_support::liveAdvance(save, steps) : offlineComp::compute(save, steps);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        seconds = taken.count();
        benchmark::DoNotOptimize(out);
    }
    const std::string hash = offlineLands::outputHash(live_support::normalise(out));
    // With live set this compares two engines; without it, two separate runs of the offline
    // engine, which shows that its result is repeatable.
    const OfflineRun& offline = offlineRun(name, steps);
    if (hash != offline.hash) {
        state.SkipWithError(("hash " + hash + " differs from the offline engine's " + offline.hash).c_str());
        return;
    }
    state.counters["seconds"] = seconds;
    // 12 s live against 0.03 s offline gives 400.
    if (live)
        state.counters["live_over_offline"] = seconds / offline.seconds;
    state.SetLabel(hash);
}

void addLive(const std::string& name, unsigned steps) {
    const std::string base = name + "/S:" + std::to_string(steps);
    benchmark::RegisterBenchmark(base.c_str(), runLiveCase, name, steps, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/live").c_str(), runLiveCase, name, steps, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

void registerAll() {
    using offlineLands::Phases;
    // The last value is the largest an unsigned 32-bit number can hold. It is above a week, so it
    // gets no frame-by-frame reference.
    for (const unsigned steps : {hour, week, 4294967295u})
        add("idle", {"idle"}, steps, steps <= week, true);
    for (const unsigned steps : {hour, day, week})
        add("saturating", {"saturating"}, steps, true, true);
    add("busy_day", {"busy_day"}, day, true);
    add("busy_day", {"busy_day"}, week, false, true);
    for (const unsigned steps : {hour, day, week})
        add("never_filling", {"never_filling"}, steps, true, true);
    for (const char* steady : {"steady_then_full", "coprime", "belt_loop", "long_transient"})
        add(steady, {steady}, week, true, true);
    add("logistics", {"logistics"}, week, false, true);
    add("belt_entry", {"belt_entry"}, week, false, true);
    add("size_sweep/10/random/week", {"size_sweep", 1, 10, Phases::Random}, week, false, true);
    // Four sizes in two phase settings make eight cases; only 1 and 10 copies also get the slow
    // reference.
    for (const std::uint32_t copies : {1u, 10u, 100u, 1000u})
        for (const auto phases : {Phases::Random, Phases::Aligned})
            add("size_sweep/" + std::to_string(copies) + (phases == Phases::Random ? "/random" : "/aligned"),
                {"size_sweep", 1, copies, phases}, day, copies <= 10);
    // With one step there is next to no loop, so the time is mostly setup and its growth with the
    // number of inserters shows.
    for (const std::uint32_t inserters : {1000u, 2000u, 4000u, 8000u})
        add("queues_setup/" + std::to_string(inserters), {"queues_setup", 1, inserters}, 1, true);
    add("belt_entry", {"belt_entry"}, hour, true);
    for (const unsigned steps : {hour, week})
        addLive("saturating_live", steps);
    for (const unsigned steps : {day, week})
        addLive("busy_live", steps);
}

} // namespace

int main(int argc, char** argv) {
    // The catalogue, and the run folder and headless textures the live lands need.
    land_support::prepareProcess();
    registerAll();
    CountingMemoryManager memoryManager;
    benchmark::RegisterMemoryManager(&memoryManager);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The manager is a local of main, so the library must let go of it while it still exists.
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
