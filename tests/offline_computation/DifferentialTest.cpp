// The jump engine against the frame-by-frame reference, composition of runs, and conservation of items.

#include "OfflineFixture.hpp"

#include "Utils/Logging.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace offline_test;
using offlineLands::LandBuilder;
using offlineLands::ScenarioParams;

namespace {

// Compares what offlineComp::compute returns with reference(), which steps the same save frame by
// frame, and checks properties that need no reference: split runs, item totals, parallel runs and
// cancelling. Saves are compared as dumped text, so a difference in any value or in the order of
// an array counts, while object keys come out sorted. The comparisons sit in EXPECT_TRUE or
// ASSERT_TRUE, so a failure prints the land and span and not two whole saves.
class OfflineDifferential : public OfflineTest {};

TEST_F(OfflineDifferential, ScenarioLandsMatchTheReference) {
    for (const auto& params : scenarioLands()) {
        const auto save = offlineLands::generate(params);
        for (const unsigned frames : {1u, 25u, 1000u, 180000u}) {
            const auto jumped = offlineComp::compute(save, frames);
            EXPECT_TRUE(jumped.dump() == reference(save, frames).dump()) << label(params, frames);
        }
    }
}

// A land and a span, a case each: the reference steps a thousand modules frame by frame.
struct SweepCase {
    std::uint32_t modules;
    unsigned frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SweepCase. The case {100, 25} prints as modules100_S25 where the default would be raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << "modules" << c.modules << "_S" << c.frames;
}

class LargerSizeSweepLands : public OfflineTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(LargerSizeSweepLands, MatchTheReference) {
    const ScenarioParams params{"size_sweep", 1, GetParam().modules};
    auto save = offlineLands::generate(params);
    const unsigned frames = GetParam().frames;
    // A thousand modules make a large save: the reference advances it without a copy, after the jump engine.
    const std::string jumped = offlineComp::compute(save, frames).dump();
    // The save is moved from here, so this must remain its last use.
    EXPECT_TRUE(jumped == reference(std::move(save), frames).dump()) << label(params, frames);
}

std::vector<SweepCase> sweepCases() {
    std::vector<SweepCase> cases;
    for (const std::uint32_t modules : {100u, 1000u})
        for (const unsigned frames : {1u, 25u, 1000u})
            cases.push_back({modules, frames});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OfflineDifferential, LargerSizeSweepLands, ::testing::ValuesIn(sweepCases()));

TEST_F(OfflineDifferential, RandomLandsMatchTheReference) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const auto save = offlineLands::generate({"random", seed});
        // Spans run from 1 to 20000 frames and vary with the seed: seed 1 gives 7920, seed 3 gives
        // 3758.
        const unsigned frames = 1 + static_cast<unsigned>((seed * 7919) % 20000);
        ASSERT_TRUE(offlineComp::compute(save, frames).dump() == reference(save, frames).dump())
            << "random land seed " << seed << ", S " << frames;
    }
}

TEST_F(OfflineDifferential, BeltEntryTakesOneItemEvery25Frames) {
    const auto save = offlineLands::generate({"belt_entry"});
    const auto jumped = offlineComp::compute(save, 1000);
    const auto ref = reference(save, 1000);
    ASSERT_TRUE(jumped.dump() == ref.dump());
    // The first item crosses the 150-frame path in about 150 frames; then one arrives every 25.
    const auto& entities = jumped.at("entities");
    std::size_t sinks = 0;
    for (const auto& entity : entities) {
        // A sink is a chest with an empty queue_outputs, so nothing takes plates out and its count
        // is all that arrived.
        if (!entity.contains("c_item_container") || !entity.at("c_processing").at("queue_outputs").empty())
            continue;
        const auto id = entity.at("c_fromPresetEntity").at("id").get<std::uint32_t>();
        const auto n = countInChest(jumped, id, "IRON_PLATE");
        // The bounds are 32 and 40 plates. The upper one ignores the crossing; the lower one
        // allows 200 frames for it, 50 more than the path takes.
        EXPECT_GE(n, (1000u - 200u) / 25u) << id;
        EXPECT_LE(n, 1000u / 25u) << id;
        ++sinks;
    }
    // Keeps the test from passing when the filter above matches no chest.
    EXPECT_EQ(sinks, 20u);
}

