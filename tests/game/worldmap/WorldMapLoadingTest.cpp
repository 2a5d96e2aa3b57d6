/*
 * Loads small JSON worlds into a map and checks what comes out: tiles, the land and naval graphs,
 * fill and border geometry, the bounding box, owner icons and coordinate lookups. Loading happens
 * inside the LoadedMap constructor, so anything that must influence it, such as the signed-in
 * player or a log capture, is set up before that object. Broken replies must leave tiles and land
 * graph empty, and a second load on the same map must drop what the first one left.
 */
#include "WorldMapTestSupport.hpp"

#include "client/ScriptedClient.hpp"

#include "Graphics/SFML/Line.hpp"
#include "Network/GameClient.hpp"
#include "Utils/Logging.hpp"
#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace worldmap_test;
using world_support::land;

// Counts the vertices of one sample segment, so that the border expectation follows the way Line
// builds its tips instead of a fixed number. Only the count is used; the sample's position and
// colour don't matter.
std::size_t lineVertices(Line::Tip tip) {
    return Line({0.f, 0.f}, {64.f, 0.f}, tip, 21.333334f, sf::Color::Black).getVertices().getVertexCount();
}

TEST(WorldMapLoading, TwoGrasslandsMakeOneLandEdgeAndTenBorderSegments) {
    LoadedMap m(worldOf({{0, 0, "Grassland"}, {1, 0, "Grassland"}}));
    ASSERT_TRUE(m.loaded);
    const auto& land = m.map.getGraphLandBased();
    // The neighbour link is stored once: it shows as outgoing from (0, 0) and as incoming at (1,
    // 0).
    EXPECT_EQ(land.num_edges(), 1u);
    EXPECT_EQ(land.out_neighbors({0, 0}), (std::set<sf::Vector2i>{{1, 0}}));
    EXPECT_EQ(land.in_neighbors({1, 0}), (std::set<sf::Vector2i>{{0, 0}}));
    EXPECT_EQ(m.map.getGraphNaval().num_vertices(), 0u);
    // The fills cover both hexagons once, with four triangles each.
    EXPECT_EQ(m.map.getNbFillVertices(), 2u * 12u);
    EXPECT_EQ(m.map.getFillArray().getVertexCount(), m.map.getNbFillVertices());
    EXPECT_TRUE(coversHexagonsOnce(m.map.getFillArray(), {m.map.getTiles().at({0, 0}), m.map.getTiles().at({1, 0})}));
    // Two hexagons have 12 sides. The side they share belongs to both and gets no border, which
    // leaves 12 - 2 = 10 segments.
    EXPECT_EQ(m.map.getNbBorderVertices(), 10u * lineVertices(Line::Tip::Round));
    // Headless: the geometry stays in vertex arrays.
    EXPECT_FALSE(m.map.usesVertexBuffers());
    EXPECT_EQ(m.map.getBorderArray().getVertexCount(), m.map.getNbBorderVertices());
    const sf::FloatRect box = m.map.getWorldViewport();
    // The box extends 64 from the outermost centres on every side. Centres of neighbours in a row
    // lie about 110.85 apart, so the width is about 110.85 + 128 = 238.85, a little more than the
    // hexagons' own extent.
    EXPECT_FLOAT_EQ(box.left, -64.f);
    EXPECT_FLOAT_EQ(box.top, -64.f);
    EXPECT_FLOAT_EQ(box.width, hex::landCentre({1, 0}).x + 128.f);
    EXPECT_FLOAT_EQ(box.height, 128.f);
}

TEST(WorldMapLoading, OceanLinksOnlyOceanAndDuplicatesKeepTheFirstLandButLinkBoth) {
    LoadedMap m(worldOf({{0, 0, "Ocean"}, {1, 0, "Desert"}, {0, 1, "Ocean"}, {1, 0, "Ocean"}, {2, 0, "Desert"}}));
    ASSERT_TRUE(m.loaded);
    // Five entries with (1, 0) given twice make four tiles, and the tile keeps the biome of the
    // entry that came first. The graphs are different: the repeated entry still adds its own
    // links.
    EXPECT_EQ(m.map.getTiles().size(), 4u);
    EXPECT_EQ(m.map.getTiles().at({1, 0}).getStats().biome, BiomeEnum::Desert);
    const auto& naval = m.map.getGraphNaval();
    EXPECT_TRUE(naval.out_neighbors({0, 0}).contains({0, 1}));
    // The second (1, 0), an Ocean entry, links to the Ocean at (0, 0) and (0, 1).
    EXPECT_TRUE(naval.out_neighbors({0, 0}).contains({1, 0}));
    EXPECT_TRUE(naval.out_neighbors({0, 1}).contains({1, 0}));
    // The first (1, 0), a Desert, met no land neighbour; (2, 0) links to it.
    EXPECT_EQ(m.map.getGraphLandBased().num_edges(), 1u);
    EXPECT_TRUE(m.map.getGraphLandBased().out_neighbors({1, 0}).contains({2, 0}));
    EXPECT_FALSE(m.map.getGraphLandBased().includes_vertex({0, 0}));
}

