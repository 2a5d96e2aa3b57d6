// The drag-scrolled panel: the 2-pixel click rule, drag directions, scrollbars, inner drags, border.
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"

#include <gui/ClickableWidget.hpp>
#include <gui/Exception.hpp>
#include <gui/Slider.hpp>
#include <gui/Theme.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Panel at (50, 50), 200 x 100, with the theme's border 1 and padding 4: content from (55, 55), 190 x 90
// less the vertical bar. A 1000-pixel-high tile widget and 400-pixel-wide content below it.
class MyScrollablePanelTest : public ::testing::Test {
protected:
    // The oversized tile must be in the panel before the scrollbars have a range to move in, so
    // their values are set last. Starting both at 100 leaves room to scroll either way.
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({800, 600});
        m_gui.setDrawingUpdatesTime(false);
        m_panel = MyScrollablePanel::create({200, 100});
        m_panel->setPosition({50, 50});
        m_gui.add(m_panel);
        m_tile = PictureTextWidget::create(PictureText());
        m_tile->setSize({400, 1000});
        m_panel->add(m_tile);
        m_tile->onClick.connect([this] { ++m_clicks; });
        m_panel->setVerticalScrollbarValue(100);
        m_panel->setHorizontalScrollbarValue(100);
    }

    // Coordinates are those of the gui, not of the panel. The events go through the whole gui, so
    // finding the widget under the cursor is part of what is tested.
    void press(int x, int y) { m_gui.handleEvent(gui_support::mouseButton(true, x, y)); }
    void move(int x, int y) { m_gui.handleEvent(gui_support::mouseMove(x, y)); }
    void release(int x, int y) { m_gui.handleEvent(gui_support::mouseButton(false, x, y)); }

    gui::Gui m_gui;
    MyScrollablePanel::Ptr m_panel;
    PictureTextWidget::Ptr m_tile;
    int m_clicks = 0;
};

TEST_F(MyScrollablePanelTest, UsesTheThemeSection) {
    EXPECT_EQ(m_panel->getWidgetType(), "MyScrollablePanel");
    EXPECT_EQ(m_panel->getSharedRenderer()->getData(), GuiManager::get().getTheme().getRenderer("MyScrollablePanel"));
}

// One drag from (100, 100): dx and dy are the cursor's offset at release, positive to the right
// and down. The content follows the cursor, so a scrollbar value falls by the offset: dy = -30
// turns 100 into 130.
struct DragCase {
    const char* name;
    int dx;
    int dy;
    bool clicks;
    int vertical; // value after the drag, from 100
    int horizontal;
};

// gtest_discover_tests puts the printed case into the CTest name: its name, not the bytes of a pointer.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case gets a freshly built panel from the fixture, so scroll values and the click count do
// not carry over.
class MyScrollablePanelDragTest : public MyScrollablePanelTest, public ::testing::WithParamInterface<DragCase> {};

// The drag begins with the press itself, before any movement; whether it was also a click is
// settled at the release. A drag of at most 2 pixels does both: it scrolls and it clicks.
TEST_P(MyScrollablePanelDragTest, ReleaseWithinTwoPixelsClicksFartherScrolls) {
    const DragCase& c = GetParam();
    press(100, 100);
    EXPECT_TRUE(m_panel->isDragging());
    move(100 + c.dx, 100 + c.dy);
    release(100 + c.dx, 100 + c.dy);
    EXPECT_FALSE(m_panel->isDragging());
    EXPECT_EQ(m_clicks, c.clicks ? 1 : 0);
    EXPECT_EQ(static_cast<int>(m_panel->getVerticalScrollbarValue()), c.vertical);
    EXPECT_EQ(static_cast<int>(m_panel->getHorizontalScrollbarValue()), c.horizontal);
}

// The cases at 2 and 3 pixels mark the click limit from both sides; the latter move one axis only,
// so either axis alone is enough to cancel the click. The clamped case asks for 100 - 150 = -50
// and ends at the minimum, 0.
INSTANTIATE_TEST_SUITE_P(, MyScrollablePanelDragTest,
                         ::testing::Values(DragCase{"still", 0, 0, true, 100, 100},
                                           DragCase{"two_right_two_down", 2, 2, true, 98, 98},
                                           DragCase{"two_left_two_up", -2, -2, true, 102, 102},
                                           DragCase{"three_down", 0, 3, false, 97, 100},
                                           DragCase{"three_right", 3, 0, false, 100, 97},
                                           DragCase{"content_upwards", 0, -30, false, 130, 100},
                                           DragCase{"content_downwards_clamped", 0, 150, false, 0, 100},
                                           DragCase{"sideways", -40, 0, false, 100, 140}));

