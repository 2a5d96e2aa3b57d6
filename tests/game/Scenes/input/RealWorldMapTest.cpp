// The world-map screen over the base scene in a real 1600 x 900 window, driven by xdotool: the HUD's button opens
// it, a wheel notch zooms and a drag pans keeping the map point under the pointer, a click selects a land or the
// vehicle above it, Escape closes the screen. Writes build/snapshots/worldmap_selected_real.png.

#include "RealWindow.hpp"

#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/SoundManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/TGUI/Widget/NavigationView.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/Hex.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

using input_test::xdotool;

// The selected land's outline.
int redPixels(const sf::Image& image, const sf::IntRect& area) {
    return input_test::countPixels(image, area, [](sf::Color c) { return c.r >= 240 && c.g <= 20 && c.b <= 20; });
}

class RealWorldMap : public input_test::SceneWindowTest {
protected:
    void SetUp() override {
        requireDriver();
        if (driverMissing())
            return;
        land_support::displayTestApplication();
        // The HUD's button clicks with a sound the test process has not loaded.
        SoundManager::setPlayHook([](SoundEnum) {});
        const nlohmann::json save = [] {
            land_support::LandFixture f(20, 12);
            return land_support::savedDocument(f.land);
        }();
        openWindow("Quellmark world map test");
        if (HasFatalFailure())
            return;

        m_client.emplace();
        m_client->setBackground(land_support::sceneStartupRoutes());
        Settings::get().setFirstTimeGame(false);
        m_host.windowSize = {windowWidth, windowHeight};
        m_f.emplace(m_window, VisitParam{}, sf::Vector2i{3, -2}, &m_host);
        ASSERT_TRUE(world_support::loadWorldMap(map(), world_support::galleryWorld()));
        // One vehicle half way along (-5, -1) -> (-3, -1), for a 1000 s round trip.
        const nlohmann::json van = ItemStack(
            ItemTypeMetaData(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(VehicleEnum::VAN))),
            1);
        const nlohmann::json vehicles = {{"server_time", {{"us", 250'000'000}}},
                                         {"vehicles",
                                          {{{"path", {{-5, -1}, {-4, -1}, {-3, -1}}},
                                            {"vehicle", van},
                                            {"time_start", {{"us", 0}}},
                                            {"time_end", {{"us", 1'000'000'000}}},
                                            {"tile_start", {-5, -1}},
                                            {"tile_end", {-3, -1}},
                                            {"owner_pseudo", "Merchant"}}}}};
        m_client->answer(WorldMapService::kGetOnTheRoadVehicles, client_support::reply(200, vehicles.dump()));
        // The screen stays locked, Escape included, while a land's information is asked for.
        m_client->answer(
            WorldMapService::kGetMapInfo,
            client_support::reply(200, R"({"coo": [2, -1], "name": null, "owned": false, "owner_pseudo": null})"));
        m_f->open(save);
        frames(3);
        ASSERT_EQ(m_f->scene->getWindowSize(), sf::Vector2u(windowWidth, windowHeight));
    }

    void TearDown() override {
        if (m_f) {
            xdotool("mouseup 1");
            map().setEnabled(false, nullptr);
        }
        m_f.reset();
        m_client.reset();
        SoundManager::setPlayHook({});
    }

    WorldMap& map() { return m_f->worldMap; }

    sf::Vector2f mapAt(sf::Vector2i pixel) {
        return NavigationView::mapPixelToCoords(map().getView(), pixel, {windowWidth, windowHeight});
    }
    sf::Vector2i pixelOf(sf::Vector2f point) { return m_window.mapCoordsToPixel(point, map().getView()); }

    void openFromTheHud() {
        const auto worldMapButton = m_f->scene->getGroupSceneBase()->get("btnWorldMap");
        ASSERT_TRUE(worldMapButton);
        const gui::Widget& button = *worldMapButton;
        const gui::Vector2f centre = button.getAbsolutePosition() + button.getSize() / 2.f;
        ASSERT_TRUE(xdotool(at({static_cast<int>(centre.x), static_cast<int>(centre.y)}) + " click 1"));
        ASSERT_TRUE(framesUntil([&] { return map().isEnabled() && map().isGuiEnabled() && gestureIdle(); }));
        ASSERT_EQ(map().getVehicles().size(), 1u);
    }

    world_support::FakeWorldMapHost m_host;
};

TEST_F(RealWorldMap, TheHudOpensItAWheelNotchZoomsAndADragPansUnderThePointer) {
    openFromTheHud();
    // Glided onto a land in the world's middle row, the view is narrower than the world on both axes.
    map().goToPos({-1, 0});
    ASSERT_TRUE(framesUntil([&] { return !map().isAutoMoving(); }));
    ASSERT_NEAR(map().getView().getSize().x, 384.f, 0.5f);

    // A notch back: the view grows about the pointer.
    const sf::Vector2i pointer{700, 400};
    ASSERT_TRUE(xdotool(at(pointer)));
    frames(2);
    const sf::Vector2f under = mapAt(pointer);
    const float width = map().getView().getSize().x;
    ASSERT_TRUE(xdotool("click 5"));
    ASSERT_TRUE(framesUntil([&] { return map().getView().getSize().x != width; }));
    EXPECT_NEAR(map().getView().getSize().x, width * 1.3f, 1.f);
    EXPECT_NEAR(mapAt(pointer).x, under.x, 1.f);
    EXPECT_NEAR(mapAt(pointer).y, under.y, 1.f);

    // A drag moves the map with the pointer: the point grabbed at the press ends under it.
    const sf::Vector2i from{900, 500}, to{760, 430};
    const sf::Vector2f grabbed = mapAt(from);
    const sf::Vector2f centre = map().getView().getCenter();
    ASSERT_TRUE(xdotool(at(from) + " mousedown 1 " + at({860, 480}) + " " + at(to) + " mouseup 1"));
    ASSERT_TRUE(framesUntil([&] { return gestureIdle() && map().getView().getCenter() != centre; }));
    frames(2);
    EXPECT_NEAR(mapAt(to).x, grabbed.x, 1.f);
    EXPECT_NEAR(mapAt(to).y, grabbed.y, 1.f);
}

TEST_F(RealWorldMap, AClickSelectsTheLandOrTheVehicleAboveItAndEscapeCloses) {
    openFromTheHud();
    // A land away from the vehicle and the HUD's corners.
    const sf::Vector2i landPixel = pixelOf(hex::landCentre({2, -1}));
    ASSERT_TRUE(xdotool(at(landPixel) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return map().getSelectedTile().has_value() && gestureIdle(); }));
    EXPECT_EQ(map().getSelectedTile()->getCooTile(), sf::Vector2i(2, -1));
    frames(2);
    const std::optional<sf::Image> shot = screenshot("worldmap_selected_real.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getSize(), sf::Vector2u(windowWidth, windowHeight));
    const int side = static_cast<int>(96.f / map().getPixelToCoords());
    EXPECT_GT(redPixels(*shot, {landPixel.x - side, landPixel.y - side, 2 * side, 2 * side}), 200);

    // The vehicle over (-4, -1): it is selected, not the land below.
    const sf::FloatRect bounds = map().getVehicles()[0].getSprite().getGlobalBounds();
    const sf::Vector2i vehiclePixel = pixelOf({bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f});
    ASSERT_TRUE(xdotool(at(vehiclePixel) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return map().getSelectedVehicle().has_value() && gestureIdle(); }));
    EXPECT_FALSE(map().getSelectedTile().has_value());

    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(framesUntil([&] { return !map().isEnabled(); }));
    EXPECT_FALSE(map().getSelectedVehicle().has_value());
    EXPECT_EQ(map().getGroup(), nullptr);
    EXPECT_EQ(map().getScene(), nullptr);
}

} // namespace
