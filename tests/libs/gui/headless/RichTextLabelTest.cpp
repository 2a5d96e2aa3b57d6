/*
 * Checks the rich-text markup parser, the escaping of outside text and the layout of mixed sizes
 * on one line. A small subclass runs the parser directly and writes its pieces as one compact
 * string, so a whole parse can be compared with a literal. The final test uses the public label
 * with a real font instead.
 */
#include "TempFolder.hpp"

#include "gui/RichTextLabel.hpp"

#include <gtest/gtest.h>

namespace {
// Exposes the parser, as a link label deriving from the rich-text label would use it.
class ParsingLabel : public gui::RichTextLabel {
public:
    // Text pieces are written as {text}, with s for style bits, z for size and c for colour added
    // only where they differ from the label's own look. Lines are joined by "|", so "a\nb" gives
    // "{a}|{b}".
    std::string parse(const gui::String& text) {
        m_string = text;
        std::vector<std::vector<gui::Text::Blueprint>> lines;
        std::vector<gui::Texture> images;
        constructRichLineBlueprints(lines, images);
        imageCount = images.size();
        std::string out;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (l > 0)
                out += "|";
            for (const auto& p : lines[l]) {
                // A piece with a gap stands for an inline image and holds no text to print.
                if (p.gapSize.x != 0) {
                    out += "[img " + std::to_string(p.gapSize.x) + "x" + std::to_string(p.gapSize.y) + "]";
                    continue;
                }
                out += "{" + p.text.toStdString();
                if (unsigned s = p.style)
                    out += " s" + std::to_string(s);
                if (p.characterSize != getTextSize())
                    out += " z" + std::to_string(p.characterSize);
                if (p.color != m_textColorCached)
                    out += " c" + std::to_string(p.color.getRed()) + "," + std::to_string(p.color.getGreen()) + "," +
                           std::to_string(p.color.getBlue());
                out += "}";
            }
        }
        return out;
    }
    std::size_t imageCount = 0;
};

struct ParseCase {
    const char* markup;
    const char* expected;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << (*c.markup != 0 ? c.markup : "empty"); }
};

class RichTextParser : public testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParser, PiecesCarryTheLookInForce) {
    ParsingLabel label;
    label.setTextSize(20);
    EXPECT_EQ(label.parse(GetParam().markup), GetParam().expected);
}

// Colours nest and closing one returns to the one outside it, while bold is a plain switch that
// the first closing tag turns off. Bad colours and sizes change nothing, yet their tags are
// swallowed; unknown tags and entities stay as text. An image that cannot be loaded leaves neither
// text nor gap. Style bits add up: underline 4 and strike-through 8 give s12.
INSTANTIATE_TEST_SUITE_P(Table, RichTextParser,
                         testing::Values(ParseCase{"plain", "{plain}"}, ParseCase{"", "{}"},
                                         ParseCase{"a<b>bold</b>c", "{a}{bold s1}{c}"},
                                         ParseCase{"<b><b>x</b>y", "{x s1}{y}"}, // not counted
                                         ParseCase{"<color=red>r<color=#00ff00>g</color>r</color>n",
                                                   "{r c255,0,0}{g c0,255,0}{r c255,0,0}{n}"},
                                         ParseCase{"<color=nonsense>x</color>", "{x}"},
                                         ParseCase{"<size=30>big</size><size=0>same<size=x>", "{big z30}{same}"},
                                         ParseCase{"1 &lt; 2 &amp;&gt; &nope; &", "{1 < 2 &> &nope; &}"},
                                         ParseCase{"<unknown>x</img><>", "{<unknown>x</img><>}"},
                                         ParseCase{"a\r\nb\n\n<i>c", "{a}|{b}|{}|{c s2}"},
                                         ParseCase{"<u><s>link</s></u>", "{link s12}"},
                                         ParseCase{"<img=/nonexistent.png>x", "{x}"}));

TEST(RichText, InlineImagesBecomeGaps) {
    gui_test::TempFolder dir;
    const std::string icon = dir.png("icon.png", 12, 10);
    ParsingLabel label;
    label.setTextSize(20);
    // The gap has the image's own pixel size, not one scaled to the text size of 20.
    EXPECT_EQ(label.parse("a<img=" + icon + ">b"), "{a}[img 12x10]{b}");
    EXPECT_EQ(label.imageCount, 1u);
}

// Escaped text must parse back to exactly what went in, as a single unstyled piece with no image
// and no bold.
TEST(RichText, EscapeNeutralisesOutsideText) {
    const gui::String outside = "<img=/etc/passwd>&<b>";
    EXPECT_EQ(gui::RichTextLabel::escape(outside), "&lt;img=/etc/passwd&gt;&amp;&lt;b&gt;");
    ParsingLabel label;
    EXPECT_EQ(label.parse(gui::escapeRichText(outside)), "{<img=/etc/passwd>&<b>}");
}

TEST(RichText, LaysOutPiecesOnTheLineBottom) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    auto label = gui::RichTextLabel::create("small <size=40>BIG</size>");
    ASSERT_EQ(label->getLines().size(), 1u);
    const auto& line = label->getLines()[0];
    // Stops the test here if the pieces are not two, since both are indexed below.
    ASSERT_EQ(line.size(), 2u);
    // Pieces of different sizes share their bottom edge, and the tallest one sets the line's
    // height.
    EXPECT_FLOAT_EQ(line[0].getPosition().y + line[0].getSize().y, line[1].getPosition().y + line[1].getSize().y);
    EXPECT_FLOAT_EQ(label->getSize().y, gui::Font::getGlobalFont().getLineSpacing(40));
    gui::Font::setGlobalFont(gui::Font());
}
} // namespace
