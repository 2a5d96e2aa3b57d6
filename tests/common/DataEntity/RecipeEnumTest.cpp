/*
 * Checks how three recipe enumerations are written to JSON as names and read back, and how the
 * lists used for display are ordered. The name tables are indexed by the enumerator's number, so
 * the round trip also proves that table order and enumeration order agree. Fixed name and number
 * pairs then catch a shift that would move both together. Failed conversions must throw
 * std::invalid_argument with a fixed text and leave their target as it was.
 */
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/RecipeEnum.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>

using nlohmann::json;

namespace {

// Only std::invalid_argument is caught. The JSON library's own type errors are of another class
// and would escape and fail the test, so a value of the wrong kind must be refused by the
// enumeration's reader itself.
template <class E> std::string errorOfRead(const json& j) {
    try {
        (void)j.get<E>();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no error";
}

// E and N are deduced from the table, so the loop follows the table's length. Entry i must hold
// the name of the enumerator numbered i.
template <class E, std::size_t N> void expectRoundTripOfEveryValue(const recipeNames::Table<E, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto e = static_cast<E>(i);
        const json j = e;
        // Must stop here on failure, because reading a non-string as std::string would throw. It
        // leaves only this helper, so the other tables are still checked.
        ASSERT_TRUE(j.is_string()) << i;
        EXPECT_EQ(j.get<std::string>(), table[i].second) << i;
        EXPECT_EQ(j.get<E>(), e) << i;
    }
}

} // namespace

TEST(RecipeEnumNames, EveryValueWritesItsOwnNameAndReadsBack) {
    expectRoundTripOfEveryValue(recipeEnumNames);
    expectRoundTripOfEveryValue(qualityRecipeEnumNames);
    expectRoundTripOfEveryValue(furnaceRecipeEnumNames);
}

TEST(RecipeEnumNames, NamesAreUniqueWithinEachEnumeration) {
    // Two values sharing a name would merge in the set and bring the count below the table's
    // length.
    const auto countDistinct = [](const auto& table) {
        std::set<std::string_view> names;
        for (const auto& [value, name] : table)
            names.insert(name);
        return names.size();
    };
    EXPECT_EQ(countDistinct(recipeEnumNames), 239u);
    EXPECT_EQ(countDistinct(qualityRecipeEnumNames), 29u);
    EXPECT_EQ(countDistinct(furnaceRecipeEnumNames), 11u);
}

// The round trip would still pass if an enumerator were inserted together with its name. These
// literal numbers would not, as every later value would move by one.
TEST(RecipeEnumNames, KnownNamesReadAsTheirNumbers) {
    struct Case {
        const char* name;
        unsigned int value;
    };
    // Several pairs sit where one run of names gives way to the next, such as 67 and 68 or 175 and
    // 176, so an entry added to or dropped from a run shows up at its edge.
    for (const Case& c :
         {Case{"DRONE", 0}, Case{"VESPERINE_DRESS", 67}, Case{"DYE_RED_DRONE", 68}, Case{"DYE_GLITCHY_WAREHOUSE", 175},
          Case{"SKIN_WOOD_CHEST", 176}, Case{"SKIN_WOOD_WATER_PUMP", 196}, Case{"SKIN_STONE_CARGO", 236},
          Case{"SKIN_ABANDONED_CARGO", 238}})
        EXPECT_EQ(static_cast<unsigned int>(json(c.name).get<RecipeEnum>()), c.value) << c.name;

    for (const Case& c : {Case{"MINERAL_DRILL", 0}, Case{"VEH_ASS", 5}, Case{"INSERTER", 11}, Case{"CHEST", 12},
                          Case{"VAN", 19}, Case{"CARGO", 24}, Case{"DRONE", 25}, Case{"JET", 28}})
        EXPECT_EQ(static_cast<unsigned int>(json(c.name).get<QualityRecipeEnum>()), c.value) << c.name;

    for (const Case& c : {Case{"CHARCOAL", 0}, Case{"ALU", 4}, Case{"STEEL", 10}})
        EXPECT_EQ(static_cast<unsigned int>(json(c.name).get<FurnaceRecipeEnum>()), c.value) << c.name;
}

// The same text is valid in several enumerations with unrelated numbers: INSERTER is 19 as a
// PresetEntity but 11 as a QualityRecipeEnum. The requested type alone decides, so a number must
// not be carried from one to another.
TEST(RecipeEnumNames, OneNameReadsByTheEnumerationExpected) {
    struct Case {
        const char* name;
        int presetEntity;
        unsigned int qualityRecipe;
    };
    for (const Case& c : {Case{"INSERTER", 19, 11}, Case{"VEH_ASS", 0, 5}, Case{"CHEST", 16, 12}}) {
        EXPECT_EQ(static_cast<int>(json(c.name).get<PresetEntity>()), c.presetEntity) << c.name;
        EXPECT_EQ(static_cast<unsigned int>(json(c.name).get<QualityRecipeEnum>()), c.qualityRecipe) << c.name;
    }
    EXPECT_EQ(static_cast<unsigned int>(json("GOLD").get<FurnaceRecipeEnum>()), 3u);
    EXPECT_EQ(static_cast<int>(json("GOLD").get<PresetEntity>()), 25);
}

