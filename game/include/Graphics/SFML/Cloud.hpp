#pragma once

// A comic thought cloud in screen pixels: a rectangle outlined by white bubbles that slowly swell and shrink,
// filled white inside, with a trail of growing bubbles from a pointed point towards it. The white fan over
// the bubbles' inner halves leaves the grey rim only on the outside.

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Time.hpp>

#include <optional>
#include <vector>

class Cloud {
public:
    struct Circle {
        Circle();
        // The origin stays at (radius, radius), so the position is the centre.
        void setRadius(float radius);

        sf::CircleShape circle;
        // The trail bubble's base radius.
        float rad = 0.f;
        // The radius the bubble moves towards.
        float radObj = 0.f;
    };

    Cloud();

    // A negative component counts as 0. Lays new outline bubbles.
    void setSize(sf::Vector2f size);
    // Moves the outline bubbles with the rectangle; the trail stays where it is.
    void setPosition(sf::Vector2f pos);
    // The trail from the point (screen pixels) towards the cloud's centre.
    void recomputeLine(sf::Vector2f origin);
    void updateRPS(sf::Time, sf::Time elapsed);
    void draw(sf::RenderTarget& target) const;

    // Of the two crossings of two circles, the one farther from `from` (the second when the first is strictly
    // nearer); none when the circles do not cross or share their centre.
    static std::optional<sf::Vector2f> outerCrossing(sf::Vector2f c1, float r1, sf::Vector2f c2, float r2,
                                                     sf::Vector2f from);

    sf::Vector2f getSize() const { return m_size; }
    sf::Vector2f getPosition() const { return m_pos; }
    sf::Vector2f getCenter() const { return m_pos + m_size / 2.f; }
    const std::vector<Circle>& getLine() const { return m_line; }
    const std::vector<Circle>& getBubbles() const { return m_bubbles; }
    const sf::VertexArray& getInsidePolygon() const { return m_insidePolygon; }

private:
    void recomputePolygon();

    sf::Vector2f m_size;
    sf::Vector2f m_pos;
    std::vector<Circle> m_line;
    std::vector<Circle> m_bubbles;
    sf::VertexArray m_insidePolygon{sf::TriangleFan};
};
