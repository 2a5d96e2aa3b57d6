// The text check's own rules on small GUIs: a progress bar's text redrawn over its filled part, a text beside a
// group or a panel, and controls under the tutorial's panel, the layer kept on top.

#include "textfit/TextFit.hpp"

#include "land/SceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gtest/gtest.h>
#include <gui/Group.hpp>
#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/ProgressBar.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using textfit_support::Finding;

// The GUI under test is the process-wide one of GuiManager, so each test empties it first and
// gives it back empty and at its old size.
class TextFitRules : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        GuiManager::get().clear();
        // Read before the size is changed, so that TearDown can restore it. The tests' positions
        // are chosen for a view of 400 by 300.
        m_size = GuiManager::get().getGui().getSize();
        GuiManager::get().getGui().setSize({400, 300});
    }
    void TearDown() override {
        GuiManager::get().clear();
        GuiManager::get().getGui().setSize(m_size);
    }
    static gui::Gui& root() { return GuiManager::get().getGui(); }
    // The kinds found for the widget named so in the path.
    static std::vector<std::string> kindsOf(const std::vector<Finding>& findings, const std::string& widget) {
        // A widget matches when the name occurs anywhere in its path, so names in a test must not
        // contain one another. Kinds keep the order of the findings, repeats included.
        std::vector<std::string> kinds;
        for (const Finding& f : findings)
            if (f.widget.find(widget) != std::string::npos)
                kinds.push_back(f.kind);
        return kinds;
    }

private:
    gui::Vector2f m_size;
};

TEST_F(TextFitRules, AProgressBarsTextIsMeasuredOnEachPartWithItsOwnColour) {
    struct Case {
        gui::Color fill, textOnFill;
        std::vector<std::string> kinds;
    };
    // Light text on a bright fill is hard to read; dark text there reads. Neither is cut by the fill's clip.
    const Case cases[] = {{{0, 255, 0}, {255, 255, 255}, {"contrast"}}, {{0, 255, 0}, {16, 16, 20}, {}}};
    // A value of 6 out of 10 fills about 180 of the bar's 300 pixels, so the fill reaches past the
    // middle of the bar.
    for (const Case& c : cases) {
        auto bar = gui::ProgressBar::create();
        bar->setSize({300, 40});
        bar->setPosition({50, 50});
        bar->setMaximum(10);
        bar->setValue(6);
        bar->setText("3m / 5m");
        bar->getRenderer()->setBackgroundColor({44, 47, 58});
        bar->getRenderer()->setTextColor({235, 235, 235});
        bar->getRenderer()->setFillColor(c.fill);
        bar->getRenderer()->setTextColorFilled(c.textOnFill);
        root().add(bar, "bar");
        // The whole list is compared, so a finding of another kind, such as a cut text, fails the
        // case too.
        EXPECT_EQ(kindsOf(textfit_support::measure(root()), "bar"), c.kinds);
        // Without this the next case would be measured with the earlier bar still in the GUI.
        root().remove(bar);
    }
}

TEST_F(TextFitRules, ATextRunsIntoAPanelBesideItNotIntoAGroup) {
    // The label starts at x 10 and its neighbour at x 40, so the text overlaps it in both rounds
    // and only the neighbour's type differs.
    for (const bool group : {true, false}) {
        auto label = gui::Label::create("Item creator");
        label->setTextSize(20);
        label->setPosition({10, 10});
        gui::Widget::Ptr beside;
        if (group)
            beside = gui::Group::create({200, 200});
        else
            beside = gui::Panel::create({200, 200});
        beside->setPosition({40, 0});
        root().add(beside, "beside");
        root().add(label, "title");
        const std::vector<std::string> kinds = kindsOf(textfit_support::measure(root()), "title");
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "runs into beside"), group ? 0 : 1) << group;
        root().removeAllWidgets();
    }
}

TEST_F(TextFitRules, AnEnabledControlWhollyUnderTheTutorialsPanelIsFound) {
    auto window = gui::Panel::create({400, 300});
    root().add(window, "window");
    // The tutorial's panel spans 200 by 100 from the top left corner. "under" ends at 90, 40 and
    // lies inside it, "halfUnder" runs from x 150 to 230 and crosses its right edge, and "aside"
    // starts beyond it.
    const auto button = [&](const char* name, gui::Vector2f at, bool enabled) {
        auto b = ComboButton::create(gui::String("Quit game"));
        b->setSize({80, 30});
        b->setPosition({at.x, at.y});
        b->setEnabled(enabled);
        window->add(b, name);
    };
    button("under", {10, 10}, true);
    button("disabledUnder", {10, 50}, false);
    button("halfUnder", {150, 10}, true);
    button("aside", {300, 200}, true);
    auto tutorial = Tutorial::ClickThroughPanel::create();
    tutorial->setSize({200, 100});
    root().add(tutorial, "tutorial");

    std::vector<std::string> covered;
    // Only the start of the kind is compared, so the wording after it is free to differ.
    for (const Finding& f : textfit_support::measure(root()))
        if (f.kind.starts_with("covered by the layer kept on top"))
            covered.push_back(f.widget);
    // One exact path is expected, which also proves that the three other buttons are not reported.
    EXPECT_EQ(covered, std::vector<std::string>{"window/under"});
}

} // namespace
