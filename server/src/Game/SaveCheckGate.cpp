/*
 * Limits how many callers do their work at once, and to one per account: enter waits for room and
 * hands out a Pass, whose destructor calls leave and wakes the waiters.
 */
#include "server/Game/SaveCheckGate.hpp"

#include <algorithm>
#include <thread>

namespace server::game {

unsigned SaveCheckGate::defaultCapacity() {
    // hardware_concurrency may return 0, and 3 threads divide to 0, so one place is the minimum.
    return std::max(1u, std::thread::hardware_concurrency() / 4);
}

SaveCheckGate::Pass::~Pass() {
    if (m_gate)
        m_gate->leave(m_account);
}

std::optional<SaveCheckGate::Pass> SaveCheckGate::enter(uint64_t account, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    const bool free =
        m_freed.wait_for(lock, wait, [&] { return m_inside.size() < m_capacity && !m_inside.count(account); });
    if (!free)
        return std::nullopt;
    m_inside.insert(account);
    return Pass(*this, account);
}

void SaveCheckGate::leave(uint64_t account) {
    {
        std::lock_guard lock(m_mutex);
        m_inside.erase(account);
    }
    // Waiters wait on different conditions (their own account), so all of them look again.
    m_freed.notify_all();
}

} // namespace server::game