TEST(RecipeEnumNames, RefusesAnythingButAnExactName) {
    // Matching is exact: other case, a trailing space or a mere prefix fails. The number 0 is
    // refused too, although it is DRONE's value, and so is a valid name wrapped in an array or
    // used as an object key.
    for (const json& j : {json("drone"), json("DRONE "), json("SKIN_WOOD"), json(0), json(nullptr), json(true),
                          json::array({"DRONE"}), json::object({{"DRONE", 1}})})
        EXPECT_EQ(errorOfRead<RecipeEnum>(j), "Couldn't parse json to RecipeEnum") << j.dump();
    for (const json& j : {json(nullptr), json("Inserter"), json(11)})
        EXPECT_EQ(errorOfRead<QualityRecipeEnum>(j), "Couldn't parse json to QualityRecipeEnum") << j.dump();
    // ALU is a valid name, but longer names starting with it are not, nor is its number 4.
    for (const json& j : {json("ALUMINIUM"), json("ALU_ORE"), json(4)})
        EXPECT_EQ(errorOfRead<FurnaceRecipeEnum>(j), "Couldn't parse json to FurnaceRecipeEnum") << j.dump();
}

TEST(RecipeEnumNames, FailedReadLeavesTheTargetUnchanged) {
    QualityRecipeEnum quality = QualityRecipeEnum::PAINTER;
    // from_json is called directly because get would return a new value and hide whether the
    // target had been touched.
    EXPECT_THROW(from_json(json(nullptr), quality), std::invalid_argument);
    EXPECT_EQ(quality, QualityRecipeEnum::PAINTER);

    RecipeEnum recipe = RecipeEnum::HAT;
    EXPECT_THROW(from_json(json("NOPE"), recipe), std::invalid_argument);
    EXPECT_EQ(recipe, RecipeEnum::HAT);
}

TEST(RecipeEnumNames, WritingAnUnknownNumberFailsAndLeavesTheNode) {
    json j = "kept";
    try {
        // Values run from 0 to 238, so 239 is the first number without a name. The writer must
        // reject it rather than index past the table.
        to_json(j, static_cast<RecipeEnum>(239));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Couldn't parse RecipeEnum to json");
    }
    EXPECT_EQ(j, "kept");
    // Likewise one past the last value of each enumeration, 28 and 10.
    EXPECT_THROW(to_json(j, static_cast<QualityRecipeEnum>(29)), std::invalid_argument);
    EXPECT_THROW(to_json(j, static_cast<FurnaceRecipeEnum>(11)), std::invalid_argument);
    EXPECT_EQ(j, "kept");
}

// The four warehouse dyes, 172 to 175, are left out, hence 239 - 4 = 235 entries. Being sorted
// does not exclude duplicates, but 235 entries that include all 235 expected values leave no room
// for any.
TEST(RecipeDisplayLists, AllRecipesSkipsOnlyTheWarehouseDyes) {
    ASSERT_EQ(allRecipes.size(), 235u);
    EXPECT_TRUE(std::is_sorted(allRecipes.begin(), allRecipes.end()));
    for (unsigned int v = 0; v < 239; ++v) {
        const bool listed =
            std::find(allRecipes.begin(), allRecipes.end(), static_cast<RecipeEnum>(v)) != allRecipes.end();
        EXPECT_EQ(listed, v < 172 || v > 175) << v;
    }
}

// The list follows the numbers except in positions 11 to 13, which hold 12, 13 and 11. Code must
// not use a position in this list as the enumerator's number.
TEST(RecipeDisplayLists, QualityListPutsTheInserterAfterChestAndBalancer) {
    std::set<QualityRecipeEnum> distinct(allQualityRecipes.begin(), allQualityRecipes.end());
    EXPECT_EQ(distinct.size(), 29u);
    EXPECT_EQ(allQualityRecipes[10], QualityRecipeEnum::QUALITY_IMPROVER);
    EXPECT_EQ(allQualityRecipes[11], QualityRecipeEnum::CHEST);
    EXPECT_EQ(allQualityRecipes[12], QualityRecipeEnum::BALANCER);
    EXPECT_EQ(allQualityRecipes[13], QualityRecipeEnum::INSERTER);
    EXPECT_EQ(allQualityRecipes[14], QualityRecipeEnum::WAREHOUSE);
    // Outside the three reordered positions, index and number must coincide.
    for (std::size_t i = 0; i < 29; ++i) {
        if (i < 11 || i > 13) {
            EXPECT_EQ(static_cast<std::size_t>(allQualityRecipes[i]), i);
        }
    }
}

TEST(RecipeDisplayLists, FurnaceListIsEveryValueInOrder) {
    ASSERT_EQ(allFurnaceRecipes.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(static_cast<std::size_t>(allFurnaceRecipes[i]), i);
}
