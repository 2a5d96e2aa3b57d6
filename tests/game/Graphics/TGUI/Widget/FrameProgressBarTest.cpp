// The frame progress bar: texts of the three display types, fill colours in its own renderer, clicks.
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"

#include <gui/Theme.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using Display = FrameProgressBar::DisplayType;

// Pins down how the progress bar turns its value and maximum into a text and a red or green fill.
// The fixture checks for the run folder first and then gets the shared GUI manager, so that theme
// and translations are there before a bar is made. A table of cases feeds one parameterised test
// for texts and colours. The remaining tests build their own bars to check the minimum, the click
// cycle, the separation from the shared theme section and cloning.
class FrameProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
    }
};

struct BarCase {
    const char* name;
    Display display;
    unsigned value;
    unsigned maximum;
    std::string text;
    bool red;
};

// gtest_discover_tests puts the printed case into the CTest name: its name, not the bytes of a pointer.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameProgressBarTextTest : public FrameProgressBarTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(FrameProgressBarTextTest, TextAndFillFollowValueAndMaximum) {
    const BarCase& c = GetParam();
    auto bar = FrameProgressBar::create(c.display);
    // The maximum goes in before the value because the value is clamped to it: in above_is_clamped
    // 400 becomes 300. In the reverse order the value could be cut by whatever maximum a new bar
    // starts with.
    bar->setMaximum(c.maximum);
    bar->setValue(c.value);
    // "immediate" in the table is a translation key. The table is built before SetUp runs, so the
    // key is translated here, when the test body runs.
    EXPECT_EQ(bar->getText().toStdString(), c.text == "immediate" ? tr("immediate") : c.text);
    EXPECT_EQ(bar->getSharedRenderer()->getFillColor(), c.red ? gui::Color(255, 0, 0) : gui::Color(0, 255, 0));
}

// The Time rows fit 50 units to the second with fractions dropped: 75 gives 1.5 s, shown as 1s,
// 300 gives 6s, 3000 gives 1m and 180000 gives 1h. Red begins exactly at the maximum, so 299 of
// 300 is still green, and a maximum of 0 counts as full in all three display types.
INSTANTIATE_TEST_SUITE_P(, FrameProgressBarTextTest,
                         ::testing::Values(BarCase{"frames", Display::Frame, 75, 300, "75 / 300", false},
                                           BarCase{"durations", Display::Time, 75, 300, "1s / 6s", false},
                                           BarCase{"percentage", Display::Percentage, 75, 300, "25.00 %", false},
                                           BarCase{"percentage_thirds", Display::Percentage, 1, 3, "33.33 %", false},
                                           BarCase{"long_durations", Display::Time, 3000, 180000, "1m / 1h", false},
                                           BarCase{"one_short_is_green", Display::Frame, 299, 300, "299 / 300", false},
                                           BarCase{"full_is_red", Display::Frame, 300, 300, "300 / 300", true},
                                           BarCase{"above_is_clamped", Display::Frame, 400, 300, "300 / 300", true},
                                           BarCase{"full_percentage", Display::Percentage, 300, 300, "100.00 %", true},
                                           BarCase{"zero_maximum_frames", Display::Frame, 0, 0, "immediate", true},
                                           BarCase{"zero_maximum_time", Display::Time, 0, 0, "immediate", true},
                                           BarCase{"zero_maximum_percentage", Display::Percentage, 0, 0, "immediate",
                                                   true}));

TEST_F(FrameProgressBarTest, MinimumPlaysNoPartInThePercentage) {
    auto bar = FrameProgressBar::create(Display::Percentage);
    bar->setMaximum(200);
    bar->setMinimum(100);
    bar->setValue(150);
    // 150 / 200 is 75 %. If the minimum counted, (150 - 100) / (200 - 100) would give 50 %.
    EXPECT_EQ(bar->getText(), "75.00 %");
}

TEST_F(FrameProgressBarTest, ClicksCycleTheDisplayTypeAndKeepTheColour) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto bar = FrameProgressBar::create(Display::Time);
    bar->setSize({200, 30});
    bar->setPosition({10, 10});
    gui.add(bar);
    bar->setMaximum(300);
    bar->setValue(75);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        // The point (50, 20) lies inside the bar, which covers 10 to 210 across and 10 to 40 down.
        gui_support::click(gui, 50, 20);
        texts.push_back(bar->getText().toStdString());
        EXPECT_EQ(bar->getSharedRenderer()->getFillColor(), gui::Color(0, 255, 0));
    }
    // The cycle runs from Time to Percentage to Frame and back to Time, so the third click
    // restores the first text.
    EXPECT_EQ(texts, (std::vector<std::string>{"25.00 %", "75 / 300", "1s / 6s"}));
    EXPECT_EQ(bar->getDisplayType(), Display::Time);
}

TEST_F(FrameProgressBarTest, FillIsWrittenIntoTheBarsOwnRenderer) {
    auto section = GuiManager::get().getTheme().getRenderer("ProgressBar");
    const gui::PropertyValue before = section->getProperty("FillColor");
    auto green = FrameProgressBar::create(Display::Frame);
    // Both bars get the same theme section. If a bar wrote its colour there, the red one made
    // later would recolour the green one and the section itself.
    green->setRenderer(section);
    green->setMaximum(10);
    green->setValue(5);
    auto red = FrameProgressBar::create(Display::Frame);
    red->setRenderer(section);
    red->setMaximum(10);
    red->setValue(10);
    EXPECT_EQ(section->getProperty("FillColor"), before);
    EXPECT_EQ(green->getSharedRenderer()->getFillColor(), gui::Color(0, 255, 0));
    EXPECT_EQ(red->getSharedRenderer()->getFillColor(), gui::Color(255, 0, 0));
    // The theme's other properties come along in the copy.
    EXPECT_EQ(red->getSharedRenderer()->getBackgroundColor(), section->getProperty("BackgroundColor").getColor());
}

TEST_F(FrameProgressBarTest, CloneKeepsOnlyTheDisplayType) {
    auto bar = FrameProgressBar::create(Display::Percentage);
    bar->setMaximum(300);
    bar->setValue(75);
    // clone() returns a pointer to the base widget, so the cast also proves that the copy has the
    // derived type.
    auto copy = std::dynamic_pointer_cast<FrameProgressBar>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDisplayType(), Display::Percentage);
    EXPECT_EQ(copy->getValue(), 0u);
    EXPECT_EQ(copy->getWidgetType(), "ProgressBar");
}

} // namespace
