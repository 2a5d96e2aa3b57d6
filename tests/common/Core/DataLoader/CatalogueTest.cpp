/*
 * Fills DataLoader from the shared item list and checks what the catalogue then answers.
 * DataLoader is reached through static calls, so its content outlives a single test: the
 * CatalogueLoad tests bring it into a known state themselves, while the Catalogue fixture loads it
 * ahead of each test that only reads. The load tests cover order, repetition and failure. The
 * reading tests then hold the tables against one another, using object identity, counts and ids,
 * so a change in one table usually needs a matching change in the numbers here.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"
#include "Map/TileType.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Tests on this fixture only read. There is no TearDown, so the loaded catalogue stays behind, and
// a test that needs an empty one has to clear it first.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { catalogue_support::loadFixture(); }
};

// The load must start from an empty catalogue, because a load on top of a finished one changes
// nothing and would leave no full set of messages to compare.
TEST(CatalogueLoad, LogsEveryKindInRegistrationOrder) {
    DataLoader::clear();
    // The capture has to exist before the load starts, as the messages are read back from its
    // records afterwards.
    Logging::Capture capture;
    DataLoader::loadAll(catalogue_support::itemList());
    std::vector<std::string> loaded;
    // Other records may be mixed in, so only Info messages with the right prefix count. "loading "
    // has 8 characters, so "loading TREE" leaves "TREE".
    for (const auto& r : capture.records())
        if (r.level == Logging::Level::Info && r.message.starts_with("loading "))
            loaded.push_back(r.message.substr(8));
    // The order is part of the check: the 11 resources come first, then the 21 other kinds, 32
    // names in all. A new kind has to be entered here at the place where it is registered.
    const std::vector<std::string> expected{"TREE",          "ROCK",
                                            "IRON_ORE",      "COPPER_ORE",
                                            "GOLD",          "COAL",
                                            "BAUXITE",       "DIAMOND",
                                            "CLAY",          "PETROL",
                                            "URANIUM",       "CHEST",
                                            "BUILDING_ASS",  "PARTS_ASS",
                                            "VEH_ASS",       "PAINTER",
                                            "MINERAL_DRILL", "VEGETAL_DRILL",
                                            "TERRAIN_DRILL", "WATER_PUMP",
                                            "PETROL_PUMP",   "BELT",
                                            "BALANCER",      "UNDERGROUND_BELT",
                                            "INSERTER",      "QUALITY_IMPROVER",
                                            "FURNACE",       "WAREHOUSE",
                                            "FARM",          "RANCH",
                                            "ORCHARD",       "AQUARIUM"};
    EXPECT_EQ(loaded, expected);
}

// Equality here means the same object, not equal content. The locals keep the first objects alive,
// so a rebuilt item type could not turn up at the old address and pass by chance.
TEST(CatalogueLoad, SecondCallChangesNothing) {
    catalogue_support::loadFixture();
    const auto belt = DataLoader::getPresetEntityType(PresetEntity::BELT);
    const auto gear = DataLoader::getItemType("GEAR");
    const auto van = DataLoader::getVehicleType(VehicleEnum::VAN);
    const auto industrySize = DataLoader::getCategorieType("Industry")->getChildrenItems().size();
    DataLoader::loadAll(catalogue_support::itemList());
    EXPECT_EQ(DataLoader::getPresetEntityType(PresetEntity::BELT), belt);
    EXPECT_EQ(DataLoader::getItemType("GEAR"), gear);
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::VAN), van);
    // A second pass over the rows that appended to existing categories would show up here as a
    // longer child list, even if the item types themselves had been kept.
    EXPECT_EQ(DataLoader::getCategorieType("Industry")->getChildrenItems().size(), industrySize);
    EXPECT_EQ(DataLoader::getItemTypes().size(), 100u);
}

// Removes one id at a time and expects the load to fail with a message that names it, so that a
// gap in the list can be found from the error alone.
TEST(CatalogueLoad, EveryIdTheTablesNameMustBeListed) {
    // Ids named only by one table each: a yield, a recipe, a quality recipe and a furnace recipe.
    for (const char* id : {"DIAMOND", "GEAR", "VESPERINE_DRESS", "LITHIUM_PLATE", "OIL_BARREL", "WATER_BARREL"}) {
        DataLoader::clear();
        // This is a copy, so erasing a row leaves the shared list whole for the next id and for
        // the complete load at the end.
        nlohmann::json list = catalogue_support::itemList();
        auto& rows = list["item_types"];
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const auto& r) { return r["item_enum"] == id; }),
                   rows.end());
        // 100 rows less one gives 99. Any other size means the id was not in the list or stood
        // there more than once, and the rest of the loop body would prove nothing.
        ASSERT_EQ(rows.size(), 99u) << id;
        // A try block is used in place of EXPECT_THROW because the text of the exception is
        // checked too. An exception of another type leaves the test body and is reported by
        // GoogleTest as a failure.
        try {
            DataLoader::loadAll(list);
            ADD_FAILURE() << "loaded without " << id;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(id), std::string::npos) << e.what();
        }
    }
    // A failed load is not final: the next call starts again and completes.
    DataLoader::loadAll(catalogue_support::itemList());
    EXPECT_EQ(DataLoader::getPresetEntityTypes().size(), 32u);
    EXPECT_EQ(DataLoader::getItemTypes().size(), 100u);
}

// The only row has an id but none of the other required fields, so the load fails while it is
// still reading the list. No link has been made by then, and the CHEST lookup must come back
// empty. The second load shows that nothing of the failed one stands in the way.
TEST(CatalogueLoad, FailedListInsertsNoLinkAndNextLoadStartsEmpty) {
    DataLoader::clear();
    EXPECT_THROW(DataLoader::loadAll({{"item_types", {{{"item_enum", "GEAR"}}}}}), nlohmann::json::out_of_range);
    EXPECT_FALSE(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::CHEST));
    DataLoader::loadAll(catalogue_support::itemList());
    EXPECT_EQ(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::CHEST), DataLoader::getItemType("CHEST"));
}

// Checks that each table answers for its whole enumeration and that an entry is filed under its
// own key: the object found for a key must report that same key.
TEST_F(Catalogue, HoldsEveryKind) {
    EXPECT_EQ(DataLoader::getPresetEntityTypes().size(), 32u);
    for (const auto& [key, name] : presetEntityNames())
        EXPECT_EQ(DataLoader::getPresetEntityType(key)->getPresetEntity(), key) << name;
    for (const auto v : allVehicles)
        EXPECT_EQ(DataLoader::getVehicleType(v)->getTypeEnum(), v);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(DataLoader::getTileType(static_cast<TileEnum>(t))->getTypeEnum(), static_cast<TileEnum>(t));
    // Collects addresses, so two enumerators that led to one shared recipe object would leave
    // fewer than 239 entries in the set.
    std::set<const void*> recipes;
    for (std::uint32_t r = 0; r < 239; ++r)
        recipes.insert(DataLoader::getRecipe(static_cast<RecipeEnum>(r)).get());
    EXPECT_EQ(recipes.size(), 239u);
}

// Goes from item to linked object and back again. A link entered in one direction only, or two
// items claiming the same target, breaks the return trip for at least one item.
TEST_F(Catalogue, FortyItemLinksBothWays) {
    int links = 0;
    for (const auto& [id, itemType] : DataLoader::getItemTypes()) {
        if (const auto kind = DataLoader::tryGetPresetEntityTypeFromItemType(itemType)) {
            ++links;
            EXPECT_EQ(DataLoader::tryGetItemTypeFromPresetEntity(kind->getPresetEntity()), itemType) << id;
            // The enumerator's JSON text must equal the item id, so a kind and the item that
            // places it share one spelling: the item "BELT" leads to PresetEntity::BELT.
            EXPECT_EQ(nlohmann::json(kind->getPresetEntity()).get<std::string>(), id);
        }
        if (const auto vehicle = DataLoader::tryGetVehicleTypeFromItemType(itemType)) {
            ++links;
            EXPECT_EQ(DataLoader::tryGetItemTypeFromVehicleType(vehicle), itemType) << id;
        }
        // Skins and dyes are plain enumerators without a catalogue object, so the lookup gives an
        // optional that is dereferenced only after the test for a value.
        if (const auto skin = DataLoader::tryGetSkinEnumFromItemType(itemType)) {
            ++links;
            EXPECT_EQ(DataLoader::tryGetItemTypeFromSkinEnum(*skin), itemType) << id;
        }
        if (const auto dye = DataLoader::tryGetDyeEnumFromItemType(itemType)) {
            ++links;
            EXPECT_EQ(DataLoader::tryGetItemTypeFromDyeEnum(*dye), itemType) << id;
        }
    }
    // Counts links rather than items: the four checks above are independent, and an item found in
    // two tables would add two.
    EXPECT_EQ(links, 40);
    // Resources stand in the world without an item of their own, and GEAR is an item that places
    // nothing. Both directions answer such questions with an empty result instead of throwing.
    EXPECT_FALSE(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::TREE));
    EXPECT_FALSE(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::IRON));
    EXPECT_FALSE(DataLoader::tryGetPresetEntityTypeFromItemType("GEAR"_it));
    EXPECT_EQ(DataLoader::tryGetPresetEntityTypeFromItemType("BELT"_it),
              DataLoader::getPresetEntityType(PresetEntity::BELT));
    EXPECT_EQ(DataLoader::tryGetVehicleTypeFromItemType("VAN"_it), DataLoader::getVehicleType(VehicleEnum::VAN));
    EXPECT_FALSE(DataLoader::tryGetVehicleTypeFromItemType("SKIN_GOLD"_it));
    EXPECT_EQ(DataLoader::tryGetSkinEnumFromItemType("SKIN_GOLD"_it), SkinEnum::GOLD);
    EXPECT_EQ(DataLoader::tryGetDyeEnumFromItemType("DYE_GLITCHY"_it), DyeEnum::GLITCHY);
    // A null item type is an accepted argument and gives an empty result, so callers may pass on
    // the result of another lookup unchecked.
    EXPECT_FALSE(DataLoader::tryGetDyeEnumFromItemType(nullptr));
}

// Shows the state a load leaves when it fails after the links are made. The missing FURNACE id
// only empties its own link, while the links for CHEST and DYE_RED and the 99 item types stay
// readable.
TEST(CatalogueLoad, LinkedIdMissingFromTheListGivesEmptyResults) {
    // The links go in right after the list; the recipes then stop the load on the missing furnace item.
    auto list = catalogue_support::itemList();
    auto& rows = list["item_types"];
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r["item_enum"] == "FURNACE"; }),
               rows.end());
    DataLoader::clear();
    EXPECT_THROW(DataLoader::loadAll(list), std::invalid_argument);
    EXPECT_FALSE(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::FURNACE));
    EXPECT_EQ(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::CHEST), DataLoader::getItemType("CHEST"));
    EXPECT_EQ(DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum::RED), DataLoader::getItemType("DYE_RED"));
    EXPECT_EQ(DataLoader::getItemTypes().size(), 99u);
    // The catalogue is only partly filled at this point, so it is emptied before another test can
    // meet it.
    DataLoader::clear();
}

// Derives the expected flags from the enumerator's number, which makes the numbering of
// PresetEntity part of the contract: a kind inserted before the resources shifts the limit of 21
// used below.
TEST_F(Catalogue, KindFlagsNamesAndResourceCells) {
    const std::set<PresetEntity> customizable{
        PresetEntity::VEH_ASS, PresetEntity::BUILDING_ASS, PresetEntity::PARTS_ASS, PresetEntity::QUALITY_IMPROVER,
        PresetEntity::FURNACE, PresetEntity::PAINTER,      PresetEntity::WAREHOUSE, PresetEntity::CHEST};
    for (const auto& [key, name] : presetEntityNames()) {
        const auto kind = DataLoader::getPresetEntityType(key);
        EXPECT_TRUE(kind->isSelectable()) << name;
        EXPECT_EQ(kind->isCustomizable(), customizable.contains(key)) << name;
        const auto v = static_cast<int>(key);
        EXPECT_EQ(kind->isResource(), v >= 21) << name;
        // Resource cells count from 0 at the first resource. A kind with the value 24 is expected
        // in cell 24 - 21 = 3.
        if (v >= 21) {
            EXPECT_EQ(kind->getResourceIndexTextureGui(), static_cast<unsigned>(v - 21)) << name;
        }
        // IRON and COPPER are the two kinds whose display name differs from the enumerator's name.
        // The others must show it unchanged.
        const std::string expectedName = key == PresetEntity::IRON     ? "IRON_ORE"
                                         : key == PresetEntity::COPPER ? "COPPER_ORE"
                                                                       : std::string(name);
        EXPECT_EQ(kind->getName().toAnsiString(), expectedName);
    }
    // The inserter has only its own info block. Code that walks over all kinds must therefore test
    // the tileable, sprite and processing infos for null, as the orientation test further down
    // does.
    const auto inserter = DataLoader::getPresetEntityType(PresetEntity::INSERTER);
    EXPECT_FALSE(inserter->getTileableInfo());
    EXPECT_FALSE(inserter->getSpriteInfo());
    EXPECT_FALSE(inserter->getProcessingInfo());
    EXPECT_EQ(inserter->getInserterInfo()->getMaxTileDistance(std::nullopt), 1u);
    EXPECT_EQ(inserter->getInserterInfo()->getCDFrame(std::nullopt), 50u);
    EXPECT_EQ(inserter->getInserterInfo()->getColor(), sf::Color::White);
    const auto warehouse = DataLoader::getPresetEntityType(PresetEntity::WAREHOUSE);
    EXPECT_TRUE(warehouse->getTileableInfo());
    EXPECT_TRUE(warehouse->getSpriteInfo());
    EXPECT_FALSE(warehouse->getProcessingInfo());
    EXPECT_EQ(warehouse->getWarehouseInfo()->getNbSlotAdded(std::nullopt), 1u);
}

// Compares each footprint with its tile count and its bounding box. The two together tell whether
// it has gaps: MINERAL_DRILL fills its 7 by 7 box with 49 tiles, while FURNACE covers 21 of the 32
// tiles in its 4 by 8 box.
TEST_F(Catalogue, FootprintsHaveTheirTileCountsAndExtents) {
    struct Case {
        PresetEntity kind;
        std::size_t tiles;
        int w, h;
    };
    using enum PresetEntity;
    const std::vector<Case> cases{
        {VEH_ASS, 32, 6, 6},       {BUILDING_ASS, 30, 5, 6},
        {PARTS_ASS, 49, 6, 9},     {PAINTER, 29, 5, 6},
        {FARM, 36, 6, 6},          {RANCH, 54, 8, 8},
        {ORCHARD, 32, 6, 6},       {AQUARIUM, 40, 8, 5},
        {FURNACE, 21, 4, 8},       {QUALITY_IMPROVER, 43, 9, 6},
        {WAREHOUSE, 25, 5, 5},     {MINERAL_DRILL, 49, 7, 7},
        {VEGETAL_DRILL, 41, 7, 7}, {TERRAIN_DRILL, 25, 7, 7},
        {WATER_PUMP, 32, 8, 4},    {PETROL_PUMP, 30, 6, 6},
        {CHEST, 1, 1, 1},          {BELT, 1, 1, 1},
        {BALANCER, 1, 1, 1},       {UNDERGROUND_BELT, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const auto& tiles =
            DataLoader::getPresetEntityType(c.kind)->getTileableInfo()->getRefTileSheet().getRelativesTiles();
        EXPECT_EQ(tiles.size(), c.tiles) << static_cast<int>(c.kind);
        // The set finds a tile listed twice, which could hide a missing one: the count and the
        // extents might still come out right.
        std::set<std::pair<int, int>> unique;
        int maxX = 0, maxY = 0;
        for (const auto& t : tiles) {
            EXPECT_GE(t.x, 0);
            EXPECT_GE(t.y, 0);
            maxX = std::max(maxX, t.x);
            maxY = std::max(maxY, t.y);
            unique.insert({t.x, t.y});
        }
        EXPECT_EQ(unique.size(), tiles.size()) << static_cast<int>(c.kind);
        // Offsets start at 0, so the largest one plus 1 is the width. A farm whose tiles reach x =
        // 5 is 6 tiles wide.
        EXPECT_EQ(maxX + 1, c.w) << static_cast<int>(c.kind);
        EXPECT_EQ(maxY + 1, c.h) << static_cast<int>(c.kind);
    }
    // Vectors are compared element by element, so both kinds must list the same tiles in the same
    // order, not merely cover the same shape.
    EXPECT_EQ(DataLoader::getPresetEntityType(ORCHARD)->getTileableInfo()->getRefTileSheet().getRelativesTiles(),
              DataLoader::getPresetEntityType(VEH_ASS)->getTileableInfo()->getRefTileSheet().getRelativesTiles());
    // Listed row by row: the furnace starts with its two top tiles.
    const auto& furnace =
        DataLoader::getPresetEntityType(FURNACE)->getTileableInfo()->getRefTileSheet().getRelativesTiles();
    // The top row has tiles only at x = 2 and x = 3, and the next row begins at x = 3. A list made
    // column by column would start with the smallest x instead, so these three entries pin the
    // order.
    EXPECT_EQ(furnace[0], sf::Vector2i(2, 0));
    EXPECT_EQ(furnace[1], sf::Vector2i(3, 0));
    EXPECT_EQ(furnace[2], sf::Vector2i(3, 1));
}

// Machines must point at the recipe objects of the catalogue instead of holding copies, so the
// comparisons with getRecipe are by identity. The front and back entries fix both ends of each
// list.
TEST_F(Catalogue, MachinesHoldTheCataloguesOwnRecipes) {
    const auto painter = DataLoader::getPresetEntityType(PresetEntity::PAINTER)->getRecipeProcessingInfo();
    const auto& list = painter->getAvailableRecipes();
    ASSERT_EQ(list.size(), 171u);
    // Putting the pointers in a set removes repeats. If the size stays 171, no recipe is offered
    // twice by the painter.
    EXPECT_EQ(std::set(list.begin(), list.end()).size(), 171u);
    EXPECT_EQ(list.front(), DataLoader::getRecipe(RecipeEnum::SKIN_WOOD_CHEST));
    EXPECT_EQ(list.back(), DataLoader::getRecipe(RecipeEnum::DYE_GLITCHY_WAREHOUSE));

    // Every assembling recipe but the six clothes ones is offered by exactly one machine.
    std::map<const Recipe*, int> offered;
    // Adds up, over all kinds with recipe processing, how often each recipe is offered. The
    // painter gives 171 and the building assembler 21, which leaves 41 of the 233 offered recipes
    // to the other machines.
    for (const auto& [key, kind] : DataLoader::getPresetEntityTypes())
        if (const auto info = kind->getRecipeProcessingInfo()) {
            EXPECT_EQ(info->getFactorSpeed(std::nullopt), 1.0f);
            for (const auto& r : info->getAvailableRecipes())
                ++offered[r.get()];
        }
    for (std::uint32_t r = 0; r < 239; ++r) {
        const auto recipe = DataLoader::getRecipe(static_cast<RecipeEnum>(r));
        // Number 59 and the numbers 63 to 67 are the six recipes that no machine offers, so 239 -
        // 6 = 233 are expected exactly once. Inserting a recipe earlier in the enumeration moves
        // these numbers.
        const bool clothes = r == 59 || (r >= 63 && r <= 67);
        // The map's operator[] adds a zero for a pointer it has not seen, which is just the count
        // wanted for a recipe that is not offered.
        EXPECT_EQ(offered[recipe.get()], clothes ? 0 : 1) << r;
    }

    const auto building = DataLoader::getPresetEntityType(PresetEntity::BUILDING_ASS)->getRecipeProcessingInfo();
    EXPECT_EQ(building->getAvailableRecipes().size(), 21u);
    EXPECT_EQ(building->getAvailableRecipes().front(), DataLoader::getRecipe(RecipeEnum::MINERAL_DRILL));
    EXPECT_EQ(building->getAvailableRecipes().back(), DataLoader::getRecipe(RecipeEnum::AQUARIUM));

    const auto improver = DataLoader::getPresetEntityType(PresetEntity::QUALITY_IMPROVER)->getQualityImproverInfo();
    // The list is kept in a local so that the begin and end passed to std::find belong to the same
    // container, whatever the getter returns.
    const auto improved = improver->getAvailableRecipes();
    EXPECT_EQ(improved.size(), 28u);
    // There are 29 quality recipes and the improver offers 28. The one left out is PAINTER.
    EXPECT_EQ(std::find(improved.begin(), improved.end(), DataLoader::getQualityRecipe(QualityRecipeEnum::PAINTER)),
              improved.end());
    EXPECT_EQ(improver->getFactorChance(std::nullopt), 1.0f);

    const auto furnace = DataLoader::getPresetEntityType(PresetEntity::FURNACE)->getFurnaceInfo();
    // The size is asserted and not merely expected, because the indexes 0 and 10 below are read
    // without a bounds check.
    ASSERT_EQ(furnace->getAvailableRecipes().size(), 11u);
    EXPECT_EQ(furnace->getAvailableRecipes()[0], DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::CHARCOAL));
    EXPECT_EQ(furnace->getAvailableRecipes()[10], DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::STEEL));
}

// Collectors answer with a list of item and step count for a given source, and with an empty list
// for a source they do not take. Each either collects resources or tiles here: the drill has no
// tiles and the water pump has no resources.
TEST_F(Catalogue, CollectorsYieldTheirItems) {
    using enum PresetEntity;
    const auto mineral = DataLoader::getPresetEntityType(MINERAL_DRILL)->getResourceCollectorInfo();
    const auto diamond = mineral->getISProducedFor(DIAMOND);
    ASSERT_EQ(diamond.size(), 1u);
    EXPECT_EQ(diamond[0].first, ItemTypeMetaData("DIAMOND"_it));
    EXPECT_EQ(diamond[0].second, 180000u);
    EXPECT_TRUE(mineral->getISProducedFor(TREE).empty());
    EXPECT_TRUE(mineral->getISProducedFor(PETROL).empty());
    // Of the 11 resources the mineral drill takes all but TREE and PETROL, which gives 9.
    EXPECT_EQ(mineral->getCollectedResources().size(), 9u);
    EXPECT_TRUE(mineral->getCollectedTiles().empty());

    const auto pump = DataLoader::getPresetEntityType(WATER_PUMP)->getResourceCollectorInfo();
    EXPECT_TRUE(pump->getCollectedResources().empty());
    EXPECT_EQ(pump->getISProducedFor(TileEnum::WATER).at(0).first, ItemTypeMetaData("WATER_BARREL"_it));
    // std::get throws when the area has another shape, so a changed kind of area ends the test
    // here instead of giving wrong tiles.
    const auto area = std::get<MatrixResourceCollectorTiled>(pump->getParamAreaCollected(QualityEnum::GOLD));
    ASSERT_EQ(area.relativeCoos.size(), 16u);
    for (const auto& t : area.relativeCoos) {
        // The pump's footprint is 8 tiles wide and covers x = 0 to 7, so columns 8 to 11 lie
        // directly beside it, outside the machine.
        EXPECT_GE(t.x, 8);
        EXPECT_LE(t.x, 11);
    }
    const auto petrol = DataLoader::getPresetEntityType(PETROL_PUMP)->getResourceCollectorInfo();
    const auto petrolArea = std::get<MatrixResourceCollectorTiled>(petrol->getParamAreaCollected(std::nullopt));
    EXPECT_EQ(petrolArea.relativeCoos.size(), 30u);
    // The footprint is 6 by 6 and ends at y = 5, so collecting starts in the row just below it.
    // From (0, 6) to (5, 10) there are 6 columns and 5 rows, which makes the 30 tiles.
    EXPECT_EQ(petrolArea.relativeCoos.front(), sf::Vector2i(0, 6));
    EXPECT_EQ(petrolArea.relativeCoos.back(), sf::Vector2i(5, 10));
}

TEST_F(Catalogue, VehicleAndTileRows) {
    // The display name may carry a prefix before the enumerator's name, as FAST_CAR does. CARGO
    // has none.
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::FAST_CAR)->getName().toAnsiString(), "Fast FAST_CAR");
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::CARGO)->getName().toAnsiString(), "CARGO");
    struct Case {
        VehicleEnum kind;
        std::set<SkinEnum> skins;
    };
    using enum SkinEnum;
    const std::set<SkinEnum> all{WOOD, STONE, GOLD, ABANDONED, BONE};
    // Vehicles differ in the skins they come in. For each case the set must match exactly, and
    // asking for one of the remaining skins must throw instead of falling back to the plain sheet.
    for (const auto& c :
         {Case{VehicleEnum::RAFT, {STONE, GOLD, BONE}}, Case{VehicleEnum::CARGO, {STONE, GOLD, ABANDONED}},
          Case{VehicleEnum::BIPLANE, {WOOD, STONE, GOLD, ABANDONED}}, Case{VehicleEnum::JET, {WOOD, GOLD}},
          Case{VehicleEnum::VAN, all}, Case{VehicleEnum::DRONE, all}}) {
        const auto vehicle = DataLoader::getVehicleType(c.kind);
        std::set<SkinEnum> skins;
        for (const auto& [skin, sheet] : vehicle->getSkins())
            skins.insert(skin);
        EXPECT_EQ(skins, c.skins) << static_cast<int>(c.kind);
        for (const auto skin : all)
            if (!c.skins.contains(skin)) {
                EXPECT_THROW(vehicle->getSpriteSheet(skin), std::out_of_range);
            }
    }
    const auto van = DataLoader::getVehicleType(VehicleEnum::VAN);
    // File names are not always formed from the enumerator: BONE ends in "_bones", while ABANDONED
    // ends in "_abandoned". Without a skin the plain file is used.
    EXPECT_EQ(van->getSpriteSheet(BONE).getPath(), "data/vehicle/van_bones.png");
    EXPECT_EQ(van->getSpriteSheet(std::nullopt).getPath(), "data/vehicle/van.png");
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::FAST_CAR)->getSpriteSheet(ABANDONED).getPath(),
              "data/vehicle/fast_car_abandoned.png");
    EXPECT_EQ(van->getBaseEnum(), VehicleBaseEnum::LAND);
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::YACHT)->getBaseEnum(), VehicleBaseEnum::NAVAL);
    EXPECT_EQ(DataLoader::getVehicleType(VehicleEnum::JET)->getTimePerPxl(std::nullopt), sf::milliseconds(100));

    EXPECT_FALSE(DataLoader::getTileType(TileEnum::WATER)->isBuildable());
    EXPECT_EQ(DataLoader::getTileType(TileEnum::WATER)->getIndexTextureGui(), 11u);
    // Starts at 1 because WATER, checked above, is the one tile that cannot be built on. The cells
    // run from 12 to 16, and the item list goes on at 17, so a further tile type would run into
    // the item cells.
    for (int t = 1; t < 6; ++t) {
        const auto tile = DataLoader::getTileType(static_cast<TileEnum>(t));
        EXPECT_TRUE(tile->isBuildable());
        EXPECT_EQ(tile->getIndexTextureGui(), static_cast<unsigned>(11 + t));
        EXPECT_EQ(tile->getIdTr(), nlohmann::json(static_cast<TileEnum>(t)).get<std::string>());
    }
}

// Variants are numbered from 0, so a count of 5 allows the numbers 0 to 4: for TREE, 3 gives
// "bush_3.png" and 5 throws. A kind without numbered variants, such as CHEST, reports 0.
TEST_F(Catalogue, ResourceVariantCounts) {
    using enum PresetEntity;
    const std::vector<std::pair<PresetEntity, unsigned>> counts{{TREE, 5}, {ROCK, 5},   {IRON, 1},    {COPPER, 3},
                                                                {GOLD, 5}, {COAL, 4},   {BAUXITE, 5}, {DIAMOND, 3},
                                                                {CLAY, 4}, {PETROL, 5}, {URANIUM, 4}};
    for (const auto& [kind, n] : counts)
        EXPECT_EQ(DataLoader::getPresetEntityType(kind)->getSpriteInfo()->getNbDifferentNumTexture(), n);
    const auto tree = DataLoader::getPresetEntityType(TREE)->getSpriteInfo();
    EXPECT_EQ(tree->getSpriteSheet(3u, std::nullopt, std::nullopt, std::nullopt).getPath(), "data/entities/bush_3.png");
    EXPECT_THROW(tree->getSpriteSheet(5u, std::nullopt, std::nullopt, std::nullopt), std::runtime_error);
    EXPECT_EQ(DataLoader::getPresetEntityType(CHEST)->getSpriteInfo()->getNbDifferentNumTexture(), 0u);
}

// Walks over all kinds and asks for sprites, processing positions and paths in the orientations
// each kind supports. Kinds without orientation info are asked with no orientation, four-way kinds
// with the four straight ones, and T_12 kinds with the turns as well.
TEST_F(Catalogue, LookupsResolveForTheOrientationsEachKindTakes) {
    const std::vector<Orientation> cycleOfSN{Orientation::S_N, Orientation::W_E, Orientation::N_S, Orientation::E_W};
    const std::vector<Orientation> all{Orientation::S_W, Orientation::S_N, Orientation::S_E, Orientation::W_N,
                                       Orientation::W_E, Orientation::W_S, Orientation::N_E, Orientation::N_S,
                                       Orientation::N_W, Orientation::E_S, Orientation::E_W, Orientation::E_N};
    for (const auto& [key, kind] : DataLoader::getPresetEntityTypes()) {
        const std::string name = kind->getName().toAnsiString();
        const auto sprites = kind->getSpriteInfo();
        const auto processing = kind->getProcessingInfo();
        const auto belt = kind->getBeltInfo();
        const auto orientation = kind->getOrientationInfo();
        if (!orientation) {
            // The inserter has no sprites at all, and resources are left out because their sheets
            // are looked up by variant number, as the test before this one does.
            if (sprites && !kind->isResource()) {
                EXPECT_NO_THROW(sprites->getSpriteSheet(std::nullopt, std::nullopt, std::nullopt, std::nullopt))
                    << name;
            }
            if (processing) {
                EXPECT_NO_THROW(processing->getRefPosProcessing(std::nullopt, std::nullopt)) << name;
            }
            continue;
        }
        const bool twelve = orientation->getOrientationType() == OrientationType::T_12;
        // Belts need the underground type they are placed with for their lookups. For other kinds
        // the value stays empty, so it may be dereferenced only where belt is set.
        const std::optional<UndergroundType> type =
            belt ? std::optional(belt->getSpawnUndergroundType()) : std::nullopt;
        for (const auto& ori : twelve ? all : cycleOfSN) {
            EXPECT_NO_THROW(sprites->getSpriteSheet(std::nullopt, std::nullopt, ori, type)) << name << ori.getString();
            EXPECT_NO_THROW(processing->getRefPosProcessing(ori, type)) << name << ori.getString();
            // Turning a footprint may move its tiles but must not add or lose any.
            EXPECT_EQ(kind->getTileableInfo()->getTileSheet(ori).getRelativesTiles().size(),
                      kind->getTileableInfo()->getRefTileSheet().getRelativesTiles().size());
            if (belt) {
                EXPECT_NO_THROW(belt->getPosPath(ori, *type)) << name << ori.getString();
                if (!twelve) {
                    // Underground pieces come up again as exits in the same four orientations.
                    EXPECT_NO_THROW(sprites->getSpriteSheet(std::nullopt, std::nullopt, ori, UndergroundType::EXIT));
                    EXPECT_NO_THROW(processing->getRefPosProcessing(ori, UndergroundType::EXIT));
                    EXPECT_NO_THROW(belt->getPosPath(ori, UndergroundType::EXIT));
                }
            }
        }
        if (!twelve) {
            // A turn orientation is outside what a four-way kind takes.
            EXPECT_THROW(processing->getRefPosProcessing(Orientation::S_E, type), std::runtime_error) << name;
            EXPECT_THROW(sprites->getSpriteSheet(std::nullopt, std::nullopt, Orientation::S_E, type),
                         std::runtime_error)
                << name;
        }
    }
    const auto belt = DataLoader::getPresetEntityType(PresetEntity::BELT);
    // S_N is an orientation the loop above has already resolved for the belt, so it is the ENTRY
    // type that has to be refused here.
    EXPECT_THROW(belt->getProcessingInfo()->getRefPosProcessing(Orientation::S_N, UndergroundType::ENTRY),
                 std::runtime_error);
}

// Gathers the ids used by recipes, quality recipes, furnace recipes, links and yields, and
// compares them with the list in both directions. The load itself stops on an id that is missing,
// but only this test notices a listed item that nothing uses.
TEST_F(Catalogue, ItemListHoldsExactlyTheIdsTheTablesNamePlusTheDyes) {
    std::set<std::string> named;
    const auto addAll = [&](const Inventory& inv) {
        for (const auto& stack : inv.getItemsWithConstraint())
            named.insert(stack.getIT()->getTypeEnum());
    };
    for (std::uint32_t r = 0; r < 239; ++r) {
        const auto recipe = DataLoader::getRecipe(static_cast<RecipeEnum>(r));
        addAll(recipe->getInputs());
        addAll(recipe->getOutputs());
    }
    for (std::uint32_t r = 0; r < 29; ++r) {
        const auto recipe = DataLoader::getQualityRecipe(static_cast<QualityRecipeEnum>(r));
        named.insert(recipe->getItToImprove()->getTypeEnum());
        addAll(recipe->getInputs());
    }
    for (std::uint32_t r = 0; r < 11; ++r) {
        const auto recipe = DataLoader::getFurnaceRecipe(static_cast<FurnaceRecipeEnum>(r));
        addAll(recipe->getInputs());
        addAll(recipe->getOutputs());
    }
    for (const auto& [key, kind] : DataLoader::getPresetEntityTypes()) {
        // Resources have no item, so an empty result is normal here. For vehicles and skins below,
        // the result is dereferenced at once, since each of them must have its item.
        if (const auto item = DataLoader::tryGetItemTypeFromPresetEntity(key))
            named.insert(item->getTypeEnum());
        if (const auto collector = kind->getResourceCollectorInfo()) {
            for (const auto& [source, yields] : collector->getCollectedResources())
                for (const auto& [itmd, steps] : yields)
                    named.insert(itmd.getIT()->getTypeEnum());
            for (const auto& [source, yields] : collector->getCollectedTiles())
                for (const auto& [itmd, steps] : yields)
                    named.insert(itmd.getIT()->getTypeEnum());
        }
    }
    for (const auto v : allVehicles)
        named.insert(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(v))->getTypeEnum());
    for (const auto skin : allSkins)
        named.insert(DataLoader::tryGetItemTypeFromSkinEnum(skin)->getTypeEnum());
    // The list has 100 ids and 96 of them are named, which leaves four dyes. A table that began to
    // name a dye would break the comparison below, because dyes are kept out of the listed set.
    EXPECT_EQ(named.size(), 96u);
    std::set<std::string> listed;
    for (const auto& [id, itemType] : DataLoader::getItemTypes())
        if (!DataLoader::tryGetDyeEnumFromItemType(itemType))
            listed.insert(id);
    EXPECT_EQ(listed, named);
}

} // namespace
