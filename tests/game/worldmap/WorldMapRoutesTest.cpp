/*
 * Checks the routes and travel times the map gives land, sea and air vehicles, and the choice of
 * the best starting land built on them. The map turns a start, a goal and an item into a path and
 * a time; bestLand asks such a function for each candidate and keeps the quickest usable answer.
 * It is tested first with canned replies, then with the map's real routes.
 */
#include "WorldMapTestSupport.hpp"

#include "WorldMap/BestLand.hpp"
#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace worldmap_test;
using Route = std::vector<sf::Vector2i>;

// Grassland row (0..2, 0), a Grassland at (1, -1), an Ocean pair (0, 1), (1, 1) and an Ocean at (5, 0)
// joined to them only through land.
nlohmann::json routeWorld() {
    // The lands (3, 0) and (4, 0) continue the row, so the only neighbour of the Ocean at (5, 0)
    // is a Grassland. The Desert at (-1, 1) gives the air route a start on the far side.
    return worldOf({{0, 0, "Grassland"},
                    {1, 0, "Grassland"},
                    {2, 0, "Grassland"},
                    {1, -1, "Grassland"},
                    {0, 1, "Ocean"},
                    {1, 1, "Ocean"},
                    {3, 0, "Grassland"},
                    {4, 0, "Grassland"},
                    {5, 0, "Ocean"},
                    {-1, 1, "Desert"}});
}

TEST(WorldMapRoutes, TheResultsTableOfEachBase) {
    LoadedMap m(routeWorld());
    ASSERT_TRUE(m.loaded);
    const ItemTypeMetaData van = vehicleItem(VehicleEnum::VAN);
    const ItemTypeMetaData raft = vehicleItem(VehicleEnum::RAFT);
    const ItemTypeMetaData drone = vehicleItem(VehicleEnum::DRONE);
    // Distance between the centres of adjacent lands: 64 * 1.732 = 110.85 map pixels.
    const float step = static_cast<float>(64.0 * std::sqrt(3.0));
    struct Row {
        const char* name;
        sf::Vector2i start, goal;
        const ItemTypeMetaData* item;
        Route route;
    };
    // An empty route means unreachable. For land vehicles, an equal start and goal give a single
    // point even where there is no land, as at (9, 9). The air vehicle ignores the graphs and
    // returns just its two ends, so staying in place gives the same point twice.
    const Row rows[] = {
        {"land, two steps", {0, 0}, {2, 0}, &van, {{0, 0}, {1, 0}, {2, 0}}},
        {"land, the diagonal step", {0, 0}, {1, -1}, &van, {{0, 0}, {1, -1}}},
        {"land to sea", {0, 0}, {0, 1}, &van, {}},
        {"land, same land", {2, 0}, {2, 0}, &van, {{2, 0}}},
        {"land, same non-land", {9, 9}, {9, 9}, &van, {{9, 9}}},
        {"land, start no vertex", {9, 9}, {0, 0}, &van, {}},
        {"land, goal no land", {0, 0}, {9, 9}, &van, {}},
        {"sea, adjacent", {0, 1}, {1, 1}, &raft, {{0, 1}, {1, 1}}},
        {"sea, cut off by land", {0, 1}, {5, 0}, &raft, {}},
        {"air, over the sea", {-1, 1}, {5, 0}, &drone, {{-1, 1}, {5, 0}}},
        {"air, same land", {0, 0}, {0, 0}, &drone, {{0, 0}, {0, 0}}},
    };
    for (const Row& row : rows) {
        const auto [route, time] = m.map.getIndexPathAndTime(row.start, row.goal, *row.item);
        EXPECT_EQ(route, row.route) << row.name;
        PosPath centres;
        for (const sf::Vector2i coo : row.route)
            centres.push_back(hex::landCentre(coo));
        const auto type = DataLoader::tryGetVehicleTypeFromItemType(row.item->getIT());
        // The expected time is computed from the table's route, not the returned one. The type
        // pointer is dereferenced unchecked, so each row's item must be a vehicle.
        EXPECT_EQ(time, hex::travelTime(centres, type->getTimePerPxl(std::nullopt))) << row.name;
        // The time is zero exactly when nothing is travelled. The second condition is needed for
        // the air route from (0, 0) to itself, which has two points but no length.
        EXPECT_EQ(time == sf::Time::Zero, row.route.size() < 2 || row.start == row.goal) << row.name;
    }
    const auto [route, time] = m.map.getIndexPathAndTime({0, 0}, {2, 0}, van);
    PosPath centres{hex::landCentre({0, 0}), hex::landCentre({1, 0}), hex::landCentre({2, 0})};
    EXPECT_NEAR(centres.getTotalDistance({1.f, 1.f}), 221.70, 0.005);
    EXPECT_NEAR(centres.getTotalDistance({1.f, 1.f}), 2.f * step, 1e-3);
    // 2000 ms per map pixel.
    EXPECT_EQ(time.asMicroseconds(), (sf::milliseconds(2000) * centres.getTotalDistance({1.f, 1.f})).asMicroseconds());
}

