/*
 * Animates a white cloud made of circles set along the edges of a rectangle, plus a trail of
 * circles leading towards it from a given origin. setSize creates the edge circles, setPosition
 * shifts them and updateRPS makes the radii swing between targets; all three end in
 * recomputePolygon, which needs m_bubbles in order around the rectangle. The trail is placed by
 * recomputeLine alone, so call that again after the cloud moves or changes size.
 */
#include "Graphics/SFML/Cloud.hpp"

#include "Utils/MyMaths.hpp"
#include "Utils/Throughput.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Less than twice the minimum radius (60), so neighbouring circles along an edge overlap and have
// crossings.
constexpr float bubbleSpacing = 56.f;
constexpr int minBubbleRadius = 30;
// Exclusive.
constexpr int maxBubbleRadius = 41;

int randomBubbleRadius() {
    return MyMaths::rand_a_b(minBubbleRadius, maxBubbleRadius);
}

// One step of a bubble's swing towards its target; true when it reached it.
bool swing(Cloud::Circle& bubble, float add) {
    float r = bubble.circle.getRadius();
    bool reached = false;
    if (bubble.radObj > r) {
        r += add;
        // Stopping at the target keeps a long frame from overshooting it.
        if (r >= bubble.radObj) {
            r = bubble.radObj;
            reached = true;
        }
    } else {
        r -= add;
        if (r <= bubble.radObj) {
            r = bubble.radObj;
            reached = true;
        }
    }
    bubble.setRadius(r);
    return reached;
}

} // namespace

Cloud::Circle::Circle() : circle(0.f, 30) {
    circle.setFillColor(sf::Color::White);
    circle.setOutlineThickness(2.f);
    circle.setOutlineColor(sf::Color(50, 50, 50, 255));
}

void Cloud::Circle::setRadius(float radius) {
    circle.setRadius(radius);
    // With the origin at the circle's middle, its position stays the centre while the radius
    // changes.
    circle.setOrigin(radius, radius);
}

Cloud::Cloud() = default;

void Cloud::setSize(sf::Vector2f size) {
    m_size = {std::max(0.f, size.x), std::max(0.f, size.y)};
    m_bubbles.clear();
    const float x0 = m_pos.x, y0 = m_pos.y;
    const float x1 = m_pos.x + m_size.x, y1 = m_pos.y + m_size.y;
    std::vector<sf::Vector2f> centres;
    // The four loops go once round the rectangle because recomputePolygon pairs each circle with
    // the next. A corner can receive two circles, a pair that outerCrossing rejects. A size of 112
    // by 56 gives 3 + 2 + 3 + 2 = 10 centres.
    for (float x = x0; x <= x1; x += bubbleSpacing)
        centres.emplace_back(x, y0);
    for (float y = y0; y <= y1; y += bubbleSpacing)
        centres.emplace_back(x1, y);
    for (float x = x1; x >= x0; x -= bubbleSpacing)
        centres.emplace_back(x, y1);
    for (float y = y1; y >= y0; y -= bubbleSpacing)
        centres.emplace_back(x0, y);
    for (const sf::Vector2f centre : centres) {
        Circle bubble;
        bubble.setRadius(static_cast<float>(randomBubbleRadius()));
        bubble.radObj = static_cast<float>(randomBubbleRadius());
        bubble.circle.setPosition(centre);
        m_bubbles.push_back(bubble);
    }
    recomputePolygon();
}

void Cloud::setPosition(sf::Vector2f pos) {
    const sf::Vector2f offset = pos - m_pos;
    m_pos = pos;
    for (Circle& bubble : m_bubbles)
        bubble.circle.move(offset);
    recomputePolygon();
}

