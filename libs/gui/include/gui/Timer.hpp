#pragma once

#include "gui/Duration.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace gui {
// A repeating timer advanced by the GUI's time updates. It fires when the time accumulated since it
// was enabled (or last fired) reaches the interval, at most once per update; the rest is dropped.
// An enabled timer keeps itself alive in the process-wide list.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Ptr = std::shared_ptr<Timer>;

    static Ptr create(std::function<void()> callback, Duration interval, bool enable = true);
    static Ptr create(std::function<void(std::shared_ptr<Timer>)> callback, Duration interval, bool enable = true);
    // A one-shot run during the first time update whose accumulated time reaches the delay; with no
    // delay, during the next update, never inside the caller.
    static void scheduleCallback(std::function<void()> callback, Duration delay = Duration());

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setInterval(Duration interval) { m_interval = interval; }
    Duration getInterval() const { return m_interval; }
    void setCallback(std::function<void()> callback);
    void setCallback(std::function<void(std::shared_ptr<Timer>)> callback) { m_callback = std::move(callback); }

    // Runs the timers enabled before the call, in creation order.
    static void updateTimers(Duration elapsed);
    static void clearTimers();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    Timer() = default;

    std::function<void(std::shared_ptr<Timer>)> m_callback;
    Duration m_interval;
    Duration m_accumulated;
    bool m_enabled = false;
    bool m_oneShot = false;
    std::uint64_t m_order = 0;
};
} // namespace gui
