#pragma once

// One GIF animation decoded on a worker thread of its own, for the help pages that play animations.
//
// Contract:
// - Everything here runs on the main thread except the decode function, which runs on the worker.
// - A task started with a path decodes it through the decode function of the moment (SpriteSheetTGUI::loadFromGIF
//   unless replaced). The main thread never waits on it: collect() looks at the worker with a zero wait.
// - A decoding that throws a std::exception is logged at Error level with the exception's text when it is
//   collected and counts as collected, without an animation: a broken help GIF never ends the game.
// - Destroying a task whose worker is still running returns at once: the worker goes into a process-wide list of
//   abandoned decodings, whose results reach no page and no cache. An abandoned animation is freed as soon as it
//   exists (by the worker when it ends, or by the destructor when it was already decoded), with no page open;
//   the list holds only the ended workers' threads. dropFinishedAbandoned() empties it of the workers that have
//   ended (the pages call it when they are built and on every frame); the rest are waited for at program exit.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

class GifDecodeTask {
public:
    using Animation = std::shared_ptr<const SpriteSheetTGUI>;
    // Decodes the GIF at the path; throws on failure. Called on a worker thread.
    using DecodeFunction = std::function<Animation(const std::string& path)>;

    // Replaces the decoding of the tasks started from now on; an empty function restores
    // SpriteSheetTGUI::loadFromGIF. A running worker keeps the function it started with.
    static void setDecodeFunction(DecodeFunction decode);

    // Drops the abandoned decodings whose worker has ended.
    static void dropFinishedAbandoned();
    // The abandoned decodings whose worker has not been seen ending yet.
    static std::size_t countAbandoned();
    // Tests only: waits for every abandoned decoding and empties the list. A worker held by a test must be released
    // first, or this never returns.
    static void waitForAbandoned();

    // A task that runs nothing.
    GifDecodeTask() = default;
    // Starts decoding the GIF at the path at once, on a worker thread of its own.
    explicit GifDecodeTask(const std::string& path);
    GifDecodeTask(GifDecodeTask&& other) noexcept;
    GifDecodeTask& operator=(GifDecodeTask&& other) noexcept;
    GifDecodeTask(const GifDecodeTask&) = delete;
    GifDecodeTask& operator=(const GifDecodeTask&) = delete;
    ~GifDecodeTask();

    // Started and not yet collected.
    bool isRunning() const { return m_result != nullptr; }
    // Empty while the worker runs or when no decoding is pending. Once the worker has ended: its animation, or null
    // after a failure (logged); the task then runs nothing.
    std::optional<Animation> collect();

private:
    // What the worker hands over: its animation or its failure, unless the task was dropped first.
    struct Result;

    void abandon();
    // The worker's thread, to the abandoned list unless it has already ended.
    void releaseWorker();

    std::shared_ptr<Result> m_result;
    std::future<void> m_worker;
};

// Tests and the gallery only: waits for the abandoned decodings and empties the help pages' animation caches, so
// that the next page is a first opening of the run. A worker held by the caller must be released first.
void resetHelpAnimationsForTests();
