/*
 * Translates biomes to and from their names through one table that both directions search.
 */
#include "WorldMap/Biome.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

const std::array<std::pair<BiomeEnum, std::string_view>, 10>& biomeNames() {
    // A new biome needs a row here and a larger array size; without a row toString throws for it.
    static const std::array<std::pair<BiomeEnum, std::string_view>, 10> names{{
        {BiomeEnum::Ocean, "Ocean"},
        {BiomeEnum::Tundra, "Tundra"},
        {BiomeEnum::Polar, "Polar"},
        {BiomeEnum::Desert, "Desert"},
        {BiomeEnum::Grassland, "Grassland"},
        {BiomeEnum::Shrubland, "Shrubland"},
        {BiomeEnum::ConiferusForest, "ConiferusForest"},
        {BiomeEnum::TemperateForest, "TemperateForest"},
        {BiomeEnum::RainForest, "RainForest"},
        {BiomeEnum::Mountain, "Mountain"},
    }};
    return names;
}

} // namespace

void from_json(const nlohmann::json& j, BiomeEnum& e) {
    for (const auto& [value, name] : biomeNames()) {
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (j.is_string() && j.get_ref<const std::string&>() == name) {
            e = value;
            return;
        }
    }
    // Unknown names and values of other types quietly become Ocean, whereas toString throws on a
    // biome it cannot find.
    e = BiomeEnum::Ocean;
}

std::string toString(BiomeEnum biome) {
    for (const auto& [value, name] : biomeNames())
        if (value == biome)
            return std::string(name);
    throw std::runtime_error("Couldn't parse toString BiomeEnum");
}
