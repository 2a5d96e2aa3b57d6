/*
 * Moves, zooms and resizes the map's view without a real window, then checks the geometry that
 * follows from it: glides to a land, limits of the zoom, widths of outlines and routes, and the
 * highlight's pulse. The fixture loads a wide world for each test over a fake host with a 1280 x
 * 720 window. Within a test the steps build on each other, because the view, the selected land and
 * a running glide all live in the map. The last two tests need no loaded map: they check the
 * neighbours across a land's sides and the animation of a tile's icons.
 */
#include "WorldMapTestSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Graphics/TGUI/Widget/NavigationView.hpp"
#include "Network/GameClient.hpp"
#include "Utils/Logging.hpp"
#include "Utils/MyMaths.hpp"
#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace worldmap_test;

// 200 frames of 20 ms are 4 s, twice the longest glide, so the limit is reached only by a glide
// that does not end. It keeps such a failure from hanging the test.
void glideToTheEnd(WorldMap& map) {
    for (int i = 0; i < 200 && map.isAutoMoving(); ++i)
        map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
}

// Drags the view's centre by `by` map pixels.
void moveBy(WorldMap& map, sf::Vector2f by) {
    // The centre moves by the first map point minus the second. The two window points are equal,
    // as the move depends on the map points alone.
    map.onDragMoved({{{0, 0}, by}, {{0, 0}, {0.f, 0.f}}});
}

class WorldView : public ::testing::Test {
protected:
    // The GUI is prepared before the world is loaded. If loading fails, the fatal assertion keeps
    // the test body from running on an empty map.
    void SetUp() override {
        prepareHeadlessGui();
        ASSERT_TRUE(world_support::loadWorldMap(map, wideWorld()));
    }
    // The host is declared before the map, which is built from it. Members are destroyed in
    // reverse order, so the host is still there when the map goes.
    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    WorldMap map{host};
};

// A view as large as the window and centred on half its size puts the map's origin in the window's
// top left corner, at one map pixel per screen pixel.
TEST_F(WorldView, LoadingSetsTheViewFromTheHostsWindow) {
    EXPECT_EQ(map.getView().getSize(), sf::Vector2f(1280.f, 720.f));
    EXPECT_EQ(map.getView().getCenter(), sf::Vector2f(640.f, 360.f));
    EXPECT_FLOAT_EQ(map.getPixelToCoords(), 1.f);
    EXPECT_FALSE(map.isEnabled());
    EXPECT_FALSE(map.isDrawingTileIcons());
}

// At 2 ms per map pixel, 250 pixels take 500 ms and 1000 take 2 s; 1200 would take 2.4 s and are
// held at 2 s.
TEST_F(WorldView, GlidesLastTwoMillisecondsPerMapPixelUpToTwoSecondsAndEndZoomedIn) {
    // Land (0, 0) has its centre at the map's origin, so after this first glide a drag of
    // `distance` pixels leaves exactly that distance to go.
    map.goToPos({0, 0});
    glideToTheEnd(map);
    ASSERT_EQ(map.getView().getCenter(), sf::Vector2f(0.f, 0.f));
    struct Row {
        float distance;
        sf::Time duration;
    };
    for (const Row row :
         {Row{250.f, sf::milliseconds(500)}, Row{1000.f, sf::seconds(2)}, Row{1200.f, sf::seconds(2)}}) {
        moveBy(map, {row.distance, 0.f});
        ASSERT_EQ(map.getView().getCenter(), sf::Vector2f(row.distance, 0.f)) << row.distance;
        // Zooming out first gives the glide a width to bring back to 384. The pointer is in the
        // middle of the window, so the centre stays where it is.
        map.wheelEventHandler({sf::Mouse::VerticalWheel, -1.f, 640, 360});
        const sf::View before = map.getView();
        map.goToPos({0, 0});
        EXPECT_EQ(map.getTimeToAutoMove(), row.duration) << row.distance;
        ASSERT_TRUE(map.getSelectedTile().has_value());
        EXPECT_EQ(map.getSelectedTile()->getCooTile(), sf::Vector2i(0, 0));
        // The first frame does not move the view.
        map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
        EXPECT_EQ(map.getView().getCenter(), before.getCenter()) << row.distance;
        EXPECT_EQ(map.getView().getSize(), before.getSize()) << row.distance;
        // Counting starts at one for the frame just run. The limit of 500 frames only stops a
        // glide that would not end.
        int frames = 1;
        while (map.isAutoMoving() && frames < 500) {
            map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
            ++frames;
        }
        // The number of frames shows the real length of the glide: 500 ms in steps of 20 is 25
        // frames, 2 s is 100.
        EXPECT_EQ(frames, row.duration.asMilliseconds() / 20) << row.distance;
        EXPECT_EQ(map.getView().getCenter(), sf::Vector2f(0.f, 0.f)) << row.distance;
        EXPECT_FLOAT_EQ(map.getView().getSize().x, 384.f) << row.distance;
        EXPECT_FLOAT_EQ(map.getView().getSize().y, 384.f * 720.f / 1280.f) << row.distance;
    }
}

