#pragma once

// A polyline: the points along which something moves, first to last. In tile units for the belt
// reference paths ((0, 0) top-left corner, (1, 1) bottom-right corner of the tile).

#include <SFML/System/Vector2.hpp>

#include <initializer_list>
#include <vector>

class PosPath : public std::vector<sf::Vector2f> {
public:
    using std::vector<sf::Vector2f>::vector;

    PosPath() = default;
    PosPath(std::initializer_list<sf::Vector2f> listObj) : std::vector<sf::Vector2f>(listObj) {}

    // Length after multiplying every x by scale.x and every y by scale.y; 0 below two points.
    float getTotalDistance(const sf::Vector2f& scale) const;

    PosPath getScaled(float f) const;
    PosPath getMoved(const sf::Vector2f& deplacement) const;
    // Each point turned a quarter turn clockwise (on the screen) about the tile centre (0.5, 0.5).
    PosPath getRotated90Clockwise() const;
};
