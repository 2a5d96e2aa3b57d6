/*
 * Checks the three recipe tables (assembling, quality and furnace) that DataLoader builds on top
 * of a JSON item list. The fixture loads the items before the recipes, because the recipes refer
 * to the catalogue's item types, and clears the loader afterwards since its state is static. The
 * tests read recipes back by enum key and compare stacks, outputs, metadata and frame counts with
 * literal values or with values worked out from the recipe's name. The last two load a list with
 * items removed, to see a table build throw and leave no table behind.
 */
#include "catalogue/CatalogueFixture.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// Returned by value, so a test may erase entries from its own copy before handing it to loadItems.
json readFixture() {
    return catalogue_support::itemList();
}

// Every catalogue test starts from the fixture item list with the three recipe tables built on it.
class RecipeTables : public ::testing::Test {
protected:
    // Clears first, so a test can swap in another item list halfway through. The recipe tables are
    // not rebuilt here: the caller has to load them again before it looks a recipe up.
    static void loadItems(const json& items) {
        DataLoader::clear();
        DataLoader::loadAllItemType(items);
    }
    void SetUp() override {
        loadItems(readFixture());
        DataLoader::loadAllRecipes();
    }
    void TearDown() override { DataLoader::clear(); }
};

using Stacks = std::vector<std::pair<std::string, unsigned int>>;

// Stacks as (id, count), with an item's metadata dropped: the tables' inputs never carry any.
Stacks stacksOf(const Inventory& inventory) {
    Stacks stacks;
    // Keeps the inventory's order and does not merge equal ids, so a split count stays visible:
    // 150 STEEL comes out as {STEEL, 100}, {STEEL, 50}.
    for (const ItemStack& is : inventory.getItemsWithConstraint())
        stacks.emplace_back(is.getIT()->getTypeEnum(), is.getNb());
    return stacks;
}

// The returned reference points into the recipe's own outputs. Passing a dereferenced temporary
// pointer works because the loader's table keeps the recipe itself alive until the next clear.
const ItemStack& onlyOutput(const Recipe& recipe) {
    const auto& outputs = recipe.getOutputs().getItemsWithConstraint();
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.front();
}

// Goes through the JSON conversion, which yields the enum's written name. The dye and skin tests
// cut item ids out of that text.
std::string nameOf(RecipeEnum e) {
    return json(e).get<std::string>();
}

// Walks the enum name tables rather than the recipe maps, so a key that has a name but no recipe
// is caught as well as a recipe filed under the wrong key.
TEST_F(RecipeTables, EveryKeyHoldsItsOwnRecipe) {
    for (const auto& [value, name] : recipeEnumNames)
        EXPECT_EQ(DataLoader::getRecipe(value)->getTypeEnum(), value) << name;
    for (const auto& [value, name] : qualityRecipeEnumNames)
        EXPECT_EQ(DataLoader::getQualityRecipe(value)->getTypeEnum(), value) << name;
    for (const auto& [value, name] : furnaceRecipeEnumNames)
        EXPECT_EQ(DataLoader::getFurnaceRecipe(value)->getTypeEnum(), value) << name;
}

TEST_F(RecipeTables, LookupsHandOutTheStoredObject) {
    // Raw addresses are compared, so a lookup that built an equal copy on each call would fail
    // here.
    EXPECT_EQ(DataLoader::getRecipe(RecipeEnum::GEAR).get(), DataLoader::getRecipe(RecipeEnum::GEAR).get());
    EXPECT_EQ(DataLoader::getQualityRecipe(QualityRecipeEnum::JET).get(),
              DataLoader::getQualityRecipe(QualityRecipeEnum::JET).get());
    EXPECT_EQ(DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::STEEL).get(),
              DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::STEEL).get());
    // Items named by the tables are the catalogue's own objects.
    EXPECT_EQ(DataLoader::getRecipe(RecipeEnum::GEAR)->getInputs().getItemsWithConstraint()[0].getIT(),
              DataLoader::getItemType("IRON_PLATE"));
}

