/*
 * Checks generated worlds by the rules they must keep and not against stored output. generateStats
 * describes the lands of a disc for a seed, and makeContent turns one such description into an
 * encoded save, which the tests unpack and count against the description. statsFromWorldFile is
 * the other way in, reading descriptions from JSON and refusing bad ones. The helpers look names
 * up in the game's own lists, so the tests follow the catalogue when it grows.
 */
#include "server/World/WorldGen.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/SpriteInfo.hpp"
#include "Map/TileType.hpp"
#include "Utils/Base64.hpp"
#include "WorldMap/Biome.hpp"
#include "zstream/zstream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace server::world {
namespace {

bool isBiome(const std::string& name) {
    return std::any_of(allBiomes.begin(), allBiomes.end(), [&](BiomeEnum b) { return toString(b) == name; });
}

bool isTile(const nlohmann::json& name) {
    // Compares the JSON form of the tile, since that is what a save contains.
    return std::any_of(allTiles.begin(), allTiles.end(), [&](TileEnum t) { return nlohmann::json(t) == name; });
}

// Picture variants of a resource kind in the catalogue, 0 for anything else.
int resourceVariants(const std::string& kind) {
    // Walks the whole catalogue for a kind. Unknown names and entities that are not resources both
    // give 0, which the save test treats as a failure.
    for (const auto& [value, type] : DataLoader::getPresetEntityTypes())
        if (type->isResource() && nlohmann::json(value) == kind)
            return static_cast<int>(type->getSpriteInfo()->getNbDifferentNumTexture());
    return 0;
}

TEST(WorldGen, SameSeedSameWorldOtherSeedOtherWorld) {
    auto a = generateStats(11, 6), b = generateStats(11, 6), c = generateStats(12, 6);
    // Stops here on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(a.size(), b.size());
    bool anyDifference = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(statsJson(a[i]), statsJson(b[i]));
        EXPECT_EQ(makeContent(11, a[i]).save, makeContent(11, b[i]).save);
        // One differing land is enough; two seeds may well agree on some of them.
        anyDifference |= statsJson(a[i]) != statsJson(c[i]);
    }
    EXPECT_TRUE(anyDifference);
}

TEST(WorldGen, DiscHoldsThePlayableProperties) {
    for (uint64_t seed : {1ull, 2ull, 3ull, 99ull, 123456789ull}) {
        auto lands = generateStats(seed, 10);
        // A hex disc of radius 10 has 1 + 3 * 10 * 11 = 331 cells.
        ASSERT_EQ(lands.size(), 331u);
        size_t nonOcean = 0;
        for (const auto& l : lands) {
            SCOPED_TRACE(statsJson(l).dump());
            EXPECT_LE(hexDistance(l.coo, {0, 0}), 10);
            EXPECT_TRUE(isBiome(l.biome));
            // The outermost ring must be Ocean, so the playable land never touches the edge of the
            // disc.
            if (hexDistance(l.coo, {0, 0}) == 10) {
                EXPECT_EQ(l.biome, "Ocean");
            }
            if (l.biome == "Ocean") {
                EXPECT_EQ(l.width, 16u);
                EXPECT_EQ(l.height, 16u);
                EXPECT_EQ(l.buildingArea, 0u);
                EXPECT_EQ(l.basePrice, 300u);
                // Ocean has fixed figures, so it skips the ranges below and is left out of
                // nonOcean.
                continue;
            }
            ++nonOcean;
            EXPECT_GE(l.width, 16u);
            EXPECT_LE(l.width, 32u);
            EXPECT_GE(l.height, 16u);
            EXPECT_LE(l.height, 32u);
            // The permitted building area depends on the biome: 30 to 50 for Mountain, 40 to 60
            // for the two cold ones, 60 to 90 for the rest.
            auto [lo, hi] = l.biome == "Mountain"                       ? std::pair{30u, 50u}
                            : l.biome == "Polar" || l.biome == "Tundra" ? std::pair{40u, 60u}
                                                                        : std::pair{60u, 90u};
            EXPECT_GE(l.buildingArea, lo);
            EXPECT_LE(l.buildingArea, hi);
            uint32_t total = 0;
            for (const auto& [k, n] : l.resources) {
                EXPECT_GT(n, 0u);
                EXPECT_LE(n, 80u);
                total += n;
            }
            EXPECT_LE(total, 300u);
            EXPECT_GE(l.basePrice, 500u);
            // For radius 10 the bound is 8.5, so it takes in rows 9 and 10 on both sides; row 10
            // is the Ocean rim and has already been skipped. Polar may also occur elsewhere.
            if (std::abs(l.coo.r) >= 0.85 * 10) {
                EXPECT_EQ(l.biome, "Polar");
            }
        }
        // At least 60 percent in whole numbers: of 331 lands, 199 or more must not be Ocean.
        EXPECT_GE(nonOcean * 10, lands.size() * 6) << "seed " << seed;
        auto groups = landGroups(lands);
        ASSERT_FALSE(groups.empty());
        // The first group must hold at least 90 percent of the land, so 180 of 199. This relies on
        // landGroups putting the main group first.
        EXPECT_GE(groups.front().size() * 10, nonOcean * 9) << "seed " << seed;
    }
}

