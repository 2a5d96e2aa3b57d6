// The link label: markup to pieces and link numbers, link boxes through wrapping, the hit test.
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"

#include <gui/Font.hpp>
#include <gui/Text.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Opens the parser to the tests.
class ParsedLabel : public LinkTextLabel {
public:
    // 20 is the base size that describe() leaves out of its output. Change both together, or every
    // piece will be printed with an @ mark.
    ParsedLabel() { setTextSize(20); }

    // Each line as its pieces: "text" then b, i, u, s for the style bits, #rrggbb for a colour other
    // than the label's, @n for another size, L<k> for a link, and [w x h] for an image gap.
    std::string describe(const gui::String& markup) {
        m_string = markup;
        // Cleared so that the link numbers and the count at the end belong to this markup alone.
        m_links.clear();
        std::vector<std::vector<gui::Text::Blueprint>> lines;
        std::vector<gui::Texture> images;
        // The parser is called directly, so the pieces are seen before any wrapping or drawing.
        // Both vectors must be empty on entry, as the parser asserts.
        constructRichLineBlueprints(lines, images);
        std::ostringstream out;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (l > 0)
                out << " / ";
            for (std::size_t p = 0; p < lines[l].size(); ++p) {
                const auto& piece = lines[l][p];
                if (p > 0)
                    out << " ";
                // An image shows up as a piece with a gap size and has no text to describe, so
                // style, colour and link are skipped.
                if (piece.gapSize.x != 0 || piece.gapSize.y != 0) {
                    out << "[" << piece.gapSize.x << "x" << piece.gapSize.y << "]";
                    continue;
                }
                out << '"' << piece.text.toStdString() << '"';
                const unsigned style = piece.style;
                // The letters come out in this fixed order, whatever the order of the tags, so
                // bold link text always reads bus.
                for (const auto& [bit, letter] :
                     {std::pair{gui::TextStyle::Bold, 'b'}, std::pair{gui::TextStyle::Italic, 'i'},
                      std::pair{gui::TextStyle::Underlined, 'u'}, std::pair{gui::TextStyle::StrikeThrough, 's'}})
                    if (style & bit)
                        out << letter;
                if (!(piece.color == m_textColorCached)) {
                    // Room for the hash, six hex digits and the closing zero: 8 characters.
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", piece.color.getRed(), piece.color.getGreen(),
                                  piece.color.getBlue());
                    out << hex;
                }
                if (piece.characterSize != 20)
                    out << "@" << piece.characterSize;
                // The parsed links run parallel to the lines and pieces, with one entry for each
                // piece. The condition tests whether there is a link and not its number, so link 0
                // is printed too.
                if (const auto link = getParsedLinks()[l][p])
                    out << "L" << *link;
            }
        }
        out << " (" << m_links.size() << " links)";
        return out.str();
    }

    // Passes the caller's vectors on untouched, which lets a test hand in one that is not empty.
    void parseInto(std::vector<std::vector<gui::Text::Blueprint>>& lines, std::vector<gui::Texture>& images) {
        constructRichLineBlueprints(lines, images);
    }
};

class LinkTextLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({800, 600});
        m_gui.setDrawingUpdatesTime(false);
    }

    // Clicks the middle of a box given in the label's frame.
    void clickBox(const LinkTextLabel& label, const gui::FloatRect& box, float dy = 0) {
        const gui::Vector2f at =
            label.getPosition() + gui::Vector2f(box.left + box.width / 2, box.top + box.height / 2 + dy);
        gui_support::click(m_gui, static_cast<int>(at.x), static_cast<int>(at.y));
    }

    LinkTextLabel::Ptr addLabel(const gui::String& text) {
        auto label = LinkTextLabel::create(text);
        label->setPosition({40, 30});
        label->setTextSize(20);
        m_gui.add(label);
        // Each click on a link adds its number to m_clicked, so tests can check the order of
        // clicks and also that a click gave nothing.
        label->onLinkClick.connect([this](unsigned link) { m_clicked.push_back(link); });
        return label;
    }

    gui::Gui m_gui;
    std::vector<unsigned> m_clicked;
};

