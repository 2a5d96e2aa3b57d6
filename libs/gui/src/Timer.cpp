/*
 * Runs callbacks after intervals of elapsed time that the caller feeds in through updateTimers().
 * Enabled timers sit in one global list, kept in order of creation, and the list's shared pointers
 * keep them alive. Each update works on a snapshot, so callbacks may create, stop or clear timers
 * freely. The list has no lock.
 */
#include "gui/Timer.hpp"

#include <algorithm>
#include <vector>

namespace gui {
namespace {
// Never destroyed: a window closed by a static's destructor at exit may still schedule a callback.
std::vector<Timer::Ptr>& activeTimers() {
    static auto* timers = new std::vector<Timer::Ptr>();
    return *timers;
}
std::uint64_t nextOrder = 0;
} // namespace

// The order number must be set before setEnabled(), which sorts by it.
Timer::Ptr Timer::create(std::function<void()> callback, Duration interval, bool enable) {
    Ptr timer(new Timer());
    timer->setCallback(std::move(callback));
    timer->m_interval = interval;
    timer->m_order = ++nextOrder;
    timer->setEnabled(enable);
    return timer;
}

Timer::Ptr Timer::create(std::function<void(std::shared_ptr<Timer>)> callback, Duration interval, bool enable) {
    Ptr timer(new Timer());
    timer->m_callback = std::move(callback);
    timer->m_interval = interval;
    timer->m_order = ++nextOrder;
    timer->setEnabled(enable);
    return timer;
}

// Created disabled so that the one-shot flag is set before it joins the list. After this returns,
// the list holds the only reference.
void Timer::scheduleCallback(std::function<void()> callback, Duration delay) {
    Ptr timer = create(std::move(callback), delay, false);
    timer->m_oneShot = true;
    timer->setEnabled(true);
}

void Timer::setCallback(std::function<void()> callback) {
    if (callback)
        m_callback = [cb = std::move(callback)](const std::shared_ptr<Timer>&) { cb(); };
    else
        m_callback = nullptr;
}

// Enabling an already running timer restarts its interval. A re-enabled timer goes back to its
// place by creation, not to the end.
void Timer::setEnabled(bool enabled) {
    auto& timers = activeTimers();
    if (enabled) {
        m_accumulated = Duration();
        if (!m_enabled) {
            m_enabled = true;
            const auto pos = std::upper_bound(timers.begin(), timers.end(), m_order,
                                              [](std::uint64_t order, const Ptr& t) { return order < t->m_order; });
            timers.insert(pos, shared_from_this());
        }
        return;
    }
    if (!m_enabled)
        return;
    m_enabled = false;
    auto it = std::find_if(timers.begin(), timers.end(), [this](const Ptr& t) { return t.get() == this; });
    if (it != timers.end())
        timers.erase(it);
}

void Timer::updateTimers(Duration elapsed) {
    auto& timers = activeTimers();
    if (timers.empty())
        return;
    // Timers enabled during this pass (created or re-enabled) wait for the next one.
    static thread_local std::vector<std::vector<Ptr>> pool;
    std::vector<Ptr> snapshot;
    if (!pool.empty()) {
        snapshot = std::move(pool.back());
        pool.pop_back();
    }
    snapshot.assign(timers.begin(), timers.end());
    for (const Ptr& timer : snapshot) {
        if (!timer->m_enabled)
            continue;
        timer->m_accumulated += elapsed;
        if (timer->m_accumulated < timer->m_interval)
            continue;
        // The excess is dropped, not carried over: with an interval of 100 ms, an update of 250 ms
        // gives one call.
        timer->m_accumulated = Duration();
        if (timer->m_oneShot)
            timer->setEnabled(false);
        if (timer->m_callback) {
            // Copied because the callback may replace or clear m_callback while it runs.
            auto callback = timer->m_callback;
            callback(timer);
        }
    }
    snapshot.clear();
    pool.push_back(std::move(snapshot));
}

// The flags are reset so that a running update skips these timers and a later setEnabled(true)
// inserts them again.
void Timer::clearTimers() {
    auto& timers = activeTimers();
    const auto old = std::move(timers);
    timers.clear();
    for (const Ptr& t : old)
        t->m_enabled = false;
}
} // namespace gui
