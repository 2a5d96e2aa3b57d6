#include "gui/TestWidgets.hpp"

#include "gui/Exception.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/ScrollablePanel.hpp"

#include <gtest/gtest.h>

namespace {
using gui_support::LogWidget;
using Log = std::vector<std::string>;

// A 200 x 100 panel at (50, 50) with 2-pixel borders and ten rows of 30 pixels.
class Scrolling : public testing::Test {
protected:
    Scrolling() {
        gui.setSize({400, 400});
        panel = gui::ScrollablePanel::create({200, 100});
        panel->setPosition(50, 50);
        panel->getRenderer()->setBorders({2});
        gui.add(panel);
        for (int i = 0; i < 10; ++i)
            panel->add(LogWidget::create("row" + std::to_string(i), log, {"100%", 30}, {0, 30 * i}));
    }

    gui::Gui gui;
    Log log;
    gui::ScrollablePanel::Ptr panel;
};

TEST_F(Scrolling, ContentGrowsWithChildrenAndShowsTheBarThatIsNeeded) {
    EXPECT_EQ(panel->getContentSize(), gui::Vector2f(180, 300)); // rows take the width left by the bar
    EXPECT_TRUE(panel->isVerticalScrollbarShown());
    EXPECT_FALSE(panel->isHorizontalScrollbarShown());
    EXPECT_EQ(panel->getInnerSize(), gui::Vector2f(180, 96));
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 300u - 96u);
    panel->add(LogWidget::create("spacer", log, {1, 50}, {0, 300})); // a trailing spacer
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 350u - 96u);
    panel->setVerticalScrollbarValue(1000);
    EXPECT_EQ(panel->getVerticalScrollbarValue(), 254u);
    panel->removeAllWidgets(); // content gone: the value clamps back
    EXPECT_EQ(panel->getVerticalScrollbarValue(), 0u);
    EXPECT_FALSE(panel->isVerticalScrollbarShown());
    EXPECT_EQ(panel->getInnerSize(), gui::Vector2f(196, 96));
}

// A child added extends the content the bars were last decided for; a child that moved or shrank since counts as it
// stands now, also for the children added after it.
TEST_F(Scrolling, AChildAddedCountsWithEveryOtherAsItStandsNow) {
    const auto row9 = panel->getWidgets().back();
    const auto spacer = [&] { panel->add(LogWidget::create("spacer", log, {1, 1}, {0, 0})); };
    row9->setPosition(0, 600);
    spacer();
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 630u - 96u);
    row9->setPosition(0, 0); // the farthest row back up: rows 0 to 8 end at 270
    spacer();
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 270u - 96u);
    row9->setSize({"100%", 500});
    spacer();
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 500u - 96u);
    panel->remove(row9);
    spacer();
    EXPECT_EQ(panel->getVerticalScrollbarMaxValue(), 270u - 96u);
    panel->setSize(200, 400); // every row fits: the bar goes, and the rows widen to the whole inner width
    spacer();
    EXPECT_FALSE(panel->isVerticalScrollbarShown());
    EXPECT_EQ(panel->getContentSize(), gui::Vector2f(196, 270));
    panel->add(LogWidget::create("wide", log, {300, 10}, {0, 0}));
    EXPECT_TRUE(panel->isHorizontalScrollbarShown());
    EXPECT_EQ(panel->getHorizontalScrollbarMaxValue(), 300u - 196u);
}

TEST_F(Scrolling, PoliciesAndScrollAmount) {
    panel->setVerticalScrollbarPolicy(gui::Scrollbar::Policy::Never);
    EXPECT_FALSE(panel->isVerticalScrollbarShown());
    EXPECT_EQ(panel->getInnerSize().x, 196);
    panel->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Always);
    EXPECT_TRUE(panel->isHorizontalScrollbarShown());
    EXPECT_EQ(panel->getInnerSize(), gui::Vector2f(196, 80));
    // a tiny viewport still scrolls by at least one pixel
    panel->setSize(200, 20);
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(-1, 100, 60))); // scrolls although the bar is hidden
    EXPECT_GT(panel->getVerticalScrollbarValue(), 0u);
}

TEST_F(Scrolling, WheelScrollsAndChildrenGetContentCoordinates) {
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(-2, 100, 100))); // the row under the mouse takes it
    EXPECT_EQ(panel->getVerticalScrollbarValue(), 0u);
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(-2, 240, 100))); // over the bar
    EXPECT_EQ(panel->getVerticalScrollbarValue(), 2u * 9u);         // a tenth of 96, twice
    panel->setVerticalScrollbarValue(40);
    std::vector<gui::Vector2f> clicks;
    panel->onClick.connect([&](gui::Vector2f p) { clicks.push_back(p); });
    log.clear();
    gui_support::click(gui, 60, 60); // pointer (10, 10) inside the panel, borders 2, scrolled by 40
    EXPECT_EQ(clicks, (std::vector<gui::Vector2f>{{8, 48}}));
    EXPECT_EQ(log.at(1), "row1:press(8,48)");
}

