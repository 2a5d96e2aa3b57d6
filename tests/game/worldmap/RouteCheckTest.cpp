// The client's routes over the benchmark world, written for tests/game/worldmap/route_check.py (which recomputes
// every shortest cost on its own) and checked here against the server's own route and travel-time rules.
#include "WorldMapTestSupport.hpp"

#include "server/WorldMap/Travel.hpp"

#include "Utils/xoroshiro128plus.hpp"
#include "WorldMap/Hex.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace worldmap_test;

// Draws 200 pairs of lands, finds the client's route for each, and holds every vehicle's route and
// time against the server's functions. The routes and biomes are then written out for the Python
// check.
TEST(RouteCheck, WritesSeededRoutesThatTheServerAccepts) {
    const nlohmann::json world = world_support::generatedWorld(40, 7);
    LoadedMap m(world);
    ASSERT_TRUE(m.loaded);
    // A hexagon of radius 40 has 3 x 40 x 41 + 1 = 4921 lands, so this proves that the whole world
    // was loaded.
    ASSERT_EQ(m.map.getTiles().size(), 4921u);
    std::vector<sf::Vector2i> lands, seas;
    for (const auto& land : world["lands"]) {
        const sf::Vector2i coo{land["coo"][0].get<int>(), land["coo"][1].get<int>()};
        (land["stats"]["biome"] == "Ocean" ? seas : lands).push_back(coo);
    }
    // The fixed seed draws the same pairs in every run, so a failure can be repeated by its index.
    xoroshiro128plus gen;
    gen.seed({0x5EEDull, 0xC0FFEEull});
    // Gives the server's rule the biomes of the client's own map, and nothing for a place outside
    // it.
    const server::worldmap::BiomeLookup biomeOf = [&](server::world::Coo c) -> std::optional<std::string> {
        const auto tile = m.map.cooTileToTile({c.q, c.r});
        if (!tile)
            return std::nullopt;
        return toString(tile->getStats().biome);
    };
    const auto coos = [](const std::vector<sf::Vector2i>& path) {
        std::vector<server::world::Coo> out;
        for (const sf::Vector2i c : path)
            out.push_back({c.x, c.y});
        return out;
    };
    const std::vector<VehicleEnum> kinds{
        VehicleEnum::VAN,   VehicleEnum::TRUCK, VehicleEnum::FAST_CAR, VehicleEnum::RAFT,  VehicleEnum::YACHT,
        VehicleEnum::CARGO, VehicleEnum::DRONE, VehicleEnum::BIPLANE,  VehicleEnum::PLANE, VehicleEnum::JET};
    // The empty entry is a vehicle without a quality; time per pixel is looked up by quality, so
    // each is checked.
    const std::vector<std::optional<QualityEnum>> qualities{std::nullopt, QualityEnum::BRONZE, QualityEnum::SILVER,
                                                            QualityEnum::GOLD};
    nlohmann::json routes = nlohmann::json::array();
    std::size_t reachable = 0, unreachable = 0;
    for (int i = 0; i < 200; ++i) {
        // Every fourth pair is at sea, 50 of the 200. Both ends come from one pool, so a naval
        // route never starts or ends on land.
        const bool naval = i % 4 == 3;
        const std::vector<sf::Vector2i>& pool = naval ? seas : lands;
        const sf::Vector2i start = pool[gen.next() % pool.size()];
        const sf::Vector2i goal = pool[gen.next() % pool.size()];
        const VehicleBaseEnum base = naval ? VehicleBaseEnum::NAVAL : VehicleBaseEnum::LAND;
        // An empty path means no route. It is still written to the file, so that the Python check
        // can confirm that none exists.
        const std::vector<sf::Vector2i> path = m.map.getIndexPath(start, goal, base);
        nlohmann::json coordinates = nlohmann::json::array();
        for (const sf::Vector2i c : path)
            coordinates.push_back({c.x, c.y});
        routes.push_back({{"start", {start.x, start.y}},
                          {"goal", {goal.x, goal.y}},
                          {"base", naval ? "NAVAL" : "LAND"},
                          {"path", coordinates}});
        (path.empty() ? unreachable : reachable) += 1;
        for (const VehicleEnum kind : kinds) {
            const auto type = DataLoader::getVehicleType(kind);
            // Aircraft are tried on both land and sea pairs, while other vehicles are tried only
            // where their base fits the pair.
            const bool aerial = type->getBaseEnum() == VehicleBaseEnum::AERIAL;
            if (!aerial && type->getBaseEnum() != base)
                continue;
            for (const auto& quality : qualities) {
                const auto [route, time] = m.map.getIndexPathAndTime(start, goal, vehicleItem(kind, quality));
                // Fewer than two lands means no route, or a start equal to the goal, so there is
                // no step to check.
                if (route.size() < 2)
                    continue;
                EXPECT_TRUE(server::worldmap::isDrivableRoute(coos(route), {start.x, start.y}, {goal.x, goal.y},
                                                              type->getBaseEnum(), biomeOf))
                    << i << " " << type->getName().toAnsiString();
                // Compared as whole microseconds, so client and server must agree exactly and not
                // just closely.
                EXPECT_EQ(time.asMicroseconds(),
                          server::worldmap::travelTime(coos(route), type->getTimePerPxl(quality)).asMicroseconds())
                    << i << " " << type->getName().toAnsiString();
            }
        }
    }
    // The seas and the island leave some pairs without a route.
    EXPECT_GT(reachable, 100u);
    // Both counts guard the test itself: without them a map with no routes, or with no gaps, would
    // leave part of the rules untried.
    EXPECT_GT(unreachable, 0u);

    // The biomes go into the same file as the routes, so that costs can be recomputed from it
    // alone.
    nlohmann::json biomes = nlohmann::json::array();
    for (const auto& land : world["lands"])
        biomes.push_back({land["coo"], land["stats"]["biome"]});
    const std::filesystem::path dir = build_paths::binaryDir() / "test-output" / "worldmap";
    // Opening an output file does not create its folders, so they are made first.
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "routes.json");
    out << nlohmann::json{{"lands", biomes}, {"routes", routes}}.dump();
    ASSERT_TRUE(out.good());
}

} // namespace