TEST(WorldMapLoading, StatsReadTheirKeysWithTheColourLowBitsAndOceanForUnknownBiomes) {
    nlohmann::json world = worldOf({{0, 0, "Grassland"}, {1, 0, "Savanna"}});
    // Channels keep their low eight bits: 300 - 256 = 44. Alpha isn't in the list and comes out as
    // 255.
    world["lands"][0]["stats"]["color"] = {300, 20, 255};
    world["lands"][0]["stats"]["resources"] = {{"IRON", 5}, {"GOLD", 1}};
    // The largest unsigned 64-bit value; reading the price through a signed or floating type would
    // not return it exactly.
    world["lands"][0]["stats"]["base_price"] = 18446744073709551615ull;
    LoadedMap m(world);
    ASSERT_TRUE(m.loaded);
    const LandStats& stats = m.map.getTiles().at({0, 0}).getStats();
    EXPECT_EQ(stats.color, sf::Color(44, 20, 255, 255));
    EXPECT_EQ(stats.resources.size(), 2u);
    EXPECT_EQ(stats.resources.at(PresetEntity::IRON), 5u);
    EXPECT_EQ(stats.basePrice, 18446744073709551615ull);
    EXPECT_EQ(stats.shape, sf::Vector2u(16, 16));
    EXPECT_EQ(stats.buildingAreaPercentage, 60u);
    // A biome text that isn't known falls back to Ocean and the load succeeds, while a biome that
    // isn't a text fails it, as the broken replies below show.
    EXPECT_EQ(m.map.getTiles().at({1, 0}).getStats().biome, BiomeEnum::Ocean);
}

TEST(WorldMapLoading, ABrokenReplyBuildsNothingAndFailsTheLoading) {
    using Spoil = std::function<void(nlohmann::json&)>;
    // Apart from the first two cases, which spoil the list itself, the damage is always in the
    // second land. The first land stays valid, so the empty tiles and graph checked below prove
    // that no partial result survives.
    const std::pair<const char*, Spoil> cases[] = {
        {"no lands", [](nlohmann::json& w) { w.erase("lands"); }},
        {"lands not an array", [](nlohmann::json& w) { w["lands"] = nlohmann::json::object(); }},
        {"a land not an object", [](nlohmann::json& w) { w["lands"][1] = 3; }},
        {"no owner", [](nlohmann::json& w) { w["lands"][1].erase("owner"); }},
        {"owner a text", [](nlohmann::json& w) { w["lands"][1]["owner"] = "7"; }},
        {"owner negative", [](nlohmann::json& w) { w["lands"][1]["owner"] = -7; }},
        {"pseudo a number", [](nlohmann::json& w) { w["lands"][1]["owner_pseudo"] = 5; }},
        {"coo of three",
         [](nlohmann::json& w) {
             w["lands"][1]["coo"] = {1, 0, 0};
         }},
        {"coo of floats",
         [](nlohmann::json& w) {
             w["lands"][1]["coo"] = {1.5, 0};
         }},
        {"coo beyond int",
         [](nlohmann::json& w) {
             // 4294967296 is 2^32: cut to 32 bits it would become 0 and silently land on the valid
             // tile (0, 0), so the range has to be checked before narrowing.
             w["lands"][1]["coo"] = {4294967296ll, 0};
         }},
        {"no stats", [](nlohmann::json& w) { w["lands"][1].erase("stats"); }},
        {"no size", [](nlohmann::json& w) { w["lands"][1]["stats"].erase("size_tile"); }},
        {"size negative",
         [](nlohmann::json& w) {
             // Converted to the unsigned shape, -1 would turn into a huge size instead of an
             // error.
             w["lands"][1]["stats"]["size_tile"] = {-1, 16};
         }},
        {"unknown resource",
         [](nlohmann::json& w) {
             w["lands"][1]["stats"]["resources"] = {{"WOOD", 1}};
         }},
        {"resource count a text",
         [](nlohmann::json& w) {
             w["lands"][1]["stats"]["resources"] = {{"IRON", "1"}};
         }},
        {"area beyond 32 bits", [](nlohmann::json& w) { w["lands"][1]["stats"]["building_area"] = 4294967296ll; }},
        {"biome a number", [](nlohmann::json& w) { w["lands"][1]["stats"]["biome"] = 4; }},
        {"colour negative",
         [](nlohmann::json& w) {
             // Values above 255 are reduced to their low bits, but a negative one is refused; its
             // low bits would otherwise read as 255.
             w["lands"][1]["stats"]["color"] = {-1, 0, 0};
         }},
        {"colour of two",
         [](nlohmann::json& w) {
             w["lands"][1]["stats"]["color"] = {1, 0};
         }},
        {"price a float", [](nlohmann::json& w) { w["lands"][1]["stats"]["base_price"] = 10.5; }},
    };
    for (const auto& [name, spoil] : cases) {
        nlohmann::json world = worldOf({{0, 0, "Grassland"}, {1, 0, "Grassland"}});
        // The spoiler edits the JSON in place, hence a fresh world for each case.
        spoil(world);
        LoadedMap m(world);
        EXPECT_FALSE(m.loaded) << name;
        // The whole list is compared, so a broken reply must report exactly one failure, whatever
        // part of it was wrong.
        EXPECT_EQ(m.host.failures, std::vector<std::string>{"Error in getting world map"}) << name;
        EXPECT_TRUE(m.map.getTiles().empty()) << name;
        EXPECT_EQ(m.map.getGraphLandBased().num_vertices(), 0u) << name;
    }
}

