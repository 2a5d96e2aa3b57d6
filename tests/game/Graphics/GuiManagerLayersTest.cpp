// The layer stack: children of the root, visibility, focus, background input and blur.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/Panel.hpp>
#include <gui/Timer.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using gui_support::GlobalGuiState;

// The arguments of one addLayer call. The name is set on the widget itself; add() passes an empty
// layer id.
struct LayerArgs {
    std::string name;
    bool seeOnly;
    bool acceptEvent;
    bool blur;
    bool stayOnTop;
};

// Drives a GuiManager without a window and reads the result from the root's children, so the tests
// check what the stack does to the widgets and not how it is stored.
class GuiLayersTest : public ::testing::Test {
protected:
    // Comes before the manager, so it is constructed first and destroyed last.
    GlobalGuiState m_state;
    GuiManager m_manager;
    std::map<std::string, gui::Panel::Ptr> m_widgets;

    void SetUp() override { m_manager.getGui().setSize({1280, 720}); }

    gui::Panel::Ptr widget(const std::string& name) {
        auto& w = m_widgets[name];
        // The map creates an empty pointer for a new name, filled here through the reference.
        // Later calls return the same panel, which lets a test add it twice or remove it by name.
        if (!w) {
            w = gui::Panel::create({100, 100});
            w->setWidgetName(name);
        }
        return w;
    }

    void add(const LayerArgs& a) {
        m_manager.addLayer(widget(a.name), a.seeOnly, a.acceptEvent, a.blur, "", a.stayOnTop);
    }

    // Children of the root by name ("*" for an unnamed one), bottom first.
    std::vector<std::string> children() const {
        std::vector<std::string> names;
        for (const auto& w : m_manager.getGui().getWidgets())
            names.push_back(w->getWidgetName().empty() ? "*" : w->getWidgetName().toStdString());
        return names;
    }

    std::string visibleAndFocused() const {
        std::string out;
        // Writes one group per child, bottom first: "Avf Bv- " means A visible and focused, B
        // visible without focus. The space at the end belongs to the expected text.
        for (const auto& w : m_manager.getGui().getWidgets())
            out += w->getWidgetName().toStdString() + (w->isVisible() ? "v" : "h") + (w->isFocused() ? "f " : "- ");
        return out;
    }
};

