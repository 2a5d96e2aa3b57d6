/*
 * Sets up a scene, a scripted server and a fake host, and gives tests short calls to open the
 * world-map screen, click its widgets and answer its requests. The answers are registered before
 * the scene opens, because loading it already asks for the player's lands. Replies are handled
 * only when the client is pumped, so each action that sends a request is followed by a pass or by
 * settling. The screen, the GUI, the settings and the sound hook are shared by the whole program;
 * each test therefore starts by clearing the GUI and ends by closing the screen.
 */
#pragma once

// The world-map screen over a scene whose player holds three lands, driven by clicks through the scene; with a
// window, drawn with the program's pictures. Its panels' tests and the text check start from it.

#include "../WorldMapTestSupport.hpp"
#include "../WorldScreenSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/Hex.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace worldmap_test {

using world_support::kGalleryOwn;

// A land for sale of base price 1000.
inline const sf::Vector2i kSale{-6, 0};

// The fixture player's lands: the scene shows the first, the main one.
inline const std::string kOwnLands =
    R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"}, {"coo": [-3, 1], "name": null},)"
    R"( {"coo": [3, -1], "name": "Harbour"}]})";

// One vehicle as the server's reply lists it, with times in microseconds. The path holds only the
// way out, from the first land to the last.
inline nlohmann::json vehicleEntry(sf::Vector2i from, sf::Vector2i to, const std::string& owner, long long startUs,
                                   long long endUs) {
    const nlohmann::json van = ItemStack(vehicleItem(VehicleEnum::VAN), 1);
    return {{"path", {{from.x, from.y}, {to.x, to.y}}},
            {"vehicle", van},
            {"time_start", {{"us", startUs}}},
            {"time_end", {{"us", endUs}}},
            {"tile_start", {from.x, from.y}},
            {"tile_end", {to.x, to.y}},
            {"owner_pseudo", owner}};
}

class WorldPanels : public ::testing::Test {
protected:
    // With a window, the scene draws into it with the program's pictures.
    explicit WorldPanels(bool withWindow = false)
        : m_window(withWindow
                       ? std::make_unique<sf::RenderWindow>(sf::VideoMode(1280, 720), "world map", sf::Style::Titlebar)
                       : nullptr),
          f(m_window ? m_fixture.emplace(*m_window, VisitParam{}, kGalleryOwn[0], &host)
                     : m_fixture.emplace(VisitParam{}, kGalleryOwn[0], &host)) {}
    // The GUI may still point at this fixture's window. It is handed back to the common test
    // window here, because the members, the window among them, are destroyed right after this
    // body.
    ~WorldPanels() override {
        if (m_window)
            GuiManager::get().setRenderWindow(land_support::testWindow());
    }

    // The order matters: answers first, then the scene, then the passes that handle its replies,
    // and the world last. A test that changes an answer later affects only the requests made after
    // that.
    void SetUp() override {
        GuiManager::get().clear();
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
        GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
        client.setBackground(
            {"/game/get_chat", WorldMapService::kGetAllMapCooForUser, WorldMapService::kGetOnTheRoadVehicles});
        client.answer("/game/get_chat", client_support::reply(200, "{}"));
        client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, kOwnLands));
        answerVehicles(nlohmann::json::array());
        f.open(save());
        settle();
        f.scene->event(resized(1280, 720));
        ASSERT_TRUE(world_support::loadWorldMap(map(), world_support::galleryWorld()));
    }
    // The screen is closed before the GUI is cleared, while its widgets still exist. The empty
    // hook undoes the one that silenced the sounds.
    void TearDown() override {
        map().setEnabled(false, nullptr);
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
    }

    // The saved land is built on first use and shared by the tests of the program. It is constant,
    // so no test can change it for the next.
    static const nlohmann::json& save() {
        static const nlohmann::json document = [] {
            land_support::LandFixture land(20, 12);
            return land_support::savedDocument(land.land);
        }();
        return document;
    }
    static sf::Event resized(unsigned int w, unsigned int h) {
        sf::Event e{};
        e.type = sf::Event::Resized;
        e.size = {w, h};
        return e;
    }

    WorldMap& map() { return f.worldMap; }
    // The server time is the clock the journeys are measured with: a trip from 0 to 100 s with a
    // server time of 30 s is shown at three tenths.
    void answerVehicles(const nlohmann::json& list, long long serverUs = 0) {
        client.answer(
            WorldMapService::kGetOnTheRoadVehicles,
            client_support::reply(200, nlohmann::json{{"server_time", {{"us", serverUs}}}, {"vehicles", list}}.dump()));
    }
    // One pass may handle a reply that queues the next request, so a chain needs several passes to
    // come to rest.
    void settle() {
        for (int i = 0; i < 6; ++i)
            GameClient::get()->handleReplies();
    }
    // One pass: the screen's requests go out when their chain is first reached.
    static void sendQueued() { GameClient::get()->handleReplies(); }
    // The final assertion ends only this helper, not the calling test. To look at the locked
    // screen, enable the map directly instead.
    void openScreen() {
        map().setEnabled(true, f.scene.get());
        settle();
        ASSERT_TRUE(map().isGuiEnabled());
    }
    void click(const gui::Widget& widget) { clickThrough(*f.scene, widget); }
    // A land clicked on the map, answered with `info` when given.
    void selectLand(sf::Vector2i coo) { map().onClick({{0, 0}, hex::landCentre(coo)}); }
    // The answer is replaced before the click, so it also stays in place for later requests for
    // land information.
    void showLand(sf::Vector2i coo, const nlohmann::json& info) {
        client.answer(WorldMapService::kGetMapInfo, client_support::reply(200, info.dump()));
        selectLand(coo);
        settle();
    }
    // The four keys are present in each reply, with null for a missing name or owner. Neither
    // owned nor with an owner means that the land is for sale.
    static nlohmann::json info(sf::Vector2i coo, std::optional<std::string> name, bool owned,
                               std::optional<std::string> owner) {
        return {{"coo", {coo.x, coo.y}},
                {"name", name ? nlohmann::json(*name) : nlohmann::json()},
                {"owned", owned},
                {"owner_pseudo", owner ? nlohmann::json(*owner) : nlohmann::json()}};
    }
    // Counts from the start of the test. A comparison yields 0 or 1, which is added to the sum.
    std::size_t requestsTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : client.requests())
            n += client_support::routeOf(request) == route;
        return n;
    }
    const gui::Panel& infoPanel() { return *map().getPanelInfoMap(); }
    // The screen's three buttons, by name.
    gui::Widget::Ptr screenButton(const char* name) { return map().getGroupWorldMap()->get(name); }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::unique_ptr<sf::RenderWindow> m_window;
    std::optional<land_support::SceneFixture> m_fixture;
    // Declaration order is needed here. The constructor's initialiser for this reference reads the
    // window and fills the optional fixture, so both must already have been initialised.
    land_support::SceneFixture& f;
};

} // namespace worldmap_test