struct MarkupCase {
    const char* name;
    const char* markup;
    const char* pieces;
};

// gtest_discover_tests puts the printed case into the CTest name: its name, not the bytes of a pointer.
void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkTextLabelParseTest : public LinkTextLabelTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(LinkTextLabelParseTest, MarkupGivesPiecesAndLinkNumbers) {
    ParsedLabel label;
    EXPECT_EQ(label.describe(GetParam().markup), GetParam().pieces);
}

// Link text carries underline and strike together, printed as us. In closing_u_inside_link the
// closing u leaves only s, so b is no link, and c belongs to link 0 again once u is back. Outside
// a link the same pair gives no number. Styles are not counted, so one closing b ends two opening
// ones. Colours and sizes do nest, and a bad value keeps the current one but still uses up its
// closing tag: after size=0 inside size=30, both d and e have size 30 and only f is back at 20.
INSTANTIATE_TEST_SUITE_P(
    , LinkTextLabelParseTest,
    ::testing::Values(
        MarkupCase{"entities", "a &lt;b&gt; &amp; c", R"("a <b> & c" (0 links))"},
        MarkupCase{"entities_not_in_the_table", "&foo; & &; &lt", R"("&foo; & &; &lt" (0 links))"},
        MarkupCase{"broken_closing_tag", "<b>bold</b rest", R"("bold</b rest"b (0 links))"},
        MarkupCase{"empty_and_unknown_tags", "<>x</>y<zz>z</img><color>", R"("<>x</>y<zz>z</img><color>" (0 links))"},
        MarkupCase{"styles_not_counted", "<b><b>x</b>y", R"("x"b "y" (0 links))"},
        MarkupCase{"two_links", "see <clickable>one</clickable> and <clickable>two</clickable>",
                   R"("see " "one"usL0 " and " "two"usL1 (2 links))"},
        MarkupCase{"styled_link", "<clickable>a<b>b</b></clickable>", R"("a"usL0 "b"busL0 (1 links))"},
        MarkupCase{"empty_link_first", "<clickable></clickable><clickable>x</clickable>", R"("x"usL1 (2 links))"},
        MarkupCase{"closing_u_inside_link", "<clickable>a</u>b<u>c</clickable>d",
                   R"("a"usL0 "b"s "c"usL0 "d" (1 links))"},
        MarkupCase{"underlined_struck_outside_links", "<u><s>x</s></u>", R"("x"us (0 links))"},
        MarkupCase{"after_a_closed_link", "<clickable>a</clickable><u><s>b", R"("a"usL0 "b"us (1 links))"},
        MarkupCase{"unreadable_colour_nested", "<color=red>a<color=notacolour>b</color>c</color>d",
                   R"("ab"#ff0000 "c"#ff0000 "d" (0 links))"},
        MarkupCase{"size_zero_nested", "<size=30>a<size=0>b<size=12>c</size>d</size>e</size>f",
                   R"("ab"@30 "c"@12 "d"@30 "e"@30 "f" (0 links))"},
        MarkupCase{"size_not_a_number", "<size=big>a</size>b", R"("a" "b" (0 links))"},
        MarkupCase{"trailing_line_feed", "a\r\n", R"("a" / "" (0 links))"},
        MarkupCase{"empty_line_keeps_size", "<size=30>\n</size>", R"("" / ""@30 (0 links))"},
        MarkupCase{"image", "a<img=data/ui/lock.png>b", R"("a" [128x128] "b" (0 links))"},
        MarkupCase{"image_missing", "a<img=data/ui/no_such_picture.png>b", R"("ab" (0 links))"}));