// The distance left is so short that the glide lasts no time at all. A share of the elapsed time
// would then be a division by zero, hence the checks that the view and the pixel factor are
// finite.
TEST_F(WorldView, AGlideUnderHalfAMapPixelEndsOnItsFirstFrame) {
    map.goToPos({2, 0});
    glideToTheEnd(map);
    // The centre is kept on whole map pixels: 222, 0.3 map pixels from the land's centre.
    ASSERT_EQ(map.getView().getCenter(), sf::Vector2f(222.f, 0.f));
    // Without this the width would already be 384 and the check of the final zoom would prove
    // nothing.
    map.wheelEventHandler({sf::Mouse::VerticalWheel, -2.f, 640, 360});
    map.goToPos({2, 0});
    EXPECT_EQ(map.getTimeToAutoMove(), sf::Time::Zero);
    map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    EXPECT_FALSE(map.isAutoMoving());
    EXPECT_NEAR(map.getView().getCenter().x, hex::landCentre({2, 0}).x, 0.5f);
    EXPECT_FLOAT_EQ(map.getView().getSize().x, 384.f);
    EXPECT_TRUE(finite(map.getView()));
    EXPECT_TRUE(std::isfinite(map.getPixelToCoords()));
}

TEST_F(WorldView, ADragStopsAGlideAndAWheelTurnIsUndoneByIt) {
    map.goToPos({5, 0});
    map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    // The wheel changes the size at once, but the next frame of the glide sets the size from its
    // own course, so the turn does not last.
    map.wheelEventHandler({sf::Mouse::VerticalWheel, 1.f, 640, 360});
    const float zoomed = map.getView().getSize().x;
    map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    EXPECT_TRUE(map.isAutoMoving());
    EXPECT_NE(map.getView().getSize().x, zoomed);
    moveBy(map, {10.f, 0.f});
    EXPECT_FALSE(map.isAutoMoving());
    const sf::View stopped = map.getView();
    // Another frame after the drag must leave the centre alone: the glide is given up, not paused.
    map.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    EXPECT_EQ(map.getView().getCenter(), stopped.getCenter());
    // A land that is not one does nothing.
    map.goToPos({40, 40});
    EXPECT_FALSE(map.isAutoMoving());
}

