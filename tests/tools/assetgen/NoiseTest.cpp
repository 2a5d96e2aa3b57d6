/*
 * Checks that periodic noise tiles, that fractal noise stays within 0 and 1 yet varies, and that
 * equal seeds give equal random sequences.
 */
#include "assetgen/Noise.hpp"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

TEST(Noise, PeriodicNoiseEqualsItselfOnePeriodOn) {
    struct Case {
        int period;
        float x, y;
    };
    // The cases include a period that is no power of two and a negative coordinate, where
    // truncating instead of rounding down would break the wrap.
    const Case cases[] = {{4, 0.3f, 0.7f}, {8, 5.5f, 2.25f}, {16, 15.9f, 0.1f}, {3, -1.2f, 7.8f}};
    for (const Case& c : cases) {
        const float p = static_cast<float>(c.period);
        EXPECT_FLOAT_EQ(valueNoise(7, c.x + p, c.y, c.period), valueNoise(7, c.x, c.y, c.period)) << c.period;
        EXPECT_FLOAT_EQ(valueNoise(7, c.x, c.y + p, c.period), valueNoise(7, c.x, c.y, c.period)) << c.period;
        EXPECT_NEAR(fractalNoise(9, c.x + p, c.y + p, 4, c.period), fractalNoise(9, c.x, c.y, 4, c.period), 1e-5f)
            << c.period;
    }
}

TEST(Noise, StaysInRangeAndVaries) {
    // The bounds start reversed, so the first samples pull them into place.
    float lo = 1, hi = 0;
    for (int i = 0; i < 1000; ++i) {
        const float v = fractalNoise(3, i * 0.137f, i * 0.071f, 5);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.f);
    EXPECT_LE(hi, 1.f);
    EXPECT_GT(hi - lo, 0.3f);
}

TEST(Noise, WithoutPeriodItDoesNotRepeat) {
    // The points are 4 apart, a distance at which noise of period 4 would repeat.
    EXPECT_NE(valueNoise(7, 0.5f, 0.5f), valueNoise(7, 4.5f, 0.5f));
}

TEST(Noise, RngIsDeterministicAndInRange) {
    Rng a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        const int v = a.integer(3, 9);
        // Both generators must be called in the same order to stay in step. The integer range
        // includes its upper bound; the float range excludes it.
        EXPECT_EQ(v, b.integer(3, 9));
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 9);
        const float f = a.uniform(-2, 2);
        EXPECT_EQ(f, b.uniform(-2, 2));
        EXPECT_GE(f, -2.f);
        EXPECT_LT(f, 2.f);
    }
}

} // namespace
} // namespace assetgen