TEST_F(RecipeTables, AssemblingSpotValues) {
    struct Case {
        RecipeEnum key;
        // Compared as a vector, so the order of the ingredients counts as well as their numbers.
        Stacks inputs;
        // The row gives only the output's count. Its item id is expected to equal the key's own
        // name, which the loop checks through nameOf.
        unsigned int nbOutput;
        unsigned int nbFrame;
    };
    using enum RecipeEnum;
    const std::vector<Case> cases{
        {DRONE, {{"PLANK", 50}}, 1, 180000},
        {JET, {{"STEEL", 50}, {"ENGINE", 30}, {"SOLAR_PANEL", 10}, {"WHEEL", 20}}, 1, 3240000},
        {UNDERGROUND_BELT, {{"IRON_PLATE", 10}, {"GEAR", 10}, {"SCREW", 5}}, 2, 30000},
        {FURNACE, {{"IRON_PLATE", 10}, {"BRICK", 10}, {"STONE", 10}}, 1, 180000},
        {WAREHOUSE, {{"LOG", 30}, {"BRICK", 30}, {"STEEL", 10}}, 1, 1080000},
        {COPPER_WIRE, {{"COPPER_PLATE", 1}}, 3, 20000},
        {NAIL, {{"IRON_PLATE", 1}}, 8, 15000},
        {CONCRETE, {{"CEMENT", 5}, {"GRAVEL", 5}}, 2, 30000},
        {WOOL, {{"SHEEP", 1}}, 5, 90000},
        {VESPERINE_DRESS, {{"STEAK", 20}, {"FABRIC", 10}}, 1, 900000},
    };
    for (const Case& c : cases) {
        const auto recipe = DataLoader::getRecipe(c.key);
        EXPECT_EQ(stacksOf(recipe->getInputs()), c.inputs) << nameOf(c.key);
        const ItemStack& out = onlyOutput(*recipe);
        EXPECT_EQ(out.getIT()->getTypeEnum(), nameOf(c.key));
        EXPECT_EQ(out.getNb(), c.nbOutput) << nameOf(c.key);
        // These recipes put no metadata on their output, unlike the dye and skin recipes tested
        // further down.
        EXPECT_EQ(out.getITMD().m_metaData, MetaDataItem()) << nameOf(c.key);
        EXPECT_EQ(recipe->getNbFrame(1.0f), c.nbFrame) << nameOf(c.key);
    }
}

TEST_F(RecipeTables, CountsAboveTheMaximumStackAreSplit) {
    // The expected lists depend on this limit, so the test stops here if it changes. With a
    // maximum of 100, the 150 STEEL of CARGO become 100 and 50, and the 400 WATER_BARREL of
    // WATER_PUMP become four full stacks.
    ASSERT_EQ(DataLoader::getItemType("STEEL")->getMaxStack(), 100u);
    EXPECT_EQ(stacksOf(DataLoader::getRecipe(RecipeEnum::CARGO)->getInputs()),
              (Stacks{{"STEEL", 100}, {"STEEL", 50}, {"ENGINE", 20}, {"ELECTRONIC_CARD", 30}}));
    ASSERT_EQ(DataLoader::getItemType("WATER_BARREL")->getMaxStack(), 100u);
    EXPECT_EQ(stacksOf(DataLoader::getQualityRecipe(QualityRecipeEnum::WATER_PUMP)->getInputs()),
              (Stacks{{"WATER_BARREL", 100}, {"WATER_BARREL", 100}, {"WATER_BARREL", 100}, {"WATER_BARREL", 100}}));
}

TEST_F(RecipeTables, DurationsOverTheWholeTable) {
    unsigned int sixHours = 0;
    unsigned int longest = 0;
    std::vector<RecipeEnum> shortest;
    for (const auto& [value, name] : recipeEnumNames) {
        const unsigned int nbFrame = DataLoader::getRecipe(value)->getNbFrame(1.0f);
        // The comparison adds 1 when true and 0 when false.
        sixHours += nbFrame == 1080000;
        longest = std::max(longest, nbFrame);
        if (nbFrame == 15000)
            shortest.push_back(value);
    }
    using enum RecipeEnum;
    // The 108 dye and 63 skin recipes checked below all last 1080000, which leaves 15 other
    // recipes with that duration, WAREHOUSE among them. Adding a recipe of this length means
    // raising the number.
    EXPECT_EQ(sixHours, 186u);
    EXPECT_EQ(longest, DataLoader::getRecipe(JET)->getNbFrame(1.0f));
    // The vector fills in the order of recipeEnumNames, so this comparison also fixes the relative
    // order of these eight keys there.
    EXPECT_EQ(shortest, (std::vector<RecipeEnum>{BELT, INSERTER, PLANK, GRAVEL, GEAR, SCREW, NAIL, PIPE}));
}

