#include "server/WorldMap/Travel.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemLinks.hpp"
#include "Utils/PosPath.hpp"

#include <cmath>

namespace server::worldmap {

sf::Vector2f landCentre(world::Coo c) {
    const double s3 = std::sqrt(3.0);
    const double x = 64.0 * (s3 * c.q + (s3 / 2.0) * c.r);
    const double y = 64.0 * (1.5 * c.r);
    return {static_cast<float>(x), static_cast<float>(y)};
}

sf::Time travelTime(const std::vector<world::Coo>& path, sf::Time timePerPxl) {
    PosPath points;
    for (auto c : path)
        points.push_back(landCentre(c));
    const float distance = points.getTotalDistance(sf::Vector2f(1.f, 1.f));
    return sf::microseconds((timePerPxl * distance).asMicroseconds());
}

std::shared_ptr<const VehicleType> vehicleKindOf(const std::string& itemId) {
    const auto vehicle = vehicleOfItem(itemId);
    return vehicle ? DataLoader::getVehicleType(*vehicle) : nullptr;
}

bool isDrivableRoute(const std::vector<world::Coo>& path, world::Coo start, world::Coo goal, VehicleBaseEnum base,
                     const BiomeLookup& biomeOf) {
    if (path.size() < 2 || path.front() != start || path.back() != goal)
        return false;
    if (base == VehicleBaseEnum::AERIAL)
        return path.size() == 2 && biomeOf(start) && biomeOf(goal);
    for (size_t i = 0; i < path.size(); ++i) {
        auto biome = biomeOf(path[i]);
        if (!biome)
            return false;
        const bool ocean = *biome == "Ocean";
        if (ocean != (base == VehicleBaseEnum::NAVAL))
            return false;
        if (i > 0 && !world::areNeighbours(path[i - 1], path[i]))
            return false;
    }
    return true;
}

} // namespace server::worldmap
