/*
 * Checks how text is measured, wrapped and shortened. Expected widths and heights are mostly built
 * from the loaded font's own advances, kerning and line spacing, so few figures here depend on the
 * font's design. The fixture gives each test a font of its own. The list of fallback fonts is
 * different: it is set through a static call and outlives the test that fills it, so that test
 * empties it again before it ends.
 */
#include "gui/Exception.hpp"
#include "gui/Font.hpp"
#include "gui/Text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class TextMeasure : public testing::Test {
protected:
    gui::Font font{QM_DEJAVU_SANS};
};

TEST_F(TextMeasure, SizeSumsAdvancesWithKerningPerLine) {
    gui::Text text;
    text.setFont(font);
    text.setCharacterSize(20);
    text.setString("AV");
    // Kerning belongs to a pair, so the last glyph adds only its advance.
    const float expected =
        font.getGlyphAdvance(U'A', 20) + font.getKerning(U'A', U'V', 20) + font.getGlyphAdvance(U'V', 20);
    EXPECT_FLOAT_EQ(text.getSize().x, expected);
    EXPECT_FLOAT_EQ(text.getSize().y, font.getLineSpacing(20));
    // The second line is shorter, so the width stays that of the longest line while the height
    // grows by one line spacing.
    text.setString("AV\nA");
    EXPECT_FLOAT_EQ(text.getSize().x, expected);
    EXPECT_FLOAT_EQ(text.getSize().y, 2 * font.getLineSpacing(20));
    // The outline adds its thickness above and below the whole text, 2 + 2 = 4, and not once per
    // line.
    text.setOutlineThickness(2);
    EXPECT_FLOAT_EQ(text.getSize().y, 2 * font.getLineSpacing(20) + 4);
    text.setOutlineThickness(0);
    text.setStyle(gui::TextStyle::Bold);
    EXPECT_GT(text.getSize().x, expected);
    EXPECT_GT(font.getGlyphAdvance(U'\u2192', 13), 0); // an arrow of the font
}

TEST_F(TextMeasure, NoFontMeasuresNothing) {
    gui::Text text;
    // An empty font gives a size of (0, 0) even with a string set, while a path that can't be
    // opened throws instead of leaving such an empty font behind.
    text.setFont(gui::Font());
    text.setString("Hello");
    EXPECT_EQ(text.getSize(), gui::Vector2f(0, 0));
    EXPECT_THROW(gui::Font("/nonexistent.ttf"), gui::Exception);
}

TEST_F(TextMeasure, CharacterPositionsForCarets) {
    gui::Text text;
    text.setFont(font);
    text.setCharacterSize(16);
    text.setString("ab\ncd");
    EXPECT_EQ(text.findCharacterPos(0), gui::Vector2f(0, 0));
    // The caret before 'b' stands where 'b' is drawn, with the kerning of the pair already
    // applied.
    EXPECT_FLOAT_EQ(text.findCharacterPos(1).x, font.getGlyphAdvance(U'a', 16) + font.getKerning(U'a', U'b', 16));
    // The line break takes an index too: a is 0, b is 1, the break is 2, so 3 is 'c' at the start
    // of the second line.
    EXPECT_EQ(text.findCharacterPos(3), gui::Vector2f(0, font.getLineSpacing(16)));
    // The string has 5 characters, so 5 is the place after 'd', and an index past the end is held
    // there.
    EXPECT_FLOAT_EQ(text.findCharacterPos(99).x, text.findCharacterPos(5).x);
}

TEST_F(TextMeasure, BestTextSizeFitsTheHeight) {
    const unsigned int size = gui::Text::findBestTextSize(font, 30);
    // The two checks together pin the largest size that fits: this one stays within 30 and the
    // next one doesn't.
    EXPECT_LE(font.getLineSpacing(size), 30);
    EXPECT_GT(font.getLineSpacing(size + 1), 30);
    EXPECT_EQ(gui::Text::getExtraHorizontalPadding(font, 20), std::round(font.getLineSpacing(20) / 10));
}