// The generated rows checked against the names alone: DYE_<dye>_<target> and SKIN_<skin>_<target>.
TEST_F(RecipeTables, DyeRecipesFollowTheirNames) {
    // What each dye costs besides the item being dyed, written as stacks: the 300 NUCLEAR_FUEL of
    // GLITCHY already appear as three times 100.
    const std::vector<std::pair<std::string, Stacks>> dyes{
        {"RED", {{"WATER_BARREL", 100}, {"CLAY", 100}}},
        {"MULTICOLOR", {{"WATER_BARREL", 100}, {"CLAY", 30}, {"URANIUM_ORE", 30}, {"GLASS", 30}}},
        {"DISTORTION", {{"WATER_BARREL", 100}, {"ELECTRONIC_CARD", 100}}},
        {"GLITCHY",
         {{"WATER_BARREL", 100},
          {"ELECTRONIC_CARD", 100},
          {"NUCLEAR_FUEL", 100},
          {"NUCLEAR_FUEL", 100},
          {"NUCLEAR_FUEL", 100}}},
    };
    unsigned int seen = 0;
    // The dye recipes take the 108 consecutive enum values from 68 to 175. A value inserted before
    // or inside this range shifts it, and the bounds here must move along; the prefix check below
    // stops the test otherwise.
    for (unsigned int v = 68; v <= 175; ++v) {
        const auto key = static_cast<RecipeEnum>(v);
        const std::string name = nameOf(key);
        ASSERT_EQ(name.rfind("DYE_", 0), 0u) << name;
        for (const auto& [dye, ingredients] : dyes) {
            // rfind with position 0 looks only at the start of the name, and the underscore after
            // the dye makes sure that the whole word matched.
            if (name.rfind("DYE_" + dye + "_", 0) != 0)
                continue;
            ++seen;
            // 5 counts "DYE_" and the underscore after the dye. For RED, 5 + 3 = 8 characters are
            // cut and the target's id remains.
            const std::string target = name.substr(5 + dye.size());
            // The item to be dyed comes first and the dye's own ingredients follow, an order the
            // vector comparison enforces.
            Stacks expected{{target, 1}};
            expected.insert(expected.end(), ingredients.begin(), ingredients.end());
            const auto recipe = DataLoader::getRecipe(key);
            EXPECT_EQ(stacksOf(recipe->getInputs()), expected) << name;
            const ItemStack& out = onlyOutput(*recipe);
            EXPECT_EQ(out.getIT()->getTypeEnum(), target) << name;
            EXPECT_EQ(out.getNb(), 1u);
            // Only the dye is set, so equality also demands that the output carries no skin or
            // entity target.
            MetaDataItem dyed;
            dyed.m_dyeInside = MetaDataItem::DyeInside{json(dye).get<DyeEnum>()};
            EXPECT_EQ(out.getITMD().m_metaData, dyed) << name;
            EXPECT_EQ(recipe->getNbFrame(1.0f), 1080000u) << name;
        }
    }
    // Equal to the size of the range. The loop passes silently over a name whose dye is not in the
    // list above, and such a name would leave this count short.
    EXPECT_EQ(seen, 108u);
}

