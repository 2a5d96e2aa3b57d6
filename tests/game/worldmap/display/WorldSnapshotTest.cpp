// The world map drawn with its real pictures into build/snapshots/ for reviewers, each picture checked at a few
// pixels: the whole world, icons when zoomed in, a route over highlighted lands and its pulse, vehicles on the
// road, and the navigation canvas.
#include "../WorldMapTestSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"
#include "Network/GameClient.hpp"
#include "WorldMap/Hex.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gui/BackendRenderTargetSFML.hpp>
#include <gui/Gui.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

using namespace worldmap_test;
using world_support::galleryWorld;

// Each picture is cleared to this colour first, so a pixel that still has it was not drawn on. The
// lake check and the count of drawn pixels both rely on that, so it must stay unlike any land's
// fill or border.
const sf::Color kBackground(20, 20, 30);

// Compares red, green and blue and leaves alpha out. The channels are bytes that promote to int
// before the subtraction, so a difference may go negative without wrapping. With the default
// tolerance 82 matches 80 and 83 does not.
bool closeTo(sf::Color a, sf::Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string rgbText(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Looks the colour up in the world's JSON, not in the map, so the expected value does not depend
// on the code under test. A coordinate without a land gives Transparent, which closeTo sees as
// black because it ignores alpha.
sf::Color fillOf(const nlohmann::json& world, sf::Vector2i coo) {
    for (const auto& land : world["lands"])
        if (land["coo"][0] == coo.x && land["coo"][1] == coo.y) {
            const auto& c = land["stats"]["color"];
            return sf::Color(c[0].get<int>(), c[1].get<int>(), c[2].get<int>());
        }
    return sf::Color::Transparent;
}

// The midpoint of the side between two neighbouring lands.
sf::Vector2f sideBetween(sf::Vector2i a, sf::Vector2i b) {
    return (hex::landCentre(a) + hex::landCentre(b)) / 2.f;
}

// Holds a map loaded with the gallery world and three own lands, and an off-screen target to draw
// it on. A test sets the map up, calls shoot, then reads the stored picture with at, pixelsUnlike
// or expectAt. Those turn map points into pixels with the map's current view, so the view must not
// move between the picture and its checks.
class WorldSnapshots : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp before the scene is built, and TearDown still runs after
        // it, with f empty.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        GuiManager::get().clear();
        // The startup answers and the signed-in player's id are set before f.emplace builds the
        // scene below.
        client.setBackground(land_support::sceneStartupRoutes());
        GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
        // This size is repeated as plain numbers in the tests: the clamps of pixelsUnlike, the
        // pixel loops, and (640, 360) as the middle of the screen. Change them together.
        ASSERT_TRUE(m_target.create(1280, 720));
        f.emplace(VisitParam{}, sf::Vector2i{3, -2}, &host);
        ASSERT_TRUE(world_support::loadWorldMap(map(), galleryWorld()));
        // The player's lands as the server would list them, with the main land (-4, -1) and no
        // names. The comma goes before every entry but the first, which keeps the JSON valid.
        std::string own = R"({"main_land": [-4, -1], "lands": [)";
        for (std::size_t i = 0; i < 3; ++i)
            own += std::string(i ? "," : "") + "{\"coo\": [" + std::to_string(world_support::kGalleryOwn[i].x) + ", " +
                   std::to_string(world_support::kGalleryOwn[i].y) + "], \"name\": null}";
        own += "]}";
        ASSERT_TRUE(fetchLands(map(), client, own));
    }
    void TearDown() override {
        // f is empty when SetUp skipped or stopped before building the scene, and map() would then
        // dereference an empty optional.
        if (f)
            map().setEnabled(false, nullptr);
    }

    WorldMap& map() { return f->worldMap; }

    // Enables the map as when its screen opens. The vehicles' reply is scripted first, so that it
    // is ready when enabling the map asks for it. serverUs is the server's clock in that reply, in
    // microseconds, and decides how far along its journey each vehicle stands.
    void openScreen(const nlohmann::json& vehicles = nlohmann::json::array(), long long serverUs = 0) {
        client.answer(WorldMapService::kGetOnTheRoadVehicles,
                      client_support::reply(
                          200, nlohmann::json{{"server_time", {{"us", serverUs}}}, {"vehicles", vehicles}}.dump()));
        map().setEnabled(true, f->scene.get());
        for (int i = 0; i < 3; ++i)
            GameClient::get()->handleReplies();
    }

    // Centres the view on a map point by dragging it there.
    void centreOn(sf::Vector2f point) {
        // The drag starts at the wanted point and ends at the present centre, so the view moves by
        // the difference. With the centre at (0, 0) and the point at (100, 0), the view ends
        // centred on (100, 0).
        const sf::Vector2f centre = map().getView().getCenter();
        map().onDragMoved({{{0, 0}, point}, {{0, 0}, centre}});
    }

    // Draws the map, saves the picture and keeps it in m_image for the pixel checks. The reference
    // returned is to that member, so the next call overwrites what it shows; copy the image to
    // compare two pictures.
    const sf::Image& shoot(const std::string& name) {
        m_target.clear(kBackground);
        map().drawOnTarget(m_target);
        // display() finishes the drawing; the texture must not be read before it.
        m_target.display();
        m_image = m_target.getTexture().copyToImage();
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(m_image.saveToFile((dir / name).string()));
        return m_image;
    }

    // sf::Image::getPixel does not check its bounds, so the point must lie inside the view.
    sf::Color at(sf::Vector2f mapPoint) const {
        const sf::Vector2i p = m_target.mapCoordsToPixel(mapPoint, f->worldMap.getView());
        return m_image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    }

    // Pixels of the square of half-side `half` map pixels about a point that are not of the colour.
    int pixelsUnlike(sf::Vector2f mapPoint, float half, sf::Color colour) const {
        // The corners are converted, not the side, so the square covers more screen pixels when
        // zoomed in. In a view 900 map pixels wide a half-side of 24 gives about 68 by 68 pixels,
        // some 4600 in all. Parts outside the picture are cut off, so a point out of view counts
        // 0.
        const sf::Vector2i a = m_target.mapCoordsToPixel(mapPoint - sf::Vector2f(half, half), f->worldMap.getView());
        const sf::Vector2i b = m_target.mapCoordsToPixel(mapPoint + sf::Vector2f(half, half), f->worldMap.getView());
        int count = 0;
        for (int y = std::max(a.y, 0); y < std::min(b.y, 720); ++y)
            for (int x = std::max(a.x, 0); x < std::min(b.x, 1280); ++x)
                count += !closeTo(m_image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)), colour, 10);
        return count;
    }

    // Does not stop the test on a mismatch, so one run reports every wrong point of a picture.
    void expectAt(sf::Vector2f mapPoint, sf::Color expected, const char* what) const {
        EXPECT_TRUE(closeTo(at(mapPoint), expected))
            << what << ": " << rgbText(at(mapPoint)) << " for " << rgbText(expected);
    }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    // Declared after client and host so that it is destroyed before them; it is built with the
    // address of host.
    std::optional<land_support::SceneFixture> f;
    sf::RenderTexture m_target;
    sf::Image m_image;
};

