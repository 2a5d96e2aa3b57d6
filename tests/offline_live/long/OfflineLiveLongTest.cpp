#include "Compare.hpp"
#include "live/LiveLands.hpp"

#include <gtest/gtest.h>

namespace {

class OfflineLiveDay : public ::testing::TestWithParam<std::string> {};

// One day of the factory mixes, offline and live from the same canonical save.
TEST_P(OfflineLiveDay, OfflineEqualsLiveAfterOneDay) {
    const nlohmann::json canonical = live_support::canonicalSave(live_support::buildLiveLand(GetParam()));
    live_support::LiveRun run(canonical);
    run.step(4320000);
    EXPECT_TRUE(offline_live::sameResult(GetParam(), canonical, run));
}

INSTANTIATE_TEST_SUITE_P(Lands, OfflineLiveDay, ::testing::Values("saturating_live", "busy_live"),
                         [](const auto& info) { return info.param; });

} // namespace
