#pragma once

// Geometry of the world map's pointy-top hexagons in axial coordinates (q = x, r = y), shared by the
// client and the server so both measure a route the same way.

#include "Utils/PosPath.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>

namespace hex {

// Centre to corner, in map pixels.
inline constexpr float kRadius = 64.f;

// The six neighbours of a land, in the order every pass over them uses (SFML's vectors are not
// constexpr).
inline const std::array<sf::Vector2i, 6> neighbourOffsets{
    sf::Vector2i{0, -1}, sf::Vector2i{-1, 0}, sf::Vector2i{-1, 1},
    sf::Vector2i{0, 1},  sf::Vector2i{1, 0},  sf::Vector2i{1, -1},
};

// Centre of a land in map pixels, computed in double precision and stored as floats.
sf::Vector2f landCentre(sf::Vector2i cooTile);

// One-way time along the points: their single-precision length times the time per pixel (as
// sf::Time * float), in whole microseconds.
sf::Time travelTime(const PosPath& centres, sf::Time timePerPxl);

} // namespace hex