TEST_F(WorldSnapshots, TheWholeWorldShowsFillsBordersAndOwnLands) {
    openScreen();
    // Three turns this large push the zoom to its outer limit, which the next check puts at 1.25
    // times the world's width.
    for (int i = 0; i < 3; ++i)
        map().wheelEventHandler({sf::Mouse::VerticalWheel, -20.f, 640, 360});
    EXPECT_NEAR(map().getView().getSize().x, 1.25f * map().getWorldViewport().width, 1.f);
    EXPECT_FALSE(map().isDrawingTileIcons());
    // Vertex buffers must be in use wherever the driver offers them; without them any other way
    // passes.
    EXPECT_TRUE(map().usesVertexBuffers() || !sf::VertexBuffer::isAvailable());
    shoot("world_whole.png");
    const nlohmann::json world = galleryWorld();
    expectAt(hex::landCentre({-6, 0}), fillOf(world, {-6, 0}), "a Grassland's fill");
    expectAt(hex::landCentre({3, 2}), fillOf(world, {3, 2}), "the Ocean strip's fill");
    expectAt(sideBetween({-1, 0}, {0, 0}), sf::Color(80, 35, 10), "the lake's edge");
    expectAt(sideBetween({2, 0}, {1, 0}), sf::Color(80, 35, 10), "the lake's other edge");
    // The lake is a gap between the lands: nothing is drawn there and the clear colour shows
    // through.
    expectAt(hex::landCentre({0, 0}), kBackground, "the lake");
    expectAt(sideBetween({-4, -1}, {-4, -2}), sf::Color(0, 255, 0), "an own land's outline");
    expectAt(sideBetween({3, -1}, {4, -1}), sf::Color(0, 255, 0), "another own land's outline");
}

