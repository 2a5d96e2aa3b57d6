#pragma once

// Process-wide logger "root" and the logging macros (logger first, "{}" placeholders).
// Minimal first version: records go synchronously to standard error at Debug and above.

#include <spdlog/spdlog.h>

#include <source_location>

extern spdlog::logger* logger;

#define QM_LOG_AT(lg, lvl, ...)                                                                                       \
    do {                                                                                                               \
        if ((lg)->should_log(lvl))                                                                                     \
            (lg)->log(spdlog::source_loc{__FILE__, __LINE__, __func__}, lvl, __VA_ARGS__);                            \
    } while (false)

#define LOG_TRACE_L3(lg, ...) QM_LOG_AT(lg, spdlog::level::trace, __VA_ARGS__)
#define LOG_DEBUG(lg, ...) QM_LOG_AT(lg, spdlog::level::debug, __VA_ARGS__)
#define LOG_INFO(lg, ...) QM_LOG_AT(lg, spdlog::level::info, __VA_ARGS__)
#define LOG_WARNING(lg, ...) QM_LOG_AT(lg, spdlog::level::warn, __VA_ARGS__)
#define LOG_ERROR(lg, ...) QM_LOG_AT(lg, spdlog::level::err, __VA_ARGS__)
