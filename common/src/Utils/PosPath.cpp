/*
 * Measures a path of points and makes scaled, moved or rotated copies of it, leaving the original
 * unchanged.
 */
#include "Utils/PosPath.hpp"

#include "Utils/MyMaths.hpp"

float PosPath::getTotalDistance(const sf::Vector2f& scale) const {
    float total = 0.f;
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty path. Paths of
    // zero or one point measure 0.
    for (std::size_t i = 0; i + 1 < size(); ++i) {
        const sf::Vector2f a((*this)[i].x * scale.x, (*this)[i].y * scale.y);
        const sf::Vector2f b((*this)[i + 1].x * scale.x, (*this)[i + 1].y * scale.y);
        total += MyMaths::getDistance(a, b);
    }
    return total;
}

PosPath PosPath::getScaled(float f) const {
    PosPath result(*this);
    for (sf::Vector2f& point : result)
        point *= f;
    return result;
}

PosPath PosPath::getMoved(const sf::Vector2f& deplacement) const {
    PosPath result(*this);
    for (sf::Vector2f& point : result)
        point += deplacement;
    return result;
}

PosPath PosPath::getRotated90Clockwise() const {
    // pi / 2 rounded to a float; the float sine and cosine make the results the paths hold.
    constexpr float quarterTurn = 1.5707964f;
    // Turns about the centre of the unit square: (0.5, 0) at the top goes to about (1, 0.5) on the
    // right.
    PosPath result(*this);
    for (sf::Vector2f& point : result)
        point = MyMaths::rotatePointFromCenter(point, {0.5f, 0.5f}, quarterTurn);
    return result;
}
