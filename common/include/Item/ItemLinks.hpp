#pragma once

// The fixed item ids that place an entity kind, carry a vehicle, or hold a skin or a dye. The catalogue
// links them; a reader that has no catalogue loaded can still ask.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class PresetEntity : std::int32_t;
enum class VehicleEnum : int;
enum class SkinEnum : std::int32_t;
enum class DyeEnum : std::int32_t;

// The kinds VEH_ASS to UNDERGROUND_BELT are placed by the item of their own name; resources have none.
std::optional<PresetEntity> presetEntityPlacedBy(std::string_view itemId);
// Each vehicle kind is the item of its own name ("VAN", ..., "JET").
std::string_view vehicleItemId(VehicleEnum vehicle);
std::optional<VehicleEnum> vehicleOfItem(std::string_view itemId);
// "SKIN_WOOD", ...; "DYE_RED", ...
std::string skinItemId(SkinEnum skin);
std::string dyeItemId(DyeEnum dye);
