#pragma once

// Reading and clicking the leaderboards and successes windows as a player would, and canned replies of their
// routes, for the social test programs.

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"

#include "Core/SoundManager.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Network/GameClient.hpp"

#include <gui/Container.hpp>
#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Picture.hpp>

#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

} // namespace social_test
