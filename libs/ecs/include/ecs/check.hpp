#pragma once

// ECS_CHECK(expr): the registry's always-on check for programming errors, in every build type.
// On failure the installed handler (if any) is called first, so that the application can send the
// report to its log; if it returns, or none is installed, "Assertion failed: <expr> (<file>:<line>,
// <function>)" is written to standard error and the process aborts (SIGABRT).

namespace ecs {

// Called with the failed expression as written, the file, line and function of the check.
// The handler may abort by itself; if it returns, the check still reports and aborts.
using failure_handler = void (*)(const char* expr, const char* file, int line, const char* function);

// Installs the handler (nullptr removes it); returns the previous one. Thread-safe.
failure_handler set_failure_handler(failure_handler handler) noexcept;

namespace detail {
[[noreturn]] void check_failed(const char* expr, const char* file, int line, const char* function) noexcept;
} // namespace detail

} // namespace ecs

#define ECS_CHECK(expr)                                                                                                \
    ((expr) ? static_cast<void>(0) : ::ecs::detail::check_failed(#expr, __FILE__, __LINE__, __func__))
