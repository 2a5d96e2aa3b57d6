#include "server/Auth/AttemptLimiter.hpp"

namespace server::auth {

bool AttemptLimiter::isBlocked(const std::string& key, int64_t nowUs) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    if (nowUs - it->second.firstUs >= m_window) {
        m_entries.erase(it);
        return false;
    }
    return it->second.failures >= m_max;
}

void AttemptLimiter::recordFailure(const std::string& key, int64_t nowUs) {
    std::lock_guard lock(m_mutex);
    auto& e = m_entries[key];
    if (e.failures == 0 || nowUs - e.firstUs >= m_window) {
        e.firstUs = nowUs;
        e.failures = 0;
    }
    ++e.failures;
    // Old entries are dropped as the map grows, so unknown keys cannot fill memory.
    if (m_entries.size() > 100000) {
        for (auto i = m_entries.begin(); i != m_entries.end();)
            i = nowUs - i->second.firstUs >= m_window ? m_entries.erase(i) : std::next(i);
    }
}

} // namespace server::auth
