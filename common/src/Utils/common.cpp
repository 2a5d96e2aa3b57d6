#include "Utils/common.hpp"

#include "Utils/Assert.hpp"

#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <cstdlib>

namespace {
spdlog::logger& rootLogger() {
    static spdlog::logger root("root", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    root.set_level(spdlog::level::debug);
    return root;
}
} // namespace

spdlog::logger* logger = &rootLogger();

namespace Utils {
void assertFailed(const char* expr, const char* file, int line, const char* function) {
    std::fprintf(stderr, "Assertion failed: %s (%s:%d, %s)\n", expr, file, line, function);
    std::fflush(stderr);
    std::abort();
}
} // namespace Utils