TEST_F(GuiLayersTest, StackConfigurations) {
    struct Case {
        const char* name;
        std::vector<LayerArgs> layers;
        std::vector<std::string> order;
        std::string state; // per child: name, visible or hidden, focused or not
        bool acceptEvent;
        bool blur;
    };
    // In each row with layers, the two background answers are the flags of the topmost one, even
    // when a stay-on-top layer covers a modal window. The focus goes to the lowest visible layer:
    // in the last row HUD is hidden, so M has it.
    const Case cases[] = {
        {"empty stack", {}, {}, "", true, true},
        {"see-only under a plain layer",
         {{"A", true, false, true, false}, {"B", false, true, false, false}},
         {"A", "B"},
         "Avf Bv- ",
         true,
         false},
        {"a see-only layer on top hides the rest",
         {{"A", true, false, true, false}, {"B", false, true, false, false}, {"D", true, false, true, false}},
         {"A", "B", "D"},
         "Ah- Bh- Dvf ",
         false,
         true},
        {"inserted below a stay-on-top layer",
         {{"A", false, true, false, false}, {"T", false, true, false, true}, {"B", false, false, true, false}},
         {"A", "B", "T"},
         "Avf Bv- Tv- ",
         true,
         false},
        {"a second stay-on-top layer goes below the first",
         {{"A", false, true, false, false},
          {"T", false, true, false, true},
          {"B", false, true, false, false},
          {"U", false, false, false, true}},
         {"A", "B", "U", "T"},
         "Avf Bv- Uv- Tv- ",
         true,
         false},
        {"modal window under the tutorial panel",
         {{"HUD", false, true, false, false}, {"T", false, true, false, true}, {"M", true, false, true, false}},
         {"HUD", "M", "T"},
         "HUDh- Mvf Tv- ",
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panels are reused by name from row to row. A and B end the third row hidden and have
        // to be visible again in the fourth, so a new stack must also show its widgets.
        m_manager.clear();
        for (const LayerArgs& a : c.layers)
            add(a);
        EXPECT_EQ(children(), c.order);
        EXPECT_EQ(visibleAndFocused(), c.state);
        EXPECT_EQ(m_manager.acceptEventBackground(), c.acceptEvent);
        EXPECT_EQ(m_manager.needBlurBackground(), c.blur);
    }
}

TEST_F(GuiLayersTest, RemoveTakesTheLowestCopyAndKeepsTheToastGroupLast) {
    GAME_REQUIRE_RUN_FOLDER();
    m_manager.loadEssentials();
    const auto a = widget("A");
    // Two layers of one widget: the root holds it once, where its upper layer puts it.
    m_manager.addLayer(a, false, true, false);
    // B refuses background input and asks for blur, unlike A, so the answers below tell which of
    // the two is on top.
    m_manager.addLayer(widget("B"), true, false, true);
    m_manager.addLayer(a, false, true, false);
    EXPECT_EQ(children(), (std::vector<std::string>{"B", "A", "groupToasts"}));
    EXPECT_TRUE(m_manager.acceptEventBackground());

    m_manager.removeLayer(a); // the lower one: A stays above B
    // Had the upper copy been removed, the order would be A, B and the background would be
    // refused.
    EXPECT_EQ(children(), (std::vector<std::string>{"B", "A", "groupToasts"}));
    EXPECT_TRUE(m_manager.acceptEventBackground());

    // Removing a widget that is in no layer changes nothing.
    m_manager.removeLayer(gui::Panel::create());
    EXPECT_EQ(children(), (std::vector<std::string>{"B", "A", "groupToasts"}));

    m_manager.removeLayer(a);
    // The last layer of A is gone, so it leaves the root, and B now answers for the background.
    EXPECT_EQ(children(), (std::vector<std::string>{"B", "groupToasts"}));
    EXPECT_FALSE(m_manager.acceptEventBackground());
    EXPECT_TRUE(m_manager.needBlurBackground());

    m_manager.clear();
    // The toast group survives clear(), yet it does not count as a layer: the background is
    // accepted as with an empty stack.
    EXPECT_EQ(children(), std::vector<std::string>{"groupToasts"});
    EXPECT_TRUE(m_manager.acceptEventBackground());
}

TEST_F(GuiLayersTest, LayerIdIsTheRootName) {
    m_manager.addLayer(gui::Panel::create(), false, true, false, "groupSceneBase");
    EXPECT_NE(m_manager.getWidget<gui::Panel>("groupSceneBase"), nullptr);
    // A widget of that name but of another type gives null, just like an unknown name.
    EXPECT_EQ(m_manager.getWidget<CloseablePanel>("groupSceneBase"), nullptr);
    EXPECT_EQ(m_manager.getWidget<gui::Panel>("nothing"), nullptr);
}

TEST_F(GuiLayersTest, EventAnswers) {
    GAME_REQUIRE_RUN_FOLDER();
    gui_support::sharedManager(); // the button picture of the shared manager
    struct Case {
        const char* name;
        bool acceptEvent;
        sf::Vector2i point;
        bool expected;
    };
    // The panel covers x from 0 to 100 and the disabled button x from 200 to 300, both down to y =
    // 100, so (800, 500) hits neither. The expected value is true when the event must not go on to
    // the background.
    const Case cases[] = {
        {"click on a widget, background accepted", true, {50, 50}, true},
        {"click on a disabled button, background accepted", true, {250, 50}, true},
        {"click on empty space, background accepted", true, {800, 500}, false},
        {"click on empty space, background refused", false, {800, 500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager.clear();
        auto group = gui::Group::create();
        group->add(gui::Panel::create({100, 100}));
        auto disabled = ComboButton::create("off");
        disabled->setPosition({200, 0});
        disabled->setSize({100, 100});
        disabled->setEnabled(false);
        group->add(disabled);
        m_manager.addLayer(group, false, c.acceptEvent, false);
        EXPECT_EQ(m_manager.event(gui_support::mouseButton(true, c.point.x, c.point.y)), c.expected);
        // The release must get the same answer as the press, so the background never receives half
        // of a click.
        EXPECT_EQ(m_manager.event(gui_support::mouseButton(false, c.point.x, c.point.y)), c.expected);
    }
    m_manager.clear();
    // With no layer left, nothing holds the event back.
    EXPECT_FALSE(m_manager.event(gui_support::mouseButton(true, 5, 700)));
}

TEST_F(GuiLayersTest, EscapeReachesTheModalWindowUnderTheTutorialPanel) {
    GAME_REQUIRE_RUN_FOLDER();
    gui_support::sharedManager();
    auto tutorial = gui::Panel::create({200, 100});
    m_manager.addLayer(tutorial, false, true, false, "", true);
    auto modal = std::make_shared<CloseablePanel>();
    modal->setSize({500, 300});
    int closed = 0;
    modal->onClose.connect([&] { ++closed; });
    // Although added later, the window goes below the tutorial panel, which was added with
    // stay-on-top. Being see-only it hides what lies under it, not the panel above.
    m_manager.addLayer(modal, true, false, true);
    ASSERT_TRUE(modal->isFocused());
    m_manager.event(gui_support::key(sf::Keyboard::Escape));
    EXPECT_EQ(closed, 1);
}

// A click beside a window that lets the background take input leaves the focus below it, or on nothing; Escape
// still closes the topmost window, never the panel kept on top.
TEST_F(GuiLayersTest, EscapeClosesTheTopmostWindowWhereverTheFocusIs) {
    GAME_REQUIRE_RUN_FOLDER();
    gui_support::sharedManager();
    auto hud = widget("hud");
    m_manager.addLayer(hud, false, true, false);
    auto side = std::make_shared<CloseablePanel>();
    side->setSize({500, 300});
    int closed = 0;
    side->onClose.connect([&] { ++closed; });
    m_manager.addLayer(side, false, true, false);
    auto tutorial = std::make_shared<CloseablePanel>();
    // Adds 100 instead of 1, so closing the panel by mistake cannot pass for closing the window.
    tutorial->onClose.connect([&] { closed += 100; });
    m_manager.addLayer(tutorial, false, true, false, "", true);

    struct Case {
        const char* focus;
        std::function<void()> move;
    };
    // The close handlers only count and remove no layer, so one stack serves the four cases.
    const std::vector<Case> cases{
        {"the layer below", [&] { hud->setFocused(true); }},
        {"nothing",
         [&] {
             // Clears the focus on every child of the root, whichever held it after the previous
             // case.
             for (const auto& w : m_manager.getGui().getWidgets())
                 w->setFocused(false);
         }},
        {"the panel kept on top", [&] { tutorial->setFocused(true); }},
        {"the window itself", [&] { side->setFocused(true); }},
    };
    for (const Case& c : cases) {
        closed = 0;
        c.move();
        m_manager.event(gui_support::key(sf::Keyboard::Escape));
        EXPECT_EQ(closed, 1) << "focus on " << c.focus;
    }
}

// A popup that closes when it loses the focus schedules its removal; the rebuild during which it
// loses the focus completes, and the removal waits for the next update.
TEST_F(GuiLayersTest, PopupRemovingItselfOnUnfocusWaitsForTheNextUpdate) {
    auto base = widget("base");
    auto popup = widget("popup");
    m_manager.addLayer(base, false, true, false);
    m_manager.addLayer(popup, false, true, false);
    // The lowest visible layer keeps the focus; focus the popup as a click would.
    popup->setFocused(true);
    ASSERT_TRUE(popup->isFocused());
    int scheduled = 0;
    popup->onUnfocus.connect([&] {
        ++scheduled;
        // Removing the layer right here would change the stack while addLayer is still working on
        // it; the timer puts the removal off until the update below.
        gui::Timer::scheduleCallback([&] { m_manager.removeLayer(popup); });
    });
    // Adding a layer gives the focus back to base, the lowest visible layer, and so takes it from
    // the popup.
    m_manager.addLayer(widget("other"), false, true, false);
    EXPECT_EQ(children(), (std::vector<std::string>{"base", "popup", "other"}));
    // The popup may lose the focus more than once during the rebuild. Further removals do no harm,
    // since removing an absent widget changes nothing.
    EXPECT_GE(scheduled, 1);
    gui::Timer::updateTimers(std::chrono::milliseconds(1));
    EXPECT_EQ(children(), (std::vector<std::string>{"base", "other"}));
    EXPECT_EQ(visibleAndFocused(), "basevf otherv- ");
    // Timers are global and the callbacks hold references to locals of this test, so none may stay
    // behind.
    gui::Timer::clearTimers();
}

} // namespace

namespace {

TEST(GuiLayersDeathTest, NullLayerIsAProgrammingError) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, which is more reliable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gui_support::GlobalGuiState state;
    GuiManager manager;
    // The pattern is matched against the child's error output and contains the asserted
    // expression, so renaming that parameter in addLayer would break the test.
    EXPECT_DEATH(manager.addLayer(nullptr, true, false, true), "Assertion failed: widget");
}

} // namespace
