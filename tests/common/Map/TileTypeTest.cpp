/*
 * Checks that the ground kinds 0 to 5 survive a trip through JSON and that unknown values fall
 * back to water.
 */
#include "Map/TileType.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(GroundNames, EveryKindRoundTripsAndUnknownsReadAsWater) {
    for (int v = 0; v < 6; ++v) {
        const auto e = static_cast<TileEnum>(v);
        EXPECT_EQ(nlohmann::json(e).get<TileEnum>(), e);
    }
    EXPECT_EQ(nlohmann::json("Sand").get<TileEnum>(), TileEnum::SAND);
    // Names must match exactly, including case and trailing spaces.
    for (const char* text : {R"("sand")", "4", "null", R"("Sand ")"})
        EXPECT_EQ(nlohmann::json::parse(text).get<TileEnum>(), TileEnum::WATER) << text;
    EXPECT_EQ(nlohmann::json(static_cast<TileEnum>(9)).dump(), R"("Water")");
}

} // namespace
