#pragma once

// Biomes of the world map's lands, named in JSON and on screen by their enumerator.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>

enum class BiomeEnum : int {
    Ocean = 0,
    Tundra = 1,
    Polar = 2,
    Desert = 3,
    Grassland = 4,
    Shrubland = 5,
    ConiferusForest = 6,
    TemperateForest = 7,
    RainForest = 8,
    Mountain = 9,
};
inline constexpr std::array<BiomeEnum, 10> allBiomes{
    BiomeEnum::Ocean,      BiomeEnum::Tundra,    BiomeEnum::Polar,           BiomeEnum::Desert,
    BiomeEnum::Grassland,  BiomeEnum::Shrubland, BiomeEnum::ConiferusForest, BiomeEnum::TemperateForest,
    BiomeEnum::RainForest, BiomeEnum::Mountain,
};

// An unknown node reads as Ocean. Biomes are never written.
void from_json(const nlohmann::json& j, BiomeEnum& e);
// Throws std::runtime_error "Couldn't parse toString BiomeEnum" outside the ten values.
std::string toString(BiomeEnum biome);
