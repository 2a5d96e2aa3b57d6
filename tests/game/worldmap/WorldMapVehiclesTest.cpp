/*
 * Builds vehicles with a chosen server time, start and end, and checks where each stands on its
 * route, how its sprite is turned and when it counts as finished. The times are plain arguments,
 * so no test waits: one update with a long step takes the place of a running clock. The last test
 * hands vehicles to the map and follows its selected index while finished ones are erased. Each
 * vehicle is given a reference to the map it is drawn on, so the loaded map is made first and
 * outlives the vehicles in each test.
 */
#include "WorldMapTestSupport.hpp"

#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace worldmap_test;

// The route must hold at least one land, since its first and last entries become the start and end
// tiles. The server's time, the start and the end are passed on unchanged.
Vehicle vehicleOn(WorldMap& map, std::vector<sf::Vector2i> route, sf::Time now, sf::Time start, sf::Time end,
                  std::optional<DyeEnum> dye = {}) {
    // Only the way out is given here. The vehicle adds the way back itself: three lands become
    // five points, two lands become three.
    PosPath centres;
    for (const sf::Vector2i coo : route)
        centres.push_back(hex::landCentre(coo));
    return Vehicle(std::ref(map), "owner", route.front(), route.back(), now, start, end, false,
                   ItemStack(vehicleItem(VehicleEnum::VAN, std::nullopt, dye), 1), centres);
}

