// The market's choice of the land a delivery leaves from, over a loaded world and the player's lands as the server
// lists them: the world map's rule asked with the seller's land as goal, the vehicle as given.
#include "../worldmap/WorldMapTestSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace worldmap_test;

constexpr const char* kOwnLands = R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"},
    {"coo": [-3, 1], "name": null}, {"coo": [3, -1], "name": "East"}]})";

TEST(MarketBestLand, TheFastestOwnLandToTheSellerWithTheVehicleGiven) {
    client_support::ScriptedClient client;
    LoadedMap m(world_support::galleryWorld());
    ASSERT_TRUE(m.loaded);
    ASSERT_TRUE(fetchLands(m.map, client, kOwnLands));
    const ItemTypeMetaData van = vehicleItem(VehicleEnum::VAN);
    const ItemTypeMetaData goldVan = vehicleItem(VehicleEnum::VAN, QualityEnum::GOLD);
    const ItemTypeMetaData drone = vehicleItem(VehicleEnum::DRONE);

    struct Case {
        const char* name;
        sf::Vector2i seller;
        const ItemTypeMetaData* vehicle;
        std::optional<sf::Vector2i> land;
    };
    const Case cases[] = {
        {"next to the first land", {-4, 0}, &van, sf::Vector2i{-4, -1}},
        {"next to the last land", {4, 0}, &van, sf::Vector2i{3, -1}},
        {"a quality changes the time, not the land", {4, 0}, &goldVan, sf::Vector2i{3, -1}},
        {"the Ocean is no land route", {0, 2}, &van, std::nullopt},
        {"a drone flies over it", {0, 2}, &drone, sf::Vector2i{3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto best = MarketRules::bestLand(m.map, c.seller, *c.vehicle);
        ASSERT_EQ(best.has_value(), c.land.has_value());
        if (!best)
            continue;
        EXPECT_EQ(best->land, *c.land);
        // The route and time are the map's own for that land, running to the seller.
        const auto [path, time] = m.map.getIndexPathAndTime(*c.land, c.seller, *c.vehicle);
        EXPECT_EQ(best->path, path);
        EXPECT_EQ(best->oneWay, time);
        EXPECT_EQ(best->path.front(), *c.land);
        EXPECT_EQ(best->path.back(), c.seller);
        // No other own land is strictly faster.
        for (const auto& [land, name] : m.map.getAvailableLands()) {
            const auto [other, otherTime] = m.map.getIndexPathAndTime(land, c.seller, *c.vehicle);
            if (other.size() >= 2) {
                EXPECT_GE(otherTime, best->oneWay) << land.x << ", " << land.y;
            }
        }
    }
}

TEST(MarketBestLand, NoLandsGiveNoRoute) {
    client_support::ScriptedClient client;
    LoadedMap m(world_support::galleryWorld());
    ASSERT_TRUE(m.loaded);
    const ItemTypeMetaData van = vehicleItem(VehicleEnum::VAN);
    EXPECT_FALSE(MarketRules::bestLand(m.map, {-4, 0}, van).has_value());
    ASSERT_TRUE(fetchLands(m.map, client, R"({"main_land": [-4, -1], "lands": []})"));
    EXPECT_FALSE(MarketRules::bestLand(m.map, {-4, 0}, van).has_value());
}

} // namespace