// Writes each line as one string, so a whole layout can be compared at once. A piece with a gap
// width becomes [img], and the braces around the others show where one piece ends and the next
// begins.
std::vector<std::string> flatten(const std::vector<std::vector<gui::Text::Blueprint>>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string s;
        for (const auto& piece : line)
            s += piece.gapSize.x ? "[img]" : "{" + piece.text.toStdString() + "}";
        out.push_back(s);
    }
    return out;
}

TEST_F(TextMeasure, WordWrapBreaksAfterSpacesAndSplitsLongWords) {
    // The limit leaves one unit beyond "aaaa bbbb". The space at the break stays at the end of the
    // first line and isn't carried to the next.
    const float width = gui::Text::getLineWidth("aaaa bbbb", font, 20);
    EXPECT_EQ(gui::Text::wordWrap(width + 1, "aaaa bbbb cccc", font, 20, false), "aaaa bbbb \ncccc");
    // With no space to break at, the eight letters are split by width into 3 + 3 + 2. The extra
    // half unit keeps rounding from pushing the third letter out.
    const float three = gui::Text::getLineWidth("www", font, 20);
    EXPECT_EQ(gui::Text::wordWrap(three + 0.5f, "wwwwwwww", font, 20, false), "www\nwww\nww");
    // narrower than one character: still one per line, and it terminates
    EXPECT_EQ(gui::Text::wordWrap(1, "abc", font, 20, false), "a\nb\nc");
    // A width of 0 means no limit, not a line without room.
    EXPECT_EQ(gui::Text::wordWrap(0, "no limit at all", font, 20, false), "no limit at all");
    EXPECT_EQ(gui::Text::wordWrap(width, "x\n\ny", font, 20, false), "x\n\ny");
}

