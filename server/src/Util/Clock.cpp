/*
 * Gives wall-clock microseconds plus an offset reread from a file on each call, if one is set; the
 * mutex-guarded m_last keeps results from going backwards, so values can repeat.
 */
#include "server/Util/Clock.hpp"

#include <chrono>
#include <fstream>

namespace server {

int64_t SystemClock::nowUs() {
    int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (!m_offsetFile.empty()) {
        std::ifstream in(m_offsetFile);
        long long offset = 0;
        if (in >> offset)
            now += offset;
    }
    std::lock_guard lock(m_mutex);
    if (now < m_last)
        now = m_last;
    m_last = now;
    return now;
}

} // namespace server
