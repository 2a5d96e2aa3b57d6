#pragma once

// Outlines of a land's entities: segments built from the entity's footprint (or its belt path, or its bounds),
// kept 3 screen pixels wide at any zoom, and the highlight switch. Plus one tile query for resources.

#include "Components/C_Outline.hpp"
#include "Map/TileMapTerrain.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>

namespace Systems::Outline {

// Width in map pixels of 3 pixels of a target of that size under the view.
float screenConstantWidth(sf::Vector2u targetSize, const sf::View& view);

// Replaces the segments of the entity's C_Outline (which it must have); the highlight flag is kept.
void recreateOutlines(ecs::entity entity, sf::Color color, ecs::registry& reg, const TileMapTerrain& tm,
                      sf::Vector2u targetSize, const sf::View& view);
void updatesOutlinesThickness(C_Outline& outline, const ecs::registry& reg, sf::Vector2u targetSize,
                              const sf::View& view);
// Switching off also sets every segment to 5 map pixels until the next width update.
void setHighlightedOutline(C_Outline& outline, bool highlighted, sf::Color color);

// Whether a living entity occupies a tile under the entity's sprite bounds.
bool isUnderAnTiledEntt(ecs::entity entity, const ecs::registry& reg, const TileMapTerrain& tm);

} // namespace Systems::Outline
