#include "Compare.hpp"
#include "live/LiveLands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Every land runs to each of these step counts (the last is one hour).
const std::vector<unsigned> stepCounts{1, 2, 24, 25, 26, 50, 51, 1000, 6001, 60000, 180000};

const json& canonicalOf(const std::string& name) {
    static std::map<std::string, json> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, live_support::canonicalSave(live_support::buildLiveLand(name))).first;
    return it->second;
}

// Runs the live land once through the ascending step counts and compares at each.
void compareAlong(const std::string& land, const json& canonical, const std::vector<unsigned>& counts) {
    live_support::LiveRun run(canonical);
    for (const unsigned steps : counts) {
        run.step(steps - run.stepsDone());
        ASSERT_TRUE(offline_live::sameResult(land, canonical, run));
    }
}

class OfflineLiveTable : public ::testing::TestWithParam<std::string> {};

TEST_P(OfflineLiveTable, OfflineEqualsLiveAtEveryStepCount) {
    compareAlong(GetParam(), canonicalOf(GetParam()), stepCounts);
}

INSTANTIATE_TEST_SUITE_P(Lands, OfflineLiveTable, ::testing::ValuesIn(live_support::liveLandNames()),
                         [](const auto& info) { return info.param; });

// A hundred seeded lands in ten blocks, so that the blocks run side by side.
class OfflineLiveRandom : public ::testing::TestWithParam<int> {};

TEST_P(OfflineLiveRandom, SeededLandsAgree) {
    const auto block = static_cast<std::uint64_t>(GetParam());
    for (std::uint64_t seed = 10 * block + 1; seed <= 10 * block + 10; ++seed) {
        const json canonical = live_support::canonicalSave(live_support::randomLiveLand(seed));
        std::vector<unsigned> counts = stepCounts;
        std::mt19937_64 gen(seed);
        counts.push_back(std::uniform_int_distribution<unsigned>(180001, 200000)(gen));
        compareAlong("random, seed " + std::to_string(seed), canonical, counts);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OfflineLiveRandom, ::testing::Range(0, 10));

// A canonical save reads back as itself, and the live loader kept every entity and path the builder made.
TEST(OfflineLiveCanonical, CanonicalSavesAreFixedPoints) {
    std::vector<std::pair<std::string, json>> raws;
    for (const auto& name : live_support::liveLandNames())
        raws.emplace_back(name, live_support::buildLiveLand(name));
    for (std::uint64_t seed : {1u, 2u, 3u})
        raws.emplace_back("random:" + std::to_string(seed), live_support::randomLiveLand(seed));
    for (const auto& [name, raw] : raws) {
        SCOPED_TRACE(name);
        const json canonical = live_support::canonicalSave(raw);
        EXPECT_EQ(canonical.at("entities").size(), raw.at("entities").size());
        EXPECT_EQ(canonical.at("belt_paths").size(), raw.at("belt_paths").size());
        const auto d = live_support::firstDifference(live_support::normalise(live_support::liveAdvance(canonical, 0)),
                                                     live_support::normalise(canonical));
        EXPECT_FALSE(d) << d->pointer << ": " << d->left << " / " << d->right;
    }
}

// Stepping on after a save goes where a fresh load of that save goes.
TEST(OfflineLiveCanonical, ASaveBetweenStepsChangesNothing) {
    const json& canonical = canonicalOf("belt_shared_ends");
    live_support::LiveRun run(canonical);
    run.step(3000);
    const json middle = run.save();
    run.step(3001);
    const json continued = live_support::normalise(run.save());
    for (const json& fresh : {live_support::liveAdvance(middle, 3001), live_support::liveAdvance(canonical, 6001)}) {
        const auto d = live_support::firstDifference(continued, live_support::normalise(fresh));
        EXPECT_FALSE(d) << d->pointer << ": " << d->left << " / " << d->right;
    }
}

std::uint64_t itemsIn(const json& save, std::uint32_t id) {
    for (const auto& e : save.at("entities"))
        if (e.at("c_fromPresetEntity").at("id") == id) {
            std::uint64_t n = 0;
            for (const auto& stack : e.at("c_item_container").at("inv").at("items"))
                n += stack.at("nb").get<std::uint64_t>();
            return n;
        }
    throw std::logic_error("no chest " + std::to_string(id));
}

// The feeder's cooldown of 10 is shorter than the belt's entry spacing: 25 frames per item on both sides.
TEST(OfflineLiveBeltEntry, BothSidesDeliverOneItemPer25Frames) {
    const json& canonical = canonicalOf("belt_entry");
    std::uint32_t source = 0;
    for (const auto& e : canonical.at("entities"))
        if (e.contains("c_item_container")) {
            source = e.at("c_fromPresetEntity").at("id").get<std::uint32_t>();
            break;
        }
    const std::uint64_t start = itemsIn(canonical, source);
    for (const unsigned steps : {1000u, 2000u}) {
        const std::uint64_t live = start - itemsIn(live_support::liveAdvance(canonical, steps), source);
        const std::uint64_t offline = start - itemsIn(offlineComp::compute(canonical, steps), source);
        EXPECT_EQ(live, offline) << steps;
        EXPECT_NEAR(static_cast<double>(live), steps / 25.0, 1.0) << steps;
    }
}

} // namespace
