/*
 * Translates between item ids and the entities, vehicles, skins and dyes they stand for. Vehicles
 * use the local table in both directions, entities use the shared name list, and skin and dye ids
 * are built from the enum's JSON name.
 */
#include "Item/ItemLinks.hpp"

#include "DataEntity/EntityType.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/MetaDataItem.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<VehicleEnum, std::string_view>, 10> vehicleIds{{
    {VehicleEnum::VAN, "VAN"},
    {VehicleEnum::TRUCK, "TRUCK"},
    {VehicleEnum::FAST_CAR, "FAST_CAR"},
    {VehicleEnum::RAFT, "RAFT"},
    {VehicleEnum::YACHT, "YACHT"},
    {VehicleEnum::CARGO, "CARGO"},
    {VehicleEnum::DRONE, "DRONE"},
    {VehicleEnum::BIPLANE, "BIPLANE"},
    {VehicleEnum::PLANE, "PLANE"},
    {VehicleEnum::JET, "JET"},
}};

} // namespace

std::optional<PresetEntity> presetEntityPlacedBy(std::string_view itemId) {
    // Entities from TREE onwards are passed over even when their name matches, so the enum's order
    // matters here.
    for (const auto& [entity, name] : presetEntityNames())
        if (entity < PresetEntity::TREE && name == itemId)
            return entity;
    return std::nullopt;
}

std::string_view vehicleItemId(VehicleEnum vehicle) {
    for (const auto& [value, id] : vehicleIds)
        if (value == vehicle)
            return id;
    // A vehicle absent from the table gives an empty view.
    return {};
}

std::optional<VehicleEnum> vehicleOfItem(std::string_view itemId) {
    for (const auto& [value, id] : vehicleIds)
        if (id == itemId)
            return value;
    return std::nullopt;
}

std::string skinItemId(SkinEnum skin) {
    // The JSON conversion supplies the name: SkinEnum::WOOD becomes "SKIN_WOOD".
    return "SKIN_" + nlohmann::json(skin).get<std::string>();
}

std::string dyeItemId(DyeEnum dye) {
    return "DYE_" + nlohmann::json(dye).get<std::string>();
}
