/*
 * Checks the terrain grid's coordinate conversion, its JSON loading and saving, and its answers
 * about buildability and occupancy. Most tests load a small JSON literal into a local
 * TileMapTerrain and inspect what saveToJson or the queries give back. The occupancy test instead
 * reads the map inside a LandFixture, so placing and destroying entities through the land shows up
 * in the map. Grid positions are column first, then row.
 */
#include "land/LandFixture.hpp"

#include "Map/TileMapTerrain.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

class TileMapTest : public ::testing::Test {
protected:
    void SetUp() override { land_support::prepareProcess(); }
};

TEST_F(TileMapTest, MapPointToTileTruncatesTowardZero) {
    // Tiles are 96 units wide and the quotient is truncated, not floored: -50/96 gives 0, -100/96
    // gives -1 and 191.9/96 gives 1. Points just left of the map therefore share column 0 with
    // points inside it.
    EXPECT_EQ(TileMapTerrain::getCooTileByCooMap({-50.f, 10.f}), sf::Vector2i(0, 0));
    EXPECT_EQ(TileMapTerrain::getCooTileByCooMap({-100.f, 10.f}), sf::Vector2i(-1, 0));
    EXPECT_EQ(TileMapTerrain::getCooTileByCooMap({191.9f, 96.f}), sf::Vector2i(1, 1));
}

TEST_F(TileMapTest, TheTwoByTwoExampleIsWrittenByteForByte) {
    TileMapTerrain tm;
    tm.loadFromJson(nlohmann::json::parse(R"({"nb_col":2,"nb_row":2,"tiles":["Water","Grass","Sand","Stone"]})"));
    nlohmann::json out;
    tm.saveToJson(out);
    EXPECT_EQ(out.dump(), R"({"nb_col":2,"nb_row":2,"tiles":["Water","Grass","Sand","Stone"]})");
}

TEST_F(TileMapTest, UnknownNamesReadAsWaterAndExtraNamesAreDropped) {
    TileMapTerrain tm;
    tm.loadFromJson(nlohmann::json::parse(R"({"nb_col":2,"nb_row":1,"tiles":["Lava","Grass","Dirt"]})"));
    nlohmann::json out;
    tm.saveToJson(out);
    EXPECT_EQ(out.dump(), R"({"nb_col":2,"nb_row":1,"tiles":["Water","Grass"]})");
    EXPECT_FALSE(tm.canBuildOnIt({0, 0}));
    EXPECT_TRUE(tm.canBuildOnIt({1, 0}));
}

TEST_F(TileMapTest, BuildabilityAndOccupancyAtTheEdges) {
    land_support::LandFixture f(4, 3);
    const TileMapTerrain& tm = f.land.getTileMap();
    EXPECT_FALSE(tm.canBuildOnIt({4, 0}));
    EXPECT_FALSE(tm.canBuildOnIt({0, 3}));
    EXPECT_FALSE(tm.canBuildOnIt({-1, 0}));
    EXPECT_EQ(tm.getEntityAt({-1, 0}), ecs::null);
    EXPECT_EQ(tm.getEntityAt({0, 3}), ecs::null);
    const ecs::entity chest = f.place(PresetEntity::CHEST, {2, 1});
    EXPECT_EQ(tm.getEntityAt({2, 1}), chest);
    EXPECT_FALSE(tm.canBuildOnIt({2, 1}));
    f.land.destroyEntity(chest);
    EXPECT_EQ(tm.getEntityAt({2, 1}), ecs::null);
    EXPECT_TRUE(tm.canBuildOnIt({2, 1}));
}

TEST_F(TileMapTest, EmptyColumnsGiveAnEmptyGrid) {
    TileMapTerrain tm;
    tm.loadFromJson(nlohmann::json::parse(R"({"nb_col":0,"nb_row":3,"tiles":[]})"));
    EXPECT_FALSE(tm.canBuildOnIt({0, 0}));
    // Zero columns still keep the row count, so the height is 3 * 96 = 288 while the width is 0.
    EXPECT_EQ(tm.getFullSize(), sf::Vector2f(0.f, 288.f));
}

TEST_F(TileMapTest, BadTileMapsRaiseBeforeReadingPastTheArray) {
    const struct {
        const char* text;
        // Chooses the expected exception family: true for a dimension out of range, false for a
        // missing key, a wrong type or too few tiles. The out-of-range rows have an empty tiles
        // array, so they also show that dimensions are checked before tiles are read.
        bool runtime;
    } cases[] = {
        {R"({"nb_row":1,"tiles":["Grass"]})", false},
        {R"({"nb_col":1,"tiles":["Grass"]})", false},
        {R"({"nb_col":1,"nb_row":1})", false},
        {R"({"nb_col":1.5,"nb_row":1,"tiles":["Grass"]})", false},
        {R"({"nb_col":"1","nb_row":1,"tiles":["Grass"]})", false},
        {R"({"nb_col":1,"nb_row":1,"tiles":"Grass"})", false},
        {R"({"nb_col":2,"nb_row":2,"tiles":["Grass","Grass","Grass"]})", false},
        {R"({"nb_col":-1,"nb_row":1,"tiles":[]})", true},
        {R"({"nb_col":1025,"nb_row":1,"tiles":[]})", true},
        {R"({"nb_col":1,"nb_row":4000000000,"tiles":[]})", true},
    };
    for (const auto& c : cases) {
        TileMapTerrain tm;
        const nlohmann::json j = nlohmann::json::parse(c.text);
        if (c.runtime)
            EXPECT_THROW(tm.loadFromJson(j), std::runtime_error) << c.text;
        else
            EXPECT_THROW(tm.loadFromJson(j), nlohmann::json::exception) << c.text;
    }
}

TEST_F(TileMapTest, PythonReadsTheDump) {
    TileMapTerrain tm;
    tm.loadFromJson(nlohmann::json::parse(R"({"nb_col":3,"nb_row":1,"tiles":["Polar","Dirt","Sand"]})"));
    nlohmann::json out;
    tm.saveToJson(out);
    const std::string path = (build_paths::binaryDir() / "tile_map_dump.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(path) << out.dump();
    const std::string cmd = "python3 -c \"import json,sys; d=json.load(open('" + path +
                            "')); sys.exit(0 if d['tiles']==['Polar','Dirt','Sand'] and d['nb_col']==3 else 1)\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::remove(path.c_str());
}

} // namespace
