/*
 * Checks how focus moves between widgets in two sibling panels and which signals it raises. The
 * fixture builds the widget tree, gives the left child focus and records each later change as a
 * string such as "a+" or "b-". The table cases each apply one action to a fresh fixture, then
 * compare the final focus and the whole recorded list, so a repeated signal fails as surely as an
 * absent one.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Panel.hpp"

#include <gtest/gtest.h>

namespace {
using gui_support::LogWidget;
using Log = std::vector<std::string>;

// Two panels side by side, each with one child; the left child starts focused.
class Focus : public testing::Test {
public:
    Focus() {
        gui.setSize({400, 200});
        left = gui::Panel::create({200, 200});
        right = gui::Panel::create({200, 200});
        right->setPosition(200, 0);
        gui.add(left);
        gui.add(right);
        a = LogWidget::create("a", log, {50, 50}, {10, 10});
        b = LogWidget::create("b", log, {50, 50}, {10, 10});
        left->add(a);
        right->add(b);
        for (auto& [w, name] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
            // Held as a std::string and captured by value: the handler outlives the loop variable,
            // and a string is needed for the + below.
            const std::string n = name;
            w->onFocus.connect([this, n] { events.push_back(n + "+"); });
            w->onUnfocus.connect([this, n] { events.push_back(n + "-"); });
        }
        a->setFocused(true);
        // Drops the "a+" raised by the line above, so tests see only what their own action causes.
        events.clear();
    }

    gui::Gui gui;
    Log log;
    std::vector<std::string> events;
    gui::Panel::Ptr left;
    gui::Panel::Ptr right;
    LogWidget::Ptr a;
    LogWidget::Ptr b;
};

TEST_F(Focus, FocusingAWidgetFocusesItsAncestors) {
    EXPECT_TRUE(a->isFocused());
    EXPECT_TRUE(left->isFocused());
    EXPECT_EQ(gui.getContainer()->getFocusedChild(), left);
    EXPECT_EQ(gui.getContainer()->getFocusedLeaf(), a);
}

struct FocusCase {
    const char* name;
    std::function<void(Focus&)> act;
    bool aFocused;
    bool bFocused;
    std::vector<std::string> events;
    friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

class FocusRules : public testing::TestWithParam<FocusCase> {};

TEST_P(FocusRules, TransitionsEmitExactlyOnce) {
    // Focus inherits a pure virtual TestBody from testing::Test, so it needs this empty override
    // before it can be built as a plain local object.
    struct Fixture : Focus {
        void TestBody() override {}
    } f;
    GetParam().act(f);
    EXPECT_EQ(f.a->isFocused(), GetParam().aFocused);
    EXPECT_EQ(f.b->isFocused(), GetParam().bFocused);
    EXPECT_EQ(f.events, GetParam().events);
}

// Clicks are in root coordinates. The right panel starts at x 200 and b at 10 inside it, so (215,
// 15) hits b at (5, 5), while (150, 150) is in the left panel but beyond a, which ends at 60.
INSTANTIATE_TEST_SUITE_P(
    Table, FocusRules,
    testing::Values(
        FocusCase{
            "pressOnOtherPanelChild", [](Focus& f) { gui_support::click(f.gui, 215, 15); }, false, true, {"a-", "b+"}},
        FocusCase{
            "pressOnEmptyPanelSpace", [](Focus& f) { gui_support::click(f.gui, 150, 150); }, false, false, {"a-"}},
        FocusCase{"pressOnOwnWidget", [](Focus& f) { gui_support::click(f.gui, 15, 15); }, true, false, {}},
        FocusCase{"pressOnEmptyRootSpace",
                  [](Focus& f) {
                      // The point clicked next lies in the right panel, so that panel must be
                      // hidden for the press to reach the root.
                      f.right->setVisible(false);
                      gui_support::click(f.gui, 300, 100);
                  },
                  false,
                  false,
                  {"a-"}},
        FocusCase{"hide", [](Focus& f) { f.a->setVisible(false); }, false, false, {"a-"}},
        FocusCase{"hideParent", [](Focus& f) { f.left->setVisible(false); }, false, false, {"a-"}},
        FocusCase{"disable", [](Focus& f) { f.a->setEnabled(false); }, false, false, {"a-"}},
        FocusCase{"remove", [](Focus& f) { f.left->remove(f.a); }, false, false, {"a-"}},
        FocusCase{"removeAll", [](Focus& f) { f.left->removeAllWidgets(); }, false, false, {"a-"}},
        FocusCase{"rootRemoveAll", [](Focus& f) { f.gui.removeAllWidgets(); }, false, false, {"a-"}},
        FocusCase{"setFocusedElsewhere", [](Focus& f) { f.b->setFocused(true); }, false, true, {"a-", "b+"}},
        FocusCase{"unfocusContainer", [](Focus& f) { f.left->setFocused(false); }, false, false, {"a-"}},
        FocusCase{"disabledCannotFocus",
                  [](Focus& f) {
                      f.b->setEnabled(false);
                      f.b->setFocused(true);
                  },
                  true,
                  false,
                  {}}));

TEST_F(Focus, UnfocusHandlerMayChangeTheContainer) {
    // Runs while remove(a) is still in progress, so the container must cope with its child list
    // being emptied and refilled under it. Only the replacement may be left afterwards.
    a->onUnfocus.connect([this] {
        EXPECT_EQ(left->getFocusedChild(), nullptr); // consistent before the handler runs
        left->removeAllWidgets();
        left->add(LogWidget::create("popupReplacement", log));
    });
    left->remove(a);
    EXPECT_EQ(left->getWidgets().size(), 1u);
}
} // namespace
