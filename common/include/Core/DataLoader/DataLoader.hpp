#pragma once

// The game-data catalogue: filled once per run by loadAll from the server's item list, then only read.
// Getters and lookups never insert, so several threads may read it at once without locks.

#include "Utils/SymmetricMap.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ItemType;
class CategorieType;
class PresetEntityType;
class VehicleType;
class TileType;

enum class PresetEntity : std::int32_t;
enum class RecipeEnum : std::uint32_t;
enum class QualityRecipeEnum : std::uint32_t;
enum class FurnaceRecipeEnum : std::uint32_t;
enum class VehicleEnum : int;
enum class TileEnum : int;
enum class SkinEnum : std::int32_t;
enum class DyeEnum : std::int32_t;
class Recipe;
class QualityRecipe;
class FurnaceRecipe;

// Orders category names by their display rank; a name outside the nine throws std::out_of_range.
struct CustomComparatorCategories {
    bool operator()(const std::string& a, const std::string& b) const;
};

class DataLoader {
public:
    DataLoader() = delete;

    using MapItemType = std::map<std::string, std::shared_ptr<ItemType>>;
    using MapCategorie = std::map<std::string, std::shared_ptr<CategorieType>, CustomComparatorCategories>;

    // Builds the whole catalogue. Once it has completed, later calls do nothing; a call after a failed one
    // starts again from an empty catalogue.
    static void loadAll(const nlohmann::json& jsonItems);
    // Empties every map and link; the next loadAll starts afresh.
    static void clear();

    // The steps of loadAll, in its order: vehicles, tiles, item types with the item links, recipes, entity kinds.
    static void loadAllVehicle();
    static void loadAllTileType();
    static void loadAllItemType(const nlohmann::json& jsonItems);
    static void loadAllPresetEntityType();

    // A missing key is a broken invariant.
    static std::shared_ptr<const PresetEntityType> getPresetEntityType(PresetEntity presetEntity);
    static std::shared_ptr<const VehicleType> getVehicleType(VehicleEnum vehicleTypeEnum);
    static std::shared_ptr<const TileType> getTileType(TileEnum tileEnum);

    // Empty results when the id has no link or the linked entry is absent; they never insert.
    static std::shared_ptr<const PresetEntityType>
    tryGetPresetEntityTypeFromItemType(const std::shared_ptr<const ItemType>& itemType);
    static std::shared_ptr<const VehicleType>
    tryGetVehicleTypeFromItemType(const std::shared_ptr<const ItemType>& itemType);
    static std::optional<SkinEnum> tryGetSkinEnumFromItemType(const std::shared_ptr<const ItemType>& itemType);
    static std::optional<DyeEnum> tryGetDyeEnumFromItemType(const std::shared_ptr<const ItemType>& itemType);
    static std::shared_ptr<const ItemType> tryGetItemTypeFromPresetEntity(PresetEntity presetEntity);
    static std::shared_ptr<const ItemType>
    tryGetItemTypeFromVehicleType(const std::shared_ptr<const VehicleType>& vehicleType);
    static std::shared_ptr<const ItemType> tryGetItemTypeFromSkinEnum(SkinEnum skin);
    static std::shared_ptr<const ItemType> tryGetItemTypeFromDyeEnum(DyeEnum dye);

    static const std::map<PresetEntity, std::shared_ptr<PresetEntityType>>& getPresetEntityTypes();

    // Throws std::invalid_argument naming the id when the catalogue lacks it.
    static std::shared_ptr<const ItemType> getItemType(const std::string& itemEnum);
    // Empty for a name that no item of the list carries.
    static std::shared_ptr<const CategorieType> getCategorieType(const std::string& id);
    static const MapCategorie& getCategories();
    static const MapItemType& getItemTypes();

    // The three recipe tables, after the item types: loadAllRecipes runs the three loaders in order.
    // Each table is replaced whole, or left empty when one of its rows names an id the item list lacks.
    static void loadAllRecipes();
    static void loadAllRecipe();
    static void loadAllQualityRecipe();
    static void loadAllFurnaceRecipe();

    // The very object the table holds; a key without an entry is a broken invariant.
    static std::shared_ptr<const Recipe> getRecipe(RecipeEnum recipeEnum);
    static std::shared_ptr<const QualityRecipe> getQualityRecipe(QualityRecipeEnum type);
    static std::shared_ptr<const FurnaceRecipe> getFurnaceRecipe(FurnaceRecipeEnum type);

private:
    static void insertItemLinks();

    static bool m_loaded;

    static std::map<PresetEntity, std::shared_ptr<PresetEntityType>> m_mapPresetEntityType;
    static std::map<VehicleEnum, std::shared_ptr<VehicleType>> m_mapVehicleType;
    static std::map<TileEnum, std::shared_ptr<TileType>> m_mapTileType;

    static SymmetricMap<std::string, PresetEntity> m_linkItemEnumEntityEnum;
    static SymmetricMap<std::string, VehicleEnum> m_linkItemEnumVehicleEnum;
    static SymmetricMap<std::string, SkinEnum> m_linkItemEnumSkinEnum;
    static SymmetricMap<std::string, DyeEnum> m_linkItemEnumDyeEnum;

    static MapCategorie m_mapCategorie;
    static MapItemType m_mapItemType;

    static std::map<RecipeEnum, std::shared_ptr<Recipe>> m_mapRecipe;
    static std::map<QualityRecipeEnum, std::shared_ptr<QualityRecipe>> m_mapQualityRecipe;
    static std::map<FurnaceRecipeEnum, std::shared_ptr<FurnaceRecipe>> m_mapFurnaceRecipe;
};

// "GEAR"_it is DataLoader::getItemType("GEAR").
std::shared_ptr<const ItemType> operator""_it(const char* typeEnum, std::size_t);
