/*
 * Pins the link between PresetEntity values and their JSON names in both directions, and the order
 * of the list meant for display. The values run from 0 to 31 and are walked as integers, so a new
 * kind means new bounds here. A conversion that fails throws std::invalid_argument and leaves its
 * target as it was.
 */
#include "DataEntity/EntityType.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <string>

namespace {

TEST(PresetEntityNames, EveryValueWritesItsNameAndReadsBack) {
    std::set<std::string> seen;
    for (std::int32_t v = 0; v < 32; ++v) {
        const auto e = static_cast<PresetEntity>(v);
        const nlohmann::json j = e;
        ASSERT_TRUE(j.is_string());
        // insert reports false for a name already seen, so two values sharing a name fail here.
        EXPECT_TRUE(seen.insert(j.get<std::string>()).second);
        EXPECT_EQ(j.get<PresetEntity>(), e);
    }
    EXPECT_EQ(nlohmann::json(PresetEntity::IRON).dump(), R"("IRON")");
    EXPECT_EQ(nlohmann::json(PresetEntity::UNDERGROUND_BELT).dump(), R"("UNDERGROUND_BELT")");
    EXPECT_EQ(nlohmann::json("IRON").get<PresetEntity>(), PresetEntity::IRON);
    EXPECT_EQ(static_cast<int>(PresetEntity::IRON), 23);
    EXPECT_EQ(static_cast<int>(PresetEntity::INSERTER), 19);
}

TEST(PresetEntityNames, ReadingRefusesAnythingButAnExactName) {
    // Near misses on purpose: 23 is IRON's own numeric value and is still refused, since only the
    // name counts.
    for (const char* text :
         {R"("IRON_ORE")", R"("iron")", R"(" IRON")", "23", "null", "true", R"(["IRON"])", R"({"IRON": 1})"}) {
        PresetEntity e = PresetEntity::CHEST;
        try {
            nlohmann::json::parse(text).get_to(e);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& err) {
            EXPECT_STREQ(err.what(), "Couldn't parse json to PresetEntity") << text;
        }
        EXPECT_EQ(e, PresetEntity::CHEST) << text;
    }
}

TEST(PresetEntityNames, WritingAValueOutsideTheTableThrows) {
    nlohmann::json j = "kept";
    EXPECT_THROW(to_json(j, static_cast<PresetEntity>(32)), std::invalid_argument);
    EXPECT_EQ(j, "kept");
}

TEST(PresetEntityNames, DisplayListPutsTheUndergroundBeltAfterThePetrolPump) {
    std::set<PresetEntity> unique(allPresetEntities.begin(), allPresetEntities.end());
    EXPECT_EQ(unique.size(), 32u);
    EXPECT_EQ(allPresetEntities[7], PresetEntity::PETROL_PUMP);
    EXPECT_EQ(allPresetEntities[8], PresetEntity::UNDERGROUND_BELT);
    EXPECT_EQ(allPresetEntities[9], PresetEntity::QUALITY_IMPROVER);
    // INSERTER has the value 19 but index 20, so a position in this list must not be cast to a
    // PresetEntity.
    EXPECT_EQ(allPresetEntities[20], PresetEntity::INSERTER);
    EXPECT_EQ(allPresetEntities[21], PresetEntity::TREE);
    EXPECT_EQ(allPresetEntities[31], PresetEntity::URANIUM);
}

} // namespace