TEST_F(WorldView, ZoomKeepsThePointUnderThePointerAndTheViewWithinItsLimits) {
    // The map point under window pixel (300, 200) is taken before and after the zoom. One map
    // pixel of difference is allowed because the centre is kept on whole map pixels.
    const sf::Vector2f before = NavigationView::mapPixelToCoords(map.getView(), {300, 200}, host.windowSize);
    map.wheelEventHandler({sf::Mouse::VerticalWheel, 1.f, 300, 200});
    // One wheel step takes three tenths off the width: 1280 becomes 896, and 896 over the window's
    // 1280 is the pixel factor of 0.7.
    EXPECT_FLOAT_EQ(map.getView().getSize().x, 1280.f * 0.7f);
    const sf::Vector2f after = NavigationView::mapPixelToCoords(map.getView(), {300, 200}, host.windowSize);
    EXPECT_NEAR(after.x, before.x, 1.f);
    EXPECT_NEAR(after.y, before.y, 1.f);
    EXPECT_NEAR(map.getPixelToCoords(), 0.7f, 1e-4);

    struct Row {
        const char* name;
        std::function<void()> act;
        float width;
    };
    const float worldH = map.getWorldViewport().height;
    // The rows run in this order on one map, and each starts from the view the row before has
    // left. Moving or adding a row changes the widths expected after it.
    const Row rows[] = {
        {"a wheel delta of 5 stops at the smallest width",
         [&] {
             // At three tenths per step, five steps would give a factor of 1 - 1.5, below zero, so
             // the lower limit has to catch the result.
             map.wheelEventHandler({sf::Mouse::VerticalWheel, 5.f, 640, 360});
         },
         384.f},
        {"a wheel delta of -20 zooms out sevenfold",
         [&] {
             // 1 + 0.3 * 20 is 7, so the width goes from 384 to 2688.
             map.wheelEventHandler({sf::Mouse::VerticalWheel, -20.f, 640, 360});
         },
         384.f * 7.f},
        {"and again stops at 1.25 worlds on the limiting side",
         [&] {
             // Here the height is the limiting side: the view may be 1.25 times as high as the
             // world, and the width follows from the window's proportions.
             map.wheelEventHandler({sf::Mouse::VerticalWheel, -20.f, 640, 360});
         },
         1.25f * worldH * 1280.f / 720.f},
        {"a pinch of 1.5 zooms in by a tenth at most",
         [&] {
             map.onZoomMoved({1.5f, {640, 360}});
         },
         384.f},
        {"a resize to 0 x 600 changes nothing",
         [&] {
             // A width of zero can't give a usable view, so the whole event is ignored and the
             // zoom stays too.
             map.resizedEventHandler({0, 600});
         },
         384.f},
        {"a resize resets the zoom",
         [&] {
             map.resizedEventHandler({1000, 500});
         },
         1000.f},
        {"a drag from a NaN point moves nothing",
         [&] {
             // The y part is a valid number, but one NaN coordinate is enough to drop the whole
             // drag.
             moveBy(map, {std::nanf(""), 3.f});
         },
         1000.f},
        {"a click on a NaN point selects nothing",
         [&] {
             map.onClick({{0, 0}, {std::nanf(""), 0.f}});
         },
         1000.f},
    };
    for (const Row& row : rows) {
        // The pinch needs a known starting width, and the row before has left the view at its
        // widest. The resize puts it back to 1280.
        if (std::string(row.name).starts_with("a pinch"))
            map.resizedEventHandler({1280, 720});
        row.act();
        EXPECT_NEAR(map.getView().getSize().x, row.width, 0.5f) << row.name;
        EXPECT_TRUE(finite(map.getView())) << row.name;
    }
    EXPECT_FALSE(map.getSelectedTile().has_value());
    // The proportions are those of the last accepted resize, 500 over 1000.
    EXPECT_FLOAT_EQ(map.getView().getSize().y / map.getView().getSize().x, 0.5f);
}

