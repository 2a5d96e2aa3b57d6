#pragma once

// What the real-window tests share: xdotool, the snapshot folder, the X server's picture of a window, counts of
// pixels of one colour in it, and a base scene in a real 1600 x 900 window stepped frame by frame.

#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace input_test {

inline bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

inline std::filesystem::path snapshotDir() {
    return build_paths::binaryDir() / "snapshots";
}

// Pixels of the rectangle (clipped to the picture) for which `is` holds.
inline int countPixels(const sf::Image& image, const sf::IntRect& area, const std::function<bool(sf::Color)>& is) {
    int count = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.top + area.height, static_cast<int>(image.getSize().y)); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.left + area.width, static_cast<int>(image.getSize().x));
             ++x)
            count += is(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    return count;
}

// What the X server shows of the window `id`, written to the snapshot folder as `name`.
inline std::optional<sf::Image> windowShot(const std::string& id, const std::string& name) {
    std::filesystem::create_directories(snapshotDir());
    const std::filesystem::path file = snapshotDir() / name;
    if (std::system(("import -window " + id + " " + file.string()).c_str()) != 0)
        return std::nullopt;
    sf::Image image;
    if (!image.loadFromFile(file.string()))
        return std::nullopt;
    return image;
}

class SceneWindowTest : public ::testing::Test {
protected:
    static constexpr unsigned windowWidth = 1600;
    static constexpr unsigned windowHeight = 900;
    // Frames a gesture may take to reach the scene.
    static constexpr int frameBudget = 500;

    // Skips the test without a display and fails it without xdotool: the caller's SetUp then returns.
    void requireDriver() {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        if (std::system("command -v xdotool >/dev/null") != 0)
            GTEST_FAIL() << "xdotool is missing: run scripts/setup";
    }
    bool driverMissing() const { return IsSkipped() || HasFatalFailure(); }

    // The window in the screen's corner, raised and focused.
    void openWindow(const char* title) {
        m_window.create(sf::VideoMode(windowWidth, windowHeight), title, sf::Style::Titlebar);
        m_window.setPosition({0, 0});
        ASSERT_TRUE(m_window.isOpen());
        m_id = std::to_string(static_cast<unsigned long>(m_window.getSystemHandle()));
        ASSERT_TRUE(xdotool("windowraise " + m_id + " windowfocus " + m_id));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            m_f->frame(sf::milliseconds(20));
    }

    // Runs frames until `done` holds; false when the budget ran out first.
    bool framesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < frameBudget; ++i) {
            m_f->frame(sf::milliseconds(20));
            if (done())
                return true;
        }
        return false;
    }

    bool gestureIdle() const {
        const PointerGestures& g = m_f->scene->getPointerGestures();
        return !g.isDragging() && !g.getFirstClick();
    }

    std::string at(sf::Vector2i pixel) const {
        return "mousemove --window " + m_id + " " + std::to_string(pixel.x) + " " + std::to_string(pixel.y);
    }

    // What the X server shows in the window.
    std::optional<sf::Image> screenshot(const std::string& name) const { return windowShot(m_id, name); }

    sf::RenderWindow m_window;
    std::string m_id;
    std::optional<client_support::ScriptedClient> m_client;
    std::optional<land_support::SceneFixture> m_f;
};

} // namespace input_test
