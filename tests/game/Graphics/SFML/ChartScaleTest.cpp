// The chart's ticks and its data-to-pixel mapping, without a font or a display.
#include "Graphics/SFML/ChartScale.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The chart's own accumulation, for comparison: y += step in single precision.
std::vector<float> accumulate(float ymin, float ymax, float step) {
    std::vector<float> ticks;
    // Would not end for a step of 0 or one too small to change y, so it is called only for rows
    // that expect no warning.
    for (float y = ymin; y <= ymax; y += step)
        ticks.push_back(y);
    return ticks;
}

// Each comparison adds 0 or 1, so records of other levels are passed over.
std::size_t warnings(const Logging::Capture& capture) {
    std::size_t count = 0;
    for (const Logging::Record& record : capture.records())
        count += record.level == Logging::Level::Warning;
    return count;
}

TEST(ChartScale, TicksFollowTheSinglePrecisionAccumulation) {
    struct Row {
        std::string name;
        float ymin, ymax, step;
        std::size_t count;
        std::size_t warnings;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The priceAxes row is the fractionalSteps row times 37, which can round differently in single
    // precision.
    const float b = 37.f;
    // Unusable bounds or steps give no ticks and one warning, while equal or reversed bounds give
    // none silently. In stepTooSmall, 16777216 is 2^24, where neighbouring floats are 2 apart:
    // adding 1 changes nothing, so only the first tick is kept. A range of 1e6 by 1 is cut at 1000
    // ticks.
    const Row rows[] = {
        {"defaultAxes", 0, 10, 1, 11, 0},
        {"priceAxes", 0.2f * b, 5.5f * b, 0.53f * b, accumulate(0.2f * b, 5.5f * b, 0.53f * b).size(), 0},
        {"fractionalSteps", 0.2f, 5.5f, 0.53f, accumulate(0.2f, 5.5f, 0.53f).size(), 0},
        {"stepZero", 0, 10, 0, 0, 1},
        {"stepNegative", 0, 10, -1, 0, 1},
        {"stepNaN", 0, 10, nan, 0, 1},
        {"stepInfinite", 0, 10, inf, 0, 1},
        {"ymaxInfinite", 0, inf, 1, 0, 1},
        {"yminNaN", nan, 10, 1, 0, 1},
        {"equalBounds", 5, 5, 1, 0, 0},
        {"yminAboveYmax", 10, 0, 1, 0, 0},
        {"stepTooSmall", 16777216.f, 16777300.f, 1, 1, 1},
        {"tooManyTicks", 0, 1e6f, 1, 1000, 1},
        {"stepBeyondRange", 0, 10, 100, 1, 0},
    };
    for (const Row& row : rows) {
        // A new capture for each row keeps one row's warnings out of the next row's count.
        Logging::Capture capture;
        const std::vector<float> ticks = ChartScale::tickValues(row.ymin, row.ymax, row.step);
        EXPECT_EQ(ticks.size(), row.count) << row.name;
        EXPECT_EQ(warnings(capture), row.warnings) << row.name;
        // Where the plain loop ends, the ticks are exactly its values, the rounding at ymax included.
        if (row.warnings == 0 && row.count > 0) {
            // Exact equality is right here, as the same additions in the same order give the same
            // floats. equalBounds is kept out by its count: the plain loop would yield one tick
            // there.
            EXPECT_EQ(ticks, accumulate(row.ymin, row.ymax, row.step)) << row.name;
        }
    }
    const std::vector<float> defaults = ChartScale::tickValues(0, 10, 1);
    EXPECT_EQ(defaults.front(), 0.f);
    EXPECT_EQ(defaults.back(), 10.f);
    // 0.2 to 5.5 by 0.53: the accumulated value before 5.5 decides whether a tick falls on it.
    const std::vector<float> prices = ChartScale::tickValues(0.2f, 5.5f, 0.53f);
    EXPECT_EQ(prices.front(), 0.2f);
    // On paper 0.2 + 10 x 0.53 is exactly 5.5, so rounding alone decides between 10 and 11 ticks.
    // These two bounds hold either way.
    EXPECT_LE(prices.back(), 5.5f);
    EXPECT_GT(prices.back() + 0.53f, 5.5f);
}

TEST(ChartScale, MappingPutsTheAxesInsideTheMargin) {
    // Three per cent of the shorter side fits both cases: 300 gives 9 and 100 gives 3.
    EXPECT_FLOAT_EQ(ChartScale::tickSize({400, 300}), 9.f);
    EXPECT_FLOAT_EQ(ChartScale::tickSize({100, 500}), 3.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        std::string name;
        sf::Vector2f point, origin;
        float xmax, ymax;
        sf::Vector2f expected;
    };
    // With a margin of 42 in a 400 x 300 window, the axes span 316 x 216 pixels and y grows
    // upwards. The point (5, 5) of 10 gives x = 42 + 158 = 200 and y = 258 - 108 = 150. The origin
    // is added as a plain offset, and values beyond the maxima are not clamped. A maximum of 0,
    // NaN or infinity puts that coordinate at the start of its axis.
    const Row rows[] = {
        {"corner", {0, 0}, {0, 0}, 10, 10, {42, 258}},
        {"maxima", {10, 10}, {0, 0}, 10, 10, {358, 42}},
        {"middle", {5, 5}, {0, 0}, 10, 10, {200, 150}},
        {"movedOrigin", {10, 0}, {100, 20}, 10, 10, {458, 278}},
        {"beyondMaxima", {20, -10}, {0, 0}, 10, 10, {674, 474}},
        {"xmaxZero", {3, 10}, {0, 0}, 0, 10, {42, 42}},
        {"ymaxZero", {10, 3}, {0, 0}, 10, 0, {358, 258}},
        {"bothZero", {0, 0}, {0, 0}, 0, 0, {42, 258}},
        {"ymaxNaN", {10, 3}, {0, 0}, 10, nan, {358, 258}},
        {"xmaxInfinite", {3, 10}, {0, 0}, inf, 10, {42, 42}},
    };
    for (const Row& row : rows) {
        const sf::Vector2f got = ChartScale::coordToWindow(row.point, row.origin, {400, 300}, 42, row.xmax, row.ymax);
        // NaN equals nothing, so a NaN leaking out of the special maxima would fail here.
        EXPECT_FLOAT_EQ(got.x, row.expected.x) << row.name;
        EXPECT_FLOAT_EQ(got.y, row.expected.y) << row.name;
    }
}

} // namespace
