#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace server {

// Server time in signed microseconds since the Unix epoch; never goes backwards within a run.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowUs() = 0;
};

// The system clock, optionally moved by a file holding a signed microsecond offset (read at each call).
class SystemClock final : public Clock {
public:
    explicit SystemClock(std::filesystem::path offsetFile = {}) : m_offsetFile(std::move(offsetFile)) {}
    int64_t nowUs() override;

private:
    std::filesystem::path m_offsetFile;
    std::mutex m_mutex;
    int64_t m_last = 0;
};

// A clock that tests move by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startUs) : m_now(startUs) {}
    int64_t nowUs() override { return m_now.load(); }
    void advance(int64_t us) { m_now += us; }
    void set(int64_t us) { m_now = us; }

private:
    std::atomic<int64_t> m_now;
};

} // namespace server
