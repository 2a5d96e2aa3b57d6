// The base scene in a real 1600 x 900 window, driven by xdotool through the X server as a player would: a drag
// with the left button, a wheel step, a click on a building and Control with S. Run under an Xvfb screen of its
// own, so the pointer and the keyboard are the test's alone. Each step runs frames until the scene shows the
// gesture's effect or a generous frame budget passes.

#include "ControlKeys.hpp"
#include "RealWindow.hpp"

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Core/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

using land_support::SceneFixture;

// The assembler the click selects, and a tile of free grass away from the HUD's buttons.
const sf::Vector2i machineTile{6, 3};
const sf::Vector2f grass{3.5f * 96.f, 3.5f * 96.f};

using input_test::snapshotDir;
using input_test::xdotool;

// A 20 x 12 land with an assembler, as the server hands it back.
const nlohmann::json& fixtureSave() {
    static const nlohmann::json save = [] {
        land_support::displayTestApplication();
        land_support::LandFixture f(20, 12);
        f.place(PresetEntity::BUILDING_ASS, machineTile);
        return land_support::savedDocument(f.land);
    }();
    return save;
}

// Blue pixels (the selection outline's colour) inside the rectangle of the picture.
int bluePixels(const sf::Image& image, const sf::IntRect& area) {
    return input_test::countPixels(image, area, [](sf::Color c) { return c.b >= 200 && c.r <= 40 && c.g <= 40; });
}

class RealInput : public input_test::SceneWindowTest {
protected:
    void SetUp() override {
        requireDriver();
        if (driverMissing())
            return;
        const nlohmann::json& save = fixtureSave();
        openWindow("Quellmark input test");
        if (HasFatalFailure())
            return;

        m_client.emplace();
        m_client->setBackground(land_support::sceneStartupRoutes());
        // The welcome panel of a first game would take every event.
        Settings::get().setFirstTimeGame(false);
        m_f.emplace(m_window);
        m_f->open(save);
        frames(3);
        ASSERT_EQ(m_f->scene->getWindowSize(), sf::Vector2u(windowWidth, windowHeight));
    }

    void TearDown() override {
        // The X server keeps what is held for whoever comes next.
        if (m_f)
            xdotool("keyup Control_L keyup Control_R mouseup 1");
        m_f.reset();
        m_client.reset();
    }

    // The window pixel of a land point with the current land view.
    sf::Vector2i pixelOf(sf::Vector2f land) const { return m_window.mapCoordsToPixel(land, m_f->scene->getViewMap()); }

    std::size_t saveRequests() const {
        std::size_t n = 0;
        for (const http::Request& r : m_client->requests())
            n += client_support::routeOf(r) == "/map/save_map";
        return n;
    }
};

TEST_F(RealInput, ADragWithTheLeftButtonPansTheLandByTheDraggedDistance) {
    const sf::Vector2f centre = m_f->scene->getViewMap().getCenter();
    // In steps, as a hand moves: each step measures the land under the pointer with the view already moved.
    ASSERT_TRUE(xdotool(at({900, 500}) + " mousedown 1 " + at({860, 480}) + " " + at({760, 430}) + " " +
                        at({600, 400}) + " mouseup 1"));
    ASSERT_TRUE(framesUntil([&] { return gestureIdle() && m_f->scene->getViewMap().getCenter() != centre; }));
    const sf::View& view = m_f->scene->getViewMap();
    EXPECT_FLOAT_EQ(view.getCenter().x, centre.x + 300.f);
    EXPECT_FLOAT_EQ(view.getCenter().y, centre.y + 100.f);
    EXPECT_FLOAT_EQ(view.getSize().x, 1600.f);
    EXPECT_FLOAT_EQ(view.getSize().y, 900.f);
    // A drag selects nothing.
    EXPECT_EQ(m_f->scene->getEntitySelected(), ecs::null);
}

