#pragma once

// What a click on the land picks: an inserter under the pointer (every one in detailed mode, else those serving
// the selection), then the occupant of the tile (a belt standing for its path on a first click), then a resource
// whose sprite holds the point. And whether an entity may be selected at all.

#include "Map/TileMapTerrain.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>

namespace EntityPicking {

// The null entity when nothing is under `cooMap`.
ecs::entity pickAt(const ecs::registry& reg, const TileMapTerrain& tm, sf::Vector2f cooMap, ecs::entity selected,
                   bool detailedIO);

// A belt path, or an entity whose kind is selectable; false for a stale handle.
bool isSelectable(const ecs::registry& reg, ecs::entity entity);

} // namespace EntityPicking
