#pragma once

// Start-up and stop of the client process.

#include <filesystem>
#include <functional>

// Seeds rand(), creates "<working directory>/cache" (not its parents), starts the log
// ("cache/logs/log_YYYYMMDD_HHMMSS.log"), routes the registry's failed checks to the log,
// installs printStack for the fatal signals and an X connection loss handler (logs at Error, ends
// the process with _Exit(1)), then calls runApplication with the cache folder.
// Returns 0 when it returns; 1 after logging a std::runtime_error that left it (no stack
// trace); 2, with one "Quellmark: ... failed: ..." line on standard error, when the cache
// folder or the log cannot be created. Any other exception is left to std::terminate, whose
// abort reaches the crash handler.
int runClient(const std::function<void(const std::filesystem::path& cacheFolder)>& runApplication);

// Crash handler: logs the stack trace at Error, flushes the log (bounded), then ends the
// process by the same signal with its default action. A fatal signal raised while it runs
// ends the process at once; so does the end of a 5 s watchdog (SIGALRM) when the report hangs.
void printStack(int signal);
