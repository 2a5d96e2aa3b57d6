#include "gui/TestWidgets.hpp"

#include "gui/Panel.hpp"
#include "gui/Timer.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {
using gui_support::LogWidget;
using gui_support::mouseButton;
using Log = std::vector<std::string>;

// Handlers that tear down the very widgets being dispatched to; run under the sanitizer build.
class Safety : public testing::Test {
protected:
    Safety() {
        gui.setSize({400, 300});
        window = gui::Panel::create({300, 200});
        gui.add(window);
        button = LogWidget::create("close", log, {40, 40}, {10, 10});
        window->add(button);
    }
    ~Safety() override { gui::Timer::clearTimers(); }

    gui::Gui gui;
    Log log;
    gui::Panel::Ptr window;
    LogWidget::Ptr button;
};

TEST_F(Safety, PressHandlerRemovesItsOwnWindow) {
    std::weak_ptr<LogWidget> weak = button;
    button->onPress = [this, w = std::weak_ptr<gui::Panel>(window)] { gui.remove(w.lock()); };
    window.reset();
    button.reset();
    EXPECT_TRUE(gui.handleEvent(mouseButton(true, 20, 20)));
    EXPECT_TRUE(gui.getWidgets().empty());
    gui.handleEvent(mouseButton(false, 20, 20));
    gui.handleEvent(gui_support::mouseMove(30, 30));
    EXPECT_TRUE(weak.expired());
}

TEST_F(Safety, ReleaseHandlerRebuildsTheRoot) {
    button->onRelease = [this] {
        gui.removeAllWidgets();
        auto fresh = gui::Panel::create({100, 100});
        gui.add(fresh, "fresh");
    };
    window.reset();
    button.reset();
    gui_support::click(gui, 20, 20);
    ASSERT_NE(gui.get("fresh"), nullptr);
    gui_support::click(gui, 20, 20);
}

TEST_F(Safety, SignalHandlerDestroysTheEmitter) {
    auto panel = gui::Panel::create({50, 50});
    panel->setPosition(200, 100);
    gui.add(panel);
    int after = 0;
    panel->onClick.connect([this, p = panel.get()] { gui.remove(p->shared_from_this()); });
    panel->onClick.connect([&] { ++after; });
    std::weak_ptr<gui::Panel> weak = panel;
    panel.reset();
    gui_support::click(gui, 210, 110);
    EXPECT_EQ(after, 1); // the emission finishes on the kept-alive emitter
    EXPECT_TRUE(weak.expired());
}

TEST_F(Safety, KeyHandlerClearsTheFocusedChain) {
    button->onKey = [this] { window->removeAllWidgets(); };
    button->setFocused(true);
    button.reset();
    gui.handleEvent(gui_support::key(sf::Keyboard::A));
    gui.handleEvent(gui_support::key(sf::Keyboard::A));
    EXPECT_TRUE(window->getWidgets().empty());
}

TEST_F(Safety, TimerCallbackDestroysWidgetsAndTimers) {
    gui::Timer::Ptr other;
    int otherRuns = 0;
    auto first = gui::Timer::create(
        [&] {
            gui.removeAllWidgets();
            other->setEnabled(false);
        },
        std::chrono::milliseconds(10));
    other = gui::Timer::create([&] { ++otherRuns; }, std::chrono::milliseconds(10));
    window.reset();
    button.reset();
    gui.updateTime(std::chrono::milliseconds(20));
    EXPECT_TRUE(gui.getWidgets().empty());
    EXPECT_EQ(otherRuns, 0);
}

// A widget whose time update removes its parent from the GUI.
class SelfRemover : public LogWidget {
public:
    using LogWidget::LogWidget;
    bool updateTime(gui::Duration) override {
        if (auto* p = getParent())
            if (auto* gui = p->getParentGui())
                gui->removeAllWidgets();
        return true;
    }
};

TEST_F(Safety, UpdateTimeOverrideEmptiesTheRoot) {
    auto remover = std::make_shared<SelfRemover>("r", log);
    window->add(remover);
    window->add(LogWidget::create("later", log));
    remover.reset();
    window.reset();
    button.reset();
    EXPECT_TRUE(gui.getContainer()->updateTime(std::chrono::milliseconds(1)));
    EXPECT_TRUE(gui.getWidgets().empty());
}

TEST_F(Safety, ThrowingHandlerLeavesToolkitConsistent) {
    button->onPress = [] { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(gui.handleEvent(mouseButton(true, 20, 20)), std::runtime_error);
    button->onPress = nullptr;
    gui.handleEvent(mouseButton(false, 20, 20));
    log.clear();
    gui_support::click(gui, 20, 20);
    EXPECT_EQ(log, (Log{"close:press(20,20)", "close:release(20,20)", "close:notdown"}));
}
} // namespace

// A container emptied while its thread ends, after the toolkit's own per-thread state is gone (a widget owned by a
// thread-local or a static destroyed late): nothing of that state is used again. Checked by the sanitizer build.
TEST(SafetyAtThreadExit, AContainerEmptiedAfterTheToolkitsThreadStateIsGone) {
    std::thread([] {
        struct Late {
            gui::Panel::Ptr panel = gui::Panel::create({100, 100});
            ~Late() { panel->removeAllWidgets(); }
        };
        // Made first, so destroyed after everything the toolkit makes for this thread.
        thread_local Late late;
        // Sized after their parent: taken off it, they are laid out again.
        for (int i = 0; i < 2; ++i) {
            auto child = gui::Panel::create({"50%", "50%"});
            child->add(gui::Panel::create({"10%", "10%"}));
            late.panel->add(child);
        }
        late.panel->setSize({50, 50});
        EXPECT_EQ(late.panel->getWidgets().size(), 2u);
    }).join();
}
