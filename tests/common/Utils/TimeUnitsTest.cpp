/*
 * Fixes the relation between update steps and time at 50 steps per second, or 20 ms each, and
 * checks the conversions both ways and the rates of Throughput. Times and step counts are compared
 * exactly as integers. Nonzero rates are floating-point numbers and get a tolerance.
 */
#include "Utils/Throughput.hpp"
#include "Utils/UPS.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
TEST(TimeUnits, StepIsTwentyMilliseconds) {
    EXPECT_EQ(UPS, 50u);
    EXPECT_EQ(timePerUpdate.asMicroseconds(), 20000);
}

struct FrameTimeCase {
    std::uint32_t nbFrame;
    sf::Int64 microseconds;
};

void PrintTo(const FrameTimeCase& c, std::ostream* os) {
    *os << c.nbFrame << " steps";
}

class NbFrameToTime : public testing::TestWithParam<FrameTimeCase> {};

TEST_P(NbFrameToTime, MultipliesInSixtyFourBits) {
    EXPECT_EQ(nbFrameToTime(GetParam().nbFrame).asMicroseconds(), GetParam().microseconds);
}

// 180000 steps are one hour, 3600000000 us, which is more than a signed 32-bit integer holds. The
// largest count is the extreme case, and its LL suffix keeps the expected product itself from
// being computed in 32 bits.
INSTANTIATE_TEST_SUITE_P(Counts, NbFrameToTime,
                         testing::Values(FrameTimeCase{0, 0}, FrameTimeCase{1, 20000}, FrameTimeCase{50, 1000000},
                                         FrameTimeCase{180000, 3600000000LL},
                                         FrameTimeCase{4294967295u, 4294967295LL * 20000}));

struct CloserCase {
    sf::Int64 microseconds;
    std::uint32_t expected;
};

void PrintTo(const CloserCase& c, std::ostream* os) {
    *os << c.microseconds << " us";
}

class TimeToFrameCloser : public testing::TestWithParam<CloserCase> {};

TEST_P(TimeToFrameCloser, RoundsToNearestStepHalvesUp) {
    EXPECT_EQ(timeToFrameCloser(sf::microseconds(GetParam().microseconds)), GetParam().expected);
}

// 10000 us is half a step and gives 1, and 50.5 steps give 51, so halves go up and not to the even
// number. 29999 us is just under 1.5 steps and stays at 1.
INSTANTIATE_TEST_SUITE_P(Durations, TimeToFrameCloser,
                         testing::Values(CloserCase{0, 0}, CloserCase{10000, 1}, CloserCase{29000, 1},
                                         CloserCase{30000, 2}, CloserCase{29999, 1}, CloserCase{1000000, 50},
                                         CloserCase{1010000, 51}, CloserCase{990000, 50}));

TEST(Throughput, OneItemEveryNSteps) {
    // 6000 steps last 120 s, so one minute holds half an item. The stored value is in items per
    // microsecond, hence 1 / 120e6.
    const Throughput t = nbFrameToThroughput(6000);
    EXPECT_NEAR(static_cast<double>(t.getNbPer(sf::seconds(60))), 0.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(t.getNbPer(sf::seconds(120))), 1.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(t.value), 1.0 / 120e6, 1e-20);
}

TEST(Throughput, CountInADuration) {
    const Throughput perSecond(5, sf::seconds(1));
    EXPECT_NEAR(static_cast<double>(perSecond.getNbPer(sf::milliseconds(20))), 0.1, 1e-12);
    EXPECT_EQ(perSecond.getNbPer(sf::Time::Zero), 0);
    // A negative duration is accepted and gives a negative count.
    EXPECT_NEAR(static_cast<double>(perSecond.getNbPer(sf::seconds(-2))), -10.0, 1e-12);
}

TEST(ThroughputDeathTest, ZeroDurationHasNoRate) {
    EXPECT_DEATH((void)Throughput(1, sf::Time::Zero), "p_t");
}
} // namespace
