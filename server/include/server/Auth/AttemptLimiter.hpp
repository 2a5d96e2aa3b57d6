#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server::auth {

// Counts failures per key in memory: after maxFailures within the window that opened with the
// first failure, the key is blocked until the window ends. Success does not reset the count.
class AttemptLimiter {
public:
    AttemptLimiter(int maxFailures, int64_t windowUs) : m_max(maxFailures), m_window(windowUs) {}

    bool isBlocked(const std::string& key, int64_t nowUs);
    void recordFailure(const std::string& key, int64_t nowUs);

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

} // namespace server::auth
