#pragma once

// QM_ASSERT(expr): an invariant check that stays on in every build type, whatever NDEBUG says.
// `expr` is evaluated exactly once. On failure it writes
//     Assertion failed: <expr as written> (<file>:<line>, <function>)
// to standard error, logs the same text at Error level, flushes the log (bounded wait), then
// calls std::abort() (SIGABRT, so a crash handler adds the stack trace). An assertion that fails
// while another failure is being reported (for instance inside the logger) writes to standard
// error only and aborts. Use it for programming errors; data from outside (saves, replies) must
// be turned into errors instead. Plain `assert` is not used in the project.

namespace Utils {
[[noreturn]] void assertFailed(const char* expr, const char* file, int line, const char* function) noexcept;
}

#define QM_ASSERT(expr)                                                                                                \
    (static_cast<bool>(expr) ? static_cast<void>(0) : ::Utils::assertFailed(#expr, __FILE__, __LINE__, __func__))
