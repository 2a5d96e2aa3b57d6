/*
 * Fixes the geometry of the hex map: land centres, the order and distance of the six neighbours,
 * and the travel time along a PosPath through such centres.
 */
#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HexGeometry, CentresArePinnedAndNeighboursEquallyFar) {
    struct Row {
        sf::Vector2i coo;
        sf::Vector2f centre;
    };
    // Bit-exact: the server recomputes these, so any change of formula or precision shows here.
    const Row rows[] = {
        {{0, 0}, {0.f, 0.f}},
        {{1, 0}, {110.85125168440814f, 0.f}},
        {{0, 1}, {55.42562584220407f, 96.f}},
        {{-3, 2}, {-221.7025033688163f, 192.f}},
        {{7, -7}, {387.9793808954285f, -672.f}},
    };
    // The rows follow x = 64 * sqrt(3) * (coo.x + coo.y / 2) and y = 96 * coo.y, so {-3, 2} gives
    // -2 * 110.85 = -221.70 and 192.
    for (const auto& row : rows) {
        const sf::Vector2f c = hex::landCentre(row.coo);
        EXPECT_EQ(c.x, row.centre.x) << row.coo.x << "," << row.coo.y;
        EXPECT_EQ(c.y, row.centre.y) << row.coo.x << "," << row.coo.y;
    }
    // The order is fixed too, since each offset is compared at its index.
    const sf::Vector2i expected[] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}};
    ASSERT_EQ(hex::neighbourOffsets.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(hex::neighbourOffsets[i], expected[i]) << i;
        const sf::Vector2f d = hex::landCentre(hex::neighbourOffsets[i]);
        EXPECT_NEAR(std::hypot(d.x, d.y), 64.0 * std::sqrt(3.0), 1e-4) << i;
    }
}

TEST(HexGeometry, TravelTimeIsTheSinglePrecisionLengthTimesTheTimePerPixel) {
    const PosPath three{hex::landCentre({0, 0}), hex::landCentre({1, 0}), hex::landCentre({2, 0})};
    const sf::Time perPixel = sf::milliseconds(10);
    // Two steps of about 110.85 make 221.7025 pixels, which at 10 ms each take 2217025 whole
    // microseconds.
    const float length = three.getTotalDistance({1.f, 1.f});
    EXPECT_NEAR(length, 221.70250336881628, 1e-4);
    EXPECT_EQ(hex::travelTime(three, perPixel), sf::microseconds((perPixel * length).asMicroseconds()));
    EXPECT_EQ(hex::travelTime(three, perPixel).asMicroseconds(), 2217025);
    // With fewer than two points there is no distance, so the time is zero.
    EXPECT_EQ(hex::travelTime(PosPath{hex::landCentre({0, 0})}, perPixel), sf::Time::Zero);
    EXPECT_EQ(hex::travelTime(PosPath{}, perPixel), sf::Time::Zero);
}

} // namespace
