#pragma once

// Routes and travel times between lands, computed as the client computes them.

#include "DataEntity/VehicleType.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/World/Hex.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server::worldmap {

// Centre of a land in map pixels: double precision, stored as floats.
sf::Vector2f landCentre(world::Coo c);

// One-way time along the lands: time per pixel × the single-precision path length, in whole
// microseconds.
sf::Time travelTime(const std::vector<world::Coo>& path, sf::Time timePerPxl);

// The vehicle kind of an item id, or nothing when it is no vehicle.
std::shared_ptr<const VehicleType> vehicleKindOf(const std::string& itemId);
using items::qualityOf;

// Biome of the land at the coordinates, or nothing where there is no land.
using BiomeLookup = std::function<std::optional<std::string>(world::Coo)>;

// A route the vehicle base can drive from start to goal: at least two lands, neighbours step by step,
// no Ocean for a land vehicle, only Ocean for a naval one; an aerial route is exactly [start, goal].
bool isDrivableRoute(const std::vector<world::Coo>& path, world::Coo start, world::Coo goal, VehicleBaseEnum base,
                     const BiomeLookup& biomeOf);

} // namespace server::worldmap
