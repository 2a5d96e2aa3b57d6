/*
 * Fills the vehicle and tile type tables from rows written in the code. loadAllVehicle turns each
 * row into a VehicleType with a plain sprite sheet and one sheet per listed skin, building the
 * file names from the row, and loadAllTileType makes a TileType from each of its own rows. Both
 * write into static maps by key, so a repeated load replaces the entries without emptying the maps
 * first.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "DataEntity/VehicleType.hpp"
#include "Map/TileType.hpp"

#include <SFML/System/Vector2.hpp>

#include <string>
#include <vector>

namespace {

struct VehicleRow {
    VehicleEnum kind;
    const char* name;
    VehicleBaseEnum base;
    float sizeX;
    // Time needed for one pixel, so a smaller value is faster: JET with 100 covers 10 pixels a
    // second, CARGO with 6000 needs 6 seconds for one.
    int msPerPixel;
    unsigned int nbSlot;
    sf::Vector2f origin;
    const char* fileWord;
    // Each skin listed needs its own picture file. The sets match the vehicle marks in the skin
    // recipe table, so a skin added there belongs here too.
    std::vector<SkinEnum> skins;
};

} // namespace

void DataLoader::loadAllVehicle() {
    using enum VehicleEnum;
    using enum SkinEnum;
    using B = VehicleBaseEnum;
    const std::vector<SkinEnum> all{WOOD, STONE, GOLD, ABANDONED, BONE};
    const std::vector<VehicleRow> rows{
        {VAN, "VAN", B::LAND, 75, 2000, 3, {0.5f, 0.9f}, "van", all},
        {TRUCK, "TRUCK", B::LAND, 100, 3000, 6, {0.5f, 0.9f}, "truck", all},
        {FAST_CAR, "Fast FAST_CAR", B::LAND, 100, 500, 2, {0.5f, 0.5f}, "fast_car", all},
        {RAFT, "RAFT", B::NAVAL, 100, 5000, 7, {0.5f, 0.5f}, "raft", {STONE, GOLD, BONE}},
        {YACHT, "YACHT", B::NAVAL, 100, 2000, 5, {0.5f, 0.5f}, "yacht", all},
        {CARGO, "CARGO", B::NAVAL, 300, 6000, 20, {0.5f, 0.5f}, "cargo", {STONE, GOLD, ABANDONED}},
        {DRONE, "DRONE", B::AERIAL, 50, 3000, 1, {0.5f, 0.5f}, "drone", all},
        {BIPLANE, "BIPLANE", B::AERIAL, 100, 1500, 2, {0.5f, 0.5f}, "biplane", {WOOD, STONE, GOLD, ABANDONED}},
        {PLANE, "PLANE", B::AERIAL, 200, 1000, 3, {0.5f, 0.5f}, "plane", all},
        {JET, "JET", B::AERIAL, 150, 100, 2, {0.5f, 0.5f}, "jet", {WOOD, GOLD}},
    };

    const auto funcAddVehicle = [](VehicleEnum typeEnum, const sf::String& name, float sizeX,
                                   const SpriteSheetSFML& spriteSheet,
                                   const std::unordered_map<SkinEnum, SpriteSheetSFML>& skins, VehicleBaseEnum base,
                                   sf::Time timePerPxl, unsigned int nbSlotMax) {
        m_mapVehicleType[typeEnum] =
            std::make_shared<VehicleType>(typeEnum, base, name, sizeX, spriteSheet, skins, timePerPxl, nbSlotMax);
    };

    for (const auto& row : rows) {
        // The RAFT row leads to data/vehicle/raft.png for the plain sheet and to names starting
        // with raft_ for the skins. Plain and skinned sheets share the row's origin, so both are
        // anchored alike.
        const std::string stem = std::string("data/vehicle/") + row.fileWord;
        std::unordered_map<SkinEnum, SpriteSheetSFML> skins;
        for (const auto skin : row.skins)
            skins.emplace(skin, SpriteSheetSFML(stem + "_" + skinFileWord(skin) + ".png").withOrigin(row.origin));
        const SpriteSheetSFML plain = SpriteSheetSFML(stem + ".png").withOrigin(row.origin);
        funcAddVehicle(row.kind, sf::String(row.name), row.sizeX, plain, skins, row.base,
                       sf::milliseconds(row.msPerPixel), row.nbSlot);
    }
}

void DataLoader::loadAllTileType() {
    using enum TileEnum;
    struct Row {
        TileEnum kind;
        const char* idTr;
        unsigned int cell;
        bool buildable;
    };
    // The braced list lives until the loop ends, so the reference to each row stays valid. WATER
    // is the only kind marked as not buildable.
    for (const auto& row : {Row{WATER, "Water", 11, false}, Row{POLAR, "Polar", 12, true}, Row{DIRT, "Dirt", 13, true},
                            Row{GRASS, "Grass", 14, true}, Row{SAND, "Sand", 15, true}, Row{STONE, "Stone", 16, true}})
        m_mapTileType[row.kind] = std::make_shared<TileType>(row.kind, row.idTr, row.cell, row.buildable);
}
