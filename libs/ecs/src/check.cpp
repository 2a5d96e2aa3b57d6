#include "ecs/check.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ecs {

namespace {
std::atomic<failure_handler> g_handler{nullptr};
// A check failing inside the handler reports to standard error only.
thread_local bool t_inHandler = false;
} // namespace

failure_handler set_failure_handler(failure_handler handler) noexcept {
    return g_handler.exchange(handler);
}

namespace detail {

void check_failed(const char* expr, const char* file, int line, const char* function) noexcept {
    failure_handler handler = g_handler.load();
    if (handler != nullptr && !t_inHandler) {
        t_inHandler = true;
        handler(expr, file, line, function);
    }
    std::fprintf(stderr, "Assertion failed: %s (%s:%d, %s)\n", expr, file, line, function);
    std::fflush(stderr);
    std::abort();
}

} // namespace detail

} // namespace ecs
