/*
 * Checks how layout expressions become positions and sizes, and how they are evaluated again when
 * what they depend on changes. Text expressions are resolved against the parent's inner size, and
 * bind functions tie a layout to another widget's geometry or to the widget's own. Simple
 * arithmetic is covered by a table; the later tests build chains, self references, cycles and
 * nested groups, then resize a container and read the settled values. Several also count size
 * signals or collect warnings, so that needless or unfinished passes show up.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Exception.hpp"
#include "gui/Group.hpp"
#include "gui/Panel.hpp"
#include "gui/ScrollablePanel.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using gui_support::LogWidget;

// The order matters: PrintTo below uses the value as an index into its list of names.
enum class Slot { X, Y, Width, Height };

struct LayoutCase {
    const char* expression;
    gui::Vector2f parent;
    Slot slot;
    float expected;
    // Lets a failing case be reported as, for example, "width = 100% - 20".
    friend void PrintTo(const LayoutCase& c, std::ostream* os) {
        static const char* const slots[] = {"x", "y", "width", "height"};
        *os << slots[static_cast<int>(c.slot)] << " = " << c.expression;
    }
};

class LayoutExpression : public testing::TestWithParam<LayoutCase> {};

// Puts the expression in one slot and a plain number in the other, then reads back only the slot
// under test. The parent's width and height differ in most cases, so a percentage taken on the
// wrong axis gives a wrong number.
TEST_P(LayoutExpression, ResolvesPercentagesOnTheSlotAxis) {
    const LayoutCase& c = GetParam();
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize(c.parent);
    auto w = LogWidget::create("w", log);
    gui.add(w);
    switch (c.slot) {
        case Slot::X:
            w->setPosition(c.expression, 0);
            break;
        case Slot::Y:
            w->setPosition(0, c.expression);
            break;
        case Slot::Width:
            w->setSize(c.expression, 10);
            break;
        case Slot::Height:
            w->setSize(10, c.expression);
            break;
    }
    const float value = c.slot == Slot::X       ? w->getPosition().x
                        : c.slot == Slot::Y     ? w->getPosition().y
                        : c.slot == Slot::Width ? w->getSize().x
                                                : w->getSize().y;
    EXPECT_FLOAT_EQ(value, c.expected);
}

// Percentages become numbers first and the usual precedence follows: " 10 + -5%*2 " in a parent
// 100 high is 10 + (-5 * 2) = 0. With a width of 800, "min(50%, 300) + 2 * 3" is min(400, 300) + 6
// = 306. Dividing by zero, as in the last case, gives 0 and not infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutExpression,
    testing::Values(LayoutCase{"40", {800, 600}, Slot::X, 40}, LayoutCase{"-2.5", {800, 600}, Slot::Y, -2.5f},
                    LayoutCase{"50%", {800, 600}, Slot::X, 400}, LayoutCase{"50%", {800, 600}, Slot::Y, 300},
                    LayoutCase{"100% - 20", {800, 600}, Slot::Width, 780},
                    LayoutCase{"100% - 2%", {800, 600}, Slot::Height, 588},
                    LayoutCase{"(100% - 10) / 2", {800, 600}, Slot::Height, 295},
                    LayoutCase{"min(50%, 300) + 2 * 3", {800, 600}, Slot::Width, 306},
                    LayoutCase{"max(10%, 20)", {100, 600}, Slot::X, 20},
                    LayoutCase{" 10 + -5%*2 ", {100, 100}, Slot::Y, 0}, LayoutCase{"12.5%", {0, 0}, Slot::Width, 0},
                    // sizes never go below zero; positions may
                    LayoutCase{"10 - 50%", {100, 100}, Slot::Width, 0},
                    LayoutCase{"10 - 50%", {100, 100}, Slot::X, -40},
                    LayoutCase{"5 / (50% - 50)", {100, 100}, Slot::X, 0}));

TEST(Layout, CloseButtonInTopRightCornerOfPanel) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 1000});
    auto panel = gui::Panel::create({500, 300});
    gui.add(panel);
    auto button = LogWidget::create("close", log, {20, 20});
    // Makes the position refer to the top right corner. In a panel of 500 by 300 that corner is at
    // 500 - 10 = 490 and 6, and getPosition returns this point, not the left edge at 470.
    button->setOrigin(1, 0);
    button->setPosition(gui::Layout("100%") - "2%", "2%");
    panel->add(button);
    EXPECT_EQ(button->getPosition(), gui::Vector2f(490, 6));
}

// The message must quote the faulty text, even when it is empty. ADD_FAILURE does not stop the
// loop, so one accepted text does not hide the others.
TEST(Layout, InvalidTextThrowsNamingIt) {
    for (const char* text : {"", "abc", "10 +", "(5", "5)", "min(1)", "10%%", "1..2"}) {
        try {
            gui::Layout layout(text);
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const gui::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
        }
    }
}

// A comma inside parentheses belongs to the function call: "min(10%, 30), 20%" is min(100, 30) =
// 30 by 20% of 500 = 100. Text without a top-level comma is used for both axes, each against its
// own parent length.
TEST(Layout2d, TopLevelCommaSplitsTheAxes) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 500});
    auto w = LogWidget::create("w", log);
    gui.add(w);
    w->setSize("70%, 90%");
    EXPECT_EQ(w->getSize(), gui::Vector2f(700, 450));
    w->setSize("min(10%, 30), 20%");
    EXPECT_EQ(w->getSize(), gui::Vector2f(30, 100));
    w->setSize("10%");
    EXPECT_EQ(w->getSize(), gui::Vector2f(100, 50));
}

TEST(Layout, BindingsRespectOriginsExceptPosXAndPosY) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({800, 600});
    // With origin (0.5, 1) the position (200, 100) is the middle of the bottom edge. The box
    // therefore runs from 200 - 50 = 150 to 250 across and from 100 - 40 = 60 to 100 down.
    auto a = LogWidget::create("a", log, {100, 40}, {200, 100});
    a->setOrigin(0.5f, 1);
    gui.add(a);
    struct Case {
        gui::Layout layout;
        float expected;
    };
    const std::vector<Case> cases{{gui::bindPosX(a), 200},
                                  {gui::bindPosY(a), 100},
                                  {gui::bindLeft(a), 150},
                                  {gui::bindTop(a), 60},
                                  {gui::bindRight(a), 250},
                                  {gui::bindBottom(a), 100},
                                  {gui::bindWidth(a), 100},
                                  {gui::bindHeight(a), 40},
                                  {gui::bindBottom(a) + 20, 120},
                                  {gui::bindWidth(a) * 0.5f, 50},
                                  {gui::bindMin(gui::bindWidth(a), 30), 30},
                                  {gui::bindMax(gui::bindHeight(a), "10%"), 60}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto b = LogWidget::create("b", log);
        gui.add(b);
        // All the layouts go in the y slot, even those bound to a width, so the "10%" in the last
        // case is taken of the Gui's height: max(40, 60) = 60.
        b->setPosition(0, cases[i].layout);
        EXPECT_FLOAT_EQ(b->getPosition().y, cases[i].expected) << "case " << i;
        gui.remove(b);
    }
}

TEST(Layout, ChainsFollowAResizeAndSignalOnce) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 1000});
    auto panel = gui::Panel::create({"50%", "100%"});
    gui.add(panel);
    std::vector<LogWidget::Ptr> rows;
    int sizeSignals = 0;
    for (int i = 0; i < 5; ++i) {
        auto row = LogWidget::create("row", log, {"100%", "10%"});
        if (!rows.empty())
            row->setPosition(0, gui::bindBottom(rows.back()) + "2%");
        row->onSizeChange.connect([&] { ++sizeSignals; });
        panel->add(row);
        rows.push_back(row);
    }
    EXPECT_FLOAT_EQ(rows[4]->getPosition().y, 4 * (100 + 20));
    // Forgets the signals raised while the rows were being added, so only the resize is counted.
    sizeSignals = 0;
    gui.setSize({1000, 500});
    EXPECT_FLOAT_EQ(rows[4]->getPosition().y, 4 * (50 + 10));
    EXPECT_EQ(rows[4]->getSize(), gui::Vector2f(500, 50));
    EXPECT_EQ(sizeSignals, 5); // each row once
}

TEST(Layout, SelfBoundSquareSettlesAndSignalsOnce) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({400, 200});
    auto square = LogWidget::create("sq", log);
    gui.add(square);
    std::vector<gui::Vector2f> sizes;
    square->onSizeChange.connect([&](gui::Vector2f s) { sizes.push_back(s); });
    // The width depends on the height set in the same call, so it has to be evaluated again once
    // the height is known. Listeners must see only the final 100 by 100, never a half-updated
    // size.
    square->setSize(gui::bindHeight(*square), "50%");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], gui::Vector2f(100, 100));
    // position bound to its own size
    square->setPosition(gui::Layout("100%") - gui::bindWidth(*square), 0);
    EXPECT_FLOAT_EQ(square->getPosition().x, 300);
    gui.setSize({400, 100});
    EXPECT_EQ(square->getSize(), gui::Vector2f(50, 50));
    EXPECT_FLOAT_EQ(square->getPosition().x, 350);
}

// A group whose height follows the last of a stack of squares bound to its width (a recipe's
// display), in a scrollable panel: when the panel is resized the children settle first and the
// scroll bar is decided on what they give, with no warning and no stale value.
TEST(Layout, GroupGrowingWithAStackBoundToItsWidthSettles) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 1000});
    auto holder = gui::ScrollablePanel::create({"50%", 400});
    gui.add(holder);
    auto group = gui::Group::create({"100%", "100%"});
    const gui::Layout padding = gui::bindWidth(group) * 0.04f;
    gui::Widget::Ptr last;
    for (int i = 0; i < 4; ++i) {
        auto row = gui::Group::create({"100%", "100%"});
        // Rows are stacked with one padding above each. The first has no predecessor and starts
        // one padding from the top.
        row->setPosition(0, last ? gui::bindBottom(last) + padding : padding);
        // A third of the row's width less two paddings, used as the height of the row and as both
        // sides of the tile, so heights follow from widths all the way up.
        const gui::Layout side = (gui::bindWidth(row) - padding * 2) / 3;
        row->setSize("100%", side);
        auto tile = LogWidget::create("tile", log);
        tile->setSize(side, side);
        tile->setPosition(gui::Layout("50%") - side / 2, 0);
        row->add(tile);
        group->add(row);
        last = row;
    }
    group->setSize("100%", gui::bindBottom(last) + padding);
    holder->add(group);
    // Changes the width only: the height's layout is handed back as an expression, so it still
    // follows the last row.
    group->setSize("90%", group->getSizeLayout().y);
    // Taller than the panel: the scroll bar narrows the width that the whole stack follows.
    const auto expectHeight = [&] {
        // Reads the inner width afresh, so the check holds with or without the bar. At an inner
        // width of 500, w is 450, p is 18 and a side is 138, so the height is 4 * 138 + 5 * 18 =
        // 642, more than the panel's 400.
        const float w = 0.9f * holder->getInnerSize().x;
        const float p = 0.04f * w;
        EXPECT_NEAR(group->getSize().x, w, 0.01f);
        EXPECT_NEAR(group->getSize().y, 4 * (w - 2 * p) / 3 + 5 * p, 0.01f);
    };
    ASSERT_TRUE(holder->isVerticalScrollbarShown());
    expectHeight();
    // With the panel at 250 wide the stack is at most 321 tall and fits in 400, so whether the bar
    // is needed has to be decided anew.
    holder->setSize({"25%", 400});
    expectHeight();
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front().toStdString());
    gui::setWarningHandler(nullptr);
}

// Each width asks to be one more than the other, which no pair of numbers satisfies. Evaluation
// must give up with finite values and report it; which values remain is left open.
TEST(Layout, CycleTerminatesAndWarns) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({400, 200});
    auto a = LogWidget::create("a", log);
    auto b = LogWidget::create("b", log);
    gui.add(a);
    gui.add(b);
    b->setSize(gui::bindWidth(a) + 1, 10);
    a->setSize(gui::bindWidth(b) + 1, 10);
    EXPECT_TRUE(std::isfinite(a->getSize().x));
    EXPECT_TRUE(std::isfinite(b->getSize().x));
    EXPECT_FALSE(warnings.empty());
    // The handler refers to the local vector above, so it has to be cleared before the test
    // returns.
    gui::setWarningHandler(nullptr);
}

TEST(Layout, BindingToDestroyedWidgetKeepsLastValue) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({400, 200});
    auto target = LogWidget::create("t", log, {80, 30}, {10, 20});
    auto follower = LogWidget::create("f", log);
    gui.add(target);
    gui.add(follower);
    follower->setPosition(gui::bindRight(target), gui::bindBottom(target));
    gui.remove(target);
    // Lets go of the test's own pointer as well as the Gui's, so that the follower's binding alone
    // is left. It must not need the target any more.
    target.reset();
    gui.setSize({800, 400}); // re-evaluates the follower
    // Assigning the layout again makes a copy of the expression be evaluated too. Both must still
    // give the last known edges, 10 + 80 = 90 and 20 + 30 = 50.
    follower->setPosition(follower->getPositionLayout());
    EXPECT_EQ(follower->getPosition(), gui::Vector2f(90, 50));
}

TEST(Layout, CopiedLayoutReResolvesInItsNewWidget) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 1000});
    auto small = gui::Panel::create({200, 100});
    auto big = gui::Panel::create({600, 300});
    gui.add(small);
    gui.add(big);
    auto a = LogWidget::create("a", log, {"50%", "10%"});
    small->add(a);
    auto b = LogWidget::create("b", log);
    // Passes on the expressions, not the numbers 100 and 10, so b takes its percentages from the
    // bigger panel.
    b->setSize(a->getSizeLayout());
    big->add(b);
    EXPECT_EQ(a->getSize(), gui::Vector2f(100, 10));
    EXPECT_EQ(b->getSize(), gui::Vector2f(300, 30));
}

TEST(Layout, BindingAcrossContainersUsesTargetsOwnCoordinates) {
    std::vector<std::string> log;
    gui::Gui gui;
    gui.setSize({1000, 1000});
    auto left = gui::Group::create({300, 300});
    auto right = gui::Group::create({300, 300});
    right->setPosition(500, 0);
    gui.add(left);
    gui.add(right);
    auto anchor = LogWidget::create("anchor", log, {40, 40}, {10, 20});
    right->add(anchor);
    auto popup = LogWidget::create("popup", log);
    left->add(popup);
    popup->setPosition(gui::bindLeft(anchor), gui::bindBottom(anchor));
    // The anchor sits at 510 in the Gui, but the binding yields its position within its own
    // parent, and no offset between the two groups is added.
    EXPECT_EQ(popup->getPosition(), gui::Vector2f(10, 60));
    anchor->setPosition(30, 40);
    EXPECT_EQ(popup->getPosition(), gui::Vector2f(30, 80));
}

TEST(Layout, PercentagesResolveAgainstZeroUntilAdded) {
    std::vector<std::string> log;
    auto w = LogWidget::create("w", log, {"50%", 20});
    EXPECT_FLOAT_EQ(w->getSize().x, 0);
    auto panel = gui::Panel::create({300, 100});
    panel->getRenderer()->setBorders({10});
    panel->add(w);
    // Borders of 10 on each side leave 300 - 20 = 280, and half of that is 140. The padding below
    // takes another 20 from each side, leaving 240 and so 120.
    EXPECT_FLOAT_EQ(w->getSize().x, 140); // half of the inner width
    panel->getRenderer()->setPadding({20, 0});
    EXPECT_FLOAT_EQ(w->getSize().x, 120);
}
} // namespace
