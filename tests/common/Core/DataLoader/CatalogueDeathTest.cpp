/*
 * Checks that three DataLoader getters, asked for an enumeration key while the catalogue is empty,
 * end the process with a message that quotes the failed contains check.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "DataEntity/EntityType.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Map/TileType.hpp"

#include <gtest/gtest.h>

namespace {

// Enumeration keys are always present after a load; asking an empty catalogue is a broken invariant.
TEST(CatalogueDeathTest, GettersOfAnEmptyCatalogueAssertWithTheExpression) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The clear runs inside the child process of the death test, so the catalogue of the test
    // program itself is not emptied.
    EXPECT_DEATH(
        {
            DataLoader::clear();
            DataLoader::getPresetEntityType(PresetEntity::CHEST);
        },
        "m_mapPresetEntityType\\.contains\\(presetEntity\\)");
    EXPECT_DEATH(
        {
            DataLoader::clear();
            DataLoader::getVehicleType(VehicleEnum::VAN);
        },
        "m_mapVehicleType\\.contains\\(vehicleTypeEnum\\)");
    EXPECT_DEATH(
        {
            DataLoader::clear();
            DataLoader::getTileType(TileEnum::SAND);
        },
        "m_mapTileType\\.contains\\(tileEnum\\)");
}

} // namespace
