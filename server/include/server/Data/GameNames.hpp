/*
 * Holds name tables fixed at compile time, with small lookups that scan them for an exact,
 * case-sensitive match. The order of the entity table carries meaning: its first 21 names are also
 * item ids, and its last 11 are the natural resources in the order of the resource table. An item
 * is tied to the kind it places by that position, and the test for skins and dyes builds on this
 * link.
 */
#pragma once

// The fixed names the server checks items and lands against: entity kinds, metadata enums,
// biomes, ground kinds and the item links of the catalogue.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace server::data {

// A new kind that an item can place belongs before TREE, and the bound of 21 in entityPlacedBy
// must rise with it; otherwise UNDERGROUND_BELT would slip out of the range.
inline constexpr std::array<std::string_view, 32> kPresetEntities = {
    "VEH_ASS",       "BUILDING_ASS",  "PARTS_ASS",
    "MINERAL_DRILL", "VEGETAL_DRILL", "TERRAIN_DRILL",
    "WATER_PUMP",    "PETROL_PUMP",   "QUALITY_IMPROVER",
    "FURNACE",       "PAINTER",       "WAREHOUSE",
    "FARM",          "RANCH",         "ORCHARD",
    "AQUARIUM",      "CHEST",         "BELT",
    "BALANCER",      "INSERTER",      "UNDERGROUND_BELT",
    "TREE",          "ROCK",          "IRON",
    "COPPER",        "GOLD",          "COAL",
    "BAUXITE",       "DIAMOND",       "CLAY",
    "PETROL",        "URANIUM"};

// "GOLD" is a quality, a skin and a resource, so a name must be checked against the table for its
// own field; a match elsewhere proves nothing.
inline constexpr std::array<std::string_view, 3> kQualities = {"BRONZE", "SILVER", "GOLD"};
inline constexpr std::array<std::string_view, 5> kSkins = {"WOOD", "ABANDONED", "BONE", "GOLD", "STONE"};
inline constexpr std::array<std::string_view, 4> kDyes = {"RED", "MULTICOLOR", "DISTORTION", "GLITCHY"};

inline constexpr std::array<std::string_view, 10> kVehicles = {"VAN",   "TRUCK", "FAST_CAR", "RAFT",  "YACHT",
                                                               "CARGO", "DRONE", "BIPLANE",  "PLANE", "JET"};

// Kinds whose placed entities accept skins and dyes.
inline constexpr std::array<std::string_view, 8> kCustomizable = {
    "VEH_ASS", "BUILDING_ASS", "PARTS_ASS", "QUALITY_IMPROVER", "FURNACE", "PAINTER", "WAREHOUSE", "CHEST"};

// Natural resources in entity order, with their number of picture variants.
struct ResourceKind {
    std::string_view name;
    int variants;
    int weight; // land price weight
};
// Follows the order of the last 11 entity kinds, from TREE to URANIUM; a change in one table needs
// the same change in the other.
inline constexpr std::array<ResourceKind, 11> kResources = {{{"TREE", 5, 2},
                                                             {"ROCK", 5, 2},
                                                             {"IRON", 1, 5},
                                                             {"COPPER", 3, 6},
                                                             {"GOLD", 5, 15},
                                                             {"COAL", 4, 5},
                                                             {"BAUXITE", 5, 8},
                                                             {"DIAMOND", 3, 40},
                                                             {"CLAY", 4, 3},
                                                             {"PETROL", 5, 10},
                                                             {"URANIUM", 4, 20}}};

inline constexpr std::array<std::string_view, 10> kBiomes = {
    "Ocean",     "Tundra",          "Polar",           "Desert",     "Grassland",
    "Shrubland", "ConiferusForest", "TemperateForest", "RainForest", "Mountain"};

inline constexpr std::array<std::string_view, 6> kTiles = {"Water", "Polar", "Dirt", "Grass", "Sand", "Stone"};

inline constexpr std::array<std::string_view, 9> kCategories = {
    "Raw materials", "Industry", "Logistics", "Buildings", "Vehicles", "Clothes", "Farming", "Skins", "Dyes"};

// Takes tables of plain names only; kResources holds structs and needs its own search.
template <size_t N> bool contains(const std::array<std::string_view, N>& a, std::string_view v) {
    for (auto x : a)
        if (x == v)
            return true;
    return false;
}

// The entity kind an item places: the 21 items named after the kinds VEH_ASS to UNDERGROUND_BELT.
inline std::optional<std::string_view> entityPlacedBy(std::string_view itemId) {
    // "CHEST" is found at index 16, while "TREE" sits at 21 and gives nothing. The view returned
    // is the table's own, so it stays valid after the caller's string is gone.
    for (size_t i = 0; i < 21; ++i)
        if (kPresetEntities[i] == itemId)
            return kPresetEntities[i];
    return std::nullopt;
}

inline bool isVehicleItem(std::string_view itemId) {
    return contains(kVehicles, itemId);
}

inline bool placesCustomizable(std::string_view itemId) {
    // An item that places nothing, such as "TRUCK", stops at the empty result before it is
    // dereferenced; "BELT" does place a kind, but one that takes no skins or dyes.
    auto kind = entityPlacedBy(itemId);
    return kind && contains(kCustomizable, *kind);
}

} // namespace server::data
