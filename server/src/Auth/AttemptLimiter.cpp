/*
 * Limits sign-in attempts per account, per peer and per pair of both. begin counts each admitted
 * attempt as a failure before its outcome is known, so parallel attempts cannot all slip under the
 * limit; succeeded takes that one count back.
 */
#include "server/Auth/AttemptLimiter.hpp"

namespace server::auth {

// The window starts at the first failure and does not slide; once it has passed, the entry is
// dropped and counting starts anew.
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
    // failures is 0 only for an entry just created by the lookup above.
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

void AttemptLimiter::forgetOne(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    // Takes back one failure, not all, so earlier wrong attempts still count.
    if (it != m_entries.end() && it->second.failures > 0 && --it->second.failures == 0)
        m_entries.erase(it);
}

std::string SignInLimits::pair(const std::string& account, std::string_view peer) {
    std::string key = account;
    key += '\n';
    key += peer;
    return key;
}

// The lock spans check and count, making them one step. A refused attempt is not counted and does
// not prolong the block.
bool SignInLimits::begin(const std::string& account, std::string_view peer, int64_t nowUs) {
    const std::string both = pair(account, peer), from(peer);
    std::lock_guard lock(m_mutex);
    if (m_accountPeer.isBlocked(both, nowUs) || m_account.isBlocked(account, nowUs) || m_peer.isBlocked(from, nowUs))
        return false;
    m_accountPeer.recordFailure(both, nowUs);
    m_account.recordFailure(account, nowUs);
    m_peer.recordFailure(from, nowUs);
    return true;
}

void SignInLimits::succeeded(const std::string& account, std::string_view peer) {
    std::lock_guard lock(m_mutex);
    m_accountPeer.forgetOne(pair(account, peer));
    m_account.forgetOne(account);
    m_peer.forgetOne(std::string(peer));
}

} // namespace server::auth