float distance(sf::Vector2f a, sf::Vector2f b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Progress is the share of the round trip already gone: 2.5 s of 10 s is 0.25. The five points
// make four equal segments, so 0.25 ends on the middle land, 0.5 on the destination, and 0.7 is
// 2.8 segments, 0.8 of the first segment back.
TEST(Vehicles, TheJourneyGoesOutAndBackAlongTheRoute) {
    LoadedMap m(rowWorld());
    const sf::Vector2f p0 = hex::landCentre({0, 0});
    const sf::Vector2f p1 = hex::landCentre({1, 0});
    const sf::Vector2f p2 = hex::landCentre({2, 0});
    // The field `next` indexes the five-point round trip. A vehicle standing exactly on a point
    // has already passed it: on the middle land, point 1, the next one is 2.
    struct Row {
        const char* name;
        sf::Time now;
        sf::Vector2f position;
        float rotation;
        bool mirrored;
        unsigned int next;
        float progress;
    };
    const Row rows[] = {
        {"at the start", sf::seconds(0), p0, 0.f, false, 1, 0.f},
        {"a quarter, on the middle land", sf::seconds(2.5f), p1, 0.f, false, 2, 0.25f},
        {"half way, on the destination facing back", sf::seconds(5), p2, 180.f, true, 3, 0.5f},
        {"seven tenths, coming back", sf::seconds(7.f), p2 + 0.8f * (p1 - p2), 180.f, true, 3, 0.7f},
        {"before its start, on the first segment's line", sf::seconds(-2.5f), p0 - (p1 - p0), 0.f, false, 1, -0.25f},
    };
    for (const Row& row : rows) {
        const Vehicle v = vehicleOn(m.map, {{0, 0}, {1, 0}, {2, 0}}, row.now, sf::Time::Zero, sf::seconds(10));
        EXPECT_EQ(v.getPath().size(), 5u) << row.name;
        EXPECT_LT(distance(v.getSprite().getPosition(), row.position), 0.01f) << row.name;
        // SFML gives rotations from 0 up to 360 degrees, so a negative expected angle has to be
        // turned into that range before comparing.
        EXPECT_NEAR(v.getSprite().getRotation(), row.rotation < 0.f ? row.rotation + 360.f : row.rotation, 1e-3)
            << row.name;
        // Turned by 180 degrees the picture would be upside down. Flipping it on y alone sets it
        // upright again, and the x scale stays positive.
        EXPECT_EQ(v.getSprite().getScale().y < 0.f, row.mirrored) << row.name;
        EXPECT_GT(v.getSprite().getScale().x, 0.f) << row.name;
        EXPECT_EQ(v.getIndexNextPosPath(), row.next) << row.name;
        EXPECT_FLOAT_EQ(v.getProgress(), row.progress) << row.name;
        EXPECT_FALSE(v.isToRemove()) << row.name;
    }
    // The sprite is the kind's 75 map pixels wide.
    const Vehicle v = vehicleOn(m.map, {{0, 0}, {1, 0}}, sf::Time::Zero, sf::Time::Zero, sf::seconds(10));
    // The vehicle heads along the row with a rotation of 0, so the box around the sprite is as
    // wide as the sprite itself.
    EXPECT_NEAR(v.getSprite().getGlobalBounds().width, 75.f, 1e-3);
    EXPECT_EQ(v.getPath().size(), 3u);
    EXPECT_TRUE(v.mouseIsOn(v.getSprite().getPosition()));
}

// The difference between the lowest and highest time does not fit in a signed 64-bit number, so
// progress can't come from a plain subtraction of the raw values.
TEST(Vehicles, TimesAtTheEndsOfTheRangeStillPlaceTheVehicle) {
    LoadedMap m(rowWorld());
    constexpr sf::Int64 kMin = std::numeric_limits<sf::Int64>::min();
    constexpr sf::Int64 kMax = std::numeric_limits<sf::Int64>::max();
    // Each row is half way by arithmetic: from kMin to 0, the time kMin / 2 has half of the range
    // behind it; from kMax / 2 to kMax, three quarters of kMax is the middle.
    const struct {
        const char* name;
        sf::Int64 now, start, end;
        float progress;
    } rows[] = {
        {"the whole range, half way", 0, kMin, kMax, 0.5f},
        {"started at the lowest time, half way", kMin / 2, kMin, 0, 0.5f},
        {"ending at the highest time, half way", kMax / 4 * 3, kMax / 2, kMax, 0.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Vehicle v = vehicleOn(m.map, {{0, 0}, {1, 0}}, sf::microseconds(row.now), sf::microseconds(row.start),
                              sf::microseconds(row.end));
        EXPECT_NEAR(v.getProgress(), row.progress, 1e-3f);
        EXPECT_TRUE(std::isfinite(v.getSprite().getPosition().x));
    }
    // A server time at the top of the range stays there as the clock runs.
    Vehicle late = vehicleOn(m.map, {{0, 0}, {1, 0}}, sf::microseconds(kMax - 10), sf::microseconds(kMax - 1000),
                             sf::microseconds(kMax));
    // Only 10 microseconds are left before the highest time and the step is a million. A clock
    // that wrapped round would fall below the start, and the vehicle would not be removed.
    late.updateUPS(sf::seconds(1));
    EXPECT_TRUE(late.isToRemove());
}

TEST(Vehicles, AStraightUpOrDownHeadingIsMirroredAndAStepAdvancesTwentyMilliseconds) {
    LoadedMap m(rowWorld());
    // (0, 0) to (1, -2) points straight up: -90 degrees.
    Vehicle v = vehicleOn(m.map, {{0, 0}, {1, -2}}, sf::seconds(1), sf::Time::Zero, sf::seconds(10));
    // The exact vertical counts as facing back, so the limit of the mirrored range includes -90
    // degrees.
    EXPECT_LT(v.getSprite().getScale().y, 0.f);
    // Progress exactly 0.5 after one step from just before half way.
    Vehicle w = vehicleOn(m.map, {{0, 0}, {1, 0}}, sf::milliseconds(4980), sf::Time::Zero, sf::seconds(10));
    // 4980 ms and 20 ms make 5000 of 10000, which a float holds exactly, so the comparison below
    // needs no tolerance.
    w.updateUPS(sf::milliseconds(20));
    EXPECT_EQ(w.getProgress(), 0.5f);
    EXPECT_LT(distance(w.getSprite().getPosition(), hex::landCentre({1, 0})), 0.01f);
    // This brings the clock to 9980 ms, one step before the end. The next 20 ms reach the end
    // itself, which is already enough for removal.
    w.updateUPS(sf::seconds(5) - sf::milliseconds(20));
    EXPECT_FALSE(w.isToRemove());
    w.updateUPS(sf::milliseconds(20));
    EXPECT_TRUE(w.isToRemove());
}

// Erasing a vehicle before the selected one lowers the index by one, erasing the selected one
// clears it, and erasing a later one leaves it. With index 2 and vehicles 0, 1 and 3 ending, two
// go before it, so it becomes 0.
TEST(Vehicles, ErasingShiftsOrClearsTheSelectedIndex) {
    struct Case {
        const char* name;
        std::size_t selected;
        std::vector<bool> ending;
        std::optional<std::size_t> after;
        std::size_t left;
    };
    const Case cases[] = {
        {"before the selected", 2, {true, false, false, false}, 1, 3},
        {"the selected", 1, {false, true, false}, std::nullopt, 2},
        {"after the selected", 0, {false, false, true}, 0, 2},
        {"the last, selected", 2, {false, false, true}, std::nullopt, 2},
        {"two before and the last", 2, {true, true, false, true}, 0, 1},
        {"all", 0, {true, true}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        LoadedMap m(rowWorld());
        // An ending vehicle is added exactly at its end time, 5 s, so the single update below
        // removes it. The others run until 60 s.
        for (const bool ends : c.ending)
            m.map.addVehicle(vehicleOn(m.map, {{0, 0}, {1, 0}}, sf::seconds(5),
                                       ends ? sf::seconds(-10) : sf::Time::Zero, sf::seconds(ends ? 5 : 60)));
        m.map.selectVehicle(c.selected);
        const Vehicle* kept = c.after ? &m.map.getVehicles()[c.selected] : nullptr;
        // The start time is copied before the update, because erasing moves the remaining vehicles
        // and the pointer would no longer name the same one.
        const sf::Time keptStart = kept ? kept->getTimeStart() : sf::Time::Zero;
        m.map.updateUPS();
        EXPECT_EQ(m.map.getVehicles().size(), c.left) << c.name;
        EXPECT_EQ(m.map.getSelectedVehicle(), c.after) << c.name;
        if (c.after) {
            ASSERT_LT(*c.after, m.map.getVehicles().size()) << c.name;
            EXPECT_EQ(m.map.getVehicles()[*c.after].getTimeStart(), keptStart) << c.name;
        }
    }
}

} // namespace
