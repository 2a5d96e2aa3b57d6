// The help pages' GIF worker: a result collected without waiting, a broken GIF logged instead of thrown, and a task
// dropped mid-decoding that leaves its worker to the abandoned list without blocking.
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Utils/Logging.hpp"
#include "gui/GifDecodeLatch.hpp"
#include "gui/GuiTestSupport.hpp"

#include <gtest/gtest.h>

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

} // namespace
