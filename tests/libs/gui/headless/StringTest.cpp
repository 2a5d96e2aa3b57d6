/*
 * Checks gui::String: decoding UTF-8, converting to and from other string types, editing, and
 * turning text into numbers and back. Two tables drive the parameterised tests, one row per case,
 * with a PrintTo that keeps failure output readable. The locale test changes process-wide state
 * and has to restore it before it ends.
 */
#include "gui/String.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <locale>

namespace {
struct Utf8Case {
    const char* name;
    const char* bytes;
    std::u32string expected;
    // Found by GoogleTest through argument-dependent lookup; it prints the case name in place of
    // the raw bytes, which may not be valid text.
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class StringUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(StringUtf8, DecodesAndReplacesInvalidSequences) {
    const gui::String s(GetParam().bytes);
    EXPECT_EQ(s.toUtf32(), GetParam().expected);
}

// A truncated or overlong sequence becomes a single U+FFFD, and decoding resumes at the next byte
// that can start a character: E2 86 followed by z gives one replacement and then z. FF and FE can
// start nothing, so each gets its own. The letters placed right after an escape are not hex
// digits, because a digit there would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, StringUtf8,
    testing::Values(Utf8Case{"Ascii", "abc", U"abc"}, Utf8Case{"TwoBytes", "\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
                    Utf8Case{"ThreeBytes", "\xE2\x86\x92\xE2\x86\x93", U"\u2192\u2193"},
                    Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                    Utf8Case{"LoneContinuation", "a\x80z", U"a\uFFFDz"}, Utf8Case{"TruncatedTwo", "\xC3", U"\uFFFD"},
                    Utf8Case{"TruncatedThree", "\xE2\x86z", U"\uFFFDz"}, Utf8Case{"Overlong", "\xC0\xAF", U"\uFFFD"},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", U"\uFFFD"},
                    Utf8Case{"InvalidLead", "\xFF\xFEx", U"\uFFFD\uFFFDx"}));

TEST(String, Utf8RoundTripAndOtherEncodings) {
    const gui::String s(U"Gr\u00FC\u00DFe \u2192 \U0001F600");
    EXPECT_EQ(gui::String(s.toStdString()), s);
    EXPECT_EQ(gui::String(s.toWideString()), s);
    const sf::String sfml = s;
    EXPECT_EQ(gui::String(sfml), s);
    std::ostringstream out;
    out << gui::String(U"\u00E9");
    EXPECT_EQ(out.str(), "\xC3\xA9");
}

TEST(String, EditingOperations) {
    gui::String s("a-b-c");
    // Works on a copy, so that s is still "a-b-c" for the split below.
    EXPECT_EQ(gui::String(s).replace("-", "--"), "a--b--c");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(gui::String("aaa").replace("a", "aa"), "aaaaaa");
    EXPECT_EQ(s.split(U'-'), (std::vector<gui::String>{"a", "b", "c"}));
    // Splitting an empty string gives one empty piece, not an empty list.
    EXPECT_EQ(gui::String("").split(U','), (std::vector<gui::String>{""}));
    EXPECT_EQ(gui::String::join({"x", "y"}, ", "), "x, y");
    EXPECT_EQ(gui::String("  \tpad \n").trim(), "pad");
    // Only the ASCII letters are lowered; the accented capital stays as it is.
    EXPECT_EQ(gui::String("MiXed\u00C9").toLower(), gui::String("mixed\u00C9"));
    EXPECT_TRUE(gui::String("/map/save").starts_with("/map"));
    EXPECT_TRUE(gui::String("file.png").endsWith(".png"));
    EXPECT_FALSE(gui::String("a").endsWith("ab"));
    EXPECT_EQ(gui::String("abc").substr(1), "bc");
    // A start beyond the end gives an empty string instead of throwing.
    EXPECT_EQ(gui::String("abc").substr(5), "");
    EXPECT_EQ(gui::String("ac").insert(1, "b"), "abc");
    EXPECT_EQ(gui::String("abc").erase(1, 1), "ac");
}

struct NumberCase {
    const char* text;
    unsigned int uintValue;
    int intValue;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StringToNumber : public testing::TestWithParam<NumberCase> {};

// Both conversions get 1 as their default, so a 1 in the table marks text that was refused.
TEST_P(StringToNumber, ReadsPrefixOrGivesDefault) {
    const gui::String s(GetParam().text);
    EXPECT_EQ(s.toUInt(1), GetParam().uintValue);
    EXPECT_EQ(s.toInt(1), GetParam().intValue);
}

// Surrounding blanks and trailing letters are tolerated, but a value outside the target type gives
// the default: 4294967295 still fits the unsigned type and not int, and one more fits neither.
// "-5" is refused as unsigned rather than wrapped around.
INSTANTIATE_TEST_SUITE_P(Table, StringToNumber,
                         testing::Values(NumberCase{"12", 12, 12}, NumberCase{"  42 \n", 42, 42},
                                         NumberCase{"12abc", 12, 12}, NumberCase{"", 1, 1}, NumberCase{"abc", 1, 1},
                                         NumberCase{"-5", 1, -5}, NumberCase{"4294967295", 4294967295u, 1},
                                         NumberCase{"4294967296", 1, 1}, NumberCase{"99999999999", 1, 1}));

TEST(String, ToFloat) {
    EXPECT_FLOAT_EQ(gui::String(" 2.5 ").toFloat(), 2.5f);
    EXPECT_FLOAT_EQ(gui::String("x").toFloat(7), 7.f);
    EXPECT_FLOAT_EQ(gui::String("1e3").toFloat(), 1000.f);
    float out = 0;
    EXPECT_FALSE(gui::String("").attemptToFloat(out));
}

TEST(String, FromNumberUsesClassicNotationUnderAnyLocale) {
    // A locale with a comma separator must not leak into the texts.
    std::locale previous;
    // The constructor throws where this locale is not installed; the checks then run under the
    // current one.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(gui::String::fromNumber(1000000.f), "1e+06");
    EXPECT_EQ(gui::String::fromNumber(0.5f), "0.5");
    EXPECT_EQ(gui::String::fromNumber(1234567), "1234567");
    EXPECT_EQ(gui::String::fromNumber(std::uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(gui::String::fromNumber(-3), "-3");
    // Digits are padded as well as cut, so 1.1 becomes "1.10"; integers and strings further down
    // ignore the digit count.
    EXPECT_EQ(gui::String::fromNumberRounded(1.1f, 2), "1.10");
    EXPECT_EQ(gui::String::fromNumberRounded(35.0f, 0), "35");
    EXPECT_EQ(gui::String::fromNumberRounded(7u, 2), "7");
    EXPECT_EQ(gui::String::fromNumberRounded(gui::String("as is"), 3), "as is");
    EXPECT_EQ(gui::String::fromNumberRounded(1234.5678, 1), "1234.6");
    // The global locale is shared by the whole process, so tests that run later would inherit the
    // comma separator.
    std::locale::global(previous);
}
} // namespace
