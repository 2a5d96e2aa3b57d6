/*
 * Checks label sizing, wrapping, eliding, alignment, scrolling and clicks, and then the scrollbar
 * on its own. The label fixture installs a global font, and expected sizes are computed from that
 * same font's metrics instead of fixed pixel counts. Scrolling is observed from outside: a wheel
 * event goes through the Gui, the scene is drawn into a recording target, and the recorded
 * primitives are searched for text and bar positions. The scrollbar tests need no Gui and call the
 * mouse and wheel methods directly.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Label.hpp"
#include "gui/Panel.hpp"
#include "gui/RecordingRenderTarget.hpp"

#include <gtest/gtest.h>

namespace {
// Installs the font before each test and puts an empty one back afterwards, so that no other test
// in the same process depends on the font left here. Labels created in a test pick it up without
// naming it.
class LabelTest : public testing::Test {
protected:
    LabelTest() { gui::Font::setGlobalFont(font); }
    ~LabelTest() override { gui::Font::setGlobalFont(gui::Font()); }

    gui::Font font{QM_DEJAVU_SANS};
};

// Builds text far taller than the 60 pixel labels below, so that they have something to scroll.
std::string thirtyLines() {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// Each size is read straight after the change, with no draw or update in between, so a layout put
// off until later would fail here.
TEST_F(LabelTest, AutoSizeIsCurrentAtOnceAndAnExplicitSizeTurnsItOff) {
    auto label = gui::Label::create("Hello");
    label->setTextSize(20);
    const float pad = gui::Text::getExtraHorizontalPadding(font, 20);
    EXPECT_FLOAT_EQ(label->getSize().x, gui::Text::getLineWidth("Hello", font, 20) + 2 * pad);
    EXPECT_FLOAT_EQ(label->getSize().y, font.getLineSpacing(20));
    label->getRenderer()->setPadding({3});
    label->getRenderer()->setBorders({1});
    // The 8 is padding and border on both the top and the bottom: 2 * (3 + 1).
    EXPECT_FLOAT_EQ(label->getSize().y, font.getLineSpacing(20) + 8);
    label->setText("Hello\nworld, longer");
    EXPECT_FLOAT_EQ(label->getSize().y, 2 * font.getLineSpacing(20) + 8);
    // From here the label keeps 100 by 30 whatever its text, which the one-letter text below
    // confirms.
    label->setSize(100, 30);
    EXPECT_FALSE(label->getAutoSize());
    label->setText("x");
    EXPECT_EQ(label->getSize(), gui::Vector2f(100, 30));
}

// A parent's resize makes the label's layout run again, and that must not count as an explicit
// size. The longer text set afterwards proves that the label still grows.
TEST_F(LabelTest, AutoSizedLabelKeepsAutoSizeWhenItsParentResizes) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto label = gui::Label::create("Score");
    gui.add(label);
    gui.setSize({800, 600});
    EXPECT_TRUE(label->getAutoSize());
    label->setText("Score: 1000");
    EXPECT_FLOAT_EQ(label->getSize().x, gui::Text::getLineWidth("Score: 1000", font, label->getTextSize()) +
                                            2 * gui::Text::getExtraHorizontalPadding(font, label->getTextSize()));
}

TEST_F(LabelTest, WrapsAtTheMaximumTextWidth) {
    auto label = gui::Label::create("one two three four five six");
    label->setMaximumTextWidth(100);
    EXPECT_LE(label->getSize().x, 100);
    EXPECT_GT(label->getLines().size(), 1u);
    // Checks the right edge of each piece as well as the label's size, since a size held to the
    // limit would not show text running past it.
    for (const auto& line : label->getLines())
        for (const auto& text : line)
            EXPECT_LE(text.getPosition().x + text.getSize().x, 100);
}

// Padding, outline and bold glyphs all take up width, so the text has to be cut by more than its
// plain width suggests. Forty wide letters overflow even the largest width tried, so the last
// character must be the ellipsis each time; a short text stays whole.
TEST_F(LabelTest, ElidedTextKeepsTheWholeLabelWithinItsWidth) {
    auto label = gui::Label::create();
    label->setTextSize(18);
    label->getRenderer()->setPadding({3});
    label->getRenderer()->setTextOutlineThickness(2);
    label->getRenderer()->setTextStyle(gui::TextStyle::Bold);
    for (const float width : {60.f, 150.f, 400.f}) {
        SCOPED_TRACE(width);
        label->setTextElided(gui::String(40, U'W'), width);
        EXPECT_LE(label->getSize().x, width);
        EXPECT_EQ(label->getText().back(), U'\u2026');
    }
    label->setTextElided("Short", 400);
    EXPECT_EQ(label->getText(), "Short");
}

TEST_F(LabelTest, AlignmentInAFixedSize) {
    auto label = gui::Label::create("ab ");
    label->setSize(200, 100);
    // Measured without the trailing space of the label's text, because that space must not shift
    // right-aligned or centred text.
    const float width = gui::Text::getLineWidth("ab", font, label->getTextSize());
    const float pad = gui::Text::getExtraHorizontalPadding(font, label->getTextSize());
    const float lineHeight = font.getLineSpacing(label->getTextSize());
    struct Case {
        gui::HorizontalAlignment h;
        gui::VerticalAlignment v;
        gui::Vector2f expected;
    };
    // The room between the two side pads. With a pad of 2 and text 20 wide it would be 196, which
    // puts right-aligned text at 2 + 196 - 20 = 178, ending at 198, one pad short of the edge.
    const float maxWidth = 200 - 2 * pad;
    const std::vector<Case> cases{
        {gui::HorizontalAlignment::Left, gui::VerticalAlignment::Top, {pad, 0}},
        {gui::HorizontalAlignment::Right, gui::VerticalAlignment::Bottom, {pad + maxWidth - width, 100 - lineHeight}},
        {gui::HorizontalAlignment::Center,
         gui::VerticalAlignment::Center,
         {pad + (maxWidth - width) / 2, (100 - lineHeight) / 2}}};
    for (const auto& c : cases) {
        label->setHorizontalAlignment(c.h);
        label->setVerticalAlignment(c.v);
        const gui::Vector2f pos = label->getLines().at(0).at(0).getPosition();
        EXPECT_NEAR(pos.x, c.expected.x, 1e-3);
        EXPECT_NEAR(pos.y, c.expected.y, 1e-3);
    }
}

TEST_F(LabelTest, ScrollbarWhenTallerAndWheelScrollsIt) {
    gui::Gui gui;
    gui.setSize({400, 300});
    const std::string text = thirtyLines();
    auto label = gui::Label::create(text);
    label->setSize(200, 60);
    gui.add(label);
    // A negative delta scrolls down. The point lies inside the label, and the event counts as
    // handled because the label had room to scroll.
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(-3, 50, 30)));
    gui::RecordingRenderTarget target;
    gui.draw(target);
    const auto& p = target.getPrimitives();
    const auto firstText = std::find_if(p.begin(), p.end(),
                                        [](const auto& x) { return x.kind == gui::RecordingRenderTarget::Kind::Text; });
    ASSERT_NE(firstText, p.end());
    EXPECT_LT(firstText->bounds.top, 0); // moved up by the scroll value
    EXPECT_EQ(firstText->clip, gui::FloatRect(0, 0, 200, 60));
    // This label is as tall as its text. The wheel is sent to x 250, right of the first label, so
    // that one cannot take the event instead.
    auto autoSized = gui::Label::create(text);
    gui.add(autoSized);
    EXPECT_FALSE(gui.handleEvent(gui_support::wheel(-3, 250, 30))); // nothing to scroll
}

// The bar is made only once the label has a size: the renderer's "Scrollbar" section, set before, still dresses
// it, and a copy of the label gets a bar of its own.
TEST_F(LabelTest, ABarMadeLaterTakesTheScrollbarSectionAndACopyScrollsOnItsOwn) {
    gui::Gui gui;
    gui.setSize({400, 300});
    const std::string text = thirtyLines();
    auto label = gui::Label::create(text);
    label->getRenderer()->setProperty("Scrollbar", gui::RendererData::create({{"TrackColor", gui::Color::Red}}));
    label->setSize(200, 60);
    gui.add(label);
    // Cloned before any scrolling, so both start at the top and a later difference can only come
    // from the wheel event sent to the first.
    auto copy = std::static_pointer_cast<gui::Label>(label->clone());
    copy->setPosition(200, 0);
    gui.add(copy);
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(-3, 50, 30)));
    gui::RecordingRenderTarget target;
    gui.draw(target);
    using Kind = gui::RecordingRenderTarget::Kind;
    const auto& p = target.getPrimitives();
    // Finds the first text drawn in the 200 pixel column starting at the given x, which tells the
    // label at 0 from its copy at 200.
    const auto firstTextFrom = [&](float left) {
        return std::find_if(p.begin(), p.end(), [&](const auto& x) {
            return x.kind == Kind::Text && x.bounds.left >= left && x.bounds.left < left + 200;
        });
    };
    ASSERT_NE(firstTextFrom(0), p.end());
    ASSERT_NE(firstTextFrom(200), p.end());
    EXPECT_LT(firstTextFrom(0)->bounds.top, 0);   // the wheel scrolled the label
    EXPECT_GE(firstTextFrom(200)->bounds.top, 0); // and not its copy
    std::vector<float> tracks;
    for (const auto& x : p)
        if (x.kind == Kind::FilledRect && x.color == gui::Color::Red)
            tracks.push_back(x.bounds.left);
    // Each bar is 16 wide at the right edge of a 200 pixel label: 200 - 16 = 184 and 400 - 16 =
    // 384.
    EXPECT_EQ(tracks, (std::vector<float>{184, 384})); // both bars in the section's colour
}

TEST_F(LabelTest, LaidOutAgainWhenTheGlobalFontArrives) {
    // Undoes the fixture's font, so the label is first laid out with none and has no size.
    gui::Font::setGlobalFont(gui::Font());
    gui::Gui gui;
    gui.setSize({400, 300});
    auto label = gui::Label::create("Loading");
    gui.add(label);
    EXPECT_EQ(label->getSize(), gui::Vector2f(0, 0));
    gui::Font::setGlobalFont(font);
    // The size is read only after this update, so the new layout may wait for it. A step of zero
    // time must be enough.
    gui.updateTime(std::chrono::milliseconds(0));
    EXPECT_GT(label->getSize().x, 0);
}

TEST_F(LabelTest, ClickReportsPositionRelativeToTheLabel) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto label = gui::Label::create("pseudo");
    label->setPosition(100, 50);
    gui.add(label);
    std::vector<gui::Vector2f> clicks;
    label->onClick.connect([&](gui::Vector2f p) { clicks.push_back(p); });
    gui_support::click(gui, 103, 55);
    gui.handleEvent(gui_support::mouseButton(true, 103, 55));
    gui.handleEvent(gui_support::mouseButton(false, 390, 290)); // released elsewhere: no click
    EXPECT_EQ(clicks, (std::vector<gui::Vector2f>{{3, 5}}));
}

// The highest value is maximum less viewport, 1000 - 200 = 800, and is 0 when the content is the
// shorter of the two. A positive wheel delta lowers the value. The last wheel call returns false
// since nothing can move, and the recorded list shows one signal for each real change.
TEST(ScrollbarTest, ValueClampsAndWheelRoundsToWholePixels) {
    auto bar = gui::Scrollbar::create();
    bar->setSize(16, 200);
    bar->setMaximum(1000);
    bar->setViewportSize(200);
    std::vector<unsigned int> values;
    bar->onValueChange.connect([&](unsigned v) { values.push_back(v); });
    bar->setValue(5000);
    EXPECT_EQ(bar->getValue(), 800u);
    bar->setScrollAmount(10);
    EXPECT_TRUE(bar->scrolled(1.26f, {}, false)); // 12.6 rounds to 13
    EXPECT_EQ(bar->getValue(), 787u);
    bar->setPolicy(gui::Scrollbar::Policy::Never);
    bar->setScrollAmount(1);
    EXPECT_TRUE(bar->scrolled(-3, {}, false)); // works while not shown
    EXPECT_EQ(bar->getValue(), 790u);
    EXPECT_FALSE(bar->isShown());
    bar->setMaximum(100); // the content shrank below the viewport
    EXPECT_EQ(bar->getValue(), 0u);
    EXPECT_FALSE(bar->scrolled(-1, {}, false));
    EXPECT_EQ(values, (std::vector<unsigned>{800, 787, 790, 0}));
}

// Of these presses, only the one on the thumb returns true. The thumb's length is 184 * 100 / 400
// = 46, which leaves 184 - 46 = 138 pixels of travel for values 0 to 300, so a drag of 69 pixels
// gives 150. Once the button is up, moving the mouse changes nothing.
TEST(ScrollbarTest, ArrowsTrackAndThumbDrag) {
    auto bar = gui::Scrollbar::create();
    bar->setSize(16, 216); // arrows of 16, a track of 184
    bar->setMaximum(400);
    bar->setViewportSize(100);
    bar->setScrollAmount(7);
    EXPECT_FALSE(bar->leftMousePressed({8, 210})); // down arrow
    EXPECT_EQ(bar->getValue(), 7u);
    bar->leftMouseButtonNoLongerDown();
    EXPECT_FALSE(bar->leftMousePressed({8, 150})); // track below the thumb: one viewport
    EXPECT_EQ(bar->getValue(), 107u);
    bar->leftMouseButtonNoLongerDown();
    // Puts the thumb back at the top of the track, from 16 to 62, so that the press at 20 lands on
    // it.
    bar->setValue(0);
    EXPECT_TRUE(bar->leftMousePressed({8, 20})); // on the thumb (46 long at the top of the track)
    bar->mouseMoved({8, 20 + 69});               // the thumb's room is 138 pixels for 300 values
    EXPECT_EQ(bar->getValue(), 150u);
    bar->leftMouseButtonNoLongerDown();
    bar->mouseMoved({8, 200});
    EXPECT_EQ(bar->getValue(), 150u);
}
} // namespace
