/*
 * Builds the table of quality recipes and serves entries from it. loadAllQualityRecipe walks the
 * compiled-in rows, looks up the item each key names, turns the inputs into an inventory and fills
 * the static map that getQualityRecipe reads. The item list has to be loaded before, since ids are
 * resolved during the load, and the load has to succeed before the first lookup.
 */
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "RecipeRows.hpp"
#include "Utils/Assert.hpp"

#include <string>
#include <utility>

std::map<QualityRecipeEnum, std::shared_ptr<QualityRecipe>> DataLoader::m_mapQualityRecipe;

namespace {

// Every row improves the item named like its key and lasts one hour.
constexpr unsigned int oneHour = 180000;

struct QualityRow {
    QualityRecipeEnum key;
    std::vector<StackRow> inputs;
};

// The rows are built on the first call and kept, so the returned reference stays valid. Their
// order does not matter, as the load files them by key.
const std::vector<QualityRow>& qualityRows() {
    using enum QualityRecipeEnum;
    static const std::vector<QualityRow> rows{
        {MINERAL_DRILL, {{"GOLD_INGOT", 20}, {"DIAMOND", 20}, {"URANIUM_ORE", 20}}},
        {VEGETAL_DRILL, {{"LOG", 100}, {"WATER_BARREL", 100}, {"OIL_BARREL", 100}}},
        {TERRAIN_DRILL, {{"SAND", 100}, {"STONE", 100}}},
        {WATER_PUMP, {{"WATER_BARREL", 400}}},
        {PETROL_PUMP, {{"OIL_BARREL", 200}}},
        {VEH_ASS, {{"ENGINE", 20}, {"GLASS", 20}}},
        {PARTS_ASS, {{"ELECTRONIC_CARD", 20}}},
        {BUILDING_ASS, {{"STEEL", 20}, {"BRICK", 20}}},
        {FURNACE, {{"STEEL", 50}, {"CONCRETE", 50}}},
        {PAINTER, {{"BONE", 50}, {"CONCRETE", 50}}},
        {QUALITY_IMPROVER, {{"DIAMOND", 20}, {"CONCRETE", 50}}},
        {INSERTER, {{"ELECTRONIC_CARD", 20}}},
        {CHEST, {{"STEEL", 20}}},
        {BALANCER, {{"ELECTRONIC_CARD", 20}}},
        {WAREHOUSE, {{"STEEL", 50}, {"CONCRETE", 50}}},
        {FARM, {{"PLANK", 30}, {"BRICK", 30}, {"STEEL", 50}}},
        {RANCH, {{"PLANK", 50}, {"BRICK", 50}, {"STEEL", 20}}},
        {ORCHARD, {{"STEEL", 20}, {"WATER_BARREL", 100}}},
        {AQUARIUM, {{"STEEL", 10}, {"GLASS", 30}, {"WATER_BARREL", 200}}},
        {VAN, {{"WHEEL", 30}, {"ELECTRONIC_CARD", 25}}},
        {TRUCK, {{"WHEEL", 50}, {"ELECTRONIC_CARD", 25}}},
        {FAST_CAR, {{"WHEEL", 50}, {"ELECTRONIC_CARD", 35}, {"GLASS", 30}}},
        {RAFT, {{"LOG", 100}}},
        {YACHT, {{"STEEL", 50}, {"ELECTRONIC_CARD", 30}, {"ENGINE", 20}}},
        {CARGO, {{"STEEL", 150}, {"ENGINE", 50}, {"ELECTRONIC_CARD", 50}}},
        {DRONE, {{"ENGINE", 15}}},
        {BIPLANE, {{"STEEL", 50}, {"ENGINE", 30}}},
        {PLANE, {{"STEEL", 50}, {"ENGINE", 30}, {"WHEEL", 20}}},
        {JET, {{"STEEL", 50}, {"ENGINE", 50}, {"SOLAR_PANEL", 20}, {"WHEEL", 30}}},
    };
    return rows;
}

} // namespace

void DataLoader::loadAllQualityRecipe() {
    // Emptied first and filled aside: an id missing from the item list leaves an empty table, never a partial
    // or stale one.
    m_mapQualityRecipe.clear();
    std::map<QualityRecipeEnum, std::shared_ptr<QualityRecipe>> map;
    // A second row with the same key would replace the first without notice, so a key belongs in
    // one row only.
    const auto funcAddRecipe = [&map](QualityRecipeEnum typeEnum, std::shared_ptr<const ItemType> itToImprove,
                                      const Inventory& inputs, unsigned int nbFrame) {
        map.insert_or_assign(typeEnum,
                             std::make_shared<QualityRecipe>(typeEnum, std::move(itToImprove), inputs, nbFrame));
    };

    for (const QualityRow& row : qualityRows()) {
        // The enum value is the index into the name table, so that table must keep the order of
        // the enum, and the name found there must be an item id.
        const std::string id(qualityRecipeEnumNames[static_cast<std::size_t>(row.key)].second);
        funcAddRecipe(row.key, getItemType(id), makeRecipeInventory(row.inputs), oneHour);
    }

    m_mapQualityRecipe = std::move(map);
}

// Needs a load that succeeded and a row for the type. Ownership is shared, so a recipe still held
// by a caller survives a later reload.
std::shared_ptr<const QualityRecipe> DataLoader::getQualityRecipe(QualityRecipeEnum type) {
    QM_ASSERT(m_mapQualityRecipe.contains(type));
    return m_mapQualityRecipe.find(type)->second;
}
