/*
 * Pins the exact texts produced for durations, numbers and vectors, and the pieces split()
 * returns. Durations and splits are table-driven: one TEST_P body runs for each row, and a PrintTo
 * overload makes a failing row readable. A change of format therefore means changing rows, not
 * test bodies.
 */
#include "Utils/FunctionToString.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {
struct DurationCase {
    sf::Int64 microseconds;
    const char* all;
    const char* bigger;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DurationCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.microseconds << " us";
}

class DurationText : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, FullAndShortForms) {
    const sf::Time t = sf::microseconds(GetParam().microseconds);
    EXPECT_EQ(timeToStringAll(t), GetParam().all);
    EXPECT_EQ(timeToStringBigger(t), GetParam().bigger);
}

// The 64-bit type matters: 90'000 * s is 90,000,000,000, too large for a 32-bit int.
constexpr sf::Int64 s = 1'000'000;

// Below one second, milliseconds are cut: 999'999 us is "999ms". From 1 s to under 10 s the full
// form rounds to two decimals while the short form cuts, so 9'999'000 us reads "10.00s" and "9s".
// From 10 s on both use whole units, and a negative duration carries one leading minus. The
// largest Int64 is 9,223,372,036,854 whole seconds, which is 2562047788 h with 54 s left.
INSTANTIATE_TEST_SUITE_P(
    Durations, DurationText,
    testing::Values(DurationCase{0, "0ms", "0ms"}, DurationCase{500, "0ms", "0ms"},
                    DurationCase{999'999, "999ms", "999ms"}, DurationCase{20'000, "20ms", "20ms"},
                    DurationCase{1 * s, "1.00s", "1s"}, DurationCase{1'500'000, "1.50s", "1s"},
                    DurationCase{3'250'000, "3.25s", "3s"}, DurationCase{9'999'000, "10.00s", "9s"},
                    DurationCase{10 * s, "10s", "10s"}, DurationCase{59 * s, "59s", "59s"},
                    DurationCase{60 * s, "1m 0s", "1m"}, DurationCase{61 * s, "1m 1s", "1m"},
                    DurationCase{3599 * s, "59m 59s", "59m"}, DurationCase{3600 * s, "1h 0m 0s", "1h"},
                    DurationCase{3725 * s, "1h 2m 5s", "1h"}, DurationCase{90'000 * s, "25h 0m 0s", "25h"},
                    DurationCase{-1'500'000, "-1.50s", "-1s"}, DurationCase{-61 * s, "-1m 1s", "-1m"},
                    DurationCase{-20'000, "-20ms", "-20ms"},
                    // The ends of the range: whole units, never a wrapped or cut count.
                    DurationCase{59'999'999, "59s", "59s"},
                    DurationCase{std::numeric_limits<sf::Int64>::max(), "2562047788h 0m 54s", "2562047788h"},
                    DurationCase{std::numeric_limits<sf::Int64>::min(), "-2562047788h 0m 54s", "-2562047788h"}));

TEST(NumberText, FixedNotationWithNDecimals) {
    EXPECT_EQ(to_string_with_precision(2.0f, 2), "2.00");
    EXPECT_EQ(to_string_with_precision(3.14159f, 2), "3.14");
    EXPECT_EQ(to_string_with_precision(2.0f, 0), "2");
    EXPECT_EQ(to_string_with_precision(10.f, 1), "10.0");
    EXPECT_EQ(to_string_with_precision(-0.125f, 1), "-0.1");
}

TEST(NumberText, VectorTexts) {
    EXPECT_EQ(vector2iToString({3, -4}), "[3, -4]");
    // Floats inside a vector have six decimals; there is no precision argument here.
    EXPECT_EQ(vector2fToString({1.5f, 2.f}), "[1.500000, 2.000000]");
    EXPECT_EQ(vector2fToString({-0.25f, 1e6f}), "[-0.250000, 1000000.000000]");
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << "'" << c.text << "' at '" << c.delimiter << "'";
}

class SplitText : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitText, PiecesBetweenDelimiters) {
    EXPECT_EQ(split(GetParam().text, GetParam().delimiter), GetParam().pieces);
}

// A text with n delimiters gives n + 1 pieces: "a,,b" gives three and "7" gives one.
INSTANTIATE_TEST_SUITE_P(Texts, SplitText,
                         testing::Values(SplitCase{"12,-3", ",", {"12", "-3"}}, SplitCase{"12,", ",", {"12", ""}},
                                         SplitCase{",5", ",", {"", "5"}}, SplitCase{"7", ",", {"7"}},
                                         SplitCase{"", ",", {""}}, SplitCase{"a,,b", ",", {"a", "", "b"}},
                                         SplitCase{"a::b", "::", {"a", "b"}}, SplitCase{"a,b", "", {"a,b"}}));
} // namespace