void Cloud::recomputeLine(sf::Vector2f origin) {
    m_line.clear();
    const sf::Vector2f c = getCenter();
    const float len = MyMaths::getDistance(origin, c);
    const float theta = std::atan2(c.y - origin.y, c.x - origin.x);
    const sf::Vector2f direction(std::cos(theta), std::sin(theta));
    const float start = 0.15f, end = 1.f;
    // Circles grow towards the cloud, and their spacing with them. For len = 400 the first, at p =
    // 0.15, has radius 18, and the next p is 0.15 + 46.8 / 340, about 0.29.
    for (float p = start; p < end;) {
        const double radBubble = 40.0 * (p + 0.3);
        Circle bubble;
        bubble.setRadius(static_cast<float>(radBubble));
        bubble.rad = static_cast<float>(radBubble);
        const float r = static_cast<float>(std::rand()) / 2147483648.f;
        bubble.radObj = static_cast<float>(radBubble * (0.8 + 0.4 * r));
        bubble.circle.setPosition(origin + direction * p * len);
        m_line.push_back(bubble);
        // A point at the centre gives one bubble there.
        if (!(len > 0.f))
            break;
        p = static_cast<float>(p + 2.6 * radBubble / ((end - start) * len));
    }
}

void Cloud::updateRPS(sf::Time, sf::Time elapsed) {
    const float add = static_cast<float>(Throughput(5, sf::seconds(1)).getNbPer(elapsed));
    for (Circle& bubble : m_line) {
        // Read before swing, which sets the radius to the target on arrival and so loses the
        // direction. After its first random target, a circle with rad 18 alternates between 14.4
        // and 21.6.
        const bool growing = bubble.radObj > bubble.circle.getRadius();
        if (swing(bubble, add))
            bubble.radObj = (growing ? 0.8f : 1.2f) * bubble.rad;
    }
    for (Circle& bubble : m_bubbles)
        if (swing(bubble, add))
            bubble.radObj = static_cast<float>(randomBubbleRadius());
    recomputePolygon();
}

std::optional<sf::Vector2f> Cloud::outerCrossing(sf::Vector2f c1, float r1, sf::Vector2f c2, float r2,
                                                 sf::Vector2f from) {
    const float d = MyMaths::getDistance(c1, c2);
    // Circles at one point have no defined crossing.
    if (!(d > 0.f) || d < std::abs(r1 - r2) || d > r1 + r2)
        return std::nullopt;
    // a is the distance from c1 to the line through both crossings, and h below is half the
    // distance between them. Two radii of 35 at 56 apart give a = 28 and h = 21.
    const float a = (r1 * r1 - r2 * r2 + d * d) / (2.f * d);
    // Rounding at tangency can take the square slightly below 0.
    const float h = std::sqrt(std::max(0.f, r1 * r1 - a * a));
    const float mx = c1.x + a * (c2.x - c1.x) / d, my = c1.y + a * (c2.y - c1.y) / d;
    const sf::Vector2f p(mx + h * (c2.y - c1.y) / d, my - h * (c2.x - c1.x) / d);
    const sf::Vector2f q(mx - h * (c2.y - c1.y) / d, my + h * (c2.x - c1.x) / d);
    // Of the two crossings, the one farther from the given point is on the outer side of the
    // cloud.
    return MyMaths::getDistance(p, from) < MyMaths::getDistance(q, from) ? q : p;
}

void Cloud::recomputePolygon() {
    m_insidePolygon.clear();
    const sf::Vector2f c = getCenter();
    m_insidePolygon.append(sf::Vertex(c, sf::Color::White));
    const std::size_t n = m_bubbles.size();
    for (std::size_t i = 0; i < n; ++i) {
        const sf::CircleShape& first = m_bubbles[i].circle;
        const sf::CircleShape& second = m_bubbles[(i + 1) % n].circle;
        if (const auto crossing =
                outerCrossing(first.getPosition(), first.getRadius(), second.getPosition(), second.getRadius(), c))
            m_insidePolygon.append(sf::Vertex(*crossing, sf::Color::White));
    }
    // Repeating the first crossing closes the outline; with fewer than two crossings there is
    // nothing to close.
    if (m_insidePolygon.getVertexCount() > 2)
        m_insidePolygon.append(m_insidePolygon[1]);
}

// The polygon must come last: it covers the inner parts of the circles and their outlines, leaving
// the outer arcs visible.
void Cloud::draw(sf::RenderTarget& target) const {
    for (const Circle& bubble : m_line)
        target.draw(bubble.circle);
    for (const Circle& bubble : m_bubbles)
        target.draw(bubble.circle);
    target.draw(m_insidePolygon);
}
