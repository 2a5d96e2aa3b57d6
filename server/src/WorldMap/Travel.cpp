/*
 * Builds the pixel points of a hex path for timing a trip, resolves an item id to its vehicle
 * type, and decides whether a path suits a vehicle base.
 */
#include "server/WorldMap/Travel.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemLinks.hpp"
#include "Utils/PosPath.hpp"
#include "WorldMap/Hex.hpp"

namespace server::worldmap {

sf::Vector2f landCentre(world::Coo c) {
    return hex::landCentre({c.q, c.r});
}

sf::Time travelTime(const std::vector<world::Coo>& path, sf::Time timePerPxl) {
    PosPath points;
    for (auto c : path)
        points.push_back(landCentre(c));
    return hex::travelTime(points, timePerPxl);
}

// An item that is no vehicle gives a null pointer, so callers must test the result.
std::shared_ptr<const VehicleType> vehicleKindOf(const std::string& itemId) {
    const auto vehicle = vehicleOfItem(itemId);
    return vehicle ? DataLoader::getVehicleType(*vehicle) : nullptr;
}

bool isDrivableRoute(const std::vector<world::Coo>& path, world::Coo start, world::Coo goal, VehicleBaseEnum base,
                     const BiomeLookup& biomeOf) {
    if (path.size() < 2 || path.front() != start || path.back() != goal)
        return false;
    // An aerial path is just its two ends: ocean and adjacency don't matter, but both ends need a
    // biome.
    if (base == VehicleBaseEnum::AERIAL)
        return path.size() == 2 && biomeOf(start) && biomeOf(goal);
    for (size_t i = 0; i < path.size(); ++i) {
        auto biome = biomeOf(path[i]);
        if (!biome)
            return false;
        const bool ocean = *biome == "Ocean";
        // Naval needs ocean on each tile, ends included; other bases need none.
        if (ocean != (base == VehicleBaseEnum::NAVAL))
            return false;
        if (i > 0 && !world::areNeighbours(path[i - 1], path[i]))
            return false;
    }
    return true;
}

} // namespace server::worldmap
