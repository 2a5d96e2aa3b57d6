/*
 * Checks that BiomeEnum is read from JSON by name and that toString refuses a value outside the
 * enum.
 */
#include "WorldMap/Biome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

TEST(BiomeNames, ReadByNameWithOceanForUnknowns) {
    EXPECT_EQ(nlohmann::json("ConiferusForest").get<BiomeEnum>(), BiomeEnum::ConiferusForest);
    // Names must match letter for letter; one added letter, or a number, gives Ocean without an
    // error.
    EXPECT_EQ(nlohmann::json("ConiferousForest").get<BiomeEnum>(), BiomeEnum::Ocean);
    EXPECT_EQ(nlohmann::json(9).get<BiomeEnum>(), BiomeEnum::Ocean);
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ(nlohmann::json(toString(static_cast<BiomeEnum>(v))).get<BiomeEnum>(), static_cast<BiomeEnum>(v));
    EXPECT_EQ(toString(BiomeEnum::Mountain), "Mountain");
    try {
        toString(static_cast<BiomeEnum>(10));
        ADD_FAILURE() << "no error for 10";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't parse toString BiomeEnum");
    }
}

} // namespace