TEST(WorldMapLoading, AnEmptyWorldIsAnEmptyMapAndARunAgainStartsFromEmpty) {
    LoadedMap m(worldOf({{0, 0, "Grassland"}, {1, 0, "Grassland"}}));
    ASSERT_TRUE(m.loaded);
    // The highlight and the path refer to lands of the first world; they are set so that the
    // second load has something to clear.
    m.map.setHighlightedTile({{0, 0}});
    m.map.setDisplayedPath({{0, 0}, {1, 0}});
    ASSERT_TRUE(world_support::loadWorldMap(m.map, {{"lands", nlohmann::json::array()}}));
    EXPECT_TRUE(m.map.getTiles().empty());
    // Without lands there are no centres to enclose, and the box is the zero rectangle rather than
    // one left from the previous world.
    EXPECT_EQ(m.map.getWorldViewport(), sf::FloatRect());
    EXPECT_EQ(m.map.getNbFillVertices(), 0u);
    EXPECT_EQ(m.map.getNbBorderVertices(), 0u);
    EXPECT_TRUE(m.map.getHighlightedCooTiles().empty());
    EXPECT_TRUE(m.map.getDisplayedPath().empty());
    EXPECT_TRUE(m.map.getIndexPath({0, 0}, {1, 0}, VehicleBaseEnum::LAND).empty());
}

TEST(WorldMapLoading, TheDebugLinesNameTheCountAndTheBox) {
    // The capture has to exist before the map, because the lines are written while the constructor
    // loads it.
    Logging::Capture capture;
    LoadedMap m(worldOf({{0, 0, "Grassland"}}));
    ASSERT_TRUE(m.loaded);
    EXPECT_TRUE(capture.contains(Logging::Level::Debug, "nb tile: 1"));
    EXPECT_TRUE(capture.contains(Logging::Level::Debug, "m_worldViewport: pos: (-64,-64)  size: (128,128)"));
}

TEST(WorldMapLoading, OwnerIconsFollowTheOwnerIdThenThePseudo) {
    client_support::ScriptedClient client;
    // The player's id is set before loading so that the owner ids can be compared with it.
    GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
    nlohmann::json lands = nlohmann::json::array();
    lands.push_back(land(0, 0, "Grassland", world_support::kFixturePlayerId, std::nullopt));
    lands.push_back(land(1, 0, "Grassland", std::nullopt, "Merchant"));
    lands.push_back(land(2, 0, "Grassland"));
    lands.push_back(land(3, 0, "Grassland", world_support::kMerchantId, "Merchant"));
    LoadedMap m(nlohmann::json{{"lands", lands}});
    ASSERT_TRUE(m.loaded);
    const auto iconOf = [&](sf::Vector2i coo) { return m.map.getTiles().at(coo).getOwnerIcon(); };
    // A matching id is enough without a pseudo, a pseudo without an id means another player, and a
    // land with neither is for sale. With both present and a foreign id, the result is another
    // player too.
    EXPECT_EQ(iconOf({0, 0}), Tile::OwnerIcon::SignedInPlayer);
    EXPECT_EQ(iconOf({1, 0}), Tile::OwnerIcon::OtherPlayer);
    EXPECT_EQ(iconOf({2, 0}), Tile::OwnerIcon::ForSale);
    EXPECT_EQ(iconOf({3, 0}), Tile::OwnerIcon::OtherPlayer);
    // The icons have their images' sizes without a display: 128 x 128, fitted into 64 map pixels.
    const Tile& tile = m.map.getTiles().at({0, 0});
    EXPECT_EQ(tile.getSpriteBiome().getLocalBounds().width, 128.f);
    // 128 * 0.5 = 64 map pixels. The origin (64, 64) is the middle of the unscaled image, so the
    // owner icon is centred on a point 32 above the tile's centre.
    EXPECT_EQ(tile.getObjScale(), sf::Vector2f(0.5f, 0.5f));
    EXPECT_EQ(tile.getSpriteOwner().getPosition(), tile.getCenterPos() + sf::Vector2f(0.f, -32.f));
    EXPECT_EQ(tile.getSpriteOwner().getOrigin(), sf::Vector2f(64.f, 64.f));
}