TEST_F(LinkTextLabelTest, LinkTextIsDrawnWithoutItsMarks) {
    auto label = addLabel("<clickable>a</u>b</clickable> <u><s>c</s></u> <u>d</u>");
    std::vector<std::pair<std::string, unsigned>> drawn;
    for (const auto& line : label->getLines())
        for (const auto& text : line)
            drawn.emplace_back(text.getString().toStdString(), static_cast<unsigned>(text.getStyle()));
    using P = std::pair<std::string, unsigned>;
    // Underline and strike together are taken off before drawing, even for c, which is outside any
    // link. Either style alone is drawn as usual, as b and d show.
    EXPECT_EQ(drawn, (std::vector<P>{{"a", 0},
                                     {"b", gui::TextStyle::StrikeThrough},
                                     {" ", 0},
                                     {"c", 0},
                                     {" ", 0},
                                     {"d", gui::TextStyle::Underlined}}));
    ASSERT_EQ(label->getLinkBoxes().size(), 1u);
    EXPECT_EQ(label->getLinkBoxes()[0].size(), 1u); // "a" only
}

TEST_F(LinkTextLabelTest, ClickOnTheSecondLinkEmitsOneAndBetweenNothing) {
    auto label = addLabel("see <clickable>one</clickable> and <clickable>two</clickable> end");
    const auto& boxes = label->getLinkBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(boxes[0].size(), 1u);
    ASSERT_EQ(boxes[1].size(), 1u);
    clickBox(*label, boxes[1][0]);
    const gui::FloatRect& first = boxes[0][0];
    const gui::FloatRect& second = boxes[1][0];
    // The box starts 1 pixel after the first link and ends 1 pixel before the second, so its
    // middle falls on the plain text between them.
    const gui::FloatRect between(first.left + first.width + 1, first.top, second.left - first.left - first.width - 2,
                                 first.height);
    clickBox(*label, between);
    clickBox(*label, first);
    // Link 1 was clicked first and link 0 last; the click between them must leave no entry.
    EXPECT_EQ(m_clicked, (std::vector<unsigned>{1, 0}));
    // Boxes lie on the drawn texts, borders included.
    EXPECT_EQ(first.left, label->getLines()[0][1].getPosition().x);
}

TEST_F(LinkTextLabelTest, WrappedLinkKeepsOneNumberOnBothLines) {
    const gui::Font font = gui::Font::getGlobalFont();
    auto label = addLabel("x");
    // The limit is measured with the label's font and size, so the first line has room for the
    // plain word and only part of the link. The link then has to break inside its own text.
    label->setMaximumTextWidth(gui::Text::getLineWidth("start of a long link", font, 20));
    label->setText("start <clickable>of a long link text that wraps</clickable> <clickable>next</clickable>");
    const auto& boxes = label->getLinkBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The link may take more than two lines, so the test asks for at least two boxes and works
    // with as many as there are.
    ASSERT_GE(boxes[0].size(), 2u);
    EXPECT_GT(boxes[0][1].top, boxes[0][0].top);
    for (const gui::FloatRect& box : boxes[0])
        clickBox(*label, box);
    clickBox(*label, boxes[1].back());
    // One 0 is expected for each box of the wrapped link, followed by the 1 of the next link.
    std::vector<unsigned> expected(boxes[0].size(), 0u);
    expected.push_back(1);
    EXPECT_EQ(m_clicked, expected);
}

TEST_F(LinkTextLabelTest, AdjacentLinksStayTwoLinks) {
    auto label = addLabel("<clickable>one</clickable><clickable>two</clickable>");
    const auto& boxes = label->getLinkBoxes();
    // Both links have the same style and no text between them. If their pieces were joined by
    // style alone, only one box with one number would be left.
    ASSERT_EQ(boxes.size(), 2u);
    clickBox(*label, boxes[0][0]);
    clickBox(*label, boxes[1][0]);
    EXPECT_EQ(m_clicked, (std::vector<unsigned>{0, 1}));
}

TEST_F(LinkTextLabelTest, EmptyLinkCanNeverBeClicked) {
    auto label = addLabel("<clickable></clickable><clickable>x</clickable>");
    const auto& boxes = label->getLinkBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The empty link still uses up number 0 but has no area to hit, so the link after it reports
    // 1.
    EXPECT_TRUE(boxes[0].empty());
    clickBox(*label, boxes[1][0]);
    EXPECT_EQ(m_clicked, (std::vector<unsigned>{1}));
}

class ScrolledLabel : public LinkTextLabel {
public:
    // Gives 0 when there is no scrollbar, so the caller needs no check of its own.
    unsigned scrollValue() const { return m_scrollbar ? m_scrollbar->getValue() : 0u; }
};

