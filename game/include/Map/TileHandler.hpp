#pragma once

// How one ground layer draws its tiles and the borders they get where they meet another kind: a fade to
// transparent, a solid outline band, or pieces cut from a 9-slice image. The textures are shared with the tile
// map; they stay null where no texture is made (headless processes).

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <memory>
#include <variant>

// Borders fade from opaque to transparent over fadeThickness map pixels.
struct TileFade {
    std::shared_ptr<const sf::Texture> texture;
    float fadeThickness = 0.f;
};

// Borders are solid bands of outlineColor, outlineThickness map pixels wide, drawn untextured.
struct TileOutline {
    std::shared_ptr<const sf::Texture> texture;
    sf::Color outlineColor = sf::Color::Black;
    float outlineThickness = 0.f;
};

// Tiles and border pieces cut from a 9-slice image. The centre area is relative to the 9-slice area's top-left
// corner; the internal area holds the four inner-corner pieces as its quadrants. All in texture pixels.
class Tile9Slice {
public:
    Tile9Slice() = default;
    Tile9Slice(std::shared_ptr<const sf::Texture> texture, sf::FloatRect nineSliceArea, sf::FloatRect centerArea,
               sf::FloatRect internalArea);

    sf::FloatRect getCenterArea() const;
    sf::FloatRect getSideLeft() const;
    sf::FloatRect getSideRight() const;
    sf::FloatRect getSideTop() const;
    sf::FloatRect getSideBottom() const;
    sf::FloatRect getCornerUpLeft() const;
    sf::FloatRect getCornerUpRight() const;
    sf::FloatRect getCornerDownLeft() const;
    sf::FloatRect getCornerDownRight() const;
    sf::FloatRect getInternCornerUpLeft() const;
    sf::FloatRect getInternCornerUpRight() const;
    sf::FloatRect getInternCornerDownLeft() const;
    sf::FloatRect getInternCornerDownRight() const;
    const std::shared_ptr<const sf::Texture>& getTexture() const { return m_texture; }

private:
    // Width and height of the right column and bottom row of the 9-slice image.
    float rightWidth() const;
    float bottomHeight() const;

    std::shared_ptr<const sf::Texture> m_texture;
    sf::FloatRect m_9sliceArea;
    sf::FloatRect m_centerArea;
    sf::FloatRect m_internalArea;
};

// A new layer holds a default TileOutline.
using TileHandler = std::variant<TileOutline, TileFade, Tile9Slice>;

// The texture the handler draws with; null in headless processes.
const sf::Texture* getHandlerTexture(const TileHandler& handler);
// The width of the border band: outlineThickness, fadeThickness, or 0 for a 9-slice.
float getBorderThickness(const TileHandler& handler);