TEST(WorldMapCoordinates, PointsMapToTheHexagonHoldingThem) {
    LoadedMap m(world_support::galleryWorld());
    ASSERT_TRUE(m.loaded);
    for (const auto& [coo, tile] : m.map.getTiles())
        EXPECT_EQ(m.map.cooMapToCooTile(tile.getCenterPos()), coo) << coo.x << "," << coo.y;
    struct Row {
        sf::Vector2f point;
        sf::Vector2i tile;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The side between (0, 0) and (1, 0) lies at x = 110.85 / 2 = 55.43, so 55 and 56 fall on
    // different tiles. The point (0, 63) is just inside the corner at 64, and (-100, 50) is near
    // the slanted side of (-1, 0).
    const Row rows[] = {
        {{55.f, 0.f}, {0, 0}},
        {{56.f, 0.f}, {1, 0}},
        {{0.f, 63.f}, {0, 0}},
        {{-100.f, 50.f}, {-1, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(m.map.cooMapToCooTile(row.point), row.tile) << row.point.x << "," << row.point.y;
    // Saturated to int's ends: coordinates no land can have.
    const auto saturated = [](int v) {
        return v == std::numeric_limits<int>::min() || v == std::numeric_limits<int>::max();
    };
    // Converting NaN, infinity or a float beyond int's range directly to int is undefined
    // behaviour, so such points must be clamped first. One saturated axis is enough to keep the
    // result off every land.
    for (const sf::Vector2f point : {sf::Vector2f(nan, 0.f), sf::Vector2f(inf, 0.f), sf::Vector2f(1e30f, 0.f),
                                     sf::Vector2f(-1e30f, 0.f), sf::Vector2f(0.f, -inf)}) {
        const sf::Vector2i tile = m.map.cooMapToCooTile(point);
        EXPECT_TRUE(saturated(tile.x) || saturated(tile.y)) << point.x << "," << point.y;
    }
    // Remembered to show that failed lookups insert nothing, as indexing a standard map with an
    // unknown key would.
    const std::size_t count = m.map.getTiles().size();
    EXPECT_FALSE(m.map.cooMapToTile({nan, nan}).has_value());
    EXPECT_FALSE(m.map.cooMapToTile({1e6f, 1e6f}).has_value());
    EXPECT_FALSE(m.map.cooTileToTile(world_support::kGalleryLake[0]).has_value());
    EXPECT_EQ(m.map.getTiles().size(), count);
    ASSERT_TRUE(m.map.cooMapToTile(hex::landCentre({-2, 0})).has_value());
    EXPECT_EQ(m.map.cooMapToTile(hex::landCentre({-2, 0}))->getStats().resources.size(), 11u);
}

TEST(WorldMapCoordinates, CornersArePointyTopAndMatchTheBorderSides) {
    LoadedMap m(worldOf({{0, 0, "Grassland"}}));
    const std::vector<sf::Vector2f> corners = m.map.getTiles().at({0, 0}).getCornersPos();
    ASSERT_EQ(corners.size(), 6u);
    // Corners 1 and 4 are opposite each other on the vertical axis, at distance 64 from the
    // centre. Corner 0 lies at the half width, 64 * 0.866 = 55.43, the same x as the side shared
    // with (1, 0).
    EXPECT_NEAR(corners[1].x, 0.f, 1e-4);
    EXPECT_NEAR(corners[1].y, 64.f, 1e-4);
    EXPECT_NEAR(corners[4].y, -64.f, 1e-4);
    EXPECT_NEAR(corners[0].x, 64.f * std::sqrt(3.f) / 2.f, 1e-3);
}

} // namespace
