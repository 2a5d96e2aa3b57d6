/*
 * Holds the furnace recipes as a fixed table of item ids and counts and turns them into shared
 * recipe objects keyed by enum. The items must be loaded first, because the ids are resolved while
 * the inventories are built. It also holds the step of loadAll that runs the three recipe loaders
 * one after another.
 */
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "RecipeRows.hpp"
#include "Utils/Assert.hpp"

#include <utility>

std::map<FurnaceRecipeEnum, std::shared_ptr<FurnaceRecipe>> DataLoader::m_mapFurnaceRecipe;

namespace {

struct FurnaceRow {
    FurnaceRecipeEnum key;
    // One or more stacks consumed together; STEEL needs 3 COAL and 5 IRON_PLATE for one STEEL.
    std::vector<StackRow> inputs;
    StackRow output;
    unsigned int nbFrame;
    unsigned int consumedEnergy;
};

const std::vector<FurnaceRow>& furnaceRows() {
    using enum FurnaceRecipeEnum;
    // Built on the first call and kept afterwards; it holds plain ids, so it stays valid when the
    // catalogue is cleared and loaded again.
    static const std::vector<FurnaceRow> rows{
        {CHARCOAL, {{"LOG", 10}}, {"COAL", 1}, 30000, 100},
        {IRON, {{"IRON_ORE", 5}}, {"IRON_PLATE", 1}, 30000, 100},
        {COPPER, {{"COPPER_ORE", 5}}, {"COPPER_PLATE", 1}, 45000, 100},
        {GOLD, {{"GOLD_ORE", 10}}, {"GOLD_INGOT", 1}, 90000, 300},
        {ALU, {{"ALU_ORE", 5}}, {"ALU_SHEET", 1}, 45000, 100},
        {PLASTIC, {{"OIL_BARREL", 30}}, {"PLASTIC", 1}, 45000, 300},
        {RUBBER, {{"OIL_BARREL", 15}}, {"RUBBER", 1}, 45000, 200},
        {GLASS, {{"SAND", 10}}, {"GLASS", 1}, 45000, 500},
        {SILICONE, {{"SILICA", 6}}, {"SILICONE", 1}, 90000, 100},
        {LITHIUM, {{"LITHIUM_ORE", 6}}, {"LITHIUM_PLATE", 1}, 180000, 300},
        {STEEL, {{"COAL", 3}, {"IRON_PLATE", 5}}, {"STEEL", 1}, 45000, 300},
    };
    return rows;
}

} // namespace

void DataLoader::loadAllFurnaceRecipe() {
    // Emptied first and filled aside: an id missing from the item list leaves an empty table, never a partial
    // or stale one.
    m_mapFurnaceRecipe.clear();
    std::map<FurnaceRecipeEnum, std::shared_ptr<FurnaceRecipe>> map;
    const auto funcAddRecipe = [&map](FurnaceRecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs,
                                      unsigned int nbFrame, unsigned int consumedEnergy) {
        // If a key were listed twice, the later row would win.
        map.insert_or_assign(typeEnum,
                             std::make_shared<FurnaceRecipe>(typeEnum, inputs, outputs, nbFrame, consumedEnergy));
    };

    for (const FurnaceRow& row : furnaceRows()) {
        // The helper takes a list of stacks, so the single output is wrapped in one.
        const Inventory outputs = makeRecipeInventory({row.output});
        funcAddRecipe(row.key, makeRecipeInventory(row.inputs), outputs, row.nbFrame, row.consumedEnergy);
    }

    // Reached only when every row resolved.
    m_mapFurnaceRecipe = std::move(map);
}

// Precondition: the recipes are loaded and the key has a row above.
std::shared_ptr<const FurnaceRecipe> DataLoader::getFurnaceRecipe(FurnaceRecipeEnum type) {
    QM_ASSERT(m_mapFurnaceRecipe.contains(type));
    return m_mapFurnaceRecipe.find(type)->second;
}

void DataLoader::loadAllRecipes() {
    loadAllRecipe();
    loadAllQualityRecipe();
    loadAllFurnaceRecipe();
}