TEST_F(WorldSnapshots, ZoomedInTheIconsSpringInAndTheSelectionIsOutlined) {
    openScreen();
    // A positive value zooms in and multiplies the view's width by one minus it: 1 - 900/1280 is
    // about 0.297, which takes a width of 1280 to 900.
    map().onZoomMoved({1.f - 900.f / 1280.f, {640, 360}});
    centreOn(hex::landCentre({-3, 0}));
    EXPECT_NEAR(map().getView().getSize().x, 900.f, 0.5f);
    ASSERT_TRUE(map().isDrawingTileIcons());
    map().onClick({{0, 0}, hex::landCentre({-4, 0})});
    ASSERT_TRUE(map().getSelectedTile().has_value());
    // Two seconds in 100 steps of 20 ms, the first argument being the time so far and the second
    // the step. The icons' animation must be over by then, as the loop below checks: a tile is
    // either Invisible or fully Visible, never in between.
    for (int i = 1; i <= 100; ++i)
        map().updateRPS(sf::milliseconds(20 * i), sf::milliseconds(20));
    for (const auto& [coo, tile] : map().getTiles()) {
        if (tile.getAnimStatus() != Tile::AnimStatus::Invisible) {
            EXPECT_EQ(tile.getAnimStatus(), Tile::AnimStatus::Visible);
        }
    }
    shoot("world_icons.png");
    const nlohmann::json world = galleryWorld();
    // The biome icon about the centre, the owner icon 32 map pixels above it.
    EXPECT_GT(pixelsUnlike(hex::landCentre({-3, 0}), 24.f, fillOf(world, {-3, 0})), 100) << "no biome icon";
    EXPECT_GT(pixelsUnlike(hex::landCentre({-2, -1}) + sf::Vector2f(0.f, -32.f), 10.f, fillOf(world, {-2, -1})), 20)
        << "no owner icon";
    expectAt(sideBetween({-4, 0}, {-4, 1}), sf::Color(255, 0, 0), "the selected land's outline");
    expectAt(sideBetween({-4, 0}, {-5, 0}), sf::Color(255, 0, 0), "the selected land's outline");
}

TEST_F(WorldSnapshots, ARouteLiesOverHighlightedLandsThatPulse) {
    const std::vector<sf::Vector2i> route{{-5, -1}, {-4, -1}, {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}};
    // (-3, -1) is on the route as well, to show which of the two is drawn on top; (-5, 1) is off
    // it and shows the highlight alone.
    const std::vector<sf::Vector2i> lit{{-3, -1}, {-5, 1}, {3, 1}, {4, -2}};
    map().setHighlightedTile(lit);
    map().setDisplayedPath(route);
    centreOn(hex::landCentre({-2, 0}));
    map().updateRPS(sf::Time::Zero, sf::Time::Zero);
    shoot("world_route.png");
    expectAt(hex::landCentre({-3, -1}), sf::Color(0, 255, 0), "the route over a highlighted land");
    expectAt(hex::landCentre({-2, -1}), sf::Color(0, 255, 0), "the route");
    expectAt(hex::landCentre({-5, 1}), sf::Color(255, 255, 0), "a highlighted land off its icon");
    expectAt(sideBetween({-5, 1}, {-5, 2}), sf::Color(255, 60, 60), "a highlighted land's side");

    // The step is zero in both updates, so the pulse follows the total time: opaque at 0, half
    // alpha at pi/8 s, about 0.39 s. Half of 255 is 127.5, cut to 127.
    map().updateRPS(sf::seconds(std::numbers::pi_v<float> / 8.f), sf::Time::Zero);
    EXPECT_EQ(map().getHighlightedTileVertices()[0].color.a, 127);
    shoot("world_route_pulse.png");
    const sf::Color fill = fillOf(galleryWorld(), {-5, 1});
    // Ordinary alpha blending in whole numbers. For 255 over 100 it gives (255 * 127 + 100 * 128)
    // / 255 = 177; the tolerance of expectAt absorbs the rounding of the graphics card.
    const auto mix = [](sf::Uint8 over, sf::Uint8 under) {
        return static_cast<sf::Uint8>((over * 127 + under * (255 - 127)) / 255);
    };
    expectAt(hex::landCentre({-5, 1}), sf::Color(mix(255, fill.r), mix(255, fill.g), mix(0, fill.b)),
             "a highlighted land at half alpha");
    expectAt(hex::landCentre({-3, -1}), sf::Color(0, 255, 0), "the route stays on top");
}

