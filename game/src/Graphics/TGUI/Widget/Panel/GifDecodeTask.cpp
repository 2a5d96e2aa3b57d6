/*
 * Decodes an animation on a worker thread while its owner polls collect() for the outcome. Task
 * and worker share one Result under a mutex: the worker fills it once at its end, and collect()
 * hands it out once. The future of std::async blocks in its destructor until the worker ends, so a
 * task dropped early moves its running future to a static list, from which dropFinishedAbandoned()
 * removes the ended ones. That list and the decode function have no lock, so tasks must be
 * created, moved, collected and destroyed on one thread.
 */
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"

#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Utils/common.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace {

GifDecodeTask::DecodeFunction& decodeFunction() {
    static GifDecodeTask::DecodeFunction decode;
    return decode;
}

// A zero timeout polls without blocking. The future must be valid, which releaseWorker checks
// first.
bool hasEnded(const std::future<void>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The abandoned workers. Its destructor, at program exit, waits for those still running; a task destroyed after
// it (a page still on the GUI when the statics go) waits for its own worker instead.
struct AbandonedList {
    ~AbandonedList() {
        futures.clear();
        gone = true;
    }
    std::vector<std::future<void>> futures;
    // Trivially destructible: still readable after the list is destroyed.
    static inline bool gone = false;
};

AbandonedList& abandoned() {
    static AbandonedList list;
    return list;
}

} // namespace

// Owned jointly by the task and the worker, so it survives whichever of them leaves first. The
// mutex guards all the other fields.
struct GifDecodeTask::Result {
    std::mutex mutex;
    bool ended = false;
    bool abandoned = false;
    Animation animation;
    std::exception_ptr error;
};

// Affects only tasks constructed afterwards. An empty function brings back the default loader.
void GifDecodeTask::setDecodeFunction(DecodeFunction decode) {
    decodeFunction() = std::move(decode);
}

// Erases only futures whose worker has ended, so it does not wait for a decode.
void GifDecodeTask::dropFinishedAbandoned() {
    if (AbandonedList::gone)
        return;
    auto& futures = abandoned().futures;
    futures.erase(std::remove_if(futures.begin(), futures.end(), hasEnded), futures.end());
}

std::size_t GifDecodeTask::countAbandoned() {
    return AbandonedList::gone ? 0 : abandoned().futures.size();
}

// Blocks until the listed workers have ended, because destroying their futures waits for them.
void GifDecodeTask::waitForAbandoned() {
    if (!AbandonedList::gone)
        abandoned().futures.clear();
}

GifDecodeTask::GifDecodeTask(const std::string& path) : m_result(std::make_shared<Result>()) {
    // Copied on the constructing thread, so the worker never reads the replaceable static.
    DecodeFunction decode = decodeFunction();
    if (!decode)
        decode = [](const std::string& file) -> Animation { return SpriteSheetTGUI::loadFromGIF(file); };
    // The lambda holds the shared result and not this, so the task can be moved or destroyed
    // during the decode. The async policy is needed because a deferred call would never count as
    // ended in hasEnded.
    m_worker = std::async(std::launch::async, [decode = std::move(decode), path, result = m_result] {
        Animation animation;
        std::exception_ptr error;
        try {
            animation = decode(path);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(result->mutex);
        result->ended = true;
        // Dropped meanwhile: the animation is freed here, as the worker leaves, after the lock.
        if (result->abandoned)
            return;
        result->animation = std::move(animation);
        result->error = error;
    });
}

// Leaves the source with no result and no valid future, so its destructor does nothing.
GifDecodeTask::GifDecodeTask(GifDecodeTask&& other) noexcept
    : m_result(std::move(other.m_result)), m_worker(std::move(other.m_worker)) {}

GifDecodeTask& GifDecodeTask::operator=(GifDecodeTask&& other) noexcept {
    if (this != &other) {
        // The old worker must be let go first, or overwriting its future would wait for the decode
        // to finish.
        abandon();
        m_result = std::move(other.m_result);
        m_worker = std::move(other.m_worker);
    }
    return *this;
}

GifDecodeTask::~GifDecodeTask() {
    abandon();
}

void GifDecodeTask::abandon() {
    if (m_result) {
        // Declared outside the locked scope so that a finished animation is freed after the mutex
        // is released. If the worker is still running, this stays empty and the flag tells the
        // worker to discard its own.
        Animation decoded;
        {
            const std::lock_guard lock(m_result->mutex);
            m_result->abandoned = true;
            decoded = std::move(m_result->animation);
        }
        // Done after the lock is released, as this may be the last owner and would destroy the
        // mutex.
        m_result.reset();
    }
    releaseWorker();
}

void GifDecodeTask::releaseWorker() {
    if (!m_worker.valid())
        return;
    if (hasEnded(m_worker))
        m_worker = {};
    else if (!AbandonedList::gone)
        abandoned().futures.push_back(std::move(m_worker));
}

// Returns nullopt while the decode runs, and again once the outcome has been handed out. A failed
// decode that threw a standard exception is logged and gives an empty animation, which tells it
// apart from one still running.
std::optional<GifDecodeTask::Animation> GifDecodeTask::collect() {
    if (!m_result)
        return std::nullopt;
    Animation animation;
    std::exception_ptr error;
    {
        const std::lock_guard lock(m_result->mutex);
        if (!m_result->ended)
            return std::nullopt;
        animation = std::move(m_result->animation);
        error = m_result->error;
    }
    m_result.reset();
    // The worker sets ended shortly before its future becomes ready, so even here the future may
    // go to the list instead of being waited for.
    releaseWorker();
    if (!error)
        return animation;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "{}", e.what());
    }
    return Animation{};
}

// Waits for the abandoned workers first, so none of them is still decoding when the shared
// animations are released.
void resetHelpAnimationsForTests() {
    GifDecodeTask::waitForAbandoned();
    BuildModeExpl::m_textureGIF0.reset();
    BuildModeExpl::m_textureGIF1.reset();
    CustoExpl::m_textureGIF.reset();
    MoveItemsTutoHelp::m_textureGIF0.reset();
}
