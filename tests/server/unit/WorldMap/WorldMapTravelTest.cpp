/*
 * Checks how long a trip over the world map takes and which routes a vehicle may use. The first
 * two tests compare travelTime with distances worked out by hand, then with the time per pixel of
 * kinds from the server's item list at different qualities. The last one runs isDrivableRoute over
 * a table of paths, with fixedBiome as a small fixed world.
 */
#include "server/WorldMap/Travel.hpp"

#include "server/Data/ItemList.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace server::worldmap {
namespace {

using world::Coo;

TEST(WorldMapTravel, NeighbourCentresAreSixtyFourRootThreeApart) {
    // At one second per pixel the result in seconds equals the distance in pixels. One step is 64
    // times 1.732, about 110.85, so the path of two steps takes about 221.70 s.
    const double step = 64.0 * std::sqrt(3.0);
    EXPECT_NEAR(travelTime({{0, 0}, {1, 0}, {2, 0}}, sf::seconds(1)).asSeconds(), 2 * step, 1e-3);
    EXPECT_NEAR(travelTime({{0, 0}, {1, -1}}, sf::seconds(1)).asSeconds(), step, 1e-3);
    EXPECT_NEAR(travelTime({{0, 0}, {0, 1}}, sf::seconds(1)).asSeconds(), step, 1e-3);
    EXPECT_EQ(travelTime({{0, 0}}, sf::seconds(1)), sf::Time::Zero);
    EXPECT_EQ(travelTime({{0, 0}, {0, 0}}, sf::seconds(1)), sf::Time::Zero);
    // An aerial jump is the straight line between the two centres.
    EXPECT_NEAR(travelTime({{0, 0}, {3, 0}}, sf::seconds(1)).asSeconds(), 3 * step, 1e-3);
}

TEST(WorldMapTravel, QualityShortensTheTimeOfEveryKind) {
    const std::string file = (build_paths::sourceDir() / "server/data/item_types.json").string();
    data::buildCatalogue(data::ItemList::load(file), file);
    const std::vector<Coo> path{{0, 0}, {1, 0}, {2, 0}};
    struct Case {
        std::optional<std::string> quality;
        double divisor;
    };
    for (const char* id : {"VAN", "RAFT", "JET"}) {
        auto kind = vehicleKindOf(id);
        ASSERT_TRUE(kind) << id;
        // The time without a quality is the base for the three others: a plain 10,000,000
        // microseconds must become 8,000,000 with BRONZE, give or take 200.
        const double plain = double(travelTime(path, kind->getTimePerPxl(std::nullopt)).asMicroseconds());
        for (const Case& c : {Case{"BRONZE", 1.25}, Case{"SILVER", 1.5}, Case{"GOLD", 2.0}}) {
            const double t = double(travelTime(path, kind->getTimePerPxl(qualityOf(c.quality))).asMicroseconds());
            // Single precision throughout, as the client computes it: a few parts in 100,000.
            EXPECT_NEAR(t, plain / c.divisor, plain * 2e-5) << id << " " << *c.quality;
        }
    }
    EXPECT_FALSE(vehicleKindOf("IRON_PLATE"));
}

// A line of Grassland (0..2, 0), a gap at (3, 0), Grassland (4, 0), an Ocean strip (0..2, 1).
std::optional<std::string> fixedBiome(Coo c) {
    static const std::map<Coo, std::string> lands = {
        {{0, 0}, "Grassland"}, {{1, 0}, "Grassland"}, {{2, 0}, "Grassland"}, {{4, 0}, "Grassland"},
        {{0, 1}, "Ocean"},     {{1, 1}, "Ocean"},     {{2, 1}, "Ocean"}};
    auto it = lands.find(c);
    return it == lands.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// start and goal are separate from path, so a case can hold a path whose ends differ from the ones
// asked for.
struct RouteCase {
    const char* name;
    std::vector<Coo> path;
    Coo start, goal;
    VehicleBaseEnum base;
    bool ok;
};

// GoogleTest finds this function through the namespace of RouteCase, so it must stay beside the
// type. Failures then show the case's name.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldMapRoutesRules : public ::testing::TestWithParam<RouteCase> {};

TEST_P(WorldMapRoutesRules, DrivableOnlyOnItsBase) {
    const auto& c = GetParam();
    EXPECT_EQ(isDrivableRoute(c.path, c.start, c.goal, c.base, fixedBiome), c.ok);
}

using B = VehicleBaseEnum;
// LandThroughOcean moves between neighbours only, since (0, 1) to (1, 0) is the offset (1, -1), so
// the Ocean cell alone rules it out. LandThroughGap likewise fails only on (3, 0), which has no
// biome. The aerial cases accept two points that both have a biome, whatever lies between them.
INSTANTIATE_TEST_SUITE_P(
    Paths, WorldMapRoutesRules,
    ::testing::Values(RouteCase{"LandLine", {{0, 0}, {1, 0}, {2, 0}}, {0, 0}, {2, 0}, B::LAND, true},
                      RouteCase{"LandOnePoint", {{0, 0}}, {0, 0}, {0, 0}, B::LAND, false},
                      RouteCase{"LandSkipsALand", {{0, 0}, {2, 0}}, {0, 0}, {2, 0}, B::LAND, false},
                      RouteCase{"LandWrongStart", {{1, 0}, {2, 0}}, {0, 0}, {2, 0}, B::LAND, false},
                      RouteCase{"LandWrongEnd", {{0, 0}, {1, 0}}, {0, 0}, {2, 0}, B::LAND, false},
                      RouteCase{"LandThroughOcean", {{0, 0}, {0, 1}, {1, 0}}, {0, 0}, {1, 0}, B::LAND, false},
                      RouteCase{"LandThroughGap", {{2, 0}, {3, 0}, {4, 0}}, {2, 0}, {4, 0}, B::LAND, false},
                      RouteCase{"NavalStrip", {{0, 1}, {1, 1}, {2, 1}}, {0, 1}, {2, 1}, B::NAVAL, true},
                      RouteCase{"NavalOnLand", {{0, 0}, {1, 0}}, {0, 0}, {1, 0}, B::NAVAL, false},
                      RouteCase{"AerialOverTheGap", {{0, 0}, {4, 0}}, {0, 0}, {4, 0}, B::AERIAL, true},
                      RouteCase{"AerialOverOcean", {{0, 1}, {2, 0}}, {0, 1}, {2, 0}, B::AERIAL, true},
                      RouteCase{"AerialThreePoints", {{0, 0}, {1, 0}, {2, 0}}, {0, 0}, {2, 0}, B::AERIAL, false},
                      RouteCase{"AerialToNowhere", {{0, 0}, {3, 0}}, {0, 0}, {3, 0}, B::AERIAL, false}));

} // namespace
} // namespace server::worldmap