// The target's category decides the shape of the recipe. A vehicle is used up once and comes back
// as the same item with the skin inside. For any other target five are used up, and a SKIN_<skin>
// item comes out that names the target entity in its metadata.
TEST_F(RecipeTables, SkinRecipesFollowTheirNames) {
    const std::vector<std::pair<std::string, Stacks>> skins{
        {"WOOD",
         {{"LOG", 100}, {"LOG", 100}, {"NAIL", 100}, {"NAIL", 100}, {"NAIL", 100}, {"NAIL", 100}, {"NAIL", 100}}},
        {"STONE",
         {{"STONE", 100},
          {"STONE", 100},
          {"STONE", 100},
          {"STONE", 100},
          {"STONE", 100},
          {"GRAVEL", 100},
          {"GRAVEL", 100},
          {"GRAVEL", 100},
          {"GRAVEL", 100},
          {"GRAVEL", 100},
          {"CEMENT", 100},
          {"CEMENT", 100}}},
        {"GOLD", {{"GOLD_INGOT", 100}, {"CEMENT", 50}}},
        {"BONE", {{"BONE", 100}, {"CEMENT", 100}}},
        {"ABANDONED", {{"PLASTIC", 100}, {"URANIUM_ORE", 100}, {"PLANK", 100}, {"PLANK", 100}, {"PLANK", 100}}},
    };
    unsigned int buildings = 0;
    unsigned int vehicles = 0;
    // 63 consecutive values, tied to the enum's order in the same way as the dye range.
    for (unsigned int v = 176; v <= 238; ++v) {
        const auto key = static_cast<RecipeEnum>(v);
        const std::string name = nameOf(key);
        const auto recipe = DataLoader::getRecipe(key);
        const ItemStack& out = onlyOutput(*recipe);
        // Set once a skin from the list fits the name, so a name with an unknown skin fails by
        // itself below instead of being skipped.
        bool matched = false;
        for (const auto& [skin, ingredients] : skins) {
            if (name.rfind("SKIN_" + skin + "_", 0) != 0)
                continue;
            matched = true;
            // 6 counts "SKIN_" and the underscore after the skin. For SKIN_WOOD_CHEST, 6 + 4 = 10
            // characters are cut and CHEST remains.
            const std::string target = name.substr(6 + skin.size());
            MetaDataItem expectedMeta;
            const bool isBuilding = DataLoader::getItemType(target)->getCate()->getId() != "Vehicles";
            if (isBuilding) {
                ++buildings;
                // Reading the target as a PresetEntity works only if the item id is also an exact
                // entity name, so building items and entities must share their names.
                expectedMeta.m_entityTarget = MetaDataItem::EntityTarget{json(target).get<PresetEntity>()};
                EXPECT_EQ(out.getIT()->getTypeEnum(), "SKIN_" + skin) << name;
            } else {
                ++vehicles;
                expectedMeta.m_skinInside = MetaDataItem::SkinInside{json(skin).get<SkinEnum>()};
                EXPECT_EQ(out.getIT()->getTypeEnum(), target) << name;
            }
            Stacks expected{{target, isBuilding ? 5u : 1u}};
            expected.insert(expected.end(), ingredients.begin(), ingredients.end());
            EXPECT_EQ(stacksOf(recipe->getInputs()), expected) << name;
            EXPECT_EQ(out.getNb(), 1u);
            EXPECT_EQ(out.getITMD().m_metaData, expectedMeta) << name;
            EXPECT_EQ(recipe->getNbFrame(1.0f), 1080000u) << name;
        }
        EXPECT_TRUE(matched) << name;
    }
    // Together 21 and 42 make up the 63 keys of the range, and the split shows that neither branch
    // was left untested.
    EXPECT_EQ(buildings, 21u);
    EXPECT_EQ(vehicles, 42u);
}

// Repeats both shapes with fixed keys and fixed answers, so a mistake in the name cutting of the
// previous test could not hide a wrong recipe.
TEST_F(RecipeTables, SkinOfABuildingIsASkinItemNotTheBuilding) {
    const ItemStack& chestSkin = onlyOutput(*DataLoader::getRecipe(RecipeEnum::SKIN_WOOD_CHEST));
    EXPECT_EQ(chestSkin.getIT(), DataLoader::getItemType("SKIN_WOOD"));
    // Must stop the test when the optional is empty, because the next line dereferences it.
    ASSERT_TRUE(chestSkin.getITMD().m_metaData.m_entityTarget);
    EXPECT_EQ(chestSkin.getITMD().m_metaData.m_entityTarget->presetEntity, PresetEntity::CHEST);

    const ItemStack& cargo = onlyOutput(*DataLoader::getRecipe(RecipeEnum::SKIN_STONE_CARGO));
    EXPECT_EQ(cargo.getIT(), DataLoader::getItemType("CARGO"));
    ASSERT_TRUE(cargo.getITMD().m_metaData.m_skinInside);
    EXPECT_EQ(cargo.getITMD().m_metaData.m_skinInside->skinEnum, SkinEnum::STONE);
    EXPECT_FALSE(cargo.getITMD().m_metaData.m_entityTarget);
}

// A quality recipe takes the item to improve from its key's name and keeps it apart from the
// inputs. Its output inventory is empty, so code that reads outputs gets nothing from this table.
TEST_F(RecipeTables, QualityRecipesImproveTheItemNamedByTheirKey) {
    for (const auto& [value, name] : qualityRecipeEnumNames) {
        const auto recipe = DataLoader::getQualityRecipe(value);
        EXPECT_EQ(recipe->getItToImprove(), DataLoader::getItemType(std::string(name)));
        EXPECT_TRUE(recipe->getOutputs().getItemsWithConstraint().empty()) << name;
        EXPECT_EQ(recipe->getNbFrame(1.0f), 180000u) << name;
    }
    // Inputs do not follow from the name and are spot-checked. JET, for example, needs 50 ENGINE
    // here but 30 in the assembling table: the two enums share key names, not recipes.
    struct Case {
        QualityRecipeEnum key;
        Stacks inputs;
    };
    using enum QualityRecipeEnum;
    for (const Case& c : {Case{PAINTER, {{"BONE", 50}, {"CONCRETE", 50}}}, Case{INSERTER, {{"ELECTRONIC_CARD", 20}}},
                          Case{RANCH, {{"PLANK", 50}, {"BRICK", 50}, {"STEEL", 20}}},
                          Case{JET, {{"STEEL", 50}, {"ENGINE", 50}, {"SOLAR_PANEL", 20}, {"WHEEL", 30}}}})
        EXPECT_EQ(stacksOf(DataLoader::getQualityRecipe(c.key)->getInputs()), c.inputs);
}

