/*
 * Pins the exact output of the xoroshiro128plus generator and the conversion of its 64-bit outputs
 * to doubles from 0 up to but not including 1. The generator's state is two 64-bit words, and
 * seeding with a saved pair resumes the sequence. The conversion is checked on chosen bit patterns
 * and then over a long run, both against std::uniform_real_distribution. Those comparisons are
 * exact, so they also depend on how the standard library in use builds a double from 64 bits.
 */
#include "Utils/xoroshiro128plus.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace {
using State = std::array<std::uint64_t, 2>;

TEST(Xoroshiro128plus, SeededOneTwoGivesThePublishedSequence) {
    struct Step {
        std::uint64_t output;
        State stateAfter;
    };
    // Each output is the sum of the two state words before the step, modulo 2^64: 1 + 2 = 3, then
    // 16973827 + 412316860416 = 412333834243. The fifth sum passes 2^64 and wraps.
    const Step expected[] = {
        {3u, {16973827u, 412316860416u}},
        {412333834243u, {27305696999505923u, 2332865019294780416u}},
        {2360170716294286339u, {4683743625568546049u, 4612108660391297120u}},
        {9295852285959843169u, {9397761354737331553u, 11846063648846908641u}},
        {2797080929874688578u, {3253323065071847950u, 2766388868101194016u}},
    };
    xoroshiro128plus gen;
    gen.seed({1, 2});
    for (const Step& step : expected) {
        EXPECT_EQ(gen(), step.output);
        EXPECT_EQ(gen.getState(), step.stateAfter);
    }
}

TEST(Xoroshiro128plus, SeedingWithASavedStateContinuesTheSequence) {
    xoroshiro128plus live;
    live.seed({0x123456789abcdefULL, 0xfedcba9876543210ULL});
    for (int i = 0; i < 10; ++i)
        live();
    // The JSON library keeps unsigned 64-bit integers whole; passing through a double would lose
    // low bits and change the sequence.
    const nlohmann::json saved = live.getState();
    ASSERT_TRUE(saved.is_array());

    xoroshiro128plus restored;
    restored.seed(saved.get<State>());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(restored(), live());
}

TEST(Xoroshiro128plus, UnseededStaysZeroAndBoundsAreFullRange) {
    // Shifts, rotations and xors of zero give zero, so a zero state never leaves itself and a seed
    // is needed for useful output.
    xoroshiro128plus gen;
    EXPECT_EQ(gen(), 0u);
    EXPECT_EQ(gen(), 0u);
    EXPECT_EQ(xoroshiro128plus::min(), 0u);
    EXPECT_EQ(xoroshiro128plus::max(), UINT64_MAX);
}

// Gives chosen outputs, so the standard distribution can be compared with the explicit draw.
struct FixedBits {
    using result_type = std::uint64_t;
    std::uint64_t value;
    // The distribution reads min and max to learn how many bits a call gives; with the full 64-bit
    // range one call is enough for a double.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    result_type operator()() const { return value; }
};

struct DrawCase {
    std::uint64_t bits;
    double expected;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << std::hex << c.bits;
}

class UniformDraw : public testing::TestWithParam<DrawCase> {};

TEST_P(UniformDraw, OutputRoundedToDoubleOverTwoToThe64) {
    EXPECT_EQ(uniformRealFromBits(GetParam().bits), GetParam().expected);
    FixedBits fixed{GetParam().bits};
    EXPECT_EQ(std::uniform_real_distribution<double>(0.0, 1.0)(fixed), GetParam().expected);
}

// Equals 1 - 2^-53, the cap that keeps results below 1.
const double belowOne = std::nextafter(1.0, 0.0);

// Doubles just above 2^53 are 2 apart, so 2^53 + 3 is half-way and goes to 2^53 + 4. Just below
// 2^64 they are 2048 apart: UINT64_MAX - 1023 is half-way and rounds up to 2^64, which needs the
// cap, while UINT64_MAX - 1024 rounds down to 2^64 - 2048 and gives belowOne by itself.
INSTANTIATE_TEST_SUITE_P(Bits, UniformDraw,
                         testing::Values(DrawCase{0, 0.0}, DrawCase{1, std::ldexp(1.0, -64)}, DrawCase{1ULL << 63, 0.5},
                                         DrawCase{(1ULL << 53) - 1, std::ldexp(double((1ULL << 53) - 1), -64)},
                                         DrawCase{(1ULL << 53) + 1, std::ldexp(1.0, -11)},
                                         DrawCase{(1ULL << 53) + 3, std::ldexp(1.0, -11) + std::ldexp(1.0, -62)},
                                         // Half-way cases round to the even mantissa.
                                         DrawCase{(1ULL << 63) + (1ULL << 10), 0.5},
                                         DrawCase{(1ULL << 63) + (3ULL << 10), 0.5 + std::ldexp(1.0, -52)},
                                         DrawCase{(1ULL << 63) + (1ULL << 10) + 1, 0.5 + std::ldexp(1.0, -53)},
                                         // Outputs that round up to 2^64 become the largest double below 1.
                                         DrawCase{UINT64_MAX, belowOne}, DrawCase{UINT64_MAX - 1023, belowOne},
                                         DrawCase{UINT64_MAX - 1024, belowOne}, DrawCase{UINT64_MAX - 2048, belowOne}));

// The two generators stay in step only if each draw takes the same number of outputs on both
// sides, so a difference there shows up too.
TEST(UniformDraw, SequenceMatchesTheStandardDistributionOverTheGenerator) {
    xoroshiro128plus explicitGen;
    xoroshiro128plus standardGen;
    explicitGen.seed({0x9e3779b97f4a7c15ULL, 42});
    standardGen.seed({0x9e3779b97f4a7c15ULL, 42});
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double a = drawUniformReal(explicitGen);
        ASSERT_EQ(a, dist(standardGen)) << "draw " << i;
        ASSERT_GE(a, 0.0);
        ASSERT_LT(a, 1.0);
    }
}
} // namespace
