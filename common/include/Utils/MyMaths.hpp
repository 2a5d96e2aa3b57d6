#pragma once

// Plane geometry of the game. Screen coordinates: y grows downwards, so a positive angle turns clockwise.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <vector>

namespace MyMaths {
struct Line {
    sf::Vector2f a;
    sf::Vector2f b;
};

// a + rand() % (b - a), in [a, b); requires b > a.
int rand_a_b(int a, int b);
// rand() / (2^31 / (max - min)) + min in single precision; max itself can come out.
float rand_a_b_float(float min, float max);

float getDistance(const sf::Vector2f& pos1, const sf::Vector2f& pos2);
float getDistance(const sf::Vector2i& pos1, const sf::Vector2i& pos2);
float getDistance(const Line& line);
// Distance from a point to the segment.
float getDistance(const sf::Vector2f& pos, const Line& line);
std::uint32_t manhattanDist(const sf::Vector2i& a, const sf::Vector2i& b);
std::uint32_t chebyshevDist(const sf::Vector2i& a, const sf::Vector2i& b);

float getNorm(const sf::Vector2f& vec);
float dot(const sf::Vector2f& vec1, const sf::Vector2f& vec2);
// A zero vector comes back unchanged.
sf::Vector2f normalise(const sf::Vector2f& vec);
sf::Vector2f getDirector(const Line& line);
// Perpendicular to the segment, not normalised.
sf::Vector2f getNormal(const Line& line);
float getAngle(const Line& line);
// Direction from vec1 to vec2, in radians.
float getAngle(const sf::Vector2f& vec1, const sf::Vector2f& vec2);

// delta is clamped to [0, 1].
sf::Vector2f linInterpolate(const sf::Vector2f& pos1, const sf::Vector2f& pos2, float delta);
sf::Vector2f rotatePointFromCenter(const sf::Vector2f& point, const sf::Vector2f& center, float rad);
sf::Vector2f getMiddle(const sf::Vector2f& pos1, const sf::Vector2f& pos2);
sf::Vector2f getMiddle(const sf::FloatRect& rect);

// 0, 1 or 2 crossings of the segment with the circle, the one nearer the start first.
std::vector<sf::Vector2f> getIntersectionLineCircle(const sf::Vector2f& startLine, const sf::Vector2f& endLine,
                                                    const sf::Vector2f& posCircle, float radius);
// Smallest rectangle holding both.
sf::FloatRect getOutBounds(const sf::FloatRect& bounds1, const sf::FloatRect& bounds2);

// Bounds of a set of tiles; (0, 0) for an empty set.
sf::Vector2i getTopLeftCoo(const std::vector<sf::Vector2i>& relativeCoos);
sf::Vector2i getBottomRightCoo(const std::vector<sf::Vector2i>& relativeCoos);
// Extent in tiles.
sf::Vector2u getTileSizeAbs(const std::vector<sf::Vector2i>& relativeCoos);
// Smallest plus largest coordinate: twice the centre of the bounding box, not its extent.
sf::Vector2i getTileSize(const std::vector<sf::Vector2i>& relativeCoos);
} // namespace MyMaths
