#pragma once

// Reading and clicking the leaderboards and successes windows as a player would, canned replies of their routes,
// the base of the display programs' tests and the fixture of the pictures, for the social test programs.

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"

#include "Core/SoundManager.hpp"
#include "Core/Success.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Network/GameClient.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Container.hpp>
#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Picture.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace social_test {

// One success of a "/game/get_successes" reply: its reward as (item id, count) stacks, and its progression.
struct CannedSuccess {
    std::string id;
    std::vector<std::pair<std::string, unsigned int>> reward;
    bool done = false;
    bool rewarded = false;
};

// The reply body; the title and description ids are the success id and "_" + the id.
inline std::string successesBody(const std::vector<CannedSuccess>& successes) {
    nlohmann::json data = nlohmann::json::object();
    nlohmann::json progression = nlohmann::json::object();
    for (const CannedSuccess& s : successes) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& [item, nb] : s.reward)
            items.push_back(
                {{"item_type_meta_data", {{"item_enum", item}, {"meta_data", nlohmann::json::array()}}}, {"nb", nb}});
        data[s.id] = {{"title", s.id}, {"description", "_" + s.id}, {"reward", {{"items", items}}}};
        if (s.done)
            progression[s.id] = {{"rewarded", s.rewarded}};
    }
    return nlohmann::json{{"data", data}, {"progression", progression}}.dump();
}

// A board reply of (pseudo, value) rows.
inline std::string leadersBody(const std::vector<std::pair<std::string, long long>>& rows) {
    nlohmann::json leaders = nlohmann::json::array();
    for (const auto& [pseudo, value] : rows)
        leaders.push_back({pseudo, value});
    return nlohmann::json{{"leaders", leaders}}.dump();
}

// Passes of the client over its chains, without frames.
inline void replies(int passes = 6) {
    for (int i = 0; i < passes; ++i)
        GameClient::get()->handleReplies();
}

// The routes of the requests sent, in order; with `only`, those routes alone.
inline std::vector<std::string> routesOf(const client_support::ScriptedClient& client,
                                         const std::vector<std::string>& only = {}) {
    std::vector<std::string> out;
    for (const http::Request& r : client.requests()) {
        const std::string route = client_support::routeOf(r);
        if (only.empty() || std::find(only.begin(), only.end(), route) != only.end())
            out.push_back(route);
    }
    return out;
}

inline std::string labelText(const gui::Container& row, const char* name) {
    const auto label = row.get<gui::Label>(name);
    return label ? label->getText().toStdString() : std::string("(no label ") + name + ")";
}

// A picture's texture, or a background-picture button's.
inline bool shows(const gui::Widget::Ptr& widget, TextureGUIEnum texture) {
    const gui::Texture& expected = *GuiManager::get().getTextureTGUI(texture);
    if (const auto picture = std::dynamic_pointer_cast<gui::Picture>(widget))
        return picture->getSharedRenderer()->getTexture() == expected;
    if (const auto button = std::dynamic_pointer_cast<ComboButton>(widget))
        return button->getSharedRenderer()->getTextureBackground() == expected;
    return false;
}

// The GUI's layers, bottom to top, without the toasts' group (always last).
inline std::vector<gui::Widget::Ptr> layers() {
    std::vector<gui::Widget::Ptr> out = GuiManager::get().getGui().getWidgets();
    if (!out.empty())
        out.pop_back();
    return out;
}

inline bool isLayer(const gui::Widget::Ptr& widget) {
    const auto all = layers();
    return std::find(all.begin(), all.end(), widget) != all.end();
}

inline sf::Event mouse(sf::Event::EventType type, sf::Vector2i at) {
    sf::Event e{};
    e.type = type;
    e.mouseButton = {sf::Mouse::Left, at.x, at.y};
    return e;
}

inline sf::Vector2i centreOf(const gui::Widget& widget) {
    const gui::Vector2f c = widget.getAbsolutePosition() + widget.getSize() / 2.f;
    return {static_cast<int>(c.x), static_cast<int>(c.y)};
}

