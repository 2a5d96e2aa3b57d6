#pragma once

// A sprite whose position is kept apart from its picture, for what the simulation moves at every step and the
// screen shows far less often: moving it writes one vector (an sf::Sprite's setPosition writes three places a
// cache line or more apart), and the picture takes the position when drawn.

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>

class PlacedSprite : public sf::Drawable {
public:
    sf::Vector2f getPosition() const { return m_position; }
    void setPosition(sf::Vector2f position) { m_position = position; }
    void setPosition(float x, float y) { m_position = {x, y}; }

    // Texture, cell, origin, scale and colour; its own position is not used.
    sf::Sprite& picture() { return m_picture; }
    const sf::Sprite& picture() const { return m_picture; }

    // The picture at the position, as drawn.
    const sf::Sprite& placed() const {
        m_picture.setPosition(m_position);
        return m_picture;
    }

private:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override { target.draw(placed(), states); }

    sf::Vector2f m_position;
    mutable sf::Sprite m_picture;
};
