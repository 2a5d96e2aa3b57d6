/*
 * Covers three ways of reading base64 and the encoders that feed them. The lenient decoder takes
 * both alphabets, either padding character and missing padding, and reports bad input through
 * exceptions. The strict decoder takes a form and returns nothing for text the matching encoder
 * would not have written. Parameterised suites hold the short text pairs, and loops over all byte
 * values check the round trips.
 */
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {
struct Vector {
    std::string bytes;
    std::string text;
};

// Lets the test framework print a readable parameter; it is found by argument lookup, so it must
// stay in the namespace of Vector.
void PrintTo(const Vector& v, std::ostream* os) {
    *os << "'" << v.bytes << "'";
}

class Base64Rfc4648 : public testing::TestWithParam<Vector> {};

TEST_P(Base64Rfc4648, EncodesAndDecodesTheTestVector) {
    EXPECT_EQ(base64_encode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(base64_decode(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Base64Rfc4648,
                         testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="},
                                         Vector{"foo", "Zm9v"}, Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="},
                                         Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64, UrlAlphabetAndDotPadding) {
    // The first three bytes split into the 6-bit values 62, 63, 62, 63, which are the two
    // characters where the alphabets differ. The fourth byte leaves a short group and so brings in
    // padding.
    const std::string bytes("\xfb\xff\xbf\xfe", 4);
    EXPECT_EQ(base64_encode(bytes), "+/+//g==");
    EXPECT_EQ(base64_encode(bytes, true), "-_-__g..");
    EXPECT_EQ(base64_decode("-_-__g.."), bytes);
    EXPECT_EQ(base64_encode("fo", true), "Zm8.");
}

struct Lenient {
    std::string text;
    std::string bytes;
};

void PrintTo(const Lenient& l, std::ostream* os) {
    *os << l.text;
}

class Base64Lenient : public testing::TestWithParam<Lenient> {};

TEST_P(Base64Lenient, DecodesToTheGivenBytes) {
    EXPECT_EQ(base64_decode(GetParam().text), GetParam().bytes);
}

// Padding ends its own group but not the text, so "Zg==Zg==" gives "ff". In "Zg=A" the character
// after the first padding sign is ignored, and in "Zh==" the leftover low bits of the second
// character are dropped.
INSTANTIATE_TEST_SUITE_P(Texts, Base64Lenient,
                         testing::Values(Lenient{"Zg==", "f"}, Lenient{"Zg", "f"}, Lenient{"Zg..", "f"},
                                         Lenient{"Zg=A", "f"}, Lenient{"Zm8", "fo"}, Lenient{"Zg==Zg==", "ff"},
                                         Lenient{"-_-_", "\xfb\xff\xbf"}, Lenient{"+/+/", "\xfb\xff\xbf"},
                                         Lenient{"+_-/", "\xfb\xff\xbf"}, Lenient{"Zh==", "f"},
                                         Lenient{"Zm8=Zm9v", "fofoo"}));

class Base64Invalid : public testing::TestWithParam<std::string> {};

TEST_P(Base64Invalid, RaisesInvalidDataError) {
    try {
        (void)base64_decode(GetParam());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The exact text is compared, so rewording the message breaks this suite.
        EXPECT_STREQ(e.what(), "Input is not valid base64-encoded data.");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64Invalid,
                         testing::Values("Zm 9", "Zm\n9v", "=Zm9", "Z=m9", ".Zg=", "Zm9v*A==", "Zm9v\r\n"));

// One leftover character carries only 6 bits, too few for a byte. std::out_of_range is not a
// std::runtime_error, so callers that catch only the invalid-data error will not see this one.
TEST(Base64, SingleCharacterAfterTheLastGroupIsOutOfRange) {
    EXPECT_THROW((void)base64_decode("Z"), std::out_of_range);
    EXPECT_THROW((void)base64_decode("Zm9vZ"), std::out_of_range);
    EXPECT_THROW((void)base64_decode("Zm9v="), std::out_of_range);
}

TEST(Base64, LineFeedsAreDroppedOnlyWhenAsked) {
    EXPECT_EQ(base64_decode("Zm9v\nYmFy\n", true), "foobar");
    EXPECT_THROW((void)base64_decode("Zm9v\nYmFy\n"), std::runtime_error);
}

TEST(Base64, EveryByteValueRoundTripsInBothAlphabets) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    // The explicit length keeps the zero bytes, which would otherwise end the literal. It also
    // brings the total to 259 = 7 * 37, so the loop's last step covers the whole string.
    bytes += std::string("\0\0\x01", 3);
    // Since 37 leaves remainder 1 when divided by 3, successive lengths run through all three
    // padding cases. For n = 37 the text has 4 * 13 = 52 characters.
    for (std::size_t n = 0; n <= bytes.size(); n += 37) {
        const std::string part = bytes.substr(0, n);
        const std::string text = base64_encode(part);
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(base64_decode(text), part);
        EXPECT_EQ(base64_decode(base64_encode(part, true)), part);
    }
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
}

struct StrictCase {
    const char* text;
    Base64Form form;
    // An accepted empty input yields an empty string, which is distinct from nothing.
    std::optional<std::string> bytes; // nothing: refused
};

TEST(Base64Strict, AcceptsOnlyWhatTheEncoderWrites) {
    using enum Base64Form;
    // Each byte string has exactly one accepted spelling per form. "Zh==" is refused because its
    // unused bits are not zero, although the lenient decoder reads it as "f".
    const StrictCase cases[] = {
        {"", Standard, std::string()},
        {"Zg==", Standard, "f"},
        {"Zm8=", Standard, "fo"},
        {"Zm9v", Standard, "foo"},
        {"+/+/", Standard, std::string("\xfb\xff\xbf")},
        {"Zg", Standard, std::nullopt},
        {"Zg=", Standard, std::nullopt},
        {"Zg..", Standard, std::nullopt},
        {"Zh==", Standard, std::nullopt},
        {"-_-_", Standard, std::nullopt},
        {"Zm9v Zm9v", Standard, std::nullopt},
        {"Zm9v\nZm9v", Standard, std::nullopt},
        {"=Zg=", Standard, std::nullopt},
        {"Zg==Zg==", Standard, std::nullopt},
        {"Z===", Standard, std::nullopt},
        {"", UrlUnpadded, std::string()},
        {"Zg", UrlUnpadded, "f"},
        {"Zm8", UrlUnpadded, "fo"},
        {"-_8", UrlUnpadded, std::string("\xfb\xff")},
        {"Zg==", UrlUnpadded, std::nullopt},
        {"Zg..", UrlUnpadded, std::nullopt},
        {"Zh", UrlUnpadded, std::nullopt},
        {"Zm9vZ", UrlUnpadded, std::nullopt},
        {"+/8", UrlUnpadded, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64_decode_strict(c.text, c.form), c.bytes) << "input: " << c.text;
}

TEST(Base64Strict, RoundTripsEveryByteInBothForms) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Lengths 0 to 3 cover no input and each size of last group; 255 and 256 add the high byte
    // values.
    for (std::size_t n : {0u, 1u, 2u, 3u, 255u, 256u}) {
        const std::string part = all.substr(0, n);
        EXPECT_EQ(base64_decode_strict(base64_encode(part)), part);
        const std::string url = base64url_encode_unpadded(part);
        // Neither padding character may appear, whichever alphabet it belongs to.
        EXPECT_EQ(url.find_first_of(".="), std::string::npos);
        EXPECT_EQ(base64_decode_strict(url, Base64Form::UrlUnpadded), part);
    }
    EXPECT_EQ(base64url_encode_unpadded("\xfb\xff"), "-_8");
}
} // namespace
