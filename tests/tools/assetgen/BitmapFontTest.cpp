/*
 * Checks that the font's seven-row glyphs are distinct and non-empty, and that text lands at the
 * pixels and widths asked for.
 */
#include "assetgen/BitmapFont.hpp"

#include <gtest/gtest.h>

#include <set>

namespace assetgen {
namespace {

TEST(BitmapFont, EveryClaimedCharacterHasItsOwnVisibleGlyph) {
    std::set<std::array<std::uint8_t, 7>> seen;
    for (char c : font::characters) {
        const auto* g = font::glyph(c);
        ASSERT_NE(g, nullptr) << c;
        int lit = 0;
        // A row keeps its columns in the low five bits, so a higher bit would be a sixth column.
        for (std::uint8_t row : *g) {
            EXPECT_EQ(row & ~0x1Fu, 0u) << c << ": wider than 5 columns";
            lit += __builtin_popcount(row);
        }
        EXPECT_GT(lit, 0) << c;
        EXPECT_TRUE(seen.insert(*g).second) << c << " looks like another glyph";
    }
}

TEST(BitmapFont, LowerCaseUsesUpperCaseAndOthersHaveNone) {
    EXPECT_EQ(font::glyph('a'), font::glyph('A'));
    EXPECT_EQ(font::glyph('#'), nullptr);
    EXPECT_EQ(font::glyph(' '), nullptr);
}

TEST(BitmapFont, DrawsTextWhereItSays) {
    Canvas c(40, 10);
    font::drawText(c, "I", 2, 1, rgb(255, 255, 255));
    // The I's stem is the glyph's middle column, rows 1-5.
    EXPECT_FLOAT_EQ(c.at(4, 3).a, 1.f);
    EXPECT_FLOAT_EQ(c.at(0, 3).a, 0.f);
    // Two 5-column glyphs and one blank column between them make 11, and scale 2 doubles that to
    // 22.
    EXPECT_EQ(font::textWidth("AB"), 11);
    EXPECT_EQ(font::textWidth("AB", 2), 22);
}

} // namespace
} // namespace assetgen
