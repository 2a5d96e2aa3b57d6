#pragma once

// Start-up, flushing and shut-down of the process-wide logger, and the capture used by tests.
// The logger and the LOG_ macros are in Utils/common.hpp.
//
// After init, records are queued by the calling thread and formatted and written by one
// back-end thread, to standard output and then to the log file. A full queue blocks the
// caller: no record is dropped. Each line is
//     <local time %H:%M:%S.nnnnnnnnn> <level, padded to 9> <file:line, padded to 12> <message>
// e.g. "14:25:30.123456789 INFO      main.cpp:42  Running on Unix/Linux". Level names are
// "TRACE_L3", "DEBUG", "INFO", "WARNING" and "ERROR"; the file is named without its folders and
// a longer "file:line" is not cut. A multi-line message is one record; bytes are written as
// they are. Only Logging::flush flushes the logger: do not call logger->flush() directly.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Logging {

enum class Level { TraceL3, Debug, Info, Warning, Error };

// "TRACE_L3", "DEBUG", "INFO", "WARNING", "ERROR".
std::string_view levelName(Level level);

// "log_YYYYMMDD_HHMMSS.log" of the given local time.
std::string logFileName(const std::tm& localStart);

// Starts the back end, creates "<cacheFolder>/logs" with its missing parents, opens the file
// named by logFileName(now) in mode "w", points `logger` at a logger "root" over standard
// output then that file, at level Debug (trace records are not written), and returns the
// file's path. Throws std::runtime_error naming the path when the folder or the file cannot be
// created. Calling it again replaces the previous logger (its records are written first).
// Logging::shutdown is registered to run at exit.
std::filesystem::path init(const std::filesystem::path& cacheFolder);

// Blocks until every record logged by any thread before the call is written to both outputs
// and both are flushed to the operating system. Returns false when `limit` passed first, and
// at once when called on the back-end thread (it would wait on itself). Before init it only
// returns true.
bool flush(std::chrono::milliseconds limit = std::chrono::seconds(5));

// Writes every queued record and stops the back end; later records are dropped (unless a
// Capture is attached). Safe to call more than once.
void shutdown();

struct Record {
    Level level;
    std::string message;
    std::string file; // without folders
};

// While an instance lives, every record that reaches the logger at or above its level is also
// stored here. Attaching and detaching while other threads log is safe.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Flushes the logger first, so records logged before the call are included.
    std::vector<Record> records() const;
    // Whether a record of `level` with exactly `message` was stored.
    bool contains(Level level, std::string_view message) const;

    void add(Record record);

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace Logging
