/*
 * Checks timers and widget animations by passing elapsed time to the Gui by hand, so no test waits
 * for a real clock. Timers are made through static calls and run when the Gui's time is updated;
 * an enabled one stays alive without an outside owner.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Timer.hpp"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

class Timers : public testing::Test {
protected:
    // The callbacks refer to locals of the test, which are gone by now, so timers still enabled
    // must not reach the next test.
    ~Timers() override { gui::Timer::clearTimers(); }
    gui::Gui gui;
};

TEST_F(Timers, RepeatsAtMostOncePerUpdateAndDropsTheRest) {
    int fired = 0;
    gui::Timer::create([&] { ++fired; }, 100ms);
    gui.updateTime(60ms);
    EXPECT_EQ(fired, 0);
    gui.updateTime(60ms);
    EXPECT_EQ(fired, 1);
    // Five seconds hold 50 intervals, yet the callback runs once. The next call then needs a full
    // 60 + 40 = 100 ms.
    gui.updateTime(5s); // a stalled frame
    EXPECT_EQ(fired, 2);
    gui.updateTime(60ms); // the remainder of the long frame was dropped
    EXPECT_EQ(fired, 2);
    gui.updateTime(40ms);
    EXPECT_EQ(fired, 3);
}

TEST_F(Timers, DisablingStopsAndReenablingRestartsTheCount) {
    int fired = 0;
    std::weak_ptr<gui::Timer> weak;
    {
        auto timer = gui::Timer::create([&] { ++fired; }, 100ms);
        weak = timer;
    }
    ASSERT_FALSE(weak.expired()); // kept alive while enabled
    gui.updateTime(90ms);
    // Enabling a running timer starts its count again. Otherwise 90 + 90 = 180 ms would have
    // passed the interval.
    weak.lock()->setEnabled(true);
    gui.updateTime(90ms);
    EXPECT_EQ(fired, 0);
    // Disabling gives up the reference that kept the timer alive, and the one from lock() ends
    // with the statement.
    weak.lock()->setEnabled(false);
    EXPECT_TRUE(weak.expired());
}

TEST_F(Timers, ScheduledCallbackRunsOnTheNextUpdateNeverInsideTheCaller) {
    std::vector<std::string> order;
    gui::Timer::scheduleCallback([&] { order.push_back("now"); });
    gui::Timer::scheduleCallback([&] { order.push_back("delayed"); }, 150ms);
    EXPECT_TRUE(order.empty());
    gui.updateTime(100ms);
    EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    // The delay of 150 ms is passed here at 200; the further update shows that the callback
    // doesn't repeat.
    gui.updateTime(100ms);
    gui.updateTime(100ms);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "delayed"}));
}

TEST_F(Timers, TimersCreatedDuringAPassWaitAndRunInCreationOrder) {
    std::vector<int> order;
    auto second = gui::Timer::create([&] { order.push_back(2); }, 0ms, false);
    gui::Timer::create(
        [&] {
            order.push_back(1);
            gui::Timer::scheduleCallback([&] { order.push_back(3); });
        },
        0ms);
    // This timer was created first but is enabled last, so the order below tells the two rules
    // apart.
    second->setEnabled(true);
    gui.updateTime(1ms);
    EXPECT_EQ(order, (std::vector<int>{2, 1})); // creation order, not enabling order
    order.clear();
    gui.updateTime(1ms);
    // Timers with a zero interval run in each pass. Timer 1 schedules another 3 here, which again
    // waits for the next pass, so only one shows.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST_F(Timers, CallbackMayTakeItsTimer) {
    int fired = 0;
    gui::Timer::create(
        [&](std::shared_ptr<gui::Timer> self) {
            ++fired;
            // A timer may stop itself from inside its own callback; the second update then finds
            // nothing to run.
            self->setEnabled(false);
        },
        10ms);
    gui.updateTime(10ms);
    gui.updateTime(10ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, HiddenWidgetsGetNoTimeUpdates) {
    std::vector<std::string> log;
    auto w = gui_support::LogWidget::create("w", log);
    gui.add(w);
    w->showWithEffect(gui::ShowEffectType::Fade, 100ms);
    gui.updateTime(50ms);
    EXPECT_TRUE(w->isAnimationPlaying());
    w->setVisible(false);
    // Hidden time doesn't count: the fade needs 100 ms and gets 50 before and 50 after.
    gui.updateTime(500ms); // paused while hidden
    w->setVisible(true);
    EXPECT_TRUE(w->isAnimationPlaying());
    gui.updateTime(50ms);
    EXPECT_FALSE(w->isAnimationPlaying());
}
} // namespace