// A press and release at the widget's centre, through the GUI root.
inline void clickThroughGui(const gui::Widget& widget) {
    const sf::Vector2i at = centreOf(widget);
    gui::Gui& gui = GuiManager::get().getGui();
    gui.handleEvent(mouse(sf::Event::MouseButtonPressed, at));
    gui.handleEvent(mouse(sf::Event::MouseButtonReleased, at));
}

inline void pressEscape() {
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = sf::Keyboard::Escape;
    GuiManager::get().getGui().handleEvent(e);
}

// A test of the display programs: skipped without a display, with the real pictures and silent buttons. A derived
// SetUp calls this one first and returns when IsSkipped().
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        SoundManager::setPlayHook([](SoundEnum) {});
    }
    void TearDown() override { SoundManager::setPlayHook({}); }
};

// The pictures' flat background.
inline const sf::Color kBackground(20, 90, 40);

// A theme section's background colour drawn over `below`.
inline sf::Color over(const char* section, sf::Color below) {
    const gui::Color c = GuiManager::get().getTheme().getRenderer(section)->getProperty("BackgroundColor").getColor();
    const float a = static_cast<float>(c.getAlpha()) / 255.f;
    const auto mix = [a](std::uint8_t top, std::uint8_t bottom) {
        return static_cast<std::uint8_t>(static_cast<float>(top) * a + static_cast<float>(bottom) * (1.f - a) + 0.5f);
    };
    return {mix(c.getRed(), below.r), mix(c.getGreen(), below.g), mix(c.getBlue(), below.b)};
}

inline bool near(sf::Color a, sf::Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

inline sf::FloatRect rectOf(const gui::Widget& widget) {
    const gui::Vector2f pos = widget.getAbsolutePosition();
    return {pos.x, pos.y, widget.getSize().x, widget.getSize().y};
}

// A window drawn with the real pictures into build/snapshots/ (1280 x 720) over the flat background, GUI alone, so that
// each probe reads an exact colour; the scene is there for the windows that need one, not drawn.
class BoardsPictures : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        Success::get().resetForTests();
        window.emplace(sf::VideoMode(1280, 720), "social pictures", sf::Style::Titlebar);
        f.emplace(*window, VisitParam{}, sf::Vector2i{3, -2}, &host);
        GuiManager::get().clear();
    }
    void TearDown() override {
        GuiManager::get().clear();
        // The GUI draws into the process's never-opened window again.
        GuiManager::get().setRenderWindow(land_support::testWindow());
        Success::get().resetForTests();
        DisplayTest::TearDown();
    }

    // The GUI alone over the flat background, kept in build/snapshots/<name>.
    sf::Image picture(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            window->clear(kBackground);
            GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
            GuiManager::get().draw();
            window->display();
        }
        window->clear(kBackground);
        GuiManager::get().draw();
        sf::Texture texture;
        EXPECT_TRUE(texture.create(1280, 720));
        texture.update(*window);
        const sf::Image image = texture.copyToImage();
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(image.saveToFile((dir / name).string())) << name;
        return image;
    }
    static void expectAt(const sf::Image& image, sf::Vector2f at, sf::Color expected, const char* what) {
        const sf::Color seen = image.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
        EXPECT_TRUE(near(seen, expected))
            << what << " at " << at.x << ", " << at.y << ": " << str(seen) << " instead of " << str(expected);
    }
    // The background left of the window, the window's own colour below its close button, and a row's colour
    // just inside its left edge at mid-height (left of any text).
    static void expectFrame(const sf::Image& image, const gui::Widget& w, const gui::Widget& row) {
        const sf::FloatRect r = rectOf(w);
        expectAt(image, {r.left / 2.f, r.top + r.height / 2.f}, kBackground, "background");
        // The window's scroll area covers its lower part.
        const sf::Color area = over("MyScrollablePanel", over("Panel", kBackground));
        expectAt(image, {r.left + r.width * 0.97f, r.top + r.height * 0.985f}, area, "Panel");
        const sf::FloatRect rr = rectOf(row);
        expectAt(image, {rr.left + rr.width * 0.01f + 3.f, rr.top + rr.height / 2.f}, over("PanelDarkRound", area),
                 "PanelDarkRound");
    }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::optional<sf::RenderWindow> window;
    std::optional<land_support::SceneFixture> f;
};

} // namespace social_test