TEST_F(LinkTextLabelTest, ClickOnAScrolledLabelTakesTheScrollbarOff) {
    // Made directly and not through create(), because the test needs the derived type for
    // scrollValue(). The signal is therefore connected by hand below.
    auto label = std::make_shared<ScrolledLabel>();
    label->setPosition({40, 30});
    label->setTextSize(20);
    // The left and top borders differ, so a mix-up of the two shows in the box checks below.
    label->getRenderer()->setBorders({3, 5, 3, 5});
    label->getRenderer()->setPadding({2, 2, 2, 2});
    // Four lines at text size 20 do not fit into a height of 60, so the label has to scroll to
    // reach the link.
    label->setSize({220, 60});
    m_gui.add(label);
    label->onLinkClick.connect([this](unsigned link) { m_clicked.push_back(link); });
    label->setText("line one\nline two\nline three\nfour <clickable>link</clickable>");
    const auto& boxes = label->getLinkBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].size(), 1u);
    // The box is copied while the label is not scrolled; the click below corrects this place by
    // the scroll value.
    const gui::FloatRect box = boxes[0][0];
    // Place of the drawn text plus the left and top borders.
    const gui::Text& drawn = label->getLines().back().back();
    EXPECT_EQ(box.left, drawn.getPosition().x + 3);
    EXPECT_EQ(box.top, drawn.getPosition().y + 5);
    ASSERT_GT(box.top + box.height, 60.f); // below the view before scrolling
    m_gui.handleEvent(gui_support::wheel(-50, 60, 50));
    const float value = static_cast<float>(label->scrollValue());
    // If the label had not scrolled, the click below would prove nothing about the correction.
    ASSERT_GT(value, 0.f);
    // Scrolling draws the link higher by the scroll value, while the box keeps its unscrolled
    // place. The click goes where the text is seen, and the label has to add the value back to
    // find the link.
    clickBox(*label, box, -value);
    EXPECT_EQ(m_clicked, (std::vector<unsigned>{0}));
}

TEST_F(LinkTextLabelTest, LabelTooSmallForItsOutlineHasNoBoxes) {
    auto label = addLabel("");
    label->getRenderer()->setBorders({10, 10, 10, 10});
    // The borders take 10 + 10 = 20 in each direction, more than the 15 available, so no room is
    // left for text.
    label->setSize({15, 15});
    label->setText("<clickable>x</clickable>");
    // The link is still counted, so its number has an entry, but without drawn text that entry
    // holds no boxes.
    ASSERT_EQ(label->getLinkBoxes().size(), 1u);
    EXPECT_TRUE(label->getLinkBoxes()[0].empty());
    EXPECT_TRUE(label->getLines().empty());
}

TEST_F(LinkTextLabelTest, SignalAndEscapeAreReachable) {
    auto label = LinkTextLabel::create("");
    // Compared by address: looking the signal up by name must give the label's own signal and not
    // another one.
    EXPECT_EQ(&label->getSignal("onLinkClick"), &label->onLinkClick);
    // The ampersands of the new entities must not be escaped again, or the result would begin with
    // &amp;lt;.
    EXPECT_EQ(LinkTextLabel::escape("<b>&"), "&lt;b&gt;&amp;");
    EXPECT_EQ(label->getWidgetType(), "LinkTextLabel");
}

using LinkTextLabelDeathTest = LinkTextLabelTest;

TEST_F(LinkTextLabelDeathTest, ParserAssertsEmptyVectors) {
    // In this style the test program is started again for the death check instead of only being
    // forked, which suits a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The vector of lines starts with one element, which breaks the parser's condition. The text
    // is matched against the error output, so a crash for another reason does not pass.
    EXPECT_DEATH(
        {
            ParsedLabel label;
            std::vector<std::vector<gui::Text::Blueprint>> lines(1);
            std::vector<gui::Texture> images;
            label.parseInto(lines, images);
        },
        "LinkTextLabel::constructRichLineBlueprints must be called with empty vectors");
}

} // namespace
