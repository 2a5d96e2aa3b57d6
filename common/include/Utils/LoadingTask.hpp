#pragma once

// One step of the loading screen. The shell calls fn once, then fnWait once per frame while the step
// waits, and moves on when the step sets fnFinished.

#include <functional>
#include <string>

struct LoadingTask {
    std::function<void(LoadingTask&)> fn;
    // Text id shown, translated, while this step is current; the step may replace it while it runs.
    std::string message;
    bool fnExecuted = false;
    bool fnFinished = false;
    bool fnWaiting = false;
    std::function<void(LoadingTask&)> fnWait = {};
};