TEST_F(TextMeasure, WordWrapKeepsPieceLooksAndImageGaps) {
    using Bp = gui::Text::Blueprint;
    Bp bold{20, gui::TextStyle::Bold, gui::Color::Red, "bold part ", {}};
    Bp plain{10, gui::TextStyle::Regular, gui::Color::Blue, "small words here", {}};
    Bp image{20, {}, {}, "", {30, 20}};
    // Room for the bold piece and "small" with one unit to spare, so the break has to fall inside
    // the plain piece. Each part is measured in its own size and style, as the wrapping must do
    // too.
    const float width = gui::Text::getLineWidth("bold part ", font, 20, gui::TextStyle::Bold) +
                        gui::Text::getLineWidth("small", font, 10) + 1;
    const auto lines = gui::Text::wordWrap(width, {{bold, plain, image}}, font);
    EXPECT_EQ(flatten(lines), (std::vector<std::string>{"{bold part }{small }", "{words here}[img]"}));
    ASSERT_EQ(lines.size(), 2u);
    // Both halves of a split piece keep its size and colour; here the rest of the plain piece
    // starts the second line.
    EXPECT_EQ(lines[1][0].characterSize, 10u);
    EXPECT_EQ(lines[1][0].color, gui::Color::Blue);
    EXPECT_EQ(lines[0][0].style, gui::TextStyles(gui::TextStyle::Bold));
    // an image wider than the line is never split and still gets a line of its own
    const auto narrow = gui::Text::wordWrap(10, {{image, plain}}, font);
    EXPECT_EQ(flatten(narrow).front(), "[img]");
}
// A no-break space measures as a space and never ends a line; a character the font lacks is measured in the
// fallback font that draws it, without kerning across the change of font.
TEST_F(TextMeasure, NoBreakSpacesAndFallbackGlyphsMeasureAsDrawn) {
    const float space = gui::Text::getLineWidth("Oui !", font, 20);
    EXPECT_FLOAT_EQ(gui::Text::getLineWidth(U"Oui\u00A0!", font, 20), space);
    EXPECT_FLOAT_EQ(gui::Text::getLineWidth(U"Oui\u202F!", font, 20), space);
    // The limit holds "Oui Oui" but not the mark after it. As the no-break space can't end the
    // line, the break goes back to the ordinary space and the second word moves down whole.
    const float two = gui::Text::getLineWidth("Oui Oui", font, 20);
    EXPECT_EQ(gui::Text::wordWrap(two, U"Oui Oui\u00A0!", font, 20, false), gui::String(U"Oui \nOui\u00A0!"));

    const gui::Font cjk(QM_FONT_CJK);
    const gui::Font symbols(QM_FONT_SYMBOLS);
    // If the main font had this character, the fallback list would not be needed and the widths
    // below would prove nothing.
    ASSERT_FALSE(font.hasGlyph(U'中'));
    ASSERT_TRUE(cjk.hasGlyph(U'中'));
    const float alone = gui::Text::getLineWidth(U"ab", font, 20);
    gui::Font::setFallbackFonts({cjk, symbols});
    // A font that has the glyph is returned itself, hence the comparison of addresses. The
    // fallback list is filled from copies, so those fonts are compared by value.
    EXPECT_EQ(&font.fontFor(U'a'), &font);
    EXPECT_EQ(font.fontFor(U'中'), cjk);
    EXPECT_EQ(font.fontFor(U'\U0001F44D'), symbols);
    EXPECT_EQ(&font.fontFor(U'\U000F0000'), &font); // in no font: the font's own box
    EXPECT_FLOAT_EQ(gui::Text::getLineWidth(U"ab中", font, 20), alone + cjk.getGlyphAdvance(U'中', 20));
    EXPECT_FLOAT_EQ(gui::Text::getLineWidth(U"中\U0001F44D", font, 20),
                    cjk.getGlyphAdvance(U'中', 20) + symbols.getGlyphAdvance(U'\U0001F44D', 20));
    gui::Text text;
    text.setFont(font);
    text.setCharacterSize(20);
    text.setString(U"ab中c");
    // Index 3 lies just after the fallback glyph, so caret positions must choose fonts the same
    // way as the line width does.
    EXPECT_FLOAT_EQ(text.findCharacterPos(3).x, alone + cjk.getGlyphAdvance(U'中', 20));
    // Without fallbacks the character is measured as the main font's box, which is narrower.
    // Emptying the list also keeps these fonts out of later tests.
    gui::Font::setFallbackFonts({});
    EXPECT_LT(gui::Text::getLineWidth(U"ab中", font, 20), alone + cjk.getGlyphAdvance(U'中', 20));
}
// A name of any length fits its room: cut with "…" to the longest start that fits, each line on its own.
TEST_F(TextMeasure, ElideCutsEachLineToItsRoom) {
    const gui::String name(20, U'W');
    const float room = gui::Text::getLineWidth("WWWWWWWW", font, 18);
    const gui::String cut = gui::Text::elide(name, room, font, 18);
    EXPECT_LE(gui::Text::getLineWidth(cut, font, 18), room);
    EXPECT_EQ(cut.back(), U'\u2026');
    // The longest: one more character would not fit.
    const gui::String start = cut.substr(0, cut.length() - 1);
    EXPECT_GT(gui::Text::getLineWidth(start + U'W' + U'\u2026', font, 18), room);
    EXPECT_EQ(gui::Text::elide("short", room, font, 18), "short");
    // As in wordWrap, a room of 0 means no limit. A room too small even for the ellipsis still
    // gives the ellipsis alone.
    EXPECT_EQ(gui::Text::elide(name, 0, font, 18), name);
    EXPECT_EQ(gui::Text::elide(name, 1, font, 18), gui::String(U"\u2026"));
    // A blank before the cut goes: "Mon …" would read as a word missing.
    EXPECT_EQ(gui::Text::elide("ab cdefgh", gui::Text::getLineWidth(U"ab \u2026", font, 18), font, 18),
              gui::String(U"ab\u2026"));
    const gui::String two = gui::Text::elide("Map: " + name + "\nOwner", room, font, 18);
    ASSERT_EQ(two.split(U'\n').size(), 2u);
    EXPECT_EQ(two.split(U'\n')[1], "Owner");
    // Bold and outlined glyphs are wider: measured as they are drawn.
    const gui::String bold = gui::Text::elide(name, room, font, 18, gui::TextStyle::Bold, 2);
    EXPECT_LT(bold.length(), cut.length());
}
} // namespace
