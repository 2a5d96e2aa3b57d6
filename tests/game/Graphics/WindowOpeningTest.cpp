// The window opener: what each option makes of the layer, and the close path.
#include "Graphics/WindowOpening.hpp"

#include "gui/GuiTestSupport.hpp"

#include <gui/Panel.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gui_support::GlobalGuiState;

// Opens plain panels through openWindow and checks the stack, the background flags and the close
// path that result. The fixture fixes the view at 1280 by 720 and empties the stack around each
// test, so positions and layer counts can be compared exactly. Windows get a name from the window
// helper, and layers() finds them by it. Close signals are local objects in the tests, which lets
// them be emitted after the window itself is gone.
class WindowOpening : public ::testing::Test {
protected:
    // Declared before the manager reference, so it is constructed before GuiManager::get() is
    // called and destroyed after TearDown has cleared the stack.
    GlobalGuiState m_state;
    GuiManager& m_manager = GuiManager::get();

    void SetUp() override {
        m_manager.getGui().setSize({1280, 720});
        m_manager.clear();
    }
    void TearDown() override { m_manager.clear(); }

    // The root's children that are windows of the test (named), bottom first: the toast group is not one.
    std::vector<gui::Widget::Ptr> layers() const {
        std::vector<gui::Widget::Ptr> out;
        for (const gui::Widget::Ptr& w : m_manager.getGui().getWidgets())
            if (!w->getWidgetName().empty())
                out.push_back(w);
        return out;
    }

    static gui::Panel::Ptr window(const char* name) {
        auto p = gui::Panel::create({100, 100});
        p->setPosition({10, 20});
        // The name is what makes layers() count this panel; an unnamed one would be skipped there.
        p->setWidgetName(name);
        return p;
    }
};

// In the first case half of 1280 by 720 gives 640 by 360, and centring puts the corner at ((1280 -
// 640) / 2, (720 - 360) / 2) = (320, 180). It sets only the size, so its other expectations also
// pin the default options.
TEST_F(WindowOpening, OptionsNameTheLayersPlaceAndFlags) {
    struct Case {
        const char* name;
        WindowOptions options;
        gui::Vector2f position; // of the top-left corner
        gui::Vector2f size;
        bool lowerVisible;
        bool sceneGetsInput;
        bool blur;
    };
    const Case cases[] = {
        {"a side window: centred, sized, see-only, modal, blurring",
         {.size = gui::Layout2d{"50%", "50%"}},
         {320, 180},
         {640, 360},
         false,
         false,
         true},
        {"a HUD: left in place, the land usable and sharp around it",
         {.centred = false, .layerId = "hud", .modal = false, .blur = false, .seeOnly = false},
         {10, 20},
         {100, 100},
         true,
         true,
         false},
        {"a full screen: see-only and modal without blur",
         {.centred = false, .blur = false},
         {10, 20},
         {100, 100},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager.clear();
        const auto below = window("below");
        // The lower window is opened with its flags off, so what is read afterwards about input,
        // blur and visibility comes from the window under test.
        openWindow(below, {.centred = false, .modal = false, .blur = false, .seeOnly = false});
        const auto w = window("w");
        openWindow(w, c.options);
        EXPECT_EQ(w->getAbsolutePosition(), c.position);
        EXPECT_EQ(w->getSize(), c.size);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(below->isVisible(), c.lowerVisible);
        EXPECT_EQ(m_manager.acceptEventBackground(), c.sceneGetsInput);
        EXPECT_EQ(m_manager.needBlurBackground(), c.blur);
        if (!c.options.layerId.empty()) {
            EXPECT_EQ(m_manager.getWidget<gui::Panel>(c.options.layerId), w);
        }
    }
}

// The side window is opened later and with the default see-only option, yet it goes below the
// tutorial and does not hide it. The list runs bottom first, so the tutorial comes last.
TEST_F(WindowOpening, AWindowKeptOnTopStaysAboveTheWindowsOpenedLater) {
    const auto tutorial = window("tutorial");
    openWindow(tutorial, {.centred = false, .modal = false, .blur = false, .seeOnly = false, .keptOnTop = true});
    const auto side = window("side");
    gui::Signal onClose("onClose");
    openWindow(side, onClose, {});
    EXPECT_EQ(layers(), (std::vector<gui::Widget::Ptr>{side, tutorial}));
    EXPECT_TRUE(tutorial->isVisible());
}

TEST_F(WindowOpening, TheCloseSignalRunsBeforeTakesTheLayerOffThenRunsAfter) {
    std::vector<std::string> log;
    std::weak_ptr<gui::Widget> weak;
    gui::Signal onClose("onClose");
    {
        const auto w = window("w");
        weak = w;
        // Both handlers look at the stack themselves, so the log records whether the layer was
        // still there at the moment each one ran.
        openWindow(w, onClose,
                   {.beforeClose = [&] { log.push_back(layers().empty() ? "before, layer gone" : "before, layer on"); },
                    .afterClose = [&] { log.push_back(layers().empty() ? "after, layer gone" : "after, layer on"); }});
    }
    // The stack alone holds the window.
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(layers().size(), 1u);
    // The signal is not a member of the window, so it outlives the release that its own emission
    // causes and can be emitted again below.
    onClose.emit(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"before, layer on", "after, layer gone"}));
    EXPECT_TRUE(weak.expired());
    // A second close finds no window and only runs the handlers.
    onClose.emit(nullptr);
    EXPECT_EQ(log.size(), 4u);
}

// The signal carries an int, and the test's own handler, connected first, still gets the value 1
// while the opener's handler takes the dialog off the stack.
TEST_F(WindowOpening, AChoiceClosesADialogThroughTheSamePath) {
    const auto dialog = window("dialog");
    gui::SignalInt onChoice("onChoice");
    int chosen = -1;
    onChoice.connect([&](int choice) { chosen = choice; });
    openWindow(dialog, onChoice, {});
    ASSERT_EQ(layers().size(), 1u);
    onChoice.emit(nullptr, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(layers().empty());
}

// With connectClose off the opener must leave the signal untouched, so emitting it changes nothing
// and the window stays until its owner removes it.
TEST_F(WindowOpening, AWindowThatConnectsItsOwnCloseGetsNoHandler) {
    const auto kept = window("kept");
    gui::Signal onClose("onClose");
    openWindow(kept, onClose, {.connectClose = false});
    EXPECT_FALSE(onClose.hasHandlers());
    onClose.emit(nullptr);
    EXPECT_EQ(layers().size(), 1u);
}

} // namespace