TEST(WorldGen, SavesMatchTheirStats) {
    auto lands = generateStats(5, 4);
    for (const auto& l : lands) {
        SCOPED_TRACE(statsJson(l).dump());
        LandContent c = makeContent(5, l);
        // A save is JSON packed with gzip and then base64, so it is unwrapped in the reverse
        // order.
        auto gz = base64_decode_strict(c.save);
        ASSERT_TRUE(gz);
        std::optional<std::string> text = zstream::decompress(*gz, {.singleGzipMember = true});
        ASSERT_TRUE(text);
        auto doc = nlohmann::json::parse(*text);
        EXPECT_EQ(doc.dump(), *text); // compact, sorted keys
        EXPECT_EQ(doc["tile_map"], c.tileMap);
        EXPECT_EQ(doc["belt_paths"], nlohmann::json::array());
        ASSERT_EQ(doc["random_state"].size(), 2u);
        EXPECT_FALSE(doc["random_state"][0] == 0 && doc["random_state"][1] == 0);
        const auto& tiles = doc["tile_map"]["tiles"];
        ASSERT_EQ(tiles.size(), size_t(l.width) * l.height);
        EXPECT_EQ(doc["tile_map"]["nb_col"], l.width);
        EXPECT_EQ(doc["tile_map"]["nb_row"], l.height);
        size_t dry = 0;
        for (const auto& t : tiles) {
            EXPECT_TRUE(isTile(t));
            dry += t != "Water";
        }
        // The building area is the percentage of tiles that are not Water, rounded down: 256 tiles
        // at 85 give 217. For Ocean it is 0, so no dry tile may exist.
        EXPECT_EQ(dry, size_t(l.width) * l.height * l.buildingArea / 100);
        std::map<std::string, uint32_t> counted;
        uint64_t expectId = 0;
        for (const auto& e : doc["entities"]) {
            // Ids start at 0 and follow the list order without gaps.
            EXPECT_EQ(e["c_fromPresetEntity"]["id"], expectId++);
            std::string kind = e["c_fromPresetEntity"]["preset_entity"];
            ++counted[kind];
            const int variants = resourceVariants(kind);
            ASSERT_GT(variants, 0) << kind;
            EXPECT_LT(e["c_resource"]["num_texture"].get<int>(), variants);
            float x = e["c_resource"]["pos"][0], y = e["c_resource"]["pos"][1];
            // Positions use 96 units per tile and tiles are stored row by row. With width 16, x =
            // 100 and y = 200 fall in column 1 of row 2, so index 33.
            size_t tile = size_t(y / 96) * l.width + size_t(x / 96);
            ASSERT_LT(tile, tiles.size());
            EXPECT_NE(tiles[tile], "Water");
        }
        // Comparing whole maps catches missing kinds and extra ones as well as wrong counts.
        EXPECT_EQ(counted, l.resources);
    }
}

TEST(WorldGen, WorldFileIsReadOrRefusedWithTheLand) {
    auto good = nlohmann::json::parse(R"({"lands":[{"coo":[0,0],"owner":null,"owner_pseudo":null,"stats":{
        "size_tile":[16,16],"resources":{"TREE":3},"building_area":50,"biome":"Grassland","color":[1,2,3],"base_price":900}}]})");
    auto lands = statsFromWorldFile(good);
    ASSERT_EQ(lands.size(), 1u);
    EXPECT_EQ(lands[0].resources.at("TREE"), 3u);
    // The rows have a coordinate with one number, a land without stats, a CASTLE resource, and
    // lands given as an object.
    for (
        const char* bad :
        {R"({"lands":[{"coo":[0],"stats":{}}]})", R"({"lands":[{"coo":[0,0]}]})",
         R"({"lands":[{"coo":[0,0],"stats":{"size_tile":[16,16],"resources":{"CASTLE":1},"building_area":5,"biome":"Ocean","color":[1,2,3],"base_price":1}}]})",
         R"({"lands":{}})"}) {
        // nlohmann's own exceptions do not derive from std::runtime_error, so one that escaped
        // unconverted would fail here.
        EXPECT_THROW(statsFromWorldFile(nlohmann::json::parse(bad)), std::runtime_error) << bad;
    }
}

} // namespace
} // namespace server::world