TEST_F(MyScrollablePanelTest, SeveralMovesAddUp) {
    press(100, 100);
    // Twenty steps of one pixel, none of which exceeds the click limit by itself. The value ends
    // at 100 + 20 and no click comes, so the distance counts from the press, not from the previous
    // move.
    for (int y = 99; y >= 80; --y)
        move(100, y);
    release(100, 80);
    EXPECT_EQ(m_panel->getVerticalScrollbarValue(), 120u);
    EXPECT_EQ(m_clicks, 0);
}

TEST_F(MyScrollablePanelTest, PressOnAScrollbarWorksTheBarAndStartsNoDrag) {
    ASSERT_TRUE(m_panel->isVerticalScrollbarShown());
    // From the panel's right edge at 250, one pixel back for the border, then half the bar's
    // width: the middle of the bar.
    const int barX = 50 + 200 - 1 - static_cast<int>(m_panel->getScrollbarWidth()) / 2;
    press(barX, 120); // on the bar's down arrow, above the horizontal bar
    EXPECT_FALSE(m_panel->isDragging());
    release(barX, 120);
    // The size of an arrow step is left open; the value just has to move.
    EXPECT_NE(m_panel->getVerticalScrollbarValue(), 100u);
    EXPECT_EQ(m_clicks, 0);
}

TEST_F(MyScrollablePanelTest, PressOnBorderOrPaddingIsNotTaken) {
    // Called on the widget directly to read the return value, which tells whether the panel takes
    // the press. With the left edge at 50, the border is x = 50 and the padding 51 to 54.
    EXPECT_FALSE(m_panel->leftMousePressed({50, 100})); // border
    EXPECT_FALSE(m_panel->leftMousePressed({53, 100})); // padding
    EXPECT_FALSE(m_panel->isDragging());
    EXPECT_TRUE(m_panel->leftMousePressed({55, 100})); // first content pixel
    EXPECT_TRUE(m_panel->isDragging());
    m_panel->leftMouseButtonNoLongerDown();
    EXPECT_FALSE(m_panel->isDragging());
}

TEST_F(MyScrollablePanelTest, InnerDragsDoNotScroll) {
    m_panel->removeAllWidgets();
    auto slider = gui::Slider::create(0, 100);
    slider->setSize({150, 20});
    slider->setPosition({0, 0});
    m_panel->add(slider);
    auto button = ComboButton::create("Button");
    button->setSize({150, 40});
    button->setPosition({0, 30});
    m_panel->add(button);
    // Without this child, the slider and button end at y = 70 and fit the panel, which then could
    // not scroll, and the checks for 0 would pass for nothing.
    auto tall = gui::ClickableWidget::create({10, 1000});
    tall->setPosition({0, 100});
    m_panel->add(tall);
    // At 0, a child's screen position is its own plus (55, 55). The drags below go upwards, since
    // a downward one would be clamped at 0 and hide a scroll.
    m_panel->setVerticalScrollbarValue(0);

    // The slider's thumb at 0, at the left end of the slider.
    press(57, 65);
    EXPECT_FALSE(m_panel->isDragging());
    // Had the panel taken this drag of 25 pixels up, its value would be 25.
    move(57, 40);
    release(57, 40);
    EXPECT_EQ(m_panel->getVerticalScrollbarValue(), 0u);

    int buttonClicks = 0;
    button->onClick.connect([&] { ++buttonClicks; });
    // On screen the button spans y = 85 to 125.
    press(100, 100);
    EXPECT_FALSE(m_panel->isDragging()); // the button keeps its press
    move(100, 70);
    release(100, 70);
    EXPECT_EQ(m_panel->getVerticalScrollbarValue(), 0u);
}

TEST_F(MyScrollablePanelTest, HoverResumesAfterADrag) {
    press(100, 100);
    move(100, 90);
    release(100, 90);
    m_gui.handleEvent(gui_support::mouseMove(101, 91));
    EXPECT_TRUE(m_tile->isHovered());
}

TEST_F(MyScrollablePanelTest, LoadedThemeWithoutTheSectionIsAnError) {
    gui::Theme& theme = GuiManager::get().getTheme();
    // Other tests use the same theme, so the section is kept here and put back at the end.
    const auto section = theme.getRenderer("MyScrollablePanel");
    theme.removeRenderer("MyScrollablePanel");
    try {
        MyScrollablePanel::create({100, 100});
        // ADD_FAILURE does not leave the test, so the section is restored on this path too.
        ADD_FAILURE() << "no error";
    } catch (const gui::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "No section \"MyScrollablePanel\" in the theme data/themes/classic.txt");
    }
    theme.addRenderer("MyScrollablePanel", section);
}

TEST_F(MyScrollablePanelTest, CloneKeepsTheTypeAndRenderer) {
    // The cast gives null if clone returns some other panel type; the fatal check below then stops
    // before copy is used.
    auto copy = std::dynamic_pointer_cast<MyScrollablePanel>(m_panel->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSharedRenderer()->getData(), m_panel->getSharedRenderer()->getData());
    EXPECT_FALSE(copy->isDragging());
}

} // namespace
