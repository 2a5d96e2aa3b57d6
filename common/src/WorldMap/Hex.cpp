/*
 * Places hexagonal tiles in the plane and times a path over their centres.
 */
#include "WorldMap/Hex.hpp"

#include <cmath>

namespace hex {

sf::Vector2f landCentre(sf::Vector2i cooTile) {
    const double s3 = std::sqrt(3.0);
    // Each step in y shifts the row half a tile right: (0, 1) lies at about (55.4, 96).
    const double x = 64.0 * (s3 * cooTile.x + (s3 / 2.0) * cooTile.y);
    const double y = 64.0 * (1.5 * cooTile.y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

sf::Time travelTime(const PosPath& centres, sf::Time timePerPxl) {
    const float distance = centres.getTotalDistance(sf::Vector2f(1.f, 1.f));
    return sf::microseconds((timePerPxl * distance).asMicroseconds());
}

} // namespace hex
