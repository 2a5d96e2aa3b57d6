#pragma once

// Tile queries of the outlines.

#include "Map/TileMapTerrain.hpp"

#include <ecs/registry.hpp>

namespace Systems::Outline {

// Whether a living entity occupies a tile under the entity's sprite bounds.
bool isUnderAnTiledEntt(ecs::entity entity, const ecs::registry& reg, const TileMapTerrain& tm);

} // namespace Systems::Outline
