/*
 * Builds the table of production recipes from three compiled-in sources and serves entries from
 * it. loadAllRecipe adds the recipes that make an item, then computes the dye recipes by pairing
 * the first 27 of those items with the dye rules, then counts off the skin recipes from a table of
 * marks. Dye and skin keys are computed numbers, so RecipeEnum and these tables have to keep the
 * same order. The item list must be loaded first, and getRecipe needs a completed load.
 */
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/ItemType.hpp"
#include "RecipeRows.hpp"
#include "Utils/Assert.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

std::map<RecipeEnum, std::shared_ptr<Recipe>> DataLoader::m_mapRecipe;

namespace {

// Counted in frames: 1080000 is six times the 180000 that the quality recipes call one hour, which
// makes 50 frames a second.
constexpr unsigned int sixHours = 1080000;

// Looks the name up by enum value, so recipeEnumNames must list its entries in enum order. For
// recipes 0 to 67 the result is also the id of the item made, which the making and dye loops rely
// on.
std::string nameOf(RecipeEnum e) {
    return std::string(recipeEnumNames[static_cast<std::size_t>(e)].second);
}

// Recipes 0 to 67 each make the item named like the recipe.
struct MakingRow {
    RecipeEnum key;
    std::vector<StackRow> inputs;
    // Items made per run, while the inputs are the amounts for the whole run: one LOG gives 2
    // PLANK, so a plank costs half a log.
    std::uint32_t nbOutput;
    unsigned int nbFrame;
};

const std::vector<MakingRow>& makingRows() {
    using enum RecipeEnum;
    static const std::vector<MakingRow> rows{
        // Vehicles
        {DRONE, {{"PLANK", 50}}, 1, 180000},
        {BIPLANE, {{"STEEL", 30}}, 1, 540000},
        {PLANE, {{"STEEL", 40}, {"ENGINE", 10}, {"WHEEL", 10}}, 1, 1620000},
        {JET, {{"STEEL", 50}, {"ENGINE", 30}, {"SOLAR_PANEL", 10}, {"WHEEL", 20}}, 1, 3240000},
        {VAN, {{"WHEEL", 5}, {"ENGINE", 5}, {"GLASS", 5}}, 1, 180000},
        {TRUCK, {{"WHEEL", 20}, {"ENGINE", 20}, {"GLASS", 20}}, 1, 540000},
        {FAST_CAR, {{"WHEEL", 15}, {"ENGINE", 25}, {"GLASS", 20}, {"ELECTRONIC_CARD", 10}}, 1, 1620000},
        {RAFT, {{"PLANK", 50}}, 1, 180000},
        {YACHT, {{"STEEL", 50}, {"GLASS", 50}, {"ENGINE", 20}}, 1, 540000},
        {CARGO, {{"STEEL", 150}, {"ENGINE", 20}, {"ELECTRONIC_CARD", 30}}, 1, 1620000},
        // Buildings
        {CHEST, {{"IRON_PLATE", 10}}, 1, 90000},
        {BELT, {{"IRON_PLATE", 5}, {"GEAR", 2}}, 1, 15000},
        {BALANCER, {{"IRON_PLATE", 5}, {"GEAR", 5}, {"SCREW", 5}}, 1, 30000},
        {UNDERGROUND_BELT, {{"IRON_PLATE", 10}, {"GEAR", 10}, {"SCREW", 5}}, 2, 30000},
        {INSERTER, {{"IRON_PLATE", 5}, {"GEAR", 2}}, 1, 15000},
        {MINERAL_DRILL, {{"IRON_PLATE", 15}, {"GEAR", 20}, {"SCREW", 20}}, 1, sixHours},
        {VEGETAL_DRILL, {{"IRON_PLATE", 15}, {"GEAR", 20}, {"SCREW", 20}}, 1, sixHours},
        {TERRAIN_DRILL, {{"STEEL", 10}, {"GEAR", 20}, {"SCREW", 20}}, 1, sixHours},
        {WATER_PUMP, {{"STEEL", 10}, {"PIPE", 20}, {"CONCRETE", 10}}, 1, sixHours},
        {PETROL_PUMP, {{"STEEL", 10}, {"PIPE", 20}, {"CONCRETE", 10}}, 1, sixHours},
        {VEH_ASS, {{"STEEL", 10}, {"GEAR", 30}, {"CONCRETE", 10}}, 1, sixHours},
        {PARTS_ASS, {{"STEEL", 10}, {"GEAR", 30}}, 1, sixHours},
        {BUILDING_ASS, {{"STEEL", 10}, {"GEAR", 25}, {"CONCRETE", 10}}, 1, sixHours},
        {FURNACE, {{"IRON_PLATE", 10}, {"BRICK", 10}, {"STONE", 10}}, 1, 180000},
        {PAINTER, {{"STEEL", 25}, {"GEAR", 50}, {"CONCRETE", 10}}, 1, sixHours},
        {QUALITY_IMPROVER, {{"STEEL", 25}, {"GEAR", 50}, {"CONCRETE", 10}}, 1, sixHours},
        {WAREHOUSE, {{"LOG", 30}, {"BRICK", 30}, {"STEEL", 10}}, 1, sixHours},
        {FARM, {{"PLANK", 30}, {"BRICK", 30}, {"STEEL", 10}}, 1, sixHours},
        {RANCH, {{"PLANK", 30}, {"BRICK", 30}, {"STEEL", 10}}, 1, sixHours},
        {ORCHARD, {{"PLANK", 30}, {"WATER_BARREL", 30}}, 1, sixHours},
        {AQUARIUM, {{"GLASS", 15}, {"WATER_BARREL", 50}}, 1, sixHours},
        // Materials and parts
        {PLANK, {{"LOG", 1}}, 2, 15000},
        {GRAVEL, {{"STONE", 1}}, 2, 15000},
        {BRICK, {{"CLAY", 5}}, 1, 30000},
        {NUCLEAR_FUEL, {{"URANIUM_ORE", 20}}, 1, 90000},
        {SILICA, {{"SAND", 2}}, 1, 45000},
        {BONE, {{"CLAY", 5}, {"PLASTIC", 5}, {"SILICONE", 5}}, 1, 90000},
        {GASOLINE, {{"OIL_BARREL", 5}}, 1, 90000},
        {WHEEL, {{"RUBBER", 5}, {"ALU_SHEET", 5}}, 1, 90000},
        {COPPER_WIRE, {{"COPPER_PLATE", 1}}, 3, 20000},
        {ELECTRONIC_CARD, {{"PLASTIC", 3}, {"COPPER_WIRE", 2}}, 1, 90000},
        {GEAR, {{"IRON_PLATE", 1}}, 3, 15000},
        {SCREW, {{"IRON_PLATE", 1}}, 6, 15000},
        {NAIL, {{"IRON_PLATE", 1}}, 8, 15000},
        {PIPE, {{"IRON_PLATE", 1}}, 1, 15000},
        {CEMENT, {{"GRAVEL", 6}, {"CLAY", 4}}, 1, 30000},
        {CONCRETE, {{"CEMENT", 5}, {"GRAVEL", 5}}, 2, 30000},
        {LITHIUM_ORE, {{"GRAVEL", 10}}, 1, 30000},
        {GRAPHITE, {{"GRAVEL", 20}}, 1, 30000},
        {BATTERY, {{"GRAPHITE", 5}, {"LITHIUM_PLATE", 5}}, 1, 90000},
        {SOLAR_PANEL, {{"BATTERY", 2}, {"STEEL", 10}}, 1, 90000},
        {ENGINE, {{"STEEL", 5}, {"GEAR", 10}, {"SCREW", 10}}, 1, 90000},
        // Farming products and clothes
        {COTTON, {{"WATER_BARREL", 20}}, 1, 45000},
        {WHEAT, {{"WATER_BARREL", 20}}, 3, 45000},
        {COW, {{"WATER_BARREL", 10}, {"WHEAT", 10}}, 1, 90000},
        {SHEEP, {{"WATER_BARREL", 10}, {"WHEAT", 10}}, 1, 90000},
        {FISH, {{"WATER_BARREL", 15}, {"WHEAT", 5}}, 1, 90000},
        {APPLE, {{"WATER_BARREL", 20}}, 8, 180000},
        {ORANGE, {{"WATER_BARREL", 20}}, 8, 180000},
        {FABRIC, {{"COTTON", 3}, {"WOOL", 3}, {"LEATHER", 3}}, 1, 180000},
        {LEATHER, {{"COW", 1}}, 3, 180000},
        {STEAK, {{"COW", 1}}, 3, 90000},
        {WOOL, {{"SHEEP", 1}}, 5, 90000},
        {SHIRT, {{"FABRIC", 5}}, 1, 720000},
        {PANTS, {{"FABRIC", 5}}, 1, 720000},
        {SNEAKERS, {{"FABRIC", 3}, {"LEATHER", 5}}, 1, 540000},
        {HAT, {{"FABRIC", 4}}, 1, 540000},
        {VESPERINE_DRESS, {{"STEAK", 20}, {"FABRIC", 10}}, 1, 900000},
    };
    return rows;
}

// Dye recipe of target t and dye d: number 68 + 4 t + d; the targets are the items of recipes 0 to 26.
constexpr std::size_t firstDyeRecipe = 68;
constexpr std::size_t nbDyeTargets = 27;
// These two checks stop the build when the enum moves away from the start of the dye block or from
// the last target, WAREHOUSE at 26. The entries in between are not compared here.
static_assert(static_cast<std::size_t>(RecipeEnum::DYE_RED_DRONE) == firstDyeRecipe);
static_assert(static_cast<std::size_t>(RecipeEnum::WAREHOUSE) == nbDyeTargets - 1);

struct DyeRule {
    // Its enum value is added to the recipe number, so the four dyes need the values 0 to 3, one
    // each.
    DyeEnum dye;
    std::vector<StackRow> ingredients;
};

const std::vector<DyeRule>& dyeRules() {
    static const std::vector<DyeRule> rules{
        {DyeEnum::RED, {{"WATER_BARREL", 100}, {"CLAY", 100}}},
        {DyeEnum::MULTICOLOR, {{"WATER_BARREL", 100}, {"CLAY", 30}, {"URANIUM_ORE", 30}, {"GLASS", 30}}},
        {DyeEnum::DISTORTION, {{"WATER_BARREL", 100}, {"ELECTRONIC_CARD", 100}}},
        {DyeEnum::GLITCHY, {{"WATER_BARREL", 100}, {"ELECTRONIC_CARD", 100}, {"NUCLEAR_FUEL", 300}}},
    };
    return rules;
}

// Skins in the order the numbering uses, which is not the order of SkinEnum.
struct SkinRule {
    SkinEnum skin;
    // Used for building targets only; a vehicle gets the skin through its metadata instead.
    const char* skinItem;
    std::vector<StackRow> ingredients;
};

// A rule's position is its column in the marks of skinTargets, so moving or adding a rule means
// editing every marks string in the same way.
const std::vector<SkinRule>& skinRules() {
    static const std::vector<SkinRule> rules{
        {SkinEnum::WOOD, "SKIN_WOOD", {{"LOG", 200}, {"NAIL", 500}}},
        {SkinEnum::STONE, "SKIN_STONE", {{"STONE", 500}, {"GRAVEL", 500}, {"CEMENT", 200}}},
        {SkinEnum::GOLD, "SKIN_GOLD", {{"GOLD_INGOT", 100}, {"CEMENT", 50}}},
        {SkinEnum::BONE, "SKIN_BONE", {{"BONE", 100}, {"CEMENT", 100}}},
        {SkinEnum::ABANDONED, "SKIN_ABANDONED", {{"PLASTIC", 100}, {"URANIUM_ORE", 100}, {"PLANK", 300}}},
    };
    return rules;
}

// A building target takes 5 of its item and yields a skin item for its entity kind; a vehicle takes 1 of itself
// and yields itself with the skin inside. Marks, one per skin in rule order: 'x' has a recipe, '-' none.
struct SkinTarget {
    const char* id;
    // Being empty is what makes the load treat the target as a vehicle.
    std::optional<PresetEntity> building;
    std::string_view skins;
};

// Row order is numbering order: recipes are counted off mark by mark, left to right and top to
// bottom, and a '-' takes no number. CHEST with xxxx- gets 176 to 179, then BUILDING_ASS with
// xx--x gets 180 for wood, 181 for stone and 182 for abandoned. The table holds 63 'x' marks, so
// the last recipe is 238.
const std::vector<SkinTarget>& skinTargets() {
    using enum PresetEntity;
    static const std::vector<SkinTarget> targets{
        // clang-format off
        //                                 W S G B A
        {"CHEST",        CHEST,        "xxxx-"},
        {"BUILDING_ASS", BUILDING_ASS, "xx--x"},
        {"PARTS_ASS",    PARTS_ASS,    "xxx-x"},
        {"VEH_ASS",      VEH_ASS,      "xxxxx"},
        {"PAINTER",      PAINTER,      "xxx-x"},
        {"WATER_PUMP",   WATER_PUMP,   "x----"},
        {"DRONE",        std::nullopt, "xxxxx"},
        {"BIPLANE",      std::nullopt, "xxx-x"},
        {"PLANE",        std::nullopt, "xxxxx"},
        {"JET",          std::nullopt, "x-x--"},
        {"VAN",          std::nullopt, "xxxxx"},
        {"TRUCK",        std::nullopt, "xxxxx"},
        {"FAST_CAR",     std::nullopt, "xxxxx"},
        {"RAFT",         std::nullopt, "-xxx-"},
        {"YACHT",        std::nullopt, "xxxxx"},
        {"CARGO",        std::nullopt, "-xx-x"},
        // clang-format on
    };
    return targets;
}

// The dye block takes 27 * 4 = 108 numbers from 68 on and ends at 175. Another dye or target would
// move this start, so the constants and the enum have to change together.
constexpr std::size_t firstSkinRecipe = 176;
static_assert(static_cast<std::size_t>(RecipeEnum::SKIN_WOOD_CHEST) == firstSkinRecipe);

Inventory withIngredients(std::vector<StackRow> rows, const std::vector<StackRow>& ingredients) {
    rows.insert(rows.end(), ingredients.begin(), ingredients.end());
    return makeRecipeInventory(rows);
}

// Needed for items that carry a dye, a skin or an entity target: a StackRow has only an id and a
// count, so makeRecipeInventory cannot express them.
Inventory oneStack(std::shared_ptr<const ItemType> itemType, MetaDataItem metaData, std::uint32_t nb) {
    Inventory inventory;
    inventory.addItem(ItemStack(ItemTypeMetaData(std::move(itemType), metaData), nb));
    return inventory;
}

} // namespace

