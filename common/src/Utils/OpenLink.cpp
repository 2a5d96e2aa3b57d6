/*
 * Opens an address with the desktop's xdg-open on a detached thread, so the caller does not wait
 * and hears nothing of a failure.
 */
#include "Utils/OpenLink.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace {
void runOpener(const std::string& url) {
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return;
    int status = 0;
    // Collects the child so it does not stay a zombie; a signal merely restarts the wait.
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
}
} // namespace

void openLink(const std::string& url) {
    // The thread owns its copy of the address.
    std::thread(runOpener, url).detach();
}