TEST_F(Scrolling, PressOnTheScrollbarGoesToItAndDragsTheThumb) {
    log.clear();
    // vertical bar at x in [232, 248) of the root; thumb at the top below the arrow
    EXPECT_TRUE(panel->leftMousePressed({240, 70}));
    EXPECT_TRUE(log.empty());
    panel->mouseMoved({240, 90});
    EXPECT_GT(panel->getVerticalScrollbarValue(), 0u);
    panel->leftMouseButtonNoLongerDown();
    const unsigned int value = panel->getVerticalScrollbarValue();
    panel->mouseMoved({240, 140});
    EXPECT_EQ(panel->getVerticalScrollbarValue(), value);
    // a press on the borders reaches no child and starts no drag
    EXPECT_FALSE(panel->leftMousePressed({51, 100}));
    EXPECT_TRUE(log.empty());
}

TEST_F(Scrolling, DrawsChildrenMovedByTheScrollValueInsideTheContentClip) {
    panel->setVerticalScrollbarValue(45);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    const auto& p = target.getPrimitives();
    // frame (borders, background), no primitives from the log widgets, then the bar's pieces
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0].bounds, gui::FloatRect(50, 50, 200, 100));
    bool barDrawn = false;
    for (const auto& prim : p)
        barDrawn = barDrawn || prim.bounds.left == 232;
    EXPECT_TRUE(barDrawn);
}

// A subclass in the manner of a drag-scrolled panel: presses start a drag, moves scroll.
class DragPanel : public gui::ScrollablePanel {
public:
    bool leftMousePressed(gui::Vector2f pos) override {
        m_start = pos;
        gui::ScrollablePanel::leftMousePressed(pos);
        return true;
    }
    void mouseMoved(gui::Vector2f pos) override {
        if (m_start && m_mouseDown) {
            const float dy = m_start->y - pos.y;
            m_verticalScrollbar->scrolled(-dy / static_cast<float>(m_verticalScrollbar->getScrollAmount()), pos, false);
            m_start = pos;
            return;
        }
        gui::ScrollablePanel::mouseMoved(pos);
    }
    void leftMouseButtonNoLongerDown() override {
        gui::ScrollablePanel::leftMouseButtonNoLongerDown();
        m_start.reset();
    }
    std::optional<gui::Vector2f> m_start;
};

TEST(DragScrolledPanel, DragStepsScrollByWholePixels) {
    gui::Gui gui;
    gui.setSize({400, 400});
    auto panel = std::make_shared<DragPanel>();
    panel->setSize(200, 100);
    gui.add(panel);
    std::vector<std::string> log;
    for (int i = 0; i < 10; ++i)
        panel->add(LogWidget::create("row", log, {"100%", 30}, {0, 30 * i}));
    gui.handleEvent(gui_support::mouseButton(true, 50, 80));
    gui.handleEvent(gui_support::mouseMove(50, 77)); // 3 pixels up
    EXPECT_EQ(panel->getVerticalScrollbarValue(), 3u);
    gui.handleEvent(gui_support::mouseButton(false, 50, 77));
}
} // namespace

namespace {
TEST(ScrollablePanelResize, RowsFollowTheInnerWidthWhenAResizeShowsTheBar) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    gui::Gui gui;
    gui.setSize({400, 400});
    auto panel = gui::ScrollablePanel::create({"50%", "100%"});
    gui.add(panel);
    std::vector<gui::Panel::Ptr> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(gui::Panel::create({"100%", 30}));
        rows.back()->setPosition(0, 30 * i);
        panel->add(rows.back());
    }
    EXPECT_FALSE(panel->isVerticalScrollbarShown());
    EXPECT_FLOAT_EQ(rows[0]->getSize().x, 200);
    gui.setSize({400, 200}); // now the rows overflow: the bar takes 16 pixels of the width
    EXPECT_TRUE(panel->isVerticalScrollbarShown());
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row->getSize().x, 184);
    gui.setSize({400, 400});
    EXPECT_FLOAT_EQ(rows[9]->getSize().x, 200);
    EXPECT_TRUE(warnings.empty());
    gui::setWarningHandler(nullptr);
}
} // namespace
