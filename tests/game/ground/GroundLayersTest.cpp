/*
 * Loads small maps given as JSON into a TileMapTerrain and checks the state left behind: one layer
 * per ground kind, four border lines, a background fitted to the view, and drifting clouds.
 * Expected vertex counts and positions are worked out by hand for tiles 96 map pixels wide. The
 * background tests load a map first and pass a view second, because the expected size depends on
 * both. The drift test goes on from there, stepping updateRPS frame by frame.
 */
#include "land/LandFixture.hpp"

#include "Map/TileMapTerrain.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The row count comes from whole-number division: nine tiles over three columns give three rows,
// an empty list gives none. nbCol must not be zero.
nlohmann::json tileMap(int nbCol, const std::vector<std::string>& tiles) {
    return {{"nb_col", nbCol}, {"nb_row", static_cast<int>(tiles.size()) / nbCol}, {"tiles", tiles}};
}

class GroundLayers : public ::testing::Test {
protected:
    // GoogleTest calls this before each test's body, so the loads below follow the preparation
    // even when a filter runs one test alone.
    void SetUp() override { land_support::prepareProcess(); }
};

TEST_F(GroundLayers, HeadlessLoadBuildsEveryLayerAndBorderWithoutTexturesOrBuffers) {
    TileMapTerrain tm;
    tm.loadFromJson(tileMap(3, {"Water", "Water", "Water", "Water", "Grass", "Water", "Water", "Water", "Sand"}));
    const std::vector<TileEnum> order = {TileEnum::WATER, TileEnum::POLAR, TileEnum::DIRT,
                                         TileEnum::GRASS, TileEnum::STONE, TileEnum::SAND};
    ASSERT_EQ(tm.getLayers().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TileMapTerrain::Layer& layer = tm.getLayers()[i];
        EXPECT_EQ(layer.tileEnum, order[i]) << i;
        EXPECT_EQ(layer.numLayer, 0u);
        ASSERT_TRUE(std::holds_alternative<TileFade>(layer.tileHandler));
        const auto& fade = std::get<TileFade>(layer.tileHandler);
        EXPECT_FLOAT_EQ(fade.fadeThickness, layer.tileEnum == TileEnum::SAND ? 40.f : 30.f);
        EXPECT_EQ(fade.texture, nullptr);
        EXPECT_FALSE(layer.vertexBuffer.has_value());
        EXPECT_FALSE(layer.vertexBufferOutline.has_value());
        EXPECT_EQ(layer.texture, nullptr);
        EXPECT_EQ(layer.vertexArrayOutline.getVertexCount(), 0u);
    }
    // Grass differs from its neighbours on four sides: 6 for the tile, 4 * 6 for strips and 4 * 27
    // for corners make 138. Sand lies in the map's bottom right corner, so it gets two strips and
    // one corner, 45 in total. Polar isn't on the map, yet its layer exists, empty.
    EXPECT_EQ(tm.getLayers()[3].vertexArray.getVertexCount(), 138u);
    EXPECT_EQ(tm.getLayers()[5].vertexArray.getVertexCount(), 6u + 2 * 6 + 27);
    EXPECT_EQ(tm.getLayers()[1].vertexArray.getVertexCount(), 0u);

    // The frame: four round-tipped dark green lines along the map's edges, clockwise from the top-left.
    ASSERT_EQ(tm.getBorderLines().size(), 4u);
    const std::vector<sf::Vector2f> corners = {{0.f, 0.f}, {288.f, 0.f}, {288.f, 288.f}, {0.f, 288.f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Line& line = tm.getBorderLines()[i];
        EXPECT_EQ(line.getFillColor(), sf::Color(0, 100, 0, 255));
        EXPECT_FLOAT_EQ(line.getThickness(), 20.f);
        // The middle of each edge lies on the line; a point 11 pixels off it does not.
        const sf::Vector2f mid = (corners[i] + corners[(i + 1) % 4]) / 2.f;
        EXPECT_TRUE(line.isMouseOn(mid)) << i;
        // The division by 144 leaves a unit step outward: the top edge's middle (144, 0) becomes
        // (144, -11), one pixel beyond half the thickness of 20.
        const sf::Vector2f out = mid + (mid - sf::Vector2f(144.f, 144.f)) / 144.f * 11.f;
        EXPECT_FALSE(line.isMouseOn(out)) << i;
    }
    EXPECT_EQ(tm.getCloudsTextureSize(), sf::Vector2u(1024, 1024));
}

TEST_F(GroundLayers, ASecondLoadReplacesTheLayersAndLines) {
    TileMapTerrain tm;
    tm.loadFromJson(tileMap(2, {"Grass", "Grass"}));
    tm.loadFromJson(tileMap(1, {"Stone"}));
    EXPECT_EQ(tm.getLayers().size(), 6u);
    EXPECT_EQ(tm.getBorderLines().size(), 4u);
    // The first load's grass must be gone, while the single stone tile has no neighbours and so
    // just its own 6 vertices.
    EXPECT_EQ(tm.getLayers()[3].vertexArray.getVertexCount(), 0u);
    EXPECT_EQ(tm.getLayers()[4].vertexArray.getVertexCount(), 6u);
}

TEST_F(GroundLayers, BackgroundIsTwoAndAHalfLimitingSidesWithTheViewsProportions) {
    struct Case {
        const char* name;
        sf::Vector2f view;
        sf::Vector2f background;
    };
    // A 4 x 4 map: 384 map pixels a side.
    const std::vector<Case> cases = {
        {"twice as wide as high", {200.f, 100.f}, {5.f * 384.f, 2.5f * 384.f}},
        {"twice as high as wide", {100.f, 200.f}, {2.5f * 384.f, 5.f * 384.f}},
        {"square", {300.f, 300.f}, {2.5f * 384.f, 2.5f * 384.f}},
    };
    for (const Case& c : cases) {
        TileMapTerrain tm;
        tm.loadFromJson(tileMap(4, std::vector<std::string>(16, "Grass")));
        tm.resizedEventHandler(sf::View({0.f, 0.f}, c.view));
        EXPECT_FLOAT_EQ(tm.getMaxSizeBackground().x, c.background.x) << c.name;
        EXPECT_FLOAT_EQ(tm.getMaxSizeBackground().y, c.background.y) << c.name;
        // The background shares the map's centre, (192, 192). For the 200 x 100 view it measures
        // 1920 x 960, which puts its top left corner at (-768, -288).
        const sf::Vector2f centred(192.f - c.background.x / 2.f, 192.f - c.background.y / 2.f);
        const sf::IntRect rect(0, 0, static_cast<int>(c.background.x), static_cast<int>(c.background.y));
        for (const sf::Sprite* sprite : {&tm.getGrassSprite(), &tm.getCloudsSprite()}) {
            EXPECT_EQ(sprite->getPosition(), centred) << c.name;
            EXPECT_EQ(sprite->getTextureRect(), rect) << c.name;
        }
    }
}

TEST_F(GroundLayers, AMapOrViewWithoutAreaGetsNoBackground) {
    TileMapTerrain tm;
    // No tiles means zero rows, so the map has no height and its limiting side is zero.
    tm.loadFromJson(tileMap(1, {}));
    tm.resizedEventHandler(sf::View({0.f, 0.f}, {200.f, 100.f}));
    EXPECT_EQ(tm.getMaxSizeBackground(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(tm.getGrassSprite().getTextureRect(), sf::IntRect(0, 0, 0, 0));
}

TEST_F(GroundLayers, CloudsDriftHalfAPixelPerFrameAndJumpBackOneTextureWidth) {
    TileMapTerrain tm;
    tm.loadFromJson(tileMap(4, std::vector<std::string>(16, "Grass")));
    tm.resizedEventHandler(sf::View({0.f, 0.f}, {200.f, 100.f}));
    // A jump lands here and not at the centred position: with a background 1920 wide this is -960,
    // while the clouds begin at -768.
    const float start = -tm.getMaxSizeBackground().x / 2.f;
    const float y = tm.getCloudsSprite().getPosition().y;
    const sf::Time frame = sf::seconds(1.f / 60.f);
    const float move = 30.f * frame.asSeconds();
    ASSERT_NEAR(move, 0.5f, 1e-3f);
    float x = tm.getCloudsSprite().getPosition().x;
    int jumps = 0;
    for (int i = 0; i < 8000; ++i) {
        tm.updateRPS(sf::seconds(static_cast<float>(i) / 60.f), frame);
        const float now = tm.getCloudsSprite().getPosition().x;
        if (now > x) {
            ++jumps;
            // Put back from where this frame's move took them: one texture width plus at most one move.
            EXPECT_FLOAT_EQ(now, start);
            EXPECT_GE(now - (x - move), 1024.f - 1e-3f);
            EXPECT_LE(now - (x - move), 1024.f + move + 1e-3f);
        } else {
            EXPECT_NEAR(x - now, move, 1e-3f);
            EXPECT_GT(now, start - 1024.f - 0.01f);
        }
        EXPECT_FLOAT_EQ(tm.getCloudsSprite().getPosition().y, y);
        x = now;
    }
    // (192 + 1024) / 0.5 frames to the first jump, then one every 2048 frames.
    EXPECT_EQ(jumps, 3);
}

TEST_F(GroundLayers, AMissingCloudsPictureIsReportedByItsMessage) {
    const fs::path run = fs::current_path();
    const fs::path empty = fs::temp_directory_path() / ("qm_ground_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    // Standing in an empty directory is what makes the picture missing for the load.
    fs::current_path(empty);
    TileMapTerrain tm;
    try {
        tm.loadFromJson(tileMap(1, {"Grass"}));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't load clouds texture");
    }
    // Going back comes before the removal, so that the process doesn't stand in a deleted
    // directory and later tests run from the usual one.
    fs::current_path(run);
    fs::remove_all(empty);
}

} // namespace