void DataLoader::loadAllRecipe() {
    // Emptied first and filled aside: an id missing from the item list leaves an empty table, never a partial
    // or stale one.
    m_mapRecipe.clear();
    std::map<RecipeEnum, std::shared_ptr<Recipe>> map;
    // The last recipe added for a key wins, so blocks whose numbers overlapped would overwrite
    // each other silently.
    const auto funcAddRecipe = [&map](RecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs,
                                      unsigned int nbFrame) {
        map.insert_or_assign(typeEnum, std::make_shared<Recipe>(typeEnum, inputs, outputs, nbFrame));
    };

    for (const MakingRow& row : makingRows()) {
        // Held in a named string because the StackRow stores only the pointer from c_str, which
        // must stay valid until makeRecipeInventory is done.
        const std::string id = nameOf(row.key);
        funcAddRecipe(row.key, makeRecipeInventory(row.inputs), makeRecipeInventory({{id.c_str(), row.nbOutput}}),
                      row.nbFrame);
    }

    // The target number doubles as a recipe number: recipe t makes the item to be dyed, so its
    // name is the target's id.
    for (std::size_t t = 0; t < nbDyeTargets; ++t) {
        const std::string target = nameOf(static_cast<RecipeEnum>(t));
        for (const DyeRule& rule : dyeRules()) {
            // Target 1 with a dye of value 3 gives 68 + 4 * 1 + 3 = 75.
            const auto key = static_cast<RecipeEnum>(firstDyeRecipe + 4 * t + static_cast<std::size_t>(rule.dye));
            // Only the output carries the dye; the input stack is built without metadata. A red
            // DRONE takes one DRONE, 100 WATER_BARREL and 100 CLAY.
            MetaDataItem dyed;
            dyed.m_dyeInside = MetaDataItem::DyeInside{rule.dye};
            funcAddRecipe(key, withIngredients({{target.c_str(), 1}}, rule.ingredients),
                          oneStack(getItemType(target), dyed, 1), sixHours);
        }
    }

    std::size_t next = firstSkinRecipe;
    for (const SkinTarget& target : skinTargets()) {
        // The marks are indexed by rule position below, so each string needs one character per
        // rule.
        QM_ASSERT(target.skins.size() == skinRules().size());
        for (std::size_t s = 0; s < skinRules().size(); ++s) {
            if (target.skins[s] != 'x')
                continue;
            const SkinRule& rule = skinRules()[s];
            MetaDataItem metaData;
            Inventory inputs;
            Inventory outputs;
            if (target.building) {
                // The metadata tells which kind of building the skin item is for: 5 CHEST, 200 LOG
                // and 500 NAIL give one SKIN_WOOD aimed at CHEST.
                metaData.m_entityTarget = MetaDataItem::EntityTarget{*target.building};
                inputs = withIngredients({{target.id, 5}}, rule.ingredients);
                outputs = oneStack(getItemType(rule.skinItem), metaData, 1);
            } else {
                // One VAN with 200 LOG and 500 NAIL comes back as one VAN with the WOOD skin
                // inside.
                metaData.m_skinInside = MetaDataItem::SkinInside{rule.skin};
                inputs = withIngredients({{target.id, 1}}, rule.ingredients);
                outputs = oneStack(getItemType(target.id), metaData, 1);
            }
            funcAddRecipe(static_cast<RecipeEnum>(next++), inputs, outputs, sixHours);
        }
    }
    // Compares only the total: a mark too many or too few shows here, a changed order does not, so
    // the order has to be compared with the enum by hand.
    QM_ASSERT(next == nbRecipeEnum);

    m_mapRecipe = std::move(map);
}

// After a load that threw, the table is empty and no key passes the check.
std::shared_ptr<const Recipe> DataLoader::getRecipe(RecipeEnum recipeEnum) {
    QM_ASSERT(m_mapRecipe.contains(recipeEnum));
    return m_mapRecipe.find(recipeEnum)->second;
}
