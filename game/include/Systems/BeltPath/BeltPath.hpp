#pragma once

// Belt paths: their upkeep when belts are built and destroyed, the items moving on them, and their queries.

#include "Components/C_BeltPath.hpp"
#include "Item/Inventory.hpp"
#include "Map/TileMapTerrain.hpp"

#include <ecs/registry.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

class LandCore;

namespace Systems::BeltPath {

// Frames an item needs per tile, and the closest an item comes to the one ahead.
inline constexpr std::uint32_t frameByTile = 50;
inline constexpr std::uint32_t minGapItem = 25;

// Attaches a newly built belt that stands in the tile map.
void addBelt(LandCore& sc, ecs::registry& reg, ecs::entity belt);
// Detaches a belt about to be destroyed; nothing for an entity without C_Belt.
void removeBelt(LandCore& sc, ecs::registry& reg, ecs::entity belt);
// Destroys the path entity; its belts' assignment is the caller's business.
void deleteBeltPath(ecs::registry& reg, ecs::entity beltPath);

bool isBeltPathCircular(const C_BeltPath& c_bp, const ecs::registry& reg, const TileMapTerrain& tm);
bool beltPathStartsWith(const C_BeltPath& c_bp, ecs::entity belt);
bool beltPathEndsWith(const C_BeltPath& c_bp, ecs::entity belt);
// Belts coloured by their place in their path (green first, red last, magenta between), or back to white.
void setShowDebug(ecs::registry& reg, bool on);

// One step: the frontmost item free to move moves one frame, with every item behind it.
void updateItems(C_BeltPath& c_bp, const ecs::registry& reg);
// Puts the item on the first belt; refused while the last item is 24 frames or less from the start.
bool receiveItem(C_BeltPath& c_bp, const ecs::registry& reg, const ItemTypeMetaData& itmd);
// The front item once it stands at the end, when it matches the filter.
std::optional<ItemTypeMetaData> giveItem(C_BeltPath& c_bp, const ecs::registry& reg,
                                         const std::optional<ItemTypeMetaData>& filter);
// The different items on the path, front first.
std::vector<ItemTypeMetaData> getPossibleITMDOutputs(const C_BeltPath& c_bp);
// The items lying on that belt, without slot limit.
Inventory getInvOnBelt(const C_BeltPath& c_bp, ecs::entity belt);

// 1 + the Manhattan distances between consecutive belts; 0 without belts.
std::uint32_t getTotalDistanceTile(const C_BeltPath& c_bp, const ecs::registry& reg);
float getTotalDistancePxl(const C_BeltPath& c_bp);
// Moves one item's picture along the path by one frame's distance (the walk); its gap is left alone unless the
// walk runs past the end.
void increasePosItem(const ecs::registry& reg, const C_BeltPath& c_bp, C_BeltPath::ItemOnBelt& item);

// The "belt_paths" array of the land save: one object per path, in ascending persistent id of its first belt
// ("belts", "frame_full_transition", and "items" front first when it holds any). The C_BeltPath storage is
// sorted in that order.
void saveToJson(ecs::registry& reg, nlohmann::json& j);
// Puts the saved items onto the paths rebuilt from the belts, which are still empty. A saved path is matched to
// the rebuilt path holding its first belt; a circular one is turned so that this belt starts it again. Items
// that do not fit the rebuilt path are dropped from the first that overflows on; objects without belts, or
// matching no path, are skipped; each with a Warning. Malformed items raise the JSON library's errors.
void loadFromJson(LandCore& sc, ecs::registry& reg, const nlohmann::json& j);

} // namespace Systems::BeltPath
