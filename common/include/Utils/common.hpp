#pragma once

// The process-wide logger "root" and the logging macros, over spdlog.
//
// LOG_TRACE_L3, LOG_DEBUG, LOG_INFO, LOG_WARNING and LOG_ERROR take the logger first, then a
// format string with "{}" placeholders checked at compile time, then the arguments:
//     LOG_INFO(logger, "time to load textures: {} us", us);
// They record the calling file and line. Below the logger's level nothing is evaluated or
// formatted. Text from outside (a server's error id, an exception's what(), a stack trace) is
// always an argument of "{}", never the format.
//
// `logger` is never null. Before Logging::init (and after Logging::shutdown) it is a logger
// "root" that drops every record unless a Logging::Capture is attached. See Utils/Logging.hpp
// for start-up, flushing and the line format.

#include <spdlog/spdlog.h>

namespace Logging {
// Handle of the current logger "root"; constant-initialised, so usable from any static
// initialiser, and switched atomically by Logging::init and Logging::shutdown.
class LoggerHandle {
public:
    constexpr LoggerHandle() = default;
    spdlog::logger* operator->() const noexcept { return get(); }
    spdlog::logger& operator*() const noexcept { return *get(); }
    spdlog::logger* get() const noexcept;
};
} // namespace Logging

extern constinit Logging::LoggerHandle logger;

#define QM_LOG_AT(lg, lvl, ...)                                                                                        \
    do {                                                                                                               \
        if ((lg)->should_log(lvl))                                                                                     \
            (lg)->log(::spdlog::source_loc{__FILE__, __LINE__, __func__}, lvl, __VA_ARGS__);                           \
    } while (false)

#define LOG_TRACE_L3(lg, ...) QM_LOG_AT(lg, ::spdlog::level::trace, __VA_ARGS__)
#define LOG_DEBUG(lg, ...) QM_LOG_AT(lg, ::spdlog::level::debug, __VA_ARGS__)
#define LOG_INFO(lg, ...) QM_LOG_AT(lg, ::spdlog::level::info, __VA_ARGS__)
#define LOG_WARNING(lg, ...) QM_LOG_AT(lg, ::spdlog::level::warn, __VA_ARGS__)
#define LOG_ERROR(lg, ...) QM_LOG_AT(lg, ::spdlog::level::err, __VA_ARGS__)