TEST_F(WorldView, LineWidthsFollowThePixelFactorFromTheFirstRoute) {
    // Straight after loading, before the screen was ever opened: 21.333334 map pixels at one map pixel per
    // screen pixel.
    map.setDisplayedPath({{0, 0}, {1, 0}});
    // The route runs along a row, so it is level and the height of its box is the width of its
    // line.
    const sf::VertexArray& route = map.getDisplayedPathVertices();
    ASSERT_GT(route.getVertexCount(), 0u);
    EXPECT_NEAR(route.getBounds().height, 21.333334f, 1e-3f);
    ASSERT_TRUE(fetchLands(map, client, R"({"main_land": [0, 0], "lands": [{"coo": [0, 0], "name": "home"}]})"));
    map.setHighlightedTile({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Twelve vertices are four triangles, which together fill one hexagon.
    EXPECT_EQ(map.getHighlightedTileVertices().getVertexCount(), 4u * 12u);
    std::vector<Tile> litLands;
    for (const sf::Vector2i coo : map.getHighlightedCooTiles())
        litLands.push_back(map.getTiles().at(coo));
    // The highlight is drawn partly transparent during its pulse, so triangles lying over each
    // other would show as a stronger patch.
    EXPECT_TRUE(coversHexagonsOnce(map.getHighlightedTileVertices(), litLands));
    // The outline of `thickness` around `lands`, each common side drawn once: its colour, every vertex at most
    // half the thickness from a land's sides, the lands' box grown by that half on every side (the round joins
    // reach exactly that far past the corners), and, over a grid about the lands, every point well within that
    // half of a side covered and none beyond it.
    const auto outlines = [](const sf::VertexArray& a, const std::vector<Tile>& lands, float thickness,
                             sf::Color color) {
        if (a.getVertexCount() == 0 || a.getVertexCount() % 3 != 0)
            return testing::AssertionFailure() << a.getVertexCount() << " vertices";
        // Distance from a point to the nearest side of the given lands. The start value only has
        // to be larger than a real distance, and the last corner joins up with the first.
        const auto fromSides = [&](sf::Vector2f p) {
            float side = 1e9f;
            for (const Tile& land : lands) {
                const std::vector<sf::Vector2f> k = land.getCornersPos();
                for (std::size_t s = 0; s < 6; ++s)
                    side = std::min(side, MyMaths::getDistance(p, MyMaths::Line{k[s], k[(s + 1) % 6]}));
            }
            return side;
        };
        sf::Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
        for (std::size_t i = 0; i < a.getVertexCount(); ++i) {
            const sf::Vector2f p = a[i].position;
            if (fromSides(p) > thickness / 2.f + 1e-3f || a[i].color != color)
                return testing::AssertionFailure() << "vertex " << i << " at " << fromSides(p) << " from the sides";
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        sf::Vector2f boxLow(1e9f, 1e9f), boxHigh(-1e9f, -1e9f);
        // A land reaches 64 map pixels up and down and 64 * sqrt(3) / 2, about 55.4, to each side.
        // Half the outline is added: for a thickness of 6 that makes about 58.4 and 67.
        const sf::Vector2f reach(64.f * std::sqrt(3.f) / 2.f + thickness / 2.f, 64.f + thickness / 2.f);
        for (const Tile& land : lands) {
            const sf::Vector2f c = land.getCenterPos();
            boxLow = {std::min(boxLow.x, c.x - reach.x), std::min(boxLow.y, c.y - reach.y)};
            boxHigh = {std::max(boxHigh.x, c.x + reach.x), std::max(boxHigh.y, c.y + reach.y)};
        }
        // A positive value means the outline goes too far, a negative one that it falls short.
        // Both count.
        for (const float miss : {boxLow.x - low.x, boxLow.y - low.y, high.x - boxHigh.x, high.y - boxHigh.y})
            if (std::abs(miss) > 1e-3f)
                return testing::AssertionFailure() << "the outline's box is " << miss << " off";
        // The steps are small beside the thinnest outline checked, 3 map pixels, so several points
        // fall across each side.
        for (float x = boxLow.x + 0.013f; x < boxHigh.x; x += 0.37f)
            for (float y = boxLow.y + 0.029f; y < boxHigh.y; y += 0.41f) {
                const float d = fromSides({x, y});
                // For a thickness of 6, points nearer than 2.55 must be covered and points beyond
                // 3.05 must not. Those between are left out, since a round join made of two
                // triangles only comes near a true arc.
                const bool within = d < 0.85f * thickness / 2.f;
                if ((within || d > thickness / 2.f + 0.05f) && within != (trianglesContaining(a, {x, y}) > 0))
                    return testing::AssertionFailure() << "(" << x << ", " << y << ") at " << d << " from the sides is "
                                                       << (within ? "not " : "") << "covered";
            }
        return testing::AssertionSuccess();
    };
    const std::vector<Tile> home{map.getTiles().at({0, 0})};
    EXPECT_TRUE(outlines(map.getMyLandsVertices(), home, 6.f, sf::Color(0, 255, 0)));
    EXPECT_TRUE(outlines(map.getHighlightedBoundaries(), litLands, 6.f, sf::Color(255, 60, 60)));
    // A lone land's six sides and six joins; the row of four draws its three common sides once and leaves out the
    // joins within them: 21 sides and 12 joins of 6 vertices.
    EXPECT_EQ(map.getMyLandsVertices().getVertexCount(), 72u);
    // Four lands have 24 sides, and three are shared, which leaves 21. They have 18 different
    // corners, six of them at the ends of a shared side, which leaves 12 joins.
    EXPECT_EQ(map.getHighlightedBoundaries().getVertexCount(), (21u + 12u) * 6u);

    // Zoomed in twice as far: outlines of 6 screen pixels are 3 map pixels, the route 42.666668 wide.
    map.resizedEventHandler({640, 360});
    // A wheel delta of 0 keeps the width of 640. The pixel factor is measured against the host's
    // window, still 1280 wide, so it becomes 0.5.
    map.wheelEventHandler({sf::Mouse::VerticalWheel, 0.f, 0, 0});
    EXPECT_NEAR(map.getPixelToCoords(), 0.5f, 1e-4f);
    EXPECT_TRUE(outlines(map.getMyLandsVertices(), home, 3.f, sf::Color(0, 255, 0)));
    EXPECT_TRUE(outlines(map.getHighlightedBoundaries(), litLands, 3.f, sf::Color(255, 60, 60)));
    // Outlines shrink with the pixel factor, 6 * 0.5 = 3, but the route grows as it falls:
    // 21.333334 / 0.5 = 42.666668.
    EXPECT_NEAR(map.getDisplayedPathVertices().getBounds().height, 42.666668f, 1e-2f);

    // The pulse: opaque at t = 0, alpha 127 at pi / 8 s.
    map.updateRPS(sf::Time::Zero, sf::Time::Zero);
    EXPECT_EQ(map.getHighlightedTileVertices()[0].color.a, 255);
    // The pulse follows the clock in the first argument. The frame length is zero here and has no
    // part in it.
    map.updateRPS(sf::seconds(std::numbers::pi_v<float> / 8.f), sf::Time::Zero);
    EXPECT_EQ(map.getHighlightedTileVertices()[5].color.a, 127);

    // A route of one land has no segment to draw, so the old route's vertices must be gone as
    // well.
    map.setDisplayedPath({{0, 0}});
    EXPECT_EQ(map.getDisplayedPathVertices().getVertexCount(), 0u);
    map.setHighlightedTile({});
    EXPECT_EQ(map.getHighlightedTileVertices().getVertexCount(), 0u);
    EXPECT_EQ(map.getHighlightedBoundaries().getVertexCount(), 0u);
}

// The neighbour the one-pass drawing and the outlines take across side i (corner i to corner i + 1) is the one whose
// centre mirrors the land's centre in that side's middle.
TEST(LandSides, TheNeighbourAcrossEachSideMirrorsTheCentre) {
    const Tile origin({0, 0}, std::nullopt, LandStats{}, TileIcon{}, TileIcon{});
    const std::vector<sf::Vector2f> corners = origin.getCornersPos();
    for (std::size_t i = 0; i < 6; ++i) {
        // The middle of a side is half the sum of its corners, and mirroring the centre in it
        // gives twice the middle minus the centre. That is the sum of the two corners minus the
        // centre.
        const sf::Vector2f mirror = corners[i] + corners[(i + 1) % 6] - origin.getCenterPos();
        EXPECT_LT(MyMaths::getDistance(hex::landCentre(LandLayers::kAcrossSide[i]), mirror), 0.01f) << "side " << i;
    }
}

TEST(TileIcons, TheBiomeIconSpringsInOverTwoSecondsAndAMissingPictureHasNoScale) {
    const LandStats stats;
    // There is no texture, but the scales are worked out from the given size of 128 x 128, so the
    // animation can be checked without a picture.
    const TileIcon icon{nullptr, {128, 128}};
    Tile tile({0, 0}, std::nullopt, stats, icon, icon);
    // Time alone does not start the animation: the icon stays invisible until it is told to
    // appear.
    tile.updateAnim(sf::milliseconds(20));
    EXPECT_EQ(tile.getAnimStatus(), Tile::AnimStatus::Invisible);
    tile.makeIconAppearing();
    float peak = 0.f;
    // 100 frames of 20 ms are the full two seconds. The request to appear again half way must not
    // restart the spring, or the icon would not be fully visible at the end.
    for (int i = 0; i < 100; ++i) {
        tile.updateAnim(sf::milliseconds(20));
        peak = std::max(peak, tile.getSpriteBiome().getScale().x);
        if (i == 50)
            tile.makeIconAppearing();
    }
    EXPECT_EQ(tile.getAnimStatus(), Tile::AnimStatus::Visible);
    EXPECT_EQ(tile.getSpriteBiome().getScale(), sf::Vector2f(0.5f, 0.5f));
    // The spring goes beyond its final scale of 0.5 before it settles, at its highest by a factor
    // of 1.373. The easing function gives the same peak at 0.135 of the way, 0.27 s.
    EXPECT_NEAR(peak / 0.5f, 1.373f, 0.01f);
    EXPECT_NEAR(Tile::elasticEase(0.135f), 1.373f, 0.002f);
    tile.makeIconInvisible();
    EXPECT_EQ(tile.getAnimStatus(), Tile::AnimStatus::Invisible);

    // The owner icon: 128/3 screen pixels, never more than 83.2 map pixels.
    tile.udpateIconOwnerSize(1.f);
    EXPECT_FLOAT_EQ(tile.getSpriteOwner().getGlobalBounds().width, 42.666668f);
    // At three map pixels per screen pixel, 128 / 3 screen pixels would be 128 map pixels, so the
    // upper limit applies.
    tile.udpateIconOwnerSize(3.f);
    EXPECT_FLOAT_EQ(tile.getSpriteOwner().getGlobalBounds().width, 83.2f);

    // With a size of zero the scale would be a division by zero. It has to come out as 0, so that
    // nothing is drawn.
    const TileIcon empty{nullptr, {0, 0}};
    Tile bare({0, 0}, std::nullopt, stats, empty, empty);
    bare.udpateIconOwnerSize(1.f);
    EXPECT_EQ(bare.getObjScale(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(bare.getSpriteOwner().getScale(), sf::Vector2f(0.f, 0.f));
}

} // namespace
