// The help pages' GIF worker: a result collected without waiting, a broken GIF logged instead of thrown, and a task
// dropped mid-decoding that leaves its worker to the abandoned list without blocking.
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Utils/Logging.hpp"
#include "gui/GifDecodeLatch.hpp"
#include "gui/GuiTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using gui_support::GifDecodeLatch;

std::vector<std::string> errors(const Logging::Capture& capture) {
    std::vector<std::string> lines;
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error)
            lines.push_back(r.message);
    return lines;
}

TEST(GifDecodeTask, GivesTheAnimationOnceItsWorkerHasEndedWithoutEverWaiting) {
    GAME_REQUIRE_RUN_FOLDER();
    GifDecodeLatch latch;
    GifDecodeTask task("data/ui/build_mode.gif");
    latch.awaitCalls(1);
    // The worker is held: a collect that waited would never return.
    EXPECT_FALSE(task.collect());
    EXPECT_TRUE(task.isRunning());
    latch.release();
    latch.awaitEnded(1);
    const auto animation = task.collect();
    ASSERT_TRUE(animation);
    ASSERT_TRUE(*animation);
    EXPECT_EQ((*animation)->getSizeOneSprite(), gui::Vector2u(480, 270));
    EXPECT_FALSE(task.isRunning());
    EXPECT_FALSE(task.collect());
    EXPECT_FALSE(GifDecodeTask().collect());
}

TEST(GifDecodeTask, ABrokenGifIsLoggedAsAnErrorAndCollectedWithoutAnimation) {
    GAME_REQUIRE_RUN_FOLDER();
    struct Case {
        const char* name;
        bool latched;
        std::string path;
        std::string errorStart;
    };
    const std::vector<Case> cases{
        {"the decode function throws", true, "data/ui/inserter.gif",
         "Failed to load image data/ui/inserter.gif, Reason: damaged on purpose"},
        {"the real decoding of a missing file", false, "data/ui/no_such_help.gif",
         "Failed to load image data/ui/no_such_help.gif, Reason: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<GifDecodeLatch> latch;
        if (c.latched) {
            latch.emplace();
            latch->fail(c.path);
            latch->release();
        }
        Logging::Capture capture;
        GifDecodeTask task(c.path);
        std::optional<GifDecodeTask::Animation> result;
        while (!(result = task.collect()))
            std::this_thread::yield();
        EXPECT_FALSE(*result);
        EXPECT_FALSE(task.isRunning());
        const std::vector<std::string> lines = errors(capture);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(c.errorStart, 0), 0u) << lines.back();
    }
}

TEST(GifDecodeTask, ATaskDroppedMidDecodingReturnsAtOnceAndItsWorkerEndsInTheAbandonedList) {
    GAME_REQUIRE_RUN_FOLDER();
    GifDecodeLatch latch;
    GifDecodeTask::waitForAbandoned();
    {
        GifDecodeTask first("data/ui/build_mode.gif");
        GifDecodeTask second("data/ui/inserter.gif");
        latch.awaitCalls(2);
        // Moving a task onto a running one abandons the running one.
        second = std::move(first);
        EXPECT_EQ(GifDecodeTask::countAbandoned(), 1u);
        EXPECT_TRUE(second.isRunning());
    }
    // Both destructors returned while their workers were held.
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 2u);
    GifDecodeTask::dropFinishedAbandoned();
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 2u);
    latch.release();
    latch.awaitEnded(2);
    GifDecodeTask::dropFinishedAbandoned();
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 0u);
    EXPECT_EQ(latch.calls(), 2);
}

// A decode function of fresh animations (each call decodes the file again), held until the gate opens; the test sees
// whether they still exist.
class Gate {
public:
    Gate() : m_state(std::make_shared<State>()) {
        GifDecodeTask::setDecodeFunction([state = m_state](const std::string& path) -> GifDecodeTask::Animation {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->open; });
            lock.unlock();
            GifDecodeTask::Animation animation = SpriteSheetTGUI::loadFromGIF(path);
            lock.lock();
            state->made.push_back(animation);
            state->changed.notify_all();
            return animation;
        });
    }
    ~Gate() {
        open();
        GifDecodeTask::waitForAbandoned();
        GifDecodeTask::setDecodeFunction({});
    }
    void open() {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // The animation the `index`-th decoding made, once made.
    std::weak_ptr<const SpriteSheetTGUI> made(std::size_t index) const {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->made.size() > index; });
        return m_state->made[index];
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::vector<std::weak_ptr<const SpriteSheetTGUI>> made;
    };
    std::shared_ptr<State> m_state;
};

// Whether the animation is freed within a few seconds (at once with the worker's end, when it is freed at all).
bool freedSoon(const std::weak_ptr<const SpriteSheetTGUI>& animation) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!animation.expired() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    return animation.expired();
}

TEST(GifDecodeTask, AnAbandonedDecodingFreesItsAnimationWithNoPageLeftToAskForIt) {
    GAME_REQUIRE_RUN_FOLDER();
    GifDecodeTask::waitForAbandoned();
    Gate gate;
    // Dropped while decoding, then the decoding ends: nothing calls dropFinishedAbandoned().
    std::optional<GifDecodeTask> midway(std::in_place, "data/ui/build_mode.gif");
    midway.reset();
    gate.open();
    EXPECT_TRUE(freedSoon(gate.made(0)));

    // Decoded, never collected, then dropped (before or after the worker hands the animation over).
    std::optional<GifDecodeTask> decoded(std::in_place, "data/ui/custo.gif");
    const std::weak_ptr<const SpriteSheetTGUI> second = gate.made(1);
    decoded.reset();
    EXPECT_TRUE(freedSoon(second));

    // A collected animation is the page's to keep.
    GifDecodeTask kept("data/ui/inserter.gif");
    std::optional<GifDecodeTask::Animation> result;
    while (!(result = kept.collect()))
        std::this_thread::yield();
    ASSERT_TRUE(*result);
    EXPECT_EQ(result->get(), gate.made(2).lock().get());
}

} // namespace
