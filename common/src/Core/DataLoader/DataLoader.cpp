/*
 * Builds the process-wide catalogue of item, category, vehicle, tile, recipe and entity types and
 * answers lookups on it. The tables are static members, so one load serves the whole program and
 * the getters need no instance. loadAll empties the tables, then fills them in dependency order:
 * the item list comes from JSON, and recipes and entity types are built on top of it. Two-way
 * links between item ids and enums let the tryGet methods go from an item to what it stands for
 * and back. Lookups give nothing useful until loadAll has completed.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemLinks.hpp"
#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"
#include "Map/TileType.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

// Orders categories by rank, not alphabetically. Two ids of equal rank count as the same key.
bool CustomComparatorCategories::operator()(const std::string& a, const std::string& b) const {
    return itemCategoryRank(a) < itemCategoryRank(b);
}

// Turns true only once every loader has returned, so a load that throws is not mistaken for a
// complete one.
bool DataLoader::m_loaded = false;
DataLoader::MapCategorie DataLoader::m_mapCategorie;
DataLoader::MapItemType DataLoader::m_mapItemType;
std::map<PresetEntity, std::shared_ptr<PresetEntityType>> DataLoader::m_mapPresetEntityType;
std::map<VehicleEnum, std::shared_ptr<VehicleType>> DataLoader::m_mapVehicleType;
std::map<TileEnum, std::shared_ptr<TileType>> DataLoader::m_mapTileType;
SymmetricMap<std::string, PresetEntity> DataLoader::m_linkItemEnumEntityEnum;
SymmetricMap<std::string, VehicleEnum> DataLoader::m_linkItemEnumVehicleEnum;
SymmetricMap<std::string, SkinEnum> DataLoader::m_linkItemEnumSkinEnum;
SymmetricMap<std::string, DyeEnum> DataLoader::m_linkItemEnumDyeEnum;

// Resets the flag together with the tables, so the next loadAll does the work again. Types handed
// out earlier live on through their shared_ptr, but they are no longer the objects a new load puts
// in the tables.
void DataLoader::clear() {
    m_loaded = false;
    m_mapPresetEntityType.clear();
    m_mapRecipe.clear();
    m_mapQualityRecipe.clear();
    m_mapFurnaceRecipe.clear();
    m_mapVehicleType.clear();
    m_mapItemType.clear();
    m_mapCategorie.clear();
    m_mapTileType.clear();
    m_linkItemEnumEntityEnum = {};
    m_linkItemEnumVehicleEnum = {};
    m_linkItemEnumSkinEnum = {};
    m_linkItemEnumDyeEnum = {};
}

// Once a load has succeeded, further calls return at once, even with a different item list; call
// clear() first to replace the catalogue. Exceptions from the loaders pass through to the caller.
void DataLoader::loadAll(const nlohmann::json& jsonItems) {
    if (m_loaded)
        return;
    // A failed load may have left part of the catalogue behind; never mix it with a new one.
    clear();
    loadAllVehicle();
    loadAllTileType();
    // Must precede recipes and entity types, since both resolve item ids through the item table.
    loadAllItemType(jsonItems);
    insertItemLinks();
    loadAllRecipes();
    // Runs last because entity types hold pointers to recipes and item types, which they fetch
    // while being built.
    loadAllPresetEntityType();
    m_loaded = true;
}

// Links ids to enum values without checking that the item list contains those ids. The lookups
// from an enum back to an item therefore still have to search the item table and can return null.
void DataLoader::insertItemLinks() {
    for (const VehicleEnum vehicle : allVehicles)
        m_linkItemEnumVehicleEnum.insert(std::string(vehicleItemId(vehicle)), vehicle);
    // Only entities that presetEntityPlacedBy accepts get a link; for the others both directions
    // of the entity lookup return null.
    for (const auto& [entity, name] : presetEntityNames())
        if (presetEntityPlacedBy(name))
            m_linkItemEnumEntityEnum.insert(std::string(name), entity);
    for (const SkinEnum skin : allSkins)
        m_linkItemEnumSkinEnum.insert(skinItemId(skin), skin);
    for (const DyeEnum dye : allDyes)
        m_linkItemEnumDyeEnum.insert(dyeItemId(dye), dye);
}

// Precondition: the catalogue is loaded and holds this entity. Use the tryGet variant when the
// item may not place anything.
std::shared_ptr<const PresetEntityType> DataLoader::getPresetEntityType(PresetEntity presetEntity) {
    QM_ASSERT(m_mapPresetEntityType.contains(presetEntity));
    return m_mapPresetEntityType.find(presetEntity)->second;
}

std::shared_ptr<const VehicleType> DataLoader::getVehicleType(VehicleEnum vehicleTypeEnum) {
    QM_ASSERT(m_mapVehicleType.contains(vehicleTypeEnum));
    return m_mapVehicleType.find(vehicleTypeEnum)->second;
}

std::shared_ptr<const TileType> DataLoader::getTileType(TileEnum tileEnum) {
    QM_ASSERT(m_mapTileType.contains(tileEnum));
    return m_mapTileType.find(tileEnum)->second;
}

const std::map<PresetEntity, std::shared_ptr<PresetEntityType>>& DataLoader::getPresetEntityTypes() {
    return m_mapPresetEntityType;
}

namespace {

// Turns a missing id into null, unlike getItemType, which throws.
std::shared_ptr<const ItemType> findItemType(const DataLoader::MapItemType& map, const std::string& id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

std::shared_ptr<const PresetEntityType>
DataLoader::tryGetPresetEntityTypeFromItemType(const std::shared_ptr<const ItemType>& itemType) {
    // A null item is accepted and gives null, so callers can pass the content of an empty slot
    // directly.
    if (!itemType || !m_linkItemEnumEntityEnum.has(itemType->getTypeEnum()))
        return nullptr;
    const auto it = m_mapPresetEntityType.find(m_linkItemEnumEntityEnum.get(itemType->getTypeEnum()));
    return it == m_mapPresetEntityType.end() ? nullptr : it->second;
}

std::shared_ptr<const VehicleType>
DataLoader::tryGetVehicleTypeFromItemType(const std::shared_ptr<const ItemType>& itemType) {
    if (!itemType || !m_linkItemEnumVehicleEnum.has(itemType->getTypeEnum()))
        return nullptr;
    // Goes through the asserting getter: a linked vehicle is expected to be in the vehicle table,
    // whereas the entity lookup above tolerates a missing type.
    return getVehicleType(m_linkItemEnumVehicleEnum.get(itemType->getTypeEnum()));
}

std::optional<SkinEnum> DataLoader::tryGetSkinEnumFromItemType(const std::shared_ptr<const ItemType>& itemType) {
    if (!itemType || !m_linkItemEnumSkinEnum.has(itemType->getTypeEnum()))
        return std::nullopt;
    return m_linkItemEnumSkinEnum.get(itemType->getTypeEnum());
}

std::optional<DyeEnum> DataLoader::tryGetDyeEnumFromItemType(const std::shared_ptr<const ItemType>& itemType) {
    if (!itemType || !m_linkItemEnumDyeEnum.has(itemType->getTypeEnum()))
        return std::nullopt;
    return m_linkItemEnumDyeEnum.get(itemType->getTypeEnum());
}

// Null has two causes: the entity has no item link, or the linked id is absent from the item list.
std::shared_ptr<const ItemType> DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity presetEntity) {
    if (!m_linkItemEnumEntityEnum.has(presetEntity))
        return nullptr;
    return findItemType(m_mapItemType, m_linkItemEnumEntityEnum.get(presetEntity));
}

std::shared_ptr<const ItemType>
DataLoader::tryGetItemTypeFromVehicleType(const std::shared_ptr<const VehicleType>& vehicleType) {
    if (!vehicleType || !m_linkItemEnumVehicleEnum.has(vehicleType->getTypeEnum()))
        return nullptr;
    return findItemType(m_mapItemType, m_linkItemEnumVehicleEnum.get(vehicleType->getTypeEnum()));
}

std::shared_ptr<const ItemType> DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum skin) {
    if (!m_linkItemEnumSkinEnum.has(skin))
        return nullptr;
    return findItemType(m_mapItemType, m_linkItemEnumSkinEnum.get(skin));
}

std::shared_ptr<const ItemType> DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum dye) {
    if (!m_linkItemEnumDyeEnum.has(dye))
        return nullptr;
    return findItemType(m_mapItemType, m_linkItemEnumDyeEnum.get(dye));
}

// Adds items one by one, so a bad element throws with the earlier ones already stored. loadAll
// deals with that by clearing before its next attempt.
void DataLoader::loadAllItemType(const nlohmann::json& jsonItems) {
    const auto funcAddItemType = [](const std::string& typeEnum, std::uint32_t indexTexture, std::uint32_t maxStack,
                                    const std::string& idCate,
                                    std::optional<float> energy) -> std::shared_ptr<ItemType> {
        // The map compares only when it holds something, so check the name itself too.
        (void)itemCategoryRank(idCate);
        auto cateIt = m_mapCategorie.find(idCate);
        // A category comes into being with its first item and is shared by the later ones, so a
        // category without items never enters the map.
        if (cateIt == m_mapCategorie.end())
            cateIt = m_mapCategorie.emplace(idCate, std::make_shared<CategorieType>(idCate)).first;
        auto itemType = std::make_shared<ItemType>(typeEnum, indexTexture, maxStack, cateIt->second, energy);
        // Item and category are tied both ways: the item was given its category above, and the
        // category now learns of the item.
        cateIt->second->addChildItemType(itemType);
        m_mapItemType[typeEnum] = itemType;
        return itemType;
    };

    const auto& itemTypes = jsonItems.at("item_types");
    if (!itemTypes.is_array())
        throw nlohmann::json::type_error::create(
            302, "\"item_types\" must be an array, not " + std::string(itemTypes.type_name()), &itemTypes);
    for (const auto& element : itemTypes) {
        // Stays empty when the key is absent, which keeps "no energy" distinct from an energy of
        // 0.
        std::optional<float> energy;
        if (element.contains("energy"))
            energy = element.at("energy").get<float>();
        const auto& categorie = element.at("categorie").get_ref<const std::string&>();
        const auto& maxStackNode = element.at("max_stack");
        const std::uint32_t maxStack = readCountU32(maxStackNode, "max_stack");
        // A stack that holds nothing would make inventories open empty stacks without end.
        if (maxStack == 0)
            throw nlohmann::json::type_error::create(302, "\"max_stack\" must be at least 1", &maxStackNode);
        const std::uint32_t indexTexture = readCountU32(element.at("index_texture"), "index_texture");
        const auto& typeEnum = element.at("item_enum").get_ref<const std::string&>();
        // Checked before anything is stored, because a repeated id would replace the entry in the
        // item table while the first item stayed listed in its category.
        if (m_mapItemType.contains(typeEnum))
            throw std::invalid_argument("Item id listed twice in the item list: " + typeEnum);
        funcAddItemType(typeEnum, indexTexture, maxStack, categorie, energy);
    }
}

// Throws instead of asserting, so a misspelt id in a recipe or yield table stops the load with the
// id in the message.
std::shared_ptr<const ItemType> DataLoader::getItemType(const std::string& itemEnum) {
    const auto it = m_mapItemType.find(itemEnum);
    if (it == m_mapItemType.end())
        throw std::invalid_argument("Unknown item id: " + itemEnum);
    return it->second;
}

std::shared_ptr<const CategorieType> DataLoader::getCategorieType(const std::string& id) {
    // The name is checked before the map is searched because the map's comparator ranks the ids it
    // is given. Null means either an unknown name or a category that no item uses.
    if (std::find(itemCategoryNames.begin(), itemCategoryNames.end(), id) == itemCategoryNames.end())
        return nullptr;
    const auto it = m_mapCategorie.find(id);
    return it == m_mapCategorie.end() ? nullptr : it->second;
}

const DataLoader::MapCategorie& DataLoader::getCategories() {
    return m_mapCategorie;
}

const DataLoader::MapItemType& DataLoader::getItemTypes() {
    return m_mapItemType;
}

// Same lookup as getItemType, so it throws for an unknown id and must not be evaluated before the
// item list is loaded, for example in a static initializer.
std::shared_ptr<const ItemType> operator""_it(const char* typeEnum, std::size_t) {
    return DataLoader::getItemType(typeEnum);
}
