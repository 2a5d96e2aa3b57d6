#pragma once

// A decode function for the help pages' GIF workers that the test drives: it counts its calls, holds every worker
// until the latch is released, then decodes the real file (each file once per process, later calls sharing that
// animation) or throws what SpriteSheetTGUI::loadFromGIF throws for a damaged file, on demand. Installed while the
// latch lives; its destructor releases the workers, waits for the abandoned ones and restores the real decoding.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace gui_support {

class GifDecodeLatch {
public:
    GifDecodeLatch() : m_state(std::make_shared<State>()) {
        GifDecodeTask::setDecodeFunction(
            [state = m_state](const std::string& path) { return State::decode(state, path); });
    }
    ~GifDecodeLatch() {
        release();
        GifDecodeTask::waitForAbandoned();
        GifDecodeTask::setDecodeFunction({});
    }
    GifDecodeLatch(const GifDecodeLatch&) = delete;
    GifDecodeLatch& operator=(const GifDecodeLatch&) = delete;

    // Lets the held workers and every later one run.
    void release() {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    // Holds the workers started from now on.
    void hold() {
        std::lock_guard lock(m_state->mutex);
        m_state->released = false;
    }
    // The decodings of that path throw from now on.
    void fail(const std::string& path) {
        std::lock_guard lock(m_state->mutex);
        m_state->failing.insert(path);
    }
    int calls() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->calls;
    }
    // Blocks until `count` workers have ended since the latch was made, their results ready to collect.
    void awaitEnded(int count) const {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->ended >= count; });
    }
    // Blocks until `count` workers have called the decode function.
    void awaitCalls(int count) const {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->calls >= count; });
    }

private:
    struct State {
        static GifDecodeTask::Animation decode(const std::shared_ptr<State>& state, const std::string& path) {
            // Counted at the worker thread's exit, which comes after its result is handed to the future: a test
            // that has seen the count ends sees the future ready.
            struct EndNotice {
                std::shared_ptr<State> state;
                ~EndNotice() {
                    std::lock_guard lock(state->mutex);
                    ++state->ended;
                    state->changed.notify_all();
                }
            };
            thread_local EndNotice notice{state};
            std::unique_lock lock(state->mutex);
            ++state->calls;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            const bool fails = state->failing.count(path) > 0;
            lock.unlock();
            if (fails)
                throw std::runtime_error("Failed to load image " + path + ", Reason: damaged on purpose");
            return decoded(path);
        }

        static GifDecodeTask::Animation decoded(const std::string& path) {
            static std::mutex cacheMutex;
            static std::map<std::string, GifDecodeTask::Animation> cache;
            std::lock_guard lock(cacheMutex);
            auto& animation = cache[path];
            if (!animation)
                animation = SpriteSheetTGUI::loadFromGIF(path);
            return animation;
        }

        mutable std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int calls = 0;
        int ended = 0;
        std::set<std::string> failing;
    };

    std::shared_ptr<State> m_state;
};

} // namespace gui_support
