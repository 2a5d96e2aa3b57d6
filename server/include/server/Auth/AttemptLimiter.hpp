#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace server::auth {

// Counts failures per key in memory: after maxFailures within the window that opened with the
// first failure, the key is blocked until the window ends. Success does not reset the count.
class AttemptLimiter {
public:
    AttemptLimiter(int maxFailures, int64_t windowUs) : m_max(maxFailures), m_window(windowUs) {}

    bool isBlocked(const std::string& key, int64_t nowUs);
    void recordFailure(const std::string& key, int64_t nowUs);
    // Takes back one counted attempt (one that turned out right).
    void forgetOne(const std::string& key);

private:
    struct Entry {
        int64_t firstUs = 0;
        int failures = 0;
    };
    int m_max;
    int64_t m_window;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

// The limits of one password check (sign-in, moderation). An attempt is counted before its
// password is checked, so parallel attempts cannot pass a limit, and is taken back when right:
// - 5 per 10 minutes for one account from one client address;
// - 50 per hour for one account from all addresses together;
// - 20 per 10 minutes from one client address, whatever the account (unknown e-mails included).
// Failures from other addresses never block an owner until the slower per-account limit.
class SignInLimits {
public:
    // Counts the attempt and returns true, or returns false (counting nothing) when a limit is reached.
    bool begin(const std::string& account, std::string_view peer, int64_t nowUs);
    // The password was right: the attempt counts for nothing.
    void succeeded(const std::string& account, std::string_view peer);

private:
    static std::string pair(const std::string& account, std::string_view peer);
    std::mutex m_mutex;
    AttemptLimiter m_accountPeer{5, 10LL * 60 * 1'000'000};
    AttemptLimiter m_account{50, 60LL * 60 * 1'000'000};
    AttemptLimiter m_peer{20, 10LL * 60 * 1'000'000};
};

} // namespace server::auth
