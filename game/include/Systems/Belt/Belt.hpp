#pragma once

// Which belt feeds which: the tiles around a belt and its valid neighbours on the tile map.

#include "Map/TileMapTerrain.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>

#include <optional>
#include <vector>

namespace Systems::Belt {

// None for an exit.
std::optional<sf::Vector2i> getTileInput(ecs::entity belt, const ecs::registry& reg);
// None for an entry.
std::optional<sf::Vector2i> getTileOutput(ecs::entity belt, const ecs::registry& reg);
// Nearest first; an underground piece reaches up to 5 tiles.
std::vector<sf::Vector2i> getTileValidInput(ecs::entity belt, const ecs::registry& reg);
std::vector<sf::Vector2i> getTileValidOutput(ecs::entity belt, const ecs::registry& reg);
// A built belt on a path that may feed this one, or the null entity.
ecs::entity getFirstValidInputBelt(ecs::entity belt, const ecs::registry& reg, const TileMapTerrain& tm);
ecs::entity getFirstValidOutputBelt(ecs::entity belt, const ecs::registry& reg, const TileMapTerrain& tm);

} // namespace Systems::Belt
