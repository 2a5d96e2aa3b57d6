/*
 * Tests two functions by table, without a server or database: nextLandPrice, which raises a base
 * price with the number of lands owned, and normaliseLandName, which trims a name and either
 * accepts or refuses it. A row holds the input and the expected result, and the PrintTo overloads
 * make a failing row readable.
 */
#include "server/WorldMap/Lands.hpp"

#include <gtest/gtest.h>

namespace server::worldmap {
namespace {

struct PriceCase {
    uint64_t base;
    uint64_t owned;
    uint64_t price;
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << "base " << c.base << ", owned " << c.owned;
}

class NextLandPrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(NextLandPrice, UsesTheSinglePrecisionFactor) {
    const auto& c = GetParam();
    EXPECT_EQ(nextLandPrice(c.base, c.owned), c.price);
}

// The first two lands cost the base price, and from then on the factor 1.8f is applied once more
// per land. As a float 1.8 is slightly below 1.8, so 1000 gives 1799.99995, cut to 1799. The cut
// comes once at the end: two factors give 3239, while multiplying the already cut 1799 would give
// 3238. The product needs more than float precision, which would round to 1800. A result too large
// for uint64_t stops at UINT64_MAX and does not wrap.
INSTANTIATE_TEST_SUITE_P(Table, NextLandPrice,
                         ::testing::Values(PriceCase{1000, 0, 1000}, PriceCase{1000, 1, 1000}, PriceCase{1000, 2, 1799},
                                           PriceCase{1000, 3, 3239}, PriceCase{1000, 4, 5831}, PriceCase{0, 3, 0},
                                           PriceCase{UINT64_MAX, 200, UINT64_MAX}));

struct NameCase {
    const char* name;
    std::string raw;
    bool valid;
    // Empty with valid set means that the land has no name; when valid is false it is not read.
    std::optional<std::string> stored;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class LandName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LandName, TrimsAndChecks) {
    const auto& c = GetParam();
    auto r = normaliseLandName(c.raw);
    // Must be an ASSERT: if the wrong alternative were held, std::get below would throw instead of
    // reporting a mismatch.
    ASSERT_EQ(std::holds_alternative<NameError>(r), !c.valid);
    if (c.valid) {
        EXPECT_EQ(std::get<std::optional<std::string>>(r), c.stored);
    }
}

// Blanks are cut from both ends only, and the limit is 40 code points. Control characters are
// refused even when well encoded, such as C2 85, which is U+0085. The last three rows are bad
// UTF-8: a lead byte without its follower, a slash stretched to two bytes, and the surrogate
// U+D800.
INSTANTIATE_TEST_SUITE_P(Table, LandName,
                         ::testing::Values(NameCase{"Plain", "Home", true, "Home"},
                                           NameCase{"Trimmed", "  Home base \t", true, "Home base"},
                                           NameCase{"Empty", "", true, std::nullopt},
                                           NameCase{"OnlyBlanks", "   ", true, std::nullopt},
                                           NameCase{"FortyPoints", std::string(40, 'a'), true, std::string(40, 'a')},
                                           NameCase{"FortyOnePoints", std::string(41, 'a'), false, std::nullopt},
                                           // 40 two-byte letters are 80 bytes but 40 code points.
                                           NameCase{"FortyAccented",
                                                    [] {
                                                        // Built in a loop because the repeating string
                                                        // constructor takes a single char and this letter
                                                        // has two bytes.
                                                        std::string s;
                                                        for (int i = 0; i < 40; ++i)
                                                            s += "\xC3\xA9";
                                                        return s;
                                                    }(),
                                                    true,
                                                    [] {
                                                        // The same text again, since an accepted name must
                                                        // come back unchanged.
                                                        std::string s;
                                                        for (int i = 0; i < 40; ++i)
                                                            s += "\xC3\xA9";
                                                        return s;
                                                    }()},
                                           NameCase{"InnerNewline", "Ho\nme", false, std::nullopt},
                                           NameCase{"Delete", "Ho\x7Fme", false, std::nullopt},
                                           NameCase{"C1Control", "Ho\xC2\x85me", false, std::nullopt},
                                           NameCase{"BrokenUtf8", "Ho\xC3", false, std::nullopt},
                                           NameCase{"Overlong", "\xC0\xAF", false, std::nullopt},
                                           NameCase{"Surrogate", "\xED\xA0\x80", false, std::nullopt}));

} // namespace
} // namespace server::worldmap
