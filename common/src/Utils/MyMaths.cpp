/*
 * Holds the geometry and random helpers for points, segments, rectangles and tile sets. Most are
 * pure functions built on dot and getDistance; the random ones draw on the shared state of
 * std::rand. Angles are in radians. Tile bounds all go through componentBound, which the two
 * corner functions call with min or max and the two size functions then combine in different ways.
 */
#include "Utils/MyMaths.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MyMaths {
// b itself is excluded: 3 and 7 give 3 to 6. a must be less than b, as equal values divide by
// zero.
int rand_a_b(int a, int b) {
    return a + (std::rand() % (b - a));
}

float rand_a_b_float(float min, float max) {
    // The divisor scales a 31-bit rand value to the range: for 10 to 20, a rand of 1073741824
    // gives 5 + 10 = 15. Equal bounds make the divisor infinite and the result min.
    return static_cast<float>(std::rand()) / (2147483648.f / (max - min)) + min;
}

float getDistance(const sf::Vector2f& pos1, const sf::Vector2f& pos2) {
    const float dx = pos1.x - pos2.x;
    const float dy = pos1.y - pos2.y;
    const float sum = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float getDistance(const sf::Vector2i& pos1, const sf::Vector2i& pos2) {
    const int dx = pos1.x - pos2.x;
    const int dy = pos1.y - pos2.y;
    // The sum is an int, so offsets must stay moderate: 30000 on both axes already gives 1.8
    // billion, close to the limit.
    const int sum = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float getDistance(const Line& line) {
    return getDistance(line.a, line.b);
}

// Distance to the segment, not to the endless line: pos is projected onto it and the foot is held
// between the ends. For (0, 0) to (10, 0) and pos (3, 4), c1 = 30, c2 = 100, t = 0.3, the foot is
// (3, 0) and the result 4.
float getDistance(const sf::Vector2f& pos, const Line& line) {
    const sf::Vector2f v = line.b - line.a;
    const sf::Vector2f w = pos - line.a;
    const float c1 = dot(w, v);
    // Also catches a zero-length segment, where c1 is 0, so the division below never sees c2 = 0.
    if (c1 <= 0)
        return getDistance(pos, line.a);
    const float c2 = dot(v, v);
    if (c2 <= c1)
        return getDistance(pos, line.b);
    const float t = c1 / c2;
    return getDistance(pos, sf::Vector2f(line.a.x + v.x * t, line.a.y + v.y * t));
}

std::uint32_t manhattanDist(const sf::Vector2i& a, const sf::Vector2i& b) {
    return static_cast<std::uint32_t>(std::abs(a.x - b.x) + std::abs(a.y - b.y));
}

// The larger of the two axis offsets: (0, 0) to (3, -4) gives 4, where manhattanDist gives 7.
std::uint32_t chebyshevDist(const sf::Vector2i& a, const sf::Vector2i& b) {
    return static_cast<std::uint32_t>(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
}

float getNorm(const sf::Vector2f& vec) {
    return getDistance(vec, sf::Vector2f(0.f, 0.f));
}

float dot(const sf::Vector2f& vec1, const sf::Vector2f& vec2) {
    return vec1.x * vec2.x + vec1.y * vec2.y;
}

sf::Vector2f normalise(const sf::Vector2f& vec) {
    const float norm = getNorm(vec);
    // A zero vector has no direction and comes back unchanged instead of as NaN.
    if (norm == 0.f)
        return vec;
    return vec / norm;
}

sf::Vector2f getDirector(const Line& line) {
    return line.b - line.a;
}

// Perpendicular but not of unit length: a direction of (2, 4) gives (1, -0.5), whose dot product
// with it is 0. Horizontal and zero-length lines give (0, 1).
sf::Vector2f getNormal(const Line& line) {
    const sf::Vector2f d = getDirector(line);
    if (d.y != 0.f)
        return {1.f, -d.x / d.y};
    return {0.f, 1.f};
}

float getAngle(const Line& line) {
    return getAngle(line.a, line.b);
}

float getAngle(const sf::Vector2f& vec1, const sf::Vector2f& vec2) {
    return std::atan2(vec2.y - vec1.y, vec2.x - vec1.x);
}

sf::Vector2f linInterpolate(const sf::Vector2f& pos1, const sf::Vector2f& pos2, float delta) {
    // A delta outside 0 to 1 is held at the nearer end, so the result does not run past either
    // point.
    delta = std::min(std::max(0.f, delta), 1.f);
    return pos1 + (pos2 - pos1) * delta;
}

// A positive angle turns the x axis towards the y axis, which is clockwise on screen where y grows
// downwards.
sf::Vector2f rotatePointFromCenter(const sf::Vector2f& point, const sf::Vector2f& center, float rad) {
    const float s = static_cast<float>(std::sin(static_cast<double>(rad)));
    const float c = static_cast<float>(std::cos(static_cast<double>(rad)));
    const float x = point.x - center.x;
    const float y = point.y - center.y;
    return {center.x + (x * c - y * s), center.y + (x * s + y * c)};
}

sf::Vector2f getMiddle(const sf::Vector2f& pos1, const sf::Vector2f& pos2) {
    return {(pos1.x + pos2.x) / 2.f, (pos1.y + pos2.y) / 2.f};
}

sf::Vector2f getMiddle(const sf::FloatRect& rect) {
    return {rect.left + rect.width / 2.f, rect.top + rect.height / 2.f};
}

std::vector<sf::Vector2f> getIntersectionLineCircle(const sf::Vector2f& startLine, const sf::Vector2f& endLine,
                                                    const sf::Vector2f& posCircle, float radius) {
    // Solves |f + t * d| = radius for t, where t runs from 0 at startLine to 1 at endLine. From
    // (-10, 0) to (10, 0) with radius 5 at the origin: qa = 400, qb = -400, qc = 75, the
    // discriminant is 40000, and t = 0.25 and 0.75 give (-5, 0) and (5, 0).
    const sf::Vector2f d = endLine - startLine;
    const sf::Vector2f f = startLine - posCircle;
    const float qa = dot(d, d);
    const float qb = dot(2.f * f, d);
    const float qc = dot(f, f) - radius * radius;
    const float discriminant = qb * qb - 4.f * qa * qc;

    std::vector<sf::Vector2f> result;
    if (discriminant < 0.f)
        return result;
    const float r = static_cast<float>(std::sqrt(static_cast<double>(discriminant)));
    // t1 is not above t2, so hits come out in order from startLine. A tangent has t1 equal to t2
    // and yields the same point twice.
    const float t1 = (-qb - r) / (2.f * qa);
    const float t2 = (r - qb) / (2.f * qa);
    // A zero-length segment gives NaN parameters, which fail both range tests.
    if (t1 >= 0.f && t1 <= 1.f)
        result.push_back(startLine + t1 * d);
    if (t2 >= 0.f && t2 <= 1.f)
        result.push_back(startLine + t2 * d);
    return result;
}

sf::FloatRect getOutBounds(const sf::FloatRect& bounds1, const sf::FloatRect& bounds2) {
    const float left = std::min(bounds1.left, bounds2.left);
    const float top = std::min(bounds1.top, bounds2.top);
    const float right = std::max(bounds1.left + bounds1.width, bounds2.left + bounds2.width);
    const float bottom = std::max(bounds1.top + bounds1.height, bounds2.top + bounds2.height);
    return {left, top, right - left, bottom - top};
}

namespace {
// Component-wise min or max over a set of tiles; (0, 0) for an empty set.
template <typename Pick> sf::Vector2i componentBound(const std::vector<sf::Vector2i>& coos, Pick pick) {
    if (coos.empty())
        return {0, 0};
    // Starting from a real tile matters: starting from (0, 0) would give a wrong minimum for tiles
    // that are all positive.
    sf::Vector2i result = coos.front();
    for (const sf::Vector2i& coo : coos) {
        result.x = pick(result.x, coo.x);
        result.y = pick(result.y, coo.y);
    }
    return result;
}
} // namespace

sf::Vector2i getTopLeftCoo(const std::vector<sf::Vector2i>& relativeCoos) {
    return componentBound(relativeCoos, [](int a, int b) { return std::min(a, b); });
}

sf::Vector2i getBottomRightCoo(const std::vector<sf::Vector2i>& relativeCoos) {
    return componentBound(relativeCoos, [](int a, int b) { return std::max(a, b); });
}

sf::Vector2u getTileSizeAbs(const std::vector<sf::Vector2i>& relativeCoos) {
    if (relativeCoos.empty())
        return {0, 0};
    const sf::Vector2i topLeft = getTopLeftCoo(relativeCoos);
    const sf::Vector2i bottomRight = getBottomRightCoo(relativeCoos);
    // Both end tiles count, hence the + 1: x from -1 to 2 is 4 wide.
    return {static_cast<unsigned int>(bottomRight.x - topLeft.x + 1),
            static_cast<unsigned int>(bottomRight.y - topLeft.y + 1)};
}

// Adds the corners instead of subtracting them, so it is no extent: x from -1 to 2 gives 1 here,
// and a set centred on 0 gives 0.
sf::Vector2i getTileSize(const std::vector<sf::Vector2i>& relativeCoos) {
    const sf::Vector2i topLeft = getTopLeftCoo(relativeCoos);
    const sf::Vector2i bottomRight = getBottomRightCoo(relativeCoos);
    return {topLeft.x + bottomRight.x, topLeft.y + bottomRight.y};
}
} // namespace MyMaths
