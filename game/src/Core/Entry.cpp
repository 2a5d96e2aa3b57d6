#include "Core/Entry.hpp"

#include "Utils/Assert.hpp"
#include "Utils/Logging.hpp"
#include "Utils/common.hpp"

#include <ecs/check.hpp>

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

std::atomic_flag crashing = ATOMIC_FLAG_INIT;
volatile std::sig_atomic_t crashSignal = 0;
constexpr unsigned int crashReportSeconds = 5;

[[noreturn]] void endBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // The signal is blocked while its handler runs: unblock it so it is delivered now.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::_Exit(128 + signal);
}

int failBeforeLogging(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "Quellmark: %s failed: %s\n", what.c_str(), reason.c_str());
    return 2;
}

// A trace that hangs (a full log queue, a lock held by the crashed thread) must not keep the
// process alive.
void endCrashReport(int) {
    endBy(crashSignal);
}

// Xlib's default exits through the atexit handlers, whose window and context destructors then
// talk to the lost server.
int endOnLostDisplay(Display*) {
    LOG_ERROR(logger, "Lost the connection to the X display");
    Logging::flush(std::chrono::seconds(2));
    std::_Exit(1);
}

void installCrashHandler() {
    // SIGIOT is SIGABRT's number on Linux; it is listed anyway.
    for (int signal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGIOT, SIGQUIT, SIGSEGV, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ})
        if (std::signal(signal, printStack) == SIG_ERR)
            throw std::runtime_error("Can't set up signal: " + std::to_string(signal));
}

} // namespace

void printStack(int signal) {
    if (crashing.test_and_set())
        endBy(signal);
    crashSignal = signal;
    std::signal(SIGALRM, endCrashReport);
    alarm(crashReportSeconds);
    {
        backward::StackTrace trace;
        trace.load_here(32);
        backward::Printer printer;
        printer.snippet = false;
        std::ostringstream text;
        printer.print(trace, text);
        LOG_ERROR(logger, "{}", text.str());
    }
    Logging::flush();
    endBy(signal);
}

int runClient(const std::function<void(const std::filesystem::path& cacheFolder)>& runApplication) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    std::filesystem::path cacheFolder;
    std::error_code error;
    cacheFolder = std::filesystem::current_path(error);
    if (error)
        return failBeforeLogging("reading the working directory", error.message());
    cacheFolder /= "cache";
    std::filesystem::create_directory(cacheFolder, error);
    if (!error && !std::filesystem::is_directory(cacheFolder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return failBeforeLogging("creating " + cacheFolder.string(), error.message());

    try {
        Logging::init(cacheFolder);
    } catch (const std::exception& e) {
        return failBeforeLogging("starting the log", e.what());
    }
    LOG_INFO(logger, "Running on Unix/Linux");
    ecs::set_failure_handler(&Utils::assertFailed);

    try {
        installCrashHandler();
        XSetIOErrorHandler(endOnLostDisplay);
        runApplication(cacheFolder);
    } catch (const std::runtime_error& e) {
        LOG_ERROR(logger, "{}", e.what());
        Logging::flush();
        return 1;
    }
    return 0;
}
