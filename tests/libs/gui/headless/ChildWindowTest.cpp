/*
 * Drives a child window through GUI mouse events and checks its layout, its close signal and
 * dragging by the title bar.
 */
#include "gui/TestWidgets.hpp"

#include "gui/ChildWindow.hpp"

#include <gtest/gtest.h>

namespace {
TEST(ChildWindowRules, TitleBarDragsCloseButtonEmitsChildrenSitBelow) {
    gui::Gui gui;
    gui.setSize({800, 600});
    auto window = gui::ChildWindow::create("Settings");
    window->getRenderer()->setTitleBarHeight(24);
    window->setPosition(100, 100);
    gui.add(window);
    std::vector<std::string> log;
    auto child = gui_support::LogWidget::create("c", log, {"100%", "100%"});
    window->add(child);
    // The window is 400 x 300 with a border of 1. The title bar takes height but no width from the
    // child, and pushes it down to 100 + 1 + 24 = 125.
    EXPECT_EQ(child->getSize(), gui::Vector2f(398, 300 - 2 - 24));
    EXPECT_EQ(child->getAbsolutePosition(), gui::Vector2f(101, 125));

    int closes = 0;
    window->onClose.connect([&] { ++closes; });
    gui_support::click(gui, 100 + 400 - 8, 110); // the close button at the right of the title bar
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gui.getWidgets().size(), 1u); // the owner removes it, not the window

    gui.handleEvent(gui_support::mouseButton(true, 150, 110));
    gui.handleEvent(gui_support::mouseMove(250, 160));
    gui.handleEvent(gui_support::mouseButton(false, 250, 160));
    // The window moves by the pointer's travel, (100, 50), from its start at (100, 100).
    EXPECT_EQ(window->getPosition(), gui::Vector2f(200, 150));
    EXPECT_EQ(closes, 1);
}
} // namespace
