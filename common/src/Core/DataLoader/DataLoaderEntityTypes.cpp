/*
 * Registers every preset entity kind with its footprint, pictures and role: resource, container,
 * recipe machine, collector or belt part. Small helpers turn compact tables into the shared info
 * objects, and loadAllPresetEntityType then builds the kinds block by block. Each kind goes into
 * the table first and is completed through the returned pointer. Recipes and item types must
 * already be loaded, since the machines keep pointers to them. Pictures, paths and footprints of
 * turnable kinds are written for a single base direction, S_N, with two more turns for belts.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Item/ItemType.hpp"
#include "Utils/common.hpp"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// "y a-b: x c-d" of the footprint tables.
struct Rows {
    // Both ends are inclusive: {0, 5, 0, 4} covers 6 rows of 5 columns, 30 tiles.
    int yFrom, yTo, xFrom, xTo;
};

// Row by row from y = 0 southwards, west to east within a row.
std::vector<sf::Vector2i> tilesOf(std::initializer_list<Rows> rows) {
    // The ordered map and sets give the promised order whatever the order of the input, and merge
    // overlapping ranges so that no tile appears twice. Several entries may share a row, which is
    // how a row with a gap is written.
    std::map<int, std::set<int>> byRow;
    for (const auto& r : rows)
        for (int y = r.yFrom; y <= r.yTo; ++y)
            for (int x = r.xFrom; x <= r.xTo; ++x)
                byRow[y].insert(x);
    std::vector<sf::Vector2i> tiles;
    for (const auto& [y, xs] : byRow)
        for (int x : xs)
            tiles.emplace_back(x, y);
    return tiles;
}

// For shapes that are not a full rectangle, or that are easier to read row by row.
std::shared_ptr<const TileableInfo> footprint(std::initializer_list<Rows> rows) {
    return std::make_shared<TileableInfo>(TileSheet(tilesOf(rows)));
}

std::shared_ptr<const TileableInfo> footprintSize(int w, int h) {
    return std::make_shared<TileableInfo>(TileSheet(sf::Vector2i(w, h)));
}

// Relative path, so it resolves against the working directory of the process.
std::string entityPath(const std::string& file) {
    return "data/entities/" + file + ".png";
}

// The plain picture, then one per skin in the given order ("<file>_<skin word>.png").
std::shared_ptr<const SpriteInfo> skinnedSprites(const std::string& file, std::initializer_list<SkinEnum> skins,
                                                 std::optional<Orientation> orientation) {
    // The plain sheet goes in first without a skin; each skinned sheet then carries its skin and,
    // for turnable kinds, the same orientation as the plain one.
    auto info = std::make_shared<SpriteInfo>();
    if (orientation)
        info->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(SpriteSheetSFML(entityPath(file)), orientation));
    else
        info->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(SpriteSheetSFML(entityPath(file))));
    for (const auto skin : skins) {
        // With file "chest" this asks for "data/entities/chest_<word>.png", where the word comes
        // from skinFileWord, so each skin listed needs its own picture.
        const SpriteSheetSFML sheet(entityPath(file + "_" + skinFileWord(skin)));
        if (orientation)
            info->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(sheet, orientation, std::optional<SkinEnum>(skin)));
        else
            info->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(sheet, std::optional<SkinEnum>(skin)));
    }
    return info;
}

std::shared_ptr<const SpriteInfo> plainSprite(const std::string& file, std::optional<Orientation> orientation) {
    // An empty skin list leaves just the plain sheet.
    return skinnedSprites(file, {}, orientation);
}

// Variant i is "<file>_<i>.png", drawn at size when one is given.
std::shared_ptr<const SpriteInfo> resourceSprites(const std::string& file, const std::vector<sf::Vector2f>& sizeList,
                                                  unsigned int nbVariant) {
    auto info = std::make_shared<SpriteInfo>();
    for (unsigned int i = 0; i < nbVariant; ++i) {
        SpriteSheetSFML sheet(entityPath(file + "_" + std::to_string(i)));
        // One size applies to every variant, otherwise size i belongs to variant i. The list must
        // therefore hold none, one or at least nbVariant sizes, as at() throws when i is past its
        // end.
        if (!sizeList.empty())
            sheet.withScaleForSize(sizeList.size() == 1 ? sizeList.front() : sizeList.at(i));
        info->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(sheet, std::optional<unsigned int>(i)));
    }
    return info;
}

// Keeps the order of the keys. The recipe table must be filled before this is called.
std::shared_ptr<const RecipeProcessingInfo> recipes(const std::vector<RecipeEnum>& keys) {
    std::vector<std::shared_ptr<const Recipe>> list;
    for (const auto key : keys)
        list.push_back(DataLoader::getRecipe(key));
    return std::make_shared<RecipeProcessingInfo>(std::move(list), 1.0f);
}

// Builds a yield list with a single product and its step count. An id missing from the item list
// throws here and aborts the load.
ResourceCollectorInfo::Yields yields(const char* itemId, unsigned int steps) {
    return {{ItemTypeMetaData(DataLoader::getItemType(itemId)), steps}};
}

// Same expansion as a footprint, but the result is the area a pump collects from, not the tiles it
// stands on.
std::vector<sf::Vector2i> areaTiles(std::initializer_list<Rows> rows) {
    return tilesOf(rows);
}

} // namespace

// Called by loadAll after items and recipes. Every block follows the same pattern: register the
// kind, then attach the infos it needs. Infos a kind does not use are simply not set, so code that
// walks the table cannot assume that each kind has, say, a footprint.
void DataLoader::loadAllPresetEntityType() {
    using enum PresetEntity;
    const auto addEntity = [](PresetEntity typeEnum, const sf::String& label) {
        LOG_INFO(logger, "loading {}", label.toAnsiString());
        auto kind = std::make_shared<PresetEntityType>(typeEnum, label);
        // emplace keeps an existing entry, so each kind must be registered once; a second call
        // would return an object that is not in the table.
        m_mapPresetEntityType.emplace(typeEnum, kind);
        kind->setSelectable(true);
        return kind;
    };
    // For machines that can face four ways. Their footprints, sprites and collecting areas below
    // are all written as seen in S_N.
    const auto orientedT4 = [](PresetEntityType& kind) {
        kind.setOrientationInfo(std::make_shared<OrientationInfo>(OrientationType::T_4));
        kind.setDefaultProcessingInfoOriented(Orientation::S_N);
    };

    // Natural resources: an icon cell and picture variants only.
    struct ResourceRow {
        PresetEntity kind;
        const char* label;
        const char* file;
        unsigned int nbVariant;
        // One size for every variant, one per variant, or none for the picture's own size.
        std::vector<sf::Vector2f> sizes;
    };
    // Row order matters here: it decides the icon cell of each resource. The number of variants
    // must match the numbered pictures, "bush_0" to "bush_4" for TREE.
    const std::vector<ResourceRow> resourceRows{
        {TREE, "TREE", "bush", 5, {{256.f, 256.f}}},
        {ROCK, "ROCK", "rock", 5, {{128.f, 128.f}}},
        {IRON, "IRON_ORE", "iron", 1, {{256.f, 256.f}}},
        {COPPER, "COPPER_ORE", "copper", 3, {{220.f, 220.f}}},
        {GOLD, "GOLD", "gold", 5, {{128.f, 128.f}}},
        {COAL, "COAL", "coal", 4, {{272.f, 262.f}, {260.f, 243.f}, {159.f, 154.f}, {157.f, 159.f}}},
        {BAUXITE,
         "BAUXITE",
         "bauxite",
         5,
         {{294.f, 304.f}, {289.f, 297.f}, {285.f, 298.f}, {267.f, 258.f}, {296.f, 296.f}}},
        {DIAMOND, "DIAMOND", "diamond", 3, {{84.f, 74.f}, {75.f, 56.f}, {78.f, 64.f}}},
        {CLAY, "CLAY", "clay", 4, {{264.f, 275.f}, {253.f, 238.f}, {271.f, 285.f}, {256.f, 276.f}}},
        {PETROL, "PETROL", "petrol", 5, {}},
        {URANIUM, "URANIUM", "uranium", 4, {}},
    };
    // Counts up with the rows, giving TREE cell 0, ROCK 1 and so on to URANIUM 10. Inserting or
    // moving a row shifts the icon of all rows after it.
    unsigned int cell = 0;
    for (const auto& row : resourceRows) {
        auto kind = addEntity(row.kind, row.label);
        kind->setResourceIndexTextureGui(cell++);
        kind->setSpriteInfo(resourceSprites(row.file, row.sizes, row.nbVariant));
    }

    {
        auto kind = addEntity(CHEST, "CHEST");
        kind->setCustomizable(true);
        kind->setItemContainerInfo(std::make_shared<ItemContainerInfo>(30));
        kind->setTileableInfo(footprintSize(1, 1));
        kind->setSpriteInfo(
            skinnedSprites("chest", {SkinEnum::WOOD, SkinEnum::STONE, SkinEnum::GOLD, SkinEnum::BONE}, std::nullopt));
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(BUILDING_ASS, "BUILDING_ASS");
        kind->setCustomizable(true);
        orientedT4(*kind);
        kind->setTileableInfo(footprint({{0, 5, 0, 4}}));
        kind->setSpriteInfo(
            skinnedSprites("building_ass", {SkinEnum::WOOD, SkinEnum::STONE, SkinEnum::ABANDONED}, Orientation::S_N));
        using enum RecipeEnum;
        // From the using enum above to the end of this block, names such as CHEST mean the recipe
        // and hide the entity of the same name. That is why addEntity has to come before it.
        kind->setRecipeProcessingInfo(recipes(
            {MINERAL_DRILL, VEGETAL_DRILL, TERRAIN_DRILL,    WATER_PUMP, PETROL_PUMP, VEH_ASS,  PARTS_ASS,
             BUILDING_ASS,  FURNACE,       PAINTER,          CHEST,      BELT,        BALANCER, UNDERGROUND_BELT,
             INSERTER,      WAREHOUSE,     QUALITY_IMPROVER, FARM,       RANCH,       ORCHARD,  AQUARIUM}));
    }
    {
        auto kind = addEntity(PARTS_ASS, "PARTS_ASS");
        kind->setCustomizable(true);
        orientedT4(*kind);
        // Rows of 5, 6 and 5 tiles: 15 + 24 + 10 = 49 tiles, with column 0 filled only in rows 3
        // to 6.
        kind->setTileableInfo(footprint({{0, 2, 1, 5}, {3, 6, 0, 5}, {7, 8, 1, 5}}));
        kind->setSpriteInfo(skinnedSprites(
            "parts_ass", {SkinEnum::WOOD, SkinEnum::STONE, SkinEnum::GOLD, SkinEnum::ABANDONED}, Orientation::S_N));
        std::vector<RecipeEnum> keys;
        // Takes every number from PLANK to ENGINE, ends included. A recipe added between them
        // joins this machine without further change, and each number in the run must be a real
        // recipe because it is looked up.
        for (auto v = static_cast<std::uint32_t>(RecipeEnum::PLANK);
             v <= static_cast<std::uint32_t>(RecipeEnum::ENGINE); ++v)
            keys.push_back(static_cast<RecipeEnum>(v));
        kind->setRecipeProcessingInfo(recipes(keys));
    }
    {
        auto kind = addEntity(VEH_ASS, "VEH_ASS");
        kind->setCustomizable(true);
        // A 6 by 6 square without its four corners: 4 + 24 + 4 = 32 tiles.
        kind->setTileableInfo(footprint({{0, 0, 1, 4}, {1, 4, 0, 5}, {5, 5, 1, 4}}));
        kind->setSpriteInfo(skinnedSprites(
            "veh_ass", {SkinEnum::WOOD, SkinEnum::STONE, SkinEnum::GOLD, SkinEnum::BONE, SkinEnum::ABANDONED},
            std::nullopt));
        using enum RecipeEnum;
        kind->setRecipeProcessingInfo(recipes({VAN, TRUCK, FAST_CAR, RAFT, YACHT, CARGO, DRONE, BIPLANE, PLANE, JET}));
        // This kind has no orientation info, so the default processing is set without a direction;
        // the turnable machines get theirs in orientedT4.
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(PAINTER, "PAINTER");
        kind->setCustomizable(true);
        orientedT4(*kind);
        kind->setTileableInfo(footprint({{0, 0, 0, 3}, {1, 5, 0, 4}}));
        kind->setSpriteInfo(skinnedSprites(
            "painter", {SkinEnum::WOOD, SkinEnum::STONE, SkinEnum::GOLD, SkinEnum::ABANDONED}, Orientation::S_N));
        // Skin recipes first, then dye recipes, each block in ascending order.
        std::vector<RecipeEnum> keys;
        // These bounds are raw RecipeEnum values: 63 skin recipes here and 108 dye recipes in the
        // next loop. Renumbering the enum, or adding skins or dyes, means adjusting both ranges.
        for (std::uint32_t v = 176; v <= 238; ++v)
            keys.push_back(static_cast<RecipeEnum>(v));
        for (std::uint32_t v = 68; v <= 175; ++v)
            keys.push_back(static_cast<RecipeEnum>(v));
        kind->setRecipeProcessingInfo(recipes(keys));
    }

    // Resource collectors.
    {
        auto kind = addEntity(MINERAL_DRILL, "MINERAL_DRILL");
        kind->setTileableInfo(footprint({{0, 6, 0, 6}}));
        kind->setSpriteInfo(plainSprite("mineral_drill", std::nullopt));
        // Maps each resource entity to the item it gives, and the two names often differ: ROCK
        // gives STONE and BAUXITE gives ALU_ORE. The step counts set the relative cost, so one
        // DIAMOND at 180000 steps takes 30 times the 6000 of a STONE. The tile map stays empty
        // because this drill works on entities only.
        kind->setResourceCollectorInfo(
            std::make_shared<ResourceCollectorInfo>(1.0f,
                                                    ResourceCollectorInfo::ResourcesCollected{
                                                        {ROCK, yields("STONE", 6000)},
                                                        {IRON, yields("IRON_ORE", 6000)},
                                                        {COPPER, yields("COPPER_ORE", 12000)},
                                                        {GOLD, yields("GOLD_ORE", 18000)},
                                                        {COAL, yields("COAL", 6000)},
                                                        {BAUXITE, yields("ALU_ORE", 18000)},
                                                        {DIAMOND, yields("DIAMOND", 180000)},
                                                        {CLAY, yields("CLAY", 12000)},
                                                        {URANIUM, yields("URANIUM_ORE", 18000)},
                                                    },
                                                    ResourceCollectorInfo::TilesCollected{}, 750.0f));
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(VEGETAL_DRILL, "VEGETAL_DRILL");
        orientedT4(*kind);
        // Rows of 4, 7 and 6 tiles, 8 + 21 + 12 = 41 in all.
        kind->setTileableInfo(footprint({{0, 1, 1, 4}, {2, 4, 0, 6}, {5, 6, 0, 5}}));
        kind->setSpriteInfo(plainSprite("vegetal_drill", Orientation::S_N));
        // TREE is the one resource accepted, so other resources in reach have no yield here.
        kind->setResourceCollectorInfo(std::make_shared<ResourceCollectorInfo>(
            1.0f, ResourceCollectorInfo::ResourcesCollected{{TREE, yields("LOG", 9000)}},
            ResourceCollectorInfo::TilesCollected{}, 1000.0f));
    }
    {
        auto kind = addEntity(TERRAIN_DRILL, "TERRAIN_DRILL");
        orientedT4(*kind);
        kind->setTileableInfo(footprint({{0, 1, 2, 3}, {2, 2, 2, 6}, {3, 4, 0, 6}, {5, 6, 3, 3}}));
        kind->setSpriteInfo(plainSprite("terrain_drill", Orientation::S_N));
        // The reverse of the other drills: the resource map is empty and the yields are keyed by
        // ground tile.
        kind->setResourceCollectorInfo(std::make_shared<ResourceCollectorInfo>(
            1.0f, ResourceCollectorInfo::ResourcesCollected{},
            ResourceCollectorInfo::TilesCollected{{TileEnum::SAND, yields("SAND", 360000)},
                                                  {TileEnum::STONE, yields("STONE", 360000)}},
            500.0f));
    }
    {
        auto kind = addEntity(WATER_PUMP, "WATER_PUMP");
        orientedT4(*kind);
        kind->setTileableInfo(footprintSize(8, 4));
        kind->setSpriteInfo(skinnedSprites("water_pump", {SkinEnum::WOOD}, Orientation::S_N));
        // Pumps pass an explicit list of tiles where the drills pass a single number. Here it is
        // the 16 tiles at x 8 to 11 and y 0 to 3, in the S_N layout.
        kind->setResourceCollectorInfo(std::make_shared<ResourceCollectorInfo>(
            1.0f, ResourceCollectorInfo::ResourcesCollected{},
            ResourceCollectorInfo::TilesCollected{{TileEnum::WATER, yields("WATER_BARREL", 30000)}},
            MatrixResourceCollectorTiled{areaTiles({{0, 3, 8, 11}})}));
    }
    {
        auto kind = addEntity(PETROL_PUMP, "PETROL_PUMP");
        orientedT4(*kind);
        kind->setTileableInfo(footprint({{0, 1, 1, 4}, {2, 3, 1, 5}, {4, 5, 0, 5}}));
        kind->setSpriteInfo(plainSprite("petrol_pump", Orientation::S_N));
        // The collecting area is 6 columns by 5 rows, 30 tiles. It starts at y 6, directly below
        // the footprint, whose last row is y 5, so the two never overlap; change them together.
        kind->setResourceCollectorInfo(std::make_shared<ResourceCollectorInfo>(
            1.0f, ResourceCollectorInfo::ResourcesCollected{{PETROL, yields("OIL_BARREL", 15000)}},
            ResourceCollectorInfo::TilesCollected{}, MatrixResourceCollectorTiled{areaTiles({{6, 10, 0, 5}})}));
    }

    // Logistics.
    const auto beltProcessing = [](Orientation ori, UndergroundType type, sf::Vector2f inputEnd,
                                   sf::Vector2f outputStart) {
        return ProcessingInfo::RefPosProcessing(PosProcessing({{sf::Vector2i(0, 0), {inputEnd, outputStart}}}), ori,
                                                type);
    };
    {
        auto kind = addEntity(BELT, "BELT");
        kind->setOrientationInfo(std::make_shared<OrientationInfo>(OrientationType::T_12));
        kind->setTileableInfo(footprintSize(1, 1));
        // The three infos are filled side by side in one loop so that picture, path and processing
        // exist for the same orientation and underground type.
        auto sprites = std::make_shared<SpriteInfo>();
        auto belt = std::make_shared<BeltInfo>(UndergroundType::NONE);
        auto processing = std::make_shared<ProcessingInfo>();
        struct Turn {
            Orientation ori;
            const char* file;
            // Points an item follows across the tile, from the entry edge to the exit edge.
            PosPath path;
            // Must equal the last point of path, or the processing would hand items on from a
            // place the belt does not reach.
            sf::Vector2f outputStart;
        };
        // All three turns enter from the south. The two curves mirror each other about x = 0.5:
        // the bend at 0.543 for S_E becomes 1 - 0.543 = 0.457 for S_W.
        for (const auto& t :
             {Turn{Orientation::S_N, "belts_S_N", {{0.5f, 1.0f}, {0.5f, 0.0f}}, {0.5f, 0.0f}},
              Turn{Orientation::S_E, "belts_S_E", {{0.5f, 1.0f}, {0.543f, 0.543f}, {1.0f, 0.5f}}, {1.0f, 0.5f}},
              Turn{Orientation::S_W, "belts_S_W", {{0.5f, 1.0f}, {0.457f, 0.543f}, {0.0f, 0.5f}}, {0.0f, 0.5f}}}) {
            sprites->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(SpriteSheetSFML(entityPath(t.file)), t.ori,
                                                                  std::optional(UndergroundType::NONE)));
            belt->addRefPosPath({t.path, t.ori, UndergroundType::NONE});
            // The input end repeats the first point of every path above, the middle of the south
            // edge.
            processing->addRefRefPosProcessing(
                beltProcessing(t.ori, UndergroundType::NONE, {0.5f, 1.0f}, t.outputStart));
        }
        kind->setSpriteInfo(sprites);
        kind->setBeltInfo(belt);
        kind->setProcessingInfo(processing);
    }
    {
        auto kind = addEntity(BALANCER, "BALANCER");
        kind->setBalancerInfo(std::make_shared<BalancerInfo>(100));
        kind->setTileableInfo(footprintSize(1, 1));
        kind->setSpriteInfo(plainSprite("balancer", std::nullopt));
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(UNDERGROUND_BELT, "UNDERGROUND_BELT");
        kind->setOrientationInfo(std::make_shared<OrientationInfo>(OrientationType::T_4));
        kind->setTileableInfo(footprintSize(1, 1));
        auto sprites = std::make_shared<SpriteInfo>();
        // Entry and exit share the orientation S_N, so the underground type is what tells the two
        // pictures apart.
        sprites->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(SpriteSheetSFML(entityPath("underground_belt_entry")),
                                                              Orientation::S_N, std::optional(UndergroundType::ENTRY)));
        sprites->addRefSpriteSheet(SpriteInfo::RefSpriteSheet(SpriteSheetSFML(entityPath("underground_belt_exit")),
                                                              Orientation::S_N, std::optional(UndergroundType::EXIT)));
        kind->setSpriteInfo(sprites);
        auto belt = std::make_shared<BeltInfo>(UndergroundType::ENTRY);
        // Runs straight from the south edge to the north edge, the same points as the S_N belt.
        belt->addRefPosPath({{{0.5f, 1.0f}, {0.5f, 0.0f}}, Orientation::S_N, UndergroundType::ENTRY});
        kind->setBeltInfo(belt);
        auto processing = std::make_shared<ProcessingInfo>();
        processing->addRefRefPosProcessing(
            beltProcessing(Orientation::S_N, UndergroundType::ENTRY, {0.5f, 1.0f}, {0.5f, 0.0f}));
        kind->setProcessingInfo(processing);
    }
    {
        auto kind = addEntity(INSERTER, "INSERTER");
        // No footprint or sprite is attached in this block, just the inserter info.
        kind->setInserterInfo(std::make_shared<InserterInfo>(1, 50, sf::Color::White));
    }

    // Production machines registered last.
    {
        auto kind = addEntity(QUALITY_IMPROVER, "QUALITY_IMPROVER");
        kind->setCustomizable(true);
        orientedT4(*kind);
        // Rows 1 and 4 are each given twice to leave a hole: row 1 covers x 0 to 1 and 3 to 8, so
        // x 2 stays free. In all 43 tiles are occupied.
        kind->setTileableInfo(footprint(
            {{0, 0, 3, 7}, {1, 1, 0, 1}, {1, 1, 3, 8}, {2, 3, 0, 8}, {4, 4, 0, 2}, {4, 4, 4, 8}, {5, 5, 5, 8}}));
        kind->setSpriteInfo(plainSprite("quality_improver", Orientation::S_N));
        std::vector<std::shared_ptr<const QualityRecipe>> list;
        using enum QualityRecipeEnum;
        // Here the names mean QualityRecipeEnum values, hiding the entities as in the recipe
        // blocks. The list fixes which recipes the machine offers and in what order; a new quality
        // recipe has to be added by hand.
        for (const auto key : {VEH_ASS,       BUILDING_ASS,  PARTS_ASS,  MINERAL_DRILL,
                               VEGETAL_DRILL, TERRAIN_DRILL, WATER_PUMP, PETROL_PUMP,
                               CHEST,         BALANCER,      INSERTER,   QUALITY_IMPROVER,
                               FURNACE,       WAREHOUSE,     FARM,       RANCH,
                               ORCHARD,       AQUARIUM,      VAN,        TRUCK,
                               FAST_CAR,      RAFT,          YACHT,      CARGO,
                               DRONE,         BIPLANE,       PLANE,      JET})
            list.push_back(DataLoader::getQualityRecipe(key));
        kind->setQualityImproverInfo(std::make_shared<QualityImproverInfo>(std::move(list), 1.0f, 1.0f));
    }
    {
        auto kind = addEntity(FURNACE, "FURNACE");
        kind->setCustomizable(true);
        orientedT4(*kind);
        // An irregular shape of 21 tiles: a narrow part in rows 0 to 3, three tiles in row 4 and a
        // 4 by 3 block in rows 5 to 7.
        kind->setTileableInfo(footprint({{0, 0, 2, 3}, {1, 2, 3, 3}, {3, 3, 2, 3}, {4, 4, 0, 2}, {5, 7, 0, 3}}));
        // The "_0" is part of the file name given here, not a variant number, so the sprite is
        // registered without a variant.
        kind->setSpriteInfo(plainSprite("furnace_0", Orientation::S_N));
        std::vector<std::shared_ptr<const FurnaceRecipe>> list;
        // Follows the name table, so every furnace recipe named there is offered. A name without a
        // matching row in the furnace recipe table fails in getFurnaceRecipe.
        for (const auto& [key, name] : furnaceRecipeEnumNames)
            list.push_back(DataLoader::getFurnaceRecipe(key));
        kind->setFurnaceInfo(std::make_shared<FurnaceInfo>(list, 1.0f));
    }
    {
        auto kind = addEntity(WAREHOUSE, "WAREHOUSE");
        kind->setCustomizable(true);
        kind->setTileableInfo(footprint({{0, 4, 0, 4}}));
        kind->setSpriteInfo(plainSprite("warehouse", std::nullopt));
        kind->setWarehouseInfo(std::make_shared<WarehouseInfo>(1));
    }
    {
        auto kind = addEntity(FARM, "FARM");
        kind->setTileableInfo(footprint({{0, 5, 0, 5}}));
        kind->setSpriteInfo(plainSprite("farm", std::nullopt));
        kind->setRecipeProcessingInfo(recipes({RecipeEnum::COTTON, RecipeEnum::WHEAT}));
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(RANCH, "RANCH");
        orientedT4(*kind);
        // Rows of 6, 8, 5 and 3 tiles, 6 + 40 + 5 + 3 = 54 in all; the lower left stays open.
        kind->setTileableInfo(footprint({{0, 0, 1, 6}, {1, 5, 0, 7}, {6, 6, 3, 7}, {7, 7, 4, 6}}));
        kind->setSpriteInfo(plainSprite("ranch", Orientation::S_N));
        using enum RecipeEnum;
        // COW, SHEEP and the rest are recipe names, brought in by the using enum above after the
        // entity was registered.
        kind->setRecipeProcessingInfo(recipes({COW, SHEEP, LEATHER, STEAK, WOOL}));
    }
    {
        auto kind = addEntity(ORCHARD, "ORCHARD");
        // The same corner-cut 6 by 6 square as VEH_ASS, 32 tiles.
        kind->setTileableInfo(footprint({{0, 0, 1, 4}, {1, 4, 0, 5}, {5, 5, 1, 4}}));
        kind->setSpriteInfo(plainSprite("orchard", std::nullopt));
        kind->setRecipeProcessingInfo(recipes({RecipeEnum::APPLE, RecipeEnum::ORANGE}));
        kind->setDefaultProcessingInfo();
    }
    {
        auto kind = addEntity(AQUARIUM, "AQUARIUM");
        orientedT4(*kind);
        // Eight columns by five rows, 40 tiles in the S_N layout.
        kind->setTileableInfo(footprint({{0, 4, 0, 7}}));
        kind->setSpriteInfo(plainSprite("aquarium", Orientation::S_N));
        kind->setRecipeProcessingInfo(recipes({RecipeEnum::FISH}));
    }
}