// One vehicle as the server lists it, times in microseconds. The span from start to end covers the
// way out and the way back, so the vehicle reaches the last land at half of it. The path must not
// be empty, since its first and last entries are read.
nlohmann::json journey(std::vector<sf::Vector2i> path, const ItemTypeMetaData& item, long long startUs,
                       long long endUs) {
    nlohmann::json coos = nlohmann::json::array();
    for (const sf::Vector2i c : path)
        coos.push_back({c.x, c.y});
    return {{"path", coos},
            {"vehicle", ItemStack(item, 1)},
            {"time_start", {{"us", startUs}}},
            {"time_end", {{"us", endUs}}},
            {"tile_start", coos.front()},
            {"tile_end", coos.back()},
            {"owner_pseudo", "Merchant"}};
}

TEST_F(WorldSnapshots, VehiclesGoOutAndComeBackAndTheSelectedOneShowsItsLeg) {
    // At 5 s: the first a quarter of the way, going right; the second three quarters, coming back left; the
    // third dyed red.
    nlohmann::json list = nlohmann::json::array();
    // 5 s of 20 s is a quarter of the round trip and so half of the way out: two of the four
    // steps, at the centre of (-3, -1).
    list.push_back(
        journey({{-5, -1}, {-4, -1}, {-3, -1}, {-2, -1}, {-1, -1}}, vehicleItem(VehicleEnum::VAN), 0, 20'000'000));
    // The clock is 15 s into these 20 s, so the truck is half of the way back, one and a half
    // steps from (-2, 1).
    list.push_back(
        journey({{-5, 1}, {-4, 1}, {-3, 1}, {-2, 1}}, vehicleItem(VehicleEnum::TRUCK), -10'000'000, 10'000'000));
    list.push_back(
        journey({{-6, 0}, {-2, -2}}, vehicleItem(VehicleEnum::DRONE, std::nullopt, DyeEnum::RED), 0, 20'000'000));
    openScreen(list, 5'000'000);
    ASSERT_EQ(map().getVehicles().size(), 3u);
    map().onZoomMoved({1.f - 900.f / 1280.f, {640, 360}});
    centreOn(hex::landCentre({-3, 0}));
    const Vehicle& out = map().getVehicles()[0];
    const Vehicle& back = map().getVehicles()[1];
    // A sprite turned to face left would be upside down, so its vertical scale is negated to keep
    // it upright.
    EXPECT_GT(out.getSprite().getScale().y, 0.f);
    EXPECT_LT(back.getSprite().getScale().y, 0.f);
    map().onClick({{0, 0}, out.getSprite().getPosition()});
    ASSERT_EQ(map().getSelectedVehicle(), 0u);
    for (int i = 1; i <= 100; ++i)
        map().updateRPS(sf::milliseconds(20 * i), sf::milliseconds(20));
    shoot("world_vehicles.png");
    // The first leg's start is behind (red), the destination ahead (green).
    expectAt(sideBetween({-5, -1}, {-4, -1}), sf::Color(255, 0, 0), "the leg behind the selected vehicle");
    expectAt(sideBetween({-2, -1}, {-1, -1}), sf::Color(0, 255, 0), "the leg ahead of the selected vehicle");
    // The wider tolerance makes this check stricter: the pixel must differ clearly from the land's
    // fill.
    EXPECT_FALSE(closeTo(at(back.getSprite().getPosition()), fillOf(galleryWorld(), {-3, 1}), 10)) << "no vehicle";
}