TEST_F(RealInput, AWheelStepZoomsAtThePointer) {
    const sf::Vector2i pointer{400, 300};
    ASSERT_TRUE(xdotool(at(pointer)));
    const sf::Vector2f under = m_f->scene->mapPixelToLand(pointer);
    const sf::Vector2f size = m_f->scene->getViewMap().getSize();
    // Button 4: one step of the wheel away from the player, which zooms in.
    ASSERT_TRUE(xdotool("click 4"));
    ASSERT_TRUE(framesUntil([&] { return m_f->scene->getViewMap().getSize() != size; }));
    EXPECT_FLOAT_EQ(m_f->scene->getViewMap().getSize().x, size.x * 0.7f);
    EXPECT_FLOAT_EQ(m_f->scene->getViewMap().getSize().y, size.y * 0.7f);
    // The land point stays under the pointer, within the centre's rounding to whole pixels.
    const sf::Vector2f now = m_f->scene->mapPixelToLand(pointer);
    EXPECT_NEAR(now.x, under.x, 1.f);
    EXPECT_NEAR(now.y, under.y, 1.f);
    // And back out by one step the other way.
    ASSERT_TRUE(xdotool("click 5"));
    ASSERT_TRUE(framesUntil([&] { return m_f->scene->getViewMap().getSize().x > size.x * 0.7f; }));
    EXPECT_NEAR(m_f->scene->getViewMap().getSize().x, size.x * 0.7f * 1.3f, 0.01f);
}

TEST_F(RealInput, AClickOnABuildingSelectsItAndItsOutlineIsDrawn) {
    const ecs::entity machine = m_f->scene->getTileMap().getEntityAt(machineTile);
    ASSERT_NE(machine, ecs::null);
    ASSERT_EQ(m_f->scene->getRegistry().get<C_FromPresetEntity>(machine).m_presetEntityType->getPresetEntity(),
              PresetEntity::BUILDING_ASS);
    const sf::Vector2i pixel = pixelOf({machineTile.x * 96.f + 48.f, machineTile.y * 96.f + 48.f});
    // The building and its surroundings on the screen.
    const sf::IntRect around(pixel.x - 150, pixel.y - 150, 400, 400);
    const std::optional<sf::Image> before = screenshot("land_unselected_real.png");
    ASSERT_TRUE(before);

    ASSERT_TRUE(xdotool(at(pixel) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return m_f->scene->getEntitySelected() != ecs::null; }));
    EXPECT_EQ(m_f->scene->getEntitySelected(), machine);
    frames(2);
    const std::optional<sf::Image> after = screenshot("land_selected_real.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->getSize(), sf::Vector2u(windowWidth, windowHeight));
    EXPECT_EQ(bluePixels(*before, around), 0);
    EXPECT_GT(bluePixels(*after, around), 200);
    std::filesystem::remove(snapshotDir() / "land_unselected_real.png");

    // A click on free grass clears the selection.
    ASSERT_TRUE(xdotool(at(pixelOf(grass)) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return m_f->scene->getEntitySelected() == ecs::null; }));
}

TEST_F(RealInput, OnlyTheLeftControlKeyWithSSavesTheLandOnTheServer) {
    ASSERT_TRUE(input_test::pressControlKeysAlone());
    // The key I toggles the detailed mode: once it shows, the keys typed before it have been handled.
    const auto handledUpTo = [&](bool detailed) {
        return framesUntil([&] { return m_f->scene->isDetailedMode() == detailed; });
    };
    ASSERT_TRUE(xdotool("keydown Control_R"));
    ASSERT_TRUE(input_test::controlKeysHeld().right);
    ASSERT_FALSE(input_test::controlKeysHeld().left);
    ASSERT_TRUE(xdotool("key s key i"));
    ASSERT_TRUE(handledUpTo(true));
    ASSERT_TRUE(xdotool("keyup Control_R"));
    EXPECT_EQ(saveRequests(), 0u);

    ASSERT_TRUE(xdotool("keydown Control_L"));
    ASSERT_TRUE(input_test::controlKeysHeld().left);
    ASSERT_TRUE(xdotool("key s key i"));
    ASSERT_TRUE(handledUpTo(false));
    ASSERT_TRUE(xdotool("keyup Control_L"));
    EXPECT_EQ(saveRequests(), 1u);

    // S alone saves nothing more.
    ASSERT_FALSE(input_test::controlKeysHeld().left);
    ASSERT_TRUE(xdotool("key s key i"));
    ASSERT_TRUE(handledUpTo(true));
    EXPECT_EQ(saveRequests(), 1u);
}

} // namespace
