// Child process of the core tests. "return", "runtime", "assert", "ecs" and "null" run
// runClient with an application that does that; "density" prints the measured screen density;
// "nested" aborts with a log output that crashes while the trace is written; "play" plays one success sound from the
// working directory's data and waits for its end. Under runClient too: "sounds" loads and starts every sound service
// once; "stalled" aborts while the log's queue is full and its output stuck; "window" opens a window, prints "open"
// and polls it until it is closed.

#include "Core/Entry.hpp"
#include "Core/MusicManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Utils/Assert.hpp"

#include "Utils/Logging.hpp"
#include "Utils/common.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Window.hpp>
#include <ecs/check.hpp>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// The crash itself is the point: the undefined-behaviour checker of sanitizer builds must let it happen.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void probeWriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

// A log output that crashes on the stack trace: the crash handler's own record.
class CrashingSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (std::string_view(msg.payload.data(), msg.payload.size()).find("Stack trace") != std::string_view::npos)
            probeWriteThroughNull();
    }
    void flush_() override {}
};

// A log output that never returns from "stall": the records after it stay queued.
class StuckSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::atomic<bool> stuck = false;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (std::string_view(msg.payload.data(), msg.payload.size()) != "stall")
            return;
        stuck = true;
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    void flush_() override {}
};

[[noreturn]] void abortWithAStalledLog() {
    Logging::flush();
    auto sink = std::make_shared<StuckSink>();
    logger->sinks().push_back(sink);
    LOG_INFO(logger, "stall");
    while (!sink->stuck)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Fills the queue, then waits in it.
    std::thread([] {
        for (;;)
            LOG_INFO(logger, "filler");
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::abort();
}

void startEverySound() {
    SoundManager::loadSoundBuffers();
    SoundManager::setVolume(100);
    SoundManager::playRandom(SoundEnum::SUCCESS);
    MusicManager::init();
    MusicManager::setAmbientVolume(50);
    MusicManager::setMusicVolume(50);
    MusicManager::playAmbient();
    MusicManager::stopAmbient();
    MusicManager::release();
    SoundManager::release();
}

void pollAWindow() {
    sf::Window window(sf::VideoMode(64, 64), "probe");
    std::printf("open\n");
    std::fflush(stdout);
    while (window.isOpen()) {
        sf::Event event;
        while (window.pollEvent(event))
            if (event.type == sf::Event::Closed)
                window.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int playOneSound() {
    SoundManager::loadSoundBuffers();
    SoundManager::setVolume(100);
    SoundManager::playRandom(SoundEnum::SUCCESS);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SoundManager::getVoices().front().getStatus() != sf::Sound::Stopped) {
        if (std::chrono::steady_clock::now() > limit)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "density") {
        std::printf("%d\n", measureScreenDensity());
        return 0;
    }
    if (mode == "play")
        return playOneSound();
    return runClient([&](const std::filesystem::path&) {
        if (mode == "runtime")
            throw std::runtime_error("Couldn't load data/ui/lock.png");
        if (mode == "assert")
            QM_ASSERT(mode == "no such mode");
        if (mode == "ecs")
            ECS_CHECK(mode.empty());
        if (mode == "null")
            probeWriteThroughNull();
        if (mode == "nested") {
            Logging::flush();
            logger->sinks().push_back(std::make_shared<CrashingSink>());
            std::abort();
        }
        if (mode == "stalled")
            abortWithAStalledLog();
        if (mode == "sounds")
            startEverySound();
        if (mode == "window")
            pollAWindow();
    });
}