// The lands drawn in one shader pass and as triangles: the same picture but for pixels along the shapes' edges, at
// the closest zoom (the border's round joins largest), a middle one and the widest (the outlines widest in map
// pixels), with own lands, highlighted ones at half alpha and one both.
TEST_F(WorldSnapshots, TheOnePassDrawsTheLandsAsTheirTrianglesDo) {
    openScreen();
    map().setHighlightedTile({{-3, -1}, {-5, 1}, {-5, 2}, {3, 1}, {4, -2}, {-4, -1}});
    map().updateRPS(sf::seconds(std::numbers::pi_v<float> / 8.f), sf::Time::Zero);
    // Returns a copy, because the next shoot overwrites m_image. Setting Auto again does not
    // change what drewLandsInOnePass reports, which is the last drawing.
    const auto picture = [&](WorldMap::LandsDrawing how, const std::string& name) {
        map().setLandsDrawing(how);
        shoot(name);
        map().setLandsDrawing(WorldMap::LandsDrawing::Auto);
        return m_image;
    };
    // The zoom is relative to the present width: 1280 to 384 asks for 0.7, and 384 to 1500 for
    // about -2.9, which zooms out.
    const auto zoomToWidth = [&](float width) {
        map().onZoomMoved({1.f - width / map().getView().getSize().x, {640, 360}});
    };
    struct Case {
        const char* name;
        float width; // map pixels, 0 for the widest view
    };
    for (const Case c : {Case{"closest", 384.f}, Case{"middle", 1500.f}, Case{"widest", 0.f}}) {
        SCOPED_TRACE(c.name);
        if (c.width > 0.f) {
            zoomToWidth(c.width);
            centreOn(hex::landCentre({-4, 0}));
        } else {
            for (int i = 0; i < 3; ++i)
                map().wheelEventHandler({sf::Mouse::VerticalWheel, -20.f, 640, 360});
        }
        const sf::Image triangles = picture(WorldMap::LandsDrawing::Triangles, "world_triangles.png");
        EXPECT_FALSE(map().drewLandsInOnePass());
        const sf::Image pass =
            picture(WorldMap::LandsDrawing::OnePass, std::string("world_one_pass_") + c.name + ".png");
        // Without this stop, a machine that fell back to triangles would compare two identical
        // pictures and pass.
        ASSERT_TRUE(map().drewLandsInOnePass()) << "no shader pass on this machine";
        int unlike = 0;
        int drawn = 0;
        for (unsigned y = 0; y < 720; ++y)
            for (unsigned x = 0; x < 1280; ++x) {
                unlike += !closeTo(triangles.getPixel(x, y), pass.getPixel(x, y), 2);
                drawn += !closeTo(triangles.getPixel(x, y), kBackground, 0);
            }
        // Guards against two empty pictures that agree. The picture has 921600 pixels, and the
        // limit below allows fewer than one in 2000 of the drawn ones to differ: under 460 if all
        // are drawn.
        EXPECT_GT(drawn, 100000);
        EXPECT_LT(unlike, drawn / 2000) << unlike << " pixels unlike of " << drawn;
    }
}

// The pass's textures span the rectangle of the lands: lands spread far apart, for their number, are drawn as
// triangles instead of asking for a texture of millions of texels (and copying it at every zoom step).
TEST_F(WorldSnapshots, LandsSpreadFarApartAreDrawnAsTriangles) {
    using world_support::land;
    nlohmann::json farther = galleryWorld();
    farther["lands"].push_back(land(3000, 3000, "Grassland"));
    struct Case {
        const char* name;
        nlohmann::json world;
        bool onePass;
    };
    // The spread decides, not the number of lands: the far pair spans 2001 by 2001 coordinates,
    // about 4 million for two lands, while the near pair spans 2 by 1.
    const Case cases[] = {
        {"the gallery", galleryWorld(), true},
        {"the gallery and one land far away", farther, false},
        {"two lands far apart", {{"lands", {land(0, 0, "Grassland"), land(2000, -2000, "Desert")}}}, false},
        {"two lands side by side", {{"lands", {land(0, 0, "Grassland"), land(1, 0, "Desert")}}}, true},
    };
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world_support::loadWorldMap(map(), c.world));
        // The single pass is asked for in every case, so a false result means the map itself fell
        // back to triangles.
        map().setLandsDrawing(WorldMap::LandsDrawing::OnePass);
        shoot("world_spread.png");
        map().setLandsDrawing(WorldMap::LandsDrawing::Auto);
        EXPECT_EQ(map().drewLandsInOnePass(), c.onePass);
    }
}

TEST_F(WorldSnapshots, TheNavigationCanvasDrawsTheMapWithoutVehiclesOrIcons) {
    gui::Gui gui;
    gui.setSize({1280, 720});
    // The canvas gets a reference to the map, not a copy. The gui and the wrapper are local to the
    // test and go before the fixture's map does.
    auto wrapper = WorldMapNavigationCanvasWrapper::create(std::ref(static_cast<I_NavigationWorldMap&>(map())));
    wrapper->setPosition({440, 210});
    wrapper->setSize({400, 300});
    gui.add(wrapper);
    for (int i = 0; i < 3; ++i)
        map().wheelEventHandler({sf::Mouse::VerticalWheel, -20.f, 640, 360});
    // Repeats the steps of shoot by hand, because the gui has to be drawn over the map before
    // display().
    m_target.clear(kBackground);
    map().drawOnTarget(m_target);
    gui::BackendRenderTargetSFML backend(m_target);
    gui.draw(backend);
    m_target.display();
    m_image = m_target.getTexture().copyToImage();
    const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
    EXPECT_TRUE(m_image.saveToFile((dir / "world_canvas.png").string()));
    // One pixel inside the wrapper's top left corner at (440, 210).
    EXPECT_EQ(m_image.getPixel(441, 211), sf::Color::Black);
    // Inside the canvas the map is drawn: not the background.
    EXPECT_NE(m_image.getPixel(640, 360), kBackground);
}

} // namespace
