/*
 * Converts tile kinds to and from their JSON names through one shared table, and builds tile types
 * from their properties. The conversion is lenient in both directions: what the table does not
 * know becomes its first entry.
 */
#include "Map/TileType.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <utility>

namespace {

const std::array<std::pair<TileEnum, std::string_view>, 6>& tileNames() {
    static const std::array<std::pair<TileEnum, std::string_view>, 6> names{{
        {TileEnum::WATER, "Water"},
        {TileEnum::POLAR, "Polar"},
        {TileEnum::DIRT, "Dirt"},
        {TileEnum::GRASS, "Grass"},
        {TileEnum::SAND, "Sand"},
        {TileEnum::STONE, "Stone"},
    }};
    return names;
}

} // namespace

void to_json(nlohmann::json& j, const TileEnum& e) {
    for (const auto& [value, name] : tileNames()) {
        if (value == e) {
            j = std::string(name);
            return;
        }
    }
    // A value outside the table is written as "Water".
    j = std::string(tileNames().front().second);
}

void from_json(const nlohmann::json& j, TileEnum& e) {
    for (const auto& [value, name] : tileNames()) {
        // The type test guards get_ref, which throws on anything but a text. Case matters, so
        // "grass" is not found.
        if (j.is_string() && j.get_ref<const std::string&>() == name) {
            e = value;
            return;
        }
    }
    // Unknown names and other JSON types end up as WATER, so moving that entry from the front
    // would change the fallback.
    e = tileNames().front().first;
}

TileType::TileType(TileEnum typeEnum, std::string idTr, unsigned int indexTextureGui, bool isBuildable)
    : m_typeEnum(typeEnum), m_idTr(std::move(idTr)), m_indexTextureGui(indexTextureGui), m_isBuildable(isBuildable) {}