TEST(WorldMapRoutes, AnItemThatIsNoVehicleHasNoRouteAndQualityDividesTheTime) {
    LoadedMap m(routeWorld());
    // A skin is a valid item type without a vehicle type, so the result must be an empty route and
    // zero time rather than a failure.
    const auto skin = DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD);
    ASSERT_NE(skin, nullptr);
    const auto none = m.map.getIndexPathAndTime({0, 0}, {2, 0}, ItemTypeMetaData(skin));
    EXPECT_TRUE(none.first.empty());
    EXPECT_EQ(none.second, sf::Time::Zero);

    // Single precision: GOLD halves exactly up to the truncation, the others within a part in a million.
    const sf::Time base = m.map.getIndexPathAndTime({0, 0}, {4, 0}, vehicleItem(VehicleEnum::VAN)).second;
    const struct {
        QualityEnum quality;
        double divisor;
        double tolerance;
    } rows[] = {{QualityEnum::BRONZE, 1.25, 1e-6}, {QualityEnum::SILVER, 1.5, 1e-6}, {QualityEnum::GOLD, 2.0, 0.0}};
    for (const auto& row : rows) {
        const sf::Time t = m.map.getIndexPathAndTime({0, 0}, {4, 0}, vehicleItem(VehicleEnum::VAN, row.quality)).second;
        const double expected = static_cast<double>(base.asMicroseconds()) / row.divisor;
        // Four steps take about 886.8 seconds. BRONZE gives 886.8 / 1.25 = 709.4 seconds with
        // about 709 microseconds of tolerance; GOLD has a relative tolerance of 0 and falls back
        // to the floor of one microsecond.
        EXPECT_NEAR(static_cast<double>(t.asMicroseconds()), expected, std::max(1.0, expected * row.tolerance))
            << static_cast<int>(row.quality);
    }
}

TEST(BestLand, KeepsTheFirstStrictlySmallestTimeOfARealRoute) {
    using Reply = std::pair<Route, sf::Time>;
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::optional<std::size_t> chosen;
    };
    const Route two{{0, 0}, {1, 0}};
    const Route one{{0, 0}};
    // Unusable routes carry a zero time, so comparing times alone would let them win; they have to
    // be skipped by their length.
    const Case cases[] = {
        {"smallest wins", {{two, sf::seconds(5)}, {two, sf::seconds(3)}, {two, sf::seconds(4)}}, 1},
        {"a tie keeps the first", {{two, sf::seconds(3)}, {two, sf::seconds(3)}}, 0},
        {"a one-point route is skipped", {{one, sf::Time::Zero}, {two, sf::seconds(9)}}, 1},
        {"an empty route is skipped", {{{}, sf::Time::Zero}, {two, sf::seconds(9)}}, 1},
        {"no usable land", {{one, sf::Time::Zero}, {{}, sf::Time::Zero}}, std::nullopt},
        {"no land", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<sf::Vector2i, gui::String>> lands;
        // Each land's x is its index, which lets the callback find its canned reply and the checks
        // turn the chosen index back into a land.
        for (std::size_t i = 0; i < c.replies.size(); ++i)
            lands.emplace_back(sf::Vector2i(static_cast<int>(i), 7), gui::String("land"));
        std::vector<sf::Vector2i> asked;
        const auto best = bestLand(lands, [&](sf::Vector2i start) {
            asked.push_back(start);
            return c.replies[static_cast<std::size_t>(start.x)];
        });
        // Every land is asked once, even after a usable route has been found, since a later one
        // may be quicker.
        EXPECT_EQ(asked.size(), c.replies.size()) << c.name;
        // This has to stop the test on a mismatch: the code below dereferences both optionals once
        // best is set.
        ASSERT_EQ(best.has_value(), c.chosen.has_value()) << c.name;
        if (!best)
            continue;
        EXPECT_EQ(best->land, sf::Vector2i(static_cast<int>(*c.chosen), 7)) << c.name;
        EXPECT_EQ(best->path, c.replies[*c.chosen].first) << c.name;
        EXPECT_EQ(best->oneWay, c.replies[*c.chosen].second) << c.name;
    }
}

TEST(BestLand, OverTheMapsRoutesPicksTheNearestOwnLand) {
    LoadedMap m(routeWorld());
    // To reach (4, 0), the van needs four steps from (0, 0), one from (3, 0) and two from (2, 0).
    // From the Ocean at (0, 1) it has no route, and that zero time must not win.
    const std::vector<std::pair<sf::Vector2i, gui::String>> lands{
        {{0, 0}, "far"}, {{0, 1}, "sea"}, {{3, 0}, "near"}, {{2, 0}, "nearer"}};
    const ItemTypeMetaData van = vehicleItem(VehicleEnum::VAN);
    const auto best = bestLand(lands, [&](sf::Vector2i start) {
        return m.map.getIndexPathAndTime(start, {4, 0}, van);
    });
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->land, sf::Vector2i(3, 0));
    EXPECT_EQ(best->path, (Route{{3, 0}, {4, 0}}));
}

} // namespace