TEST_F(RecipeTables, FurnaceSpotValues) {
    struct Case {
        FurnaceRecipeEnum key;
        Stacks inputs;
        // Spelled out because the key is not always the output's id: CHARCOAL gives COAL and ALU
        // gives ALU_SHEET.
        std::string output;
        unsigned int nbFrame;
        unsigned int energy;
    };
    using enum FurnaceRecipeEnum;
    for (const Case& c :
         {Case{CHARCOAL, {{"LOG", 10}}, "COAL", 30000, 100}, Case{ALU, {{"ALU_ORE", 5}}, "ALU_SHEET", 45000, 100},
          Case{GLASS, {{"SAND", 10}}, "GLASS", 45000, 500},
          Case{LITHIUM, {{"LITHIUM_ORE", 6}}, "LITHIUM_PLATE", 180000, 300},
          Case{STEEL, {{"COAL", 3}, {"IRON_PLATE", 5}}, "STEEL", 45000, 300}}) {
        const auto recipe = DataLoader::getFurnaceRecipe(c.key);
        EXPECT_EQ(stacksOf(recipe->getInputs()), c.inputs);
        // Comparing the whole output list also rules out a second output.
        EXPECT_EQ(stacksOf(recipe->getOutputs()), (Stacks{{c.output, 1}}));
        EXPECT_EQ(recipe->getNbFrame(1.0f), c.nbFrame);
        EXPECT_EQ(recipe->getConsumedEnergy(), c.energy);
    }
}

TEST_F(RecipeTables, AnIdMissingFromTheItemListFailsNamingItAndLeavesNoTable) {
    json items = readFixture();
    auto& list = items["item_types"];
    // remove_if moves the kept entries to the front and erase cuts off the rest, so the list stays
    // a valid item list that merely lacks NAIL.
    list.erase(std::remove_if(list.begin(), list.end(), [](const json& e) { return e["item_enum"] == "NAIL"; }),
               list.end());
    // Also drops the tables built by SetUp, so the lookup after the failed load can see only what
    // that load left.
    loadItems(items);
    try {
        DataLoader::loadAllRecipe();
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("NAIL"), std::string::npos) << e.what();
    }
    // DRONE needs just PLANK, so its absence shows that the whole table is dropped and not only
    // the rows that use NAIL. The second argument is a regular expression matched against the
    // assertion's text, hence the escaped parentheses; renaming the map or the parameter breaks
    // it.
    EXPECT_DEATH(DataLoader::getRecipe(RecipeEnum::DRONE), "m_mapRecipe.contains\\(recipeEnum\\)");

    // A later load on a complete list gives the whole table again.
    loadItems(readFixture());
    DataLoader::loadAllRecipe();
    EXPECT_EQ(DataLoader::getRecipe(RecipeEnum::NAIL)->getOutputs().getItemsWithConstraint()[0].getIT(),
              DataLoader::getItemType("NAIL"));
}

TEST_F(RecipeTables, QualityAndFurnaceTablesFailTheSameWay) {
    json items = readFixture();
    auto& list = items["item_types"];
    // One list serves both tables: JET is the item improved by a quality recipe, while SILICA is
    // removed for the furnace table.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const json& e) { return e["item_enum"] == "JET" || e["item_enum"] == "SILICA"; }),
               list.end());
    loadItems(items);
    EXPECT_THROW(DataLoader::loadAllQualityRecipe(), std::invalid_argument);
    EXPECT_THROW(DataLoader::loadAllFurnaceRecipe(), std::invalid_argument);
    EXPECT_DEATH(DataLoader::getQualityRecipe(QualityRecipeEnum::MINERAL_DRILL),
                 "m_mapQualityRecipe.contains\\(type\\)");
    // CHARCOAL turns LOG into COAL, and both are still in the list, so this lookup too fails only
    // because the table as a whole is missing.
    EXPECT_DEATH(DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::CHARCOAL), "m_mapFurnaceRecipe.contains\\(type\\)");
}

} // namespace
