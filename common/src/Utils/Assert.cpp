/*
 * Reports a failed assertion and aborts the process. Standard error is written and flushed first,
 * so the report survives even if the logger fails.
 */
#include "Utils/Assert.hpp"

#include "Utils/Logging.hpp"
#include "Utils/common.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Utils {

void assertFailed(const char* expr, const char* file, int line, const char* function) noexcept {
    static std::atomic<bool> reporting{false};
    std::fprintf(stderr, "Assertion failed: %s (%s:%d, %s)\n", expr, file, line, function);
    std::fflush(stderr);
    // Only the first caller logs. An assertion that fails inside the logger would otherwise call
    // back into it without end.
    if (!reporting.exchange(true)) {
        try {
            const std::string text = "Assertion failed: " + std::string(expr) + " (" + file + ":" +
                                     std::to_string(line) + ", " + function + ")";
            LOG_ERROR(logger, "{}", text);
            // abort runs no destructors, so buffered log lines must be written out now.
            Logging::flush();
        } catch (...) {
            // Standard error already has the report.
        }
    }
    std::abort();
}

} // namespace Utils
