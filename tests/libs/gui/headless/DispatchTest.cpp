/*
 * Checks how the GUI routes mouse, wheel, key and text events through nested containers. Logging
 * widgets append each call they receive to one shared log, so its order shows which widget got
 * what and when. Mouse points arrive in the coordinates of the widget's parent, not relative to
 * the widget itself. The result of handleEvent tells whether the event was used, and several tests
 * check it along with the log.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Group.hpp"
#include "gui/Panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using gui_support::LogWidget;
using gui_support::mouseButton;
using gui_support::mouseMove;
using Log = std::vector<std::string>;

class Dispatch : public testing::Test {
protected:
    Dispatch() { gui.setSize({400, 300}); }

    gui::Gui gui;
    Log log;
};

TEST_F(Dispatch, PressMoveOffAndBackThenReleaseOff) {
    // The button covers x 20 to 120 and y 30 to 80, so (300, 200) is well outside it.
    auto button = LogWidget::create("b", log, {100, 50}, {20, 30});
    gui.add(button);
    EXPECT_TRUE(gui.handleEvent(mouseMove(30, 40)));
    EXPECT_TRUE(gui.handleEvent(mouseButton(true, 30, 40)));
    EXPECT_FALSE(gui.handleEvent(mouseMove(300, 200)));
    EXPECT_TRUE(gui.handleEvent(mouseMove(40, 50)));
    EXPECT_TRUE(gui.handleEvent(mouseMove(300, 200)) == false);
    EXPECT_TRUE(gui.handleEvent(mouseButton(false, 300, 200))); // a press was pending
    // Hover follows the pointer even while the button is held. A release outside gives the pressed
    // widget no release call, only the notice that the mouse is no longer down.
    EXPECT_EQ(log, (Log{"b:enter", "b:move(30,40)", "b:press(30,40)", "b:leave", "b:enter", "b:move(40,50)", "b:leave",
                        "b:notdown"}));
    EXPECT_FALSE(button->isMouseDown());
}

TEST_F(Dispatch, ReleaseOverWidgetEndsWithNoLongerDown) {
    auto button = LogWidget::create("b", log, {100, 50}, {20, 30});
    gui.add(button);
    gui_support::click(gui, 25, 35);
    // No move came first, so the press itself makes the widget hovered. The release is delivered
    // before the notice that the button is up, which comes last.
    EXPECT_EQ(log, (Log{"b:enter", "b:press(25,35)", "b:release(25,35)", "b:notdown"}));
}

TEST_F(Dispatch, DraggingChildGetsEveryMoveUntilRelease) {
    auto slider = LogWidget::create("s", log, {100, 20}, {0, 0});
    auto other = LogWidget::create("o", log, {100, 100}, {200, 0});
    // A dragging widget captures moves: the pointer passes over the other widget without a leave
    // or enter for either.
    slider->dragging = true;
    gui.add(slider);
    gui.add(other);
    gui.handleEvent(mouseMove(10, 10));
    gui.handleEvent(mouseButton(true, 10, 10));
    EXPECT_TRUE(gui.handleEvent(mouseMove(250, 50))); // over the other widget
    gui.handleEvent(mouseButton(false, 250, 50));
    gui.handleEvent(mouseMove(260, 60));
    // The capture covers moves only: the release goes to the widget under the pointer, while the
    // pressed slider still gets its notice. Hover is corrected on the next move, leave before
    // enter.
    EXPECT_EQ(log, (Log{"s:enter", "s:move(10,10)", "s:press(10,10)", "s:move(250,50)", "o:release(250,50)",
                        "s:notdown", "s:leave", "o:enter", "o:move(260,60)"}));
}

TEST_F(Dispatch, GroupLetsEmptyAreaThroughPanelDoesNot) {
    auto below = LogWidget::create("below", log, {400, 300});
    gui.add(below);
    auto group = gui::Group::create();
    group->add(LogWidget::create("inGroup", log, {50, 50}, {0, 0}));
    gui.add(group);
    gui_support::click(gui, 200, 200);
    // Entry 0 is the enter caused by the press. The group lies on top but has no child at this
    // point, so the click falls through it.
    EXPECT_EQ(log.at(1), "below:press(200,200)");

    // Leaves the pointer on the lower widget at a spot the panel will not cover; clearing the log
    // then drops all earlier entries.
    gui.handleEvent(mouseMove(390, 290));
    log.clear();
    auto panel = gui::Panel::create({200, 200});
    panel->setPosition(100, 100);
    gui.add(panel);
    EXPECT_TRUE(gui_support::click(gui, 200, 200));
    EXPECT_EQ(log, (Log{"below:leave"})); // the pointer is now on the panel
}

TEST_F(Dispatch, DisabledWidgetOnTopConsumesClick) {
    auto below = LogWidget::create("below", log, {400, 300});
    auto top = LogWidget::create("top", log, {100, 100});
    gui.add(below);
    gui.add(top);
    // Disabling does not make a widget transparent to the mouse: it uses up the press without
    // logging it, and the widget below gets nothing either.
    top->setEnabled(false);
    EXPECT_TRUE(gui.handleEvent(mouseButton(true, 10, 10)));
    gui.handleEvent(mouseButton(false, 10, 10));
    EXPECT_TRUE(log.empty());
}

// One row of the transform table. The click is in root coordinates, the seen point in the panel's
// inner coordinates. The origin is a fraction of the widget's size, so {0.5, 0.5} on a 100 x 40
// widget is the point (50, 20).
struct TransformCase {
    const char* name;
    gui::Vector2f origin;
    float rotation;
    float scale;
    gui::Vector2f click;
    bool hits;
    // Equals the position (100, 100) plus the offset into the untransformed widget. For
    // "rotated180" the pivot is at root (115, 115); the click at (105, 125) is (-10, 10) from it,
    // turned back (10, -10), and adding the origin (0, 20) gives (10, 10), hence (110, 110).
    gui::Vector2f seen; // what the widget receives
    friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }
};

class DispatchTransform : public testing::TestWithParam<TransformCase> {};

// Undoes origin, rotation and scale before hit testing. For "scaled", x = 71 is -44 from the
// pivot, / 0.9 is about -48.9, plus 50 is 1.1: inside, seen as 101. For x = 69 the result is about
// -1.1, outside. Right edges are exclusive: "plainRightEdgeOut" clicks at 115 + 100 = 215 and
// misses.
TEST_P(DispatchTransform, PointsReachWidgetInItsOwnRectangle) {
    const TransformCase& c = GetParam();
    gui::Gui gui;
    gui.setSize({400, 300});
    Log log;
    auto panel = gui::Panel::create({300, 200});
    panel->setPosition(10, 10);
    panel->getRenderer()->setBorders({5});
    gui.add(panel);
    auto w = LogWidget::create("w", log, {100, 40}, {100, 100});
    w->setOrigin(c.origin);
    w->setRotation(c.rotation);
    w->setScale(c.scale);
    panel->add(w);
    gui.handleEvent(mouseButton(true, static_cast<int>(c.click.x), static_cast<int>(c.click.y)));
    // Other entries, such as the enter, may precede the press, so it is looked up by its prefix.
    const auto press =
        std::find_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("w:press", 0) == 0; });
    // A miss means only that the widget saw no press; the panel around it may still use the event.
    if (!c.hits) {
        EXPECT_EQ(press, log.end());
        return;
    }
    ASSERT_NE(press, log.end());
    const std::string expected = "w:press(" + std::to_string(static_cast<int>(c.seen.x)) + "," +
                                 std::to_string(static_cast<int>(c.seen.y)) + ")";
    EXPECT_EQ(*press, expected);
}

// The widget's top-left in root coordinates is panel (10,10) + borders (5) + position (100,100) - origin.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTransform,
    testing::Values(TransformCase{"plain", {0, 0}, 0, 1, {116, 116}, true, {101, 101}},
                    TransformCase{"plainRightEdgeOut", {0, 0}, 0, 1, {215, 120}, false, {}},
                    TransformCase{"centredOrigin", {0.5f, 0.5f}, 0, 1, {70, 100}, true, {105, 105}},
                    // turned by 180 degrees about the middle of its left edge: it now extends to the left
                    TransformCase{"rotated180", {0, 0.5f}, 180, 1, {105, 125}, true, {110, 110}},
                    TransformCase{"rotated180OldAreaEmpty", {0, 0.5f}, 180, 1, {130, 115}, false, {}},
                    // scaled to 0.9 about its centre: the edge pixels no longer hit
                    TransformCase{"scaled", {0.5f, 0.5f}, 0, 0.9f, {71, 115}, true, {101, 120}},
                    TransformCase{"scaledEdgeOut", {0.5f, 0.5f}, 0, 0.9f, {69, 115}, false, {}}));

TEST_F(Dispatch, WheelGoesToWidgetUnderMouse) {
    auto w = LogWidget::create("w", log, {100, 100}, {50, 50});
    gui.add(w);
    EXPECT_TRUE(gui.handleEvent(gui_support::wheel(2, 60, 70)));
    EXPECT_FALSE(gui.handleEvent(gui_support::wheel(2, 300, 70)));
    // The wheel reaches the widget without a prior move and, unlike a press, makes no enter entry.
    EXPECT_EQ(log, (Log{"w:scroll2(60,70)"}));
}

// A panel that acts on Escape and then passes the key on to its children.
class EscapePanel : public gui::Panel {
public:
    void keyPressed(const gui::Event::KeyEvent& event) override {
        // Counts before forwarding, so the panel sees Escape even when the focused child uses it
        // too.
        if (event.code == gui::Event::KeyboardKey::Escape)
            ++escapes;
        gui::Panel::keyPressed(event);
    }
    int escapes = 0;
};

TEST_F(Dispatch, KeysFollowTheFocusedChain) {
    auto panel = std::make_shared<EscapePanel>();
    panel->setSize(200, 200);
    gui.add(panel);
    auto edit = LogWidget::create("edit", log, {100, 20}, {10, 10});
    edit->handlesKeys = true;
    edit->textInput = true;
    panel->add(edit);
    // The panel is not asked either: its count is 1 at the end, from the second Escape alone.
    EXPECT_FALSE(gui.handleEvent(gui_support::key(sf::Keyboard::Escape))); // nothing focused yet
    // The click focuses the edit widget inside the panel, which opens the path for keys from the
    // GUI through the panel to the edit.
    gui_support::click(gui, 20, 15);
    log.clear();
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Escape)));
    EXPECT_TRUE(gui.handleEvent(gui_support::text(U'a')));
    EXPECT_FALSE(gui.handleEvent(gui_support::text(8)));   // control character
    EXPECT_FALSE(gui.handleEvent(gui_support::text(127))); // delete
    EXPECT_FALSE(gui.handleEvent(gui_support::key(sf::Keyboard::Unknown)));
    EXPECT_EQ(panel->escapes, 1);
    // Text is logged as its code point, 97 for 'a'. The two control characters and the unknown key
    // are refused before they reach the widget.
    EXPECT_EQ(log, (Log{"edit:key" + std::to_string(static_cast<int>(sf::Keyboard::Escape)), "edit:text97"}));
}

TEST_F(Dispatch, TabMovesBetweenTextInputsAndWraps) {
    auto form = gui::Panel::create({300, 300});
    gui.add(form);
    auto email = LogWidget::create("email", log, {100, 20}, {0, 0});
    auto label = LogWidget::create("label", log, {100, 20}, {0, 30});
    auto inner = gui::Group::create({300, 100});
    inner->setPosition(0, 60);
    auto password = LogWidget::create("password", log, {100, 20}, {0, 0});
    // The label is left without text input, so Tab has to skip it.
    email->textInput = password->textInput = true;
    form->add(email);
    form->add(label);
    form->add(inner);
    inner->add(password);

    EXPECT_FALSE(gui.handleEvent(gui_support::key(sf::Keyboard::Tab))); // no edit box focused
    gui_support::click(gui, 5, 5);
    // From the email, Tab passes the label and goes down into the inner group to the password.
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Tab)));
    EXPECT_TRUE(password->isFocused());
    EXPECT_FALSE(email->isFocused());
    // password's deepest container is the inner group: Tab wraps there
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Tab)));
    EXPECT_TRUE(password->isFocused());
    email->setFocused(true);
    // The second argument holds Shift, which goes backwards: from the first input of the form it
    // wraps to the last.
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Tab, true)));
    EXPECT_TRUE(password->isFocused());
    gui.setTabKeyUsageEnabled(false);
    gui.handleEvent(gui_support::key(sf::Keyboard::Tab));
    EXPECT_TRUE(password->isFocused());
}

TEST_F(Dispatch, PanelClickAndDoubleClickSignals) {
    auto panel = gui::Panel::create({200, 100});
    panel->setPosition(50, 50);
    gui.add(panel);
    auto child = LogWidget::create("c", log, {20, 20}, {10, 10});
    panel->add(child);
    std::vector<std::string> signals;
    panel->onClick.connect([&](gui::Vector2f p) { signals.push_back("click" + std::to_string(int(p.x))); });
    panel->onDoubleClick.connect([&] { signals.push_back("double"); });
    panel->onMousePress.connect([&] { signals.push_back("press"); });

    // The panel starts at x = 50, so the reported x is 60 - 50 = 10.
    gui_support::click(gui, 60, 60); // over the child: still a panel click
    // Time moves only through updateTime, so the gaps between clicks are exact and do not depend
    // on how fast the test runs.
    gui.updateTime(std::chrono::milliseconds(100));
    gui_support::click(gui, 70, 60);
    gui.updateTime(std::chrono::milliseconds(100));
    gui_support::click(gui, 80, 60); // third click starts a new pair
    gui.updateTime(std::chrono::milliseconds(600));
    gui_support::click(gui, 90, 60); // too late for a double click
    gui.handleEvent(mouseButton(true, 300, 250));
    gui.handleEvent(mouseButton(false, 100, 60)); // press began elsewhere
    // A double click is reported after the second click's own signal and uses up the pair. The
    // final release adds nothing, since a click needs its press on the panel too.
    EXPECT_EQ(signals, (std::vector<std::string>{"press", "click10", "press", "click20", "double", "press", "click30",
                                                 "press", "click40"}));
}

TEST_F(Dispatch, ContainerReportsChildDrag) {
    auto outer = gui::Panel::create({300, 300});
    gui.add(outer);
    auto inner = gui::Panel::create({200, 200});
    outer->add(inner);
    auto thumb = LogWidget::create("t", log, {10, 10}, {5, 5});
    thumb->dragging = true;
    inner->add(thumb);
    // Called directly, so the point is in the inner panel's coordinates. True means that a child
    // under the pointer has begun a drag, which lets an outer container pass on the moves.
    EXPECT_TRUE(inner->leftMousePressed({6, 6}));
    // Ends the first press; otherwise the second would begin with the thumb still held.
    inner->leftMouseButtonNoLongerDown();
    EXPECT_FALSE(inner->leftMousePressed({100, 100}));
}

TEST_F(Dispatch, HoverClearedWhenWindowLosesFocus) {
    auto w = LogWidget::create("w", log, {100, 100});
    gui.add(w);
    gui.handleEvent(mouseMove(10, 10));
    gui.handleEvent(mouseButton(true, 10, 10));
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    gui.handleEvent(lost);
    EXPECT_FALSE(w->isHovered());
    EXPECT_FALSE(w->isMouseDown());
    // Losing window focus ends both the press and the hover, with the leave as the final call,
    // although no release or move was sent.
    EXPECT_EQ(log.back(), "w:leave");
}
} // namespace
