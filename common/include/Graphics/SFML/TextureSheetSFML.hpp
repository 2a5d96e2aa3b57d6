#pragma once

// An image held once as a texture together with the grid it is cut into. Made and owned by the texture
// cache; never copied or moved (sprites keep its address).

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstddef>
#include <memory>
#include <optional>

class TextureSheetSFML {
public:
    // Loads the whole image into the texture with smoothing and mipmaps, then releases the image. An image the
    // graphics library refuses leaves an empty texture, whose cells have a size of zero. Headless, no texture
    // is made (in SFML 2.5 even an empty texture opens the display): the cells are cut from the decoded image's
    // size and there is no texture to draw with.
    TextureSheetSFML(std::unique_ptr<sf::Image> image, sf::Vector2u sizeSheet, bool headless = false);
    TextureSheetSFML(const TextureSheetSFML&) = delete;
    TextureSheetSFML& operator=(const TextureSheetSFML&) = delete;

    // Only for a sheet that has a texture (not headless).
    const sf::Texture& getTexture() const;
    // Null when headless.
    const sf::Texture* tryGetTexture() const { return m_texture ? &*m_texture : nullptr; }
    unsigned int getNbSheet() const { return m_sizeSheet.x * m_sizeSheet.y; }
    sf::Vector2u getSizeSheet() const { return m_sizeSheet; }
    sf::Vector2f getSizeOneSheet() const;
    // A number at or beyond getNbSheet() gives a rectangle outside the texture.
    sf::IntRect getSheet(std::size_t i) const;

private:
    std::optional<sf::Texture> m_texture;
    sf::Vector2u m_sizeSheet;
    // The size the cells are cut from: the texture's, or the decoded image's when headless.
    sf::Vector2u m_sizeImage;
};