// Each split adds up to 1000 or 180000 frames. The second run knows only the save the first one
// returned, so any state that is not written out, such as a countdown caught halfway, would show
// up as a difference.
TEST_F(OfflineDifferential, RunsCompose) {
    const std::vector<std::pair<unsigned, unsigned>> splits{{1, 999}, {25, 975},   {500, 500},
                                                            {999, 1}, {1, 179999}, {61234, 118766}};
    for (const auto& params : std::vector<ScenarioParams>{
             {"saturating"}, {"logistics"}, {"never_filling"}, {"belt_entry"}, {"random", 11}, {"idle"}}) {
        const auto save = offlineLands::generate(params);
        for (const auto& [a, b] : splits) {
            const auto whole = offlineComp::compute(save, a + b);
            const auto parts = offlineComp::compute(offlineComp::compute(save, a), b);
            EXPECT_TRUE(parts.dump() == whole.dump()) << label(params, a) << " + " << b;
        }
    }
}

// Every item of a logistics land: chests, carried items, balancers and belts.
std::map<std::string, std::uint64_t> totals(const nlohmann::json& save) {
    std::map<std::string, std::uint64_t> sum;
    const auto add = [&sum](const nlohmann::json& itmd, std::uint64_t n) { sum[itmd.dump()] += n; };
    for (const auto& entity : save.at("entities")) {
        if (entity.contains("c_item_container"))
            for (const auto& stack : entity.at("c_item_container").at("inv").at("items"))
                add(stack.at("item_type_meta_data"), stack.at("nb").get<std::uint64_t>());
        // A missing itmd_inside means nothing is being carried; a present one counts as a single
        // item.
        for (const char* key : {"c_inserter", "c_balancer"})
            if (entity.contains(key) && entity.at(key).contains("itmd_inside"))
                add(entity.at(key).at("itmd_inside"), 1);
    }
    for (const auto& path : save.at("belt_paths"))
        if (path.contains("items"))
            for (const auto& onBelt : path.at("items"))
                add(onBelt.at("itmd"), 1);
    return sum;
}

TEST_F(OfflineDifferential, LogisticsConserveItems) {
    for (const std::uint64_t seed : {1, 2, 3}) {
        const auto save = offlineLands::generate({"logistics", seed});
        EXPECT_EQ(totals(offlineComp::compute(save, 180000)), totals(save)) << seed;
    }
}

TEST_F(OfflineDifferential, ConcurrentRunsGiveTheSequentialResults) {
    const std::vector<nlohmann::json> saves{
        offlineLands::generate({"saturating"}), offlineLands::generate({"logistics"}),
        offlineLands::generate({"random", 5}), offlineLands::generate({"never_filling"})};
    std::vector<std::string> sequential;
    for (const auto& save : saves)
        sequential.push_back(offlineComp::compute(save, 100000).dump());
    std::vector<std::future<nlohmann::json>> futures;
    for (const auto& save : saves)
        futures.push_back(std::async(std::launch::async, [&save] { return offlineComp::compute(save, 100000); }));
    for (std::size_t i = 0; i < saves.size(); ++i)
        EXPECT_TRUE(futures[i].get().dump() == sequential[i]) << i;
}

TEST_F(OfflineDifferential, StopFlagCancels) {
    const auto save = offlineLands::generate({"never_filling"});
    std::atomic<bool> stop{false};
    offlineComp::Options options;
    options.stop = &stop;
    // Jumping its periods, this land's week ends within the wait: the plain loop keeps it running.
    options.jumpCycles = false;
    auto running =
        std::async(std::launch::async, [&] { return offlineComp::computeWithStats(save, 30240000, options); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    // get() rethrows what the worker threw. It also waits for the worker to end, so the capture
    // below sees only the second run.
    EXPECT_THROW(running.get(), offlineComp::Cancelled);

    // Set before the call: no iteration runs.
    Logging::Capture capture;
    // The flag is still true from above.
    EXPECT_THROW(offlineComp::computeWithStats(save, 1000, options), offlineComp::Cancelled);
    for (const auto& record : capture.records())
        EXPECT_EQ(record.message.find("nb loops"), std::string::npos);
}

} // namespace
