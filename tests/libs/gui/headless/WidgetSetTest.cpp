/*
 * Drives widgets through their setters and through synthetic mouse and keyboard events, then
 * checks their state, the signals they emitted and the primitives they drew. Range rules for
 * sliders and progress bars are tables: a row holds the steps to run on a fresh widget and the
 * state expected afterwards. Input and drawing cases put the widget into a sized Gui, because
 * events and draw calls go through it; drawing is captured by a recording target instead of a
 * window. Cases build their own widgets, and the one that changes the global font puts an empty
 * one back at the end.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Panel.hpp"
#include "gui/Picture.hpp"
#include "gui/ProgressBar.hpp"
#include "gui/RadioButton.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/Slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
// One table row: the calls to make on a slider created with range 0 to 10, the bounds and value
// they must leave, and the values the change signal must carry, in order.
struct SliderCase {
    const char* name;
    std::function<void(gui::Slider&)> steps;
    float minimum, maximum, value;
    std::vector<float> emitted;
    // Googletest finds this by argument-dependent lookup and prints the row's name; without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }
};

class SliderRules : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderRules, BoundsAndValueStayOrderedAndEmitOnChange) {
    auto slider = gui::Slider::create(0, 10);
    std::vector<float> emitted;
    // Connected after creation and before the steps, so the list holds just what the steps emit.
    slider->onValueChange.connect([&](float v) { emitted.push_back(v); });
    GetParam().steps(*slider);
    EXPECT_FLOAT_EQ(slider->getMinimum(), GetParam().minimum);
    EXPECT_FLOAT_EQ(slider->getMaximum(), GetParam().maximum);
    EXPECT_FLOAT_EQ(slider->getValue(), GetParam().value);
    // Compared exactly, so an extra, missing or reordered signal fails the row even when the final
    // value is right.
    EXPECT_EQ(emitted, GetParam().emitted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SliderRules,
    testing::Values(SliderCase{"roundsToStep", [](gui::Slider& s) { s.setValue(3.4f); }, 0, 10, 3, {3}},
                    SliderCase{"stepFromMinimum",
                               [](gui::Slider& s) {
                                   // Raising the minimum lifts the value from 0 to 1, which is the
                                   // first emission.
                                   s.setMinimum(1);
                                   s.setStep(2);
                                   // Steps count from the minimum, not from zero: (4.2 - 1) / 2 =
                                   // 1.6 rounds to 2 steps, giving 1 + 2 * 2 = 5.
                                   s.setValue(4.2f);
                               },
                               1,
                               10,
                               5,
                               {1, 5}},
                    SliderCase{"clamps", [](gui::Slider& s) { s.setValue(99); }, 0, 10, 10, {10}},
                    SliderCase{"sameValueSilent",
                               [](gui::Slider& s) {
                                   s.setValue(4);
                                   // Rounds to 4, the value already held, so nothing is emitted.
                                   s.setValue(4.2f);
                               },
                               0,
                               10,
                               4,
                               {4}},
                    SliderCase{"minimumAboveMaximum",
                               [](gui::Slider& s) {
                                   s.setValue(5);
                                   // The bound set last wins: the maximum is pulled up from 10 to
                                   // 20, and the value follows from 5 to 20 with a single signal.
                                   s.setMinimum(20);
                               },
                               20,
                               20,
                               20,
                               {5, 20}},
                    SliderCase{"maximumBelowMinimum",
                               [](gui::Slider& s) {
                                   s.setMinimum(1);
                                   // The mirror case: the minimum drops to 0 along with the
                                   // maximum, and the value goes from 1 to 0.
                                   s.setMaximum(0);
                               },
                               0,
                               0,
                               0,
                               {1, 0}},
                    SliderCase{"maximumLowersValue",
                               [](gui::Slider& s) {
                                   s.setValue(8);
                                   s.setMaximum(6);
                               },
                               0,
                               6,
                               6,
                               {8, 6}},
                    SliderCase{"continuous",
                               [](gui::Slider& s) {
                                   // A step of zero turns rounding off, so 2.75 is kept as given.
                                   s.setStep(0);
                                   s.setValue(2.75f);
                               },
                               0,
                               10,
                               2.75f,
                               {2.75f}},
                    SliderCase{"nanIgnored", [](gui::Slider& s) { s.setValue(std::nanf("")); }, 0, 10, 0, {}}));

TEST(SliderInput, WheelKeysAndDrag) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto slider = gui::Slider::create(0, 100);
    // The track spans x = 100 to 300 for values 0 to 100, so one value step is two pixels; the
    // positions below follow from that.
    slider->setSize(200, 20);
    slider->setPosition(100, 100);
    gui.add(slider);
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(1, 150, 110)));
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    // (150 - 100) / 200 * 100 = 25.
    gui_support::click(gui, 150, 110); // the track: the value jumps to the pointer
    EXPECT_FLOAT_EQ(slider->getValue(), 25);
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Right)));
    EXPECT_FLOAT_EQ(slider->getValue(), 26);
    // At value 26 the thumb is centred on 100 + 26 * 2 = 152, so this press grabs it in the
    // middle.
    gui.handleEvent(gui_support::mouseButton(true, 152, 110)); // the thumb: the value stays
    EXPECT_FLOAT_EQ(slider->getValue(), 26);
    // The pointer is beyond the right end, so the value clamps to the maximum; the height of the
    // pointer does not matter during a drag.
    gui.handleEvent(gui_support::mouseMove(390, 10)); // far off, still dragging
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
    gui.handleEvent(gui_support::mouseButton(false, 390, 10));
    // The left end of the track would mean value 0; the value stays at 100 because the release
    // ended the drag.
    gui.handleEvent(gui_support::mouseMove(100, 110));
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
}

// The same table form as for sliders, with unsigned values and no record of signals. The steps
// start from the bar's defaults, 0 to 100 at value 0.
struct BarCase {
    const char* name;
    std::function<void(gui::ProgressBar&)> steps;
    unsigned int minimum, maximum, value;
    friend void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }
};

class ProgressBarRules : public testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarRules, RangeAndValue) {
    auto bar = gui::ProgressBar::create();
    GetParam().steps(*bar);
    EXPECT_EQ(bar->getMinimum(), GetParam().minimum);
    EXPECT_EQ(bar->getMaximum(), GetParam().maximum);
    EXPECT_EQ(bar->getValue(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressBarRules,
                         testing::Values(BarCase{"defaults", [](gui::ProgressBar&) {}, 0, 100, 0},
                                         BarCase{"clamped", [](gui::ProgressBar& b) { b.setValue(150); }, 0, 100, 100},
                                         BarCase{"minimumRaisesMaximumAndValue",
                                                 [](gui::ProgressBar& b) { b.setMinimum(200); }, 200, 200, 200},
                                         BarCase{"maximumLowersValue",
                                                 [](gui::ProgressBar& b) {
                                                     b.setValue(80);
                                                     // Lowering the maximum below the value pulls the
                                                     // value down with it, 80 to 50.
                                                     b.setMaximum(50);
                                                 },
                                                 0, 50, 50},
                                         BarCase{"maximumLowersMinimum",
                                                 [](gui::ProgressBar& b) {
                                                     b.setMinimum(30);
                                                     // The bound set last wins here too: the minimum
                                                     // falls from 30 to 10, leaving an empty range with
                                                     // the value at its single point.
                                                     b.setMaximum(10);
                                                 },
                                                 10, 10, 10},
                                         BarCase{"increment",
                                                 [](gui::ProgressBar& b) {
                                                     b.setMaximum(2);
                                                     b.incrementValue();
                                                     b.incrementValue();
                                                     // The third increment finds the value at its maximum
                                                     // of 2 and leaves it there.
                                                     b.incrementValue();
                                                 },
                                                 0, 2, 2}));

TEST(ProgressBarDrawing, FillCoversTheFractionAndNoneForAnEmptyRange) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto bar = gui::ProgressBar::create();
    // Inside the borders 100 by 20 pixels remain, so value 40 of 100 must fill exactly 40 pixels,
    // starting at (1, 1).
    bar->setSize(102, 22); // one-pixel borders
    gui.add(bar);
    unsigned int full = 0;
    bar->onFull.connect([&] { ++full; });
    bar->setValue(40);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    const auto& p = target.getPrimitives();
    // Stops the test before p[1] is read if fewer than two primitives were drawn.
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1].bounds, gui::FloatRect(1, 1, 40, 20));
    // Red also marks the fill for the last check, which looks for that colour among the
    // primitives.
    bar->getRenderer()->setFillColor(gui::Color::Red); // private to this bar
    EXPECT_EQ(gui::ProgressBar::create()->getSharedRenderer()->getFillColor(), gui::Color(0, 110, 200));
    bar->setValue(100);
    EXPECT_EQ(full, 1u);
    // Value, minimum and maximum are now all 100, where a fraction would divide zero by zero.
    bar->setMinimum(100);
    // Drops the first frame's primitives, so the loop sees just the second frame.
    target.clear();
    gui.draw(target);
    for (const auto& prim : target.getPrimitives())
        EXPECT_NE(prim.color, gui::Color::Red); // max == min: no fill
}

TEST(CheckBoxRules, SignalsOnlyOnChangesIncludingProgrammaticOnes) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto box = gui::CheckBox::create("Tutorial");
    box->setSize(20, 20);
    gui.add(box, "btnTutorial");
    std::vector<std::string> log;
    box->onChange.connect([&](bool on) { log.push_back(on ? "on" : "off"); });
    box->onCheck.connect([&] { log.push_back("check"); });
    box->setChecked(true);
    // Already checked, so neither signal fires and the log gets no entry.
    box->setChecked(true);
    // Unchecks the box: the log gains "off" alone, since onCheck fires just for checking. The
    // space key then checks it again, adding "check" and "on".
    gui_support::click(gui, 5, 5);
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Space)));
    EXPECT_EQ(log, (std::vector<std::string>{"check", "on", "off", "check", "on"}));
    EXPECT_TRUE(gui.get<gui::CheckBox>("btnTutorial")->isChecked());
}

TEST(CheckBoxRules, TextTakesTheMouseWhenClickable) {
    // The caption needs a font to have a width; x = 30 lies outside the 20-pixel box and can hit
    // only the text.
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    auto box = gui::CheckBox::create("A long caption");
    box->setSize(20, 20);
    EXPECT_TRUE(box->isMouseOnWidget({30, 10}));
    EXPECT_GT(box->getFullSize().x, 20 + 4);
    box->setTextClickable(false);
    EXPECT_FALSE(box->isMouseOnWidget({30, 10}));
    // The global font is shared by the whole process, so it is emptied again for the tests that
    // follow.
    gui::Font::setGlobalFont(gui::Font());
}

TEST(RadioButtonRules, OneCheckedPerParentCheckBoxesApart) {
    auto panel = gui::Panel::create();
    auto a = gui::RadioButton::create("a");
    auto b = gui::RadioButton::create("b");
    auto box = gui::CheckBox::create("c");
    panel->add(a);
    panel->add(b);
    panel->add(box);
    box->setChecked(true);
    a->setChecked(true);
    // Checking b unchecks its sibling a, while the check box in the same panel keeps its state.
    b->setChecked(true);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(box->isChecked());
    int changes = 0;
    b->onChange.connect([&] { ++changes; });
    b->leftMousePressed({1, 1});
    b->leftMouseReleased({1, 1}); // a click on a checked radio button changes nothing
    EXPECT_EQ(changes, 0);
}

TEST(PictureRules, SizeFollowsTheImageUntilSetAndTransparentPixelsLetClicksThrough) {
    // Four columns by two rows at four bytes a pixel, all opaque white; byte 3 is the alpha of the
    // first pixel.
    std::vector<std::uint8_t> px(4 * 2 * 4, 255);
    px[3] = 0; // top-left pixel transparent
    gui::Texture texture;
    texture.loadFromPixelData({4, 2}, px.data());
    auto picture = gui::Picture::create(texture, false);
    EXPECT_EQ(picture->getSize(), gui::Vector2f(4, 2));
    // Each image pixel now covers 10 by 10 units, so (5, 5) falls on the transparent pixel and
    // (15, 5) on its opaque neighbour.
    picture->setSize(40, 20);
    EXPECT_FALSE(picture->isMouseOnWidget({5, 5}));
    EXPECT_TRUE(picture->isMouseOnWidget({15, 5}));
    // Without the false argument transparency is not considered, and the transparent corner takes
    // the mouse as well.
    EXPECT_EQ(gui::Picture::create(texture)->isMouseOnWidget({0, 0}), true);
    EXPECT_EQ(gui::Picture::create()->getSize(), gui::Vector2f(0, 0));
    // the size bound to its own height keeps the image's ratio
    auto ratio = gui::Picture::create(texture);
    // The width is bound to the height, not computed once: with height 30 it becomes 60, the 2:1
    // ratio of the 4 by 2 image.
    ratio->setSize(gui::bindHeight(*ratio) * 2, 30);
    EXPECT_EQ(ratio->getSize(), gui::Vector2f(60, 30));
}

TEST(SeparatorLineRules, DrawsItsSizeInItsColour) {
    gui::Gui gui;
    gui.setSize({300, 100});
    auto line = gui::SeparatorLine::create();
    line->setPosition(0, 50);
    gui.add(line);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    ASSERT_EQ(target.getPrimitives().size(), 1u);
    // No size was set on the line: it spans the 300-wide view and is one pixel high.
    EXPECT_EQ(target.getPrimitives()[0].bounds, gui::FloatRect(0, 50, 300, 1));
    EXPECT_EQ(target.getPrimitives()[0].color, gui::Color::Black);
}
} // namespace
