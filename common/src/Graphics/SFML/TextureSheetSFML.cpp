/*
 * Holds a picture's texture and cuts it into a grid of equal cells. In headless mode no texture is
 * made and only the image size is kept, which is enough for the cell rectangles.
 */
#include "Graphics/SFML/TextureSheetSFML.hpp"

#include "Graphics/SFML/Mipmaps.hpp"
#include "Graphics/SheetCells.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

TextureSheetSFML::TextureSheetSFML(std::unique_ptr<sf::Image> image, sf::Vector2u sizeSheet, bool headless)
    : m_sizeSheet(sizeSheet) {
    if (headless) {
        if (image)
            m_sizeImage = image->getSize();
        return;
    }
    m_texture.emplace();
    if (image)
        m_texture->loadFromImage(*image);
    m_texture->setSmooth(true);
    // SFML's own mipmap is the fallback when there is no image or generate refuses; the warning
    // needs both to fail.
    if (!(image && mipmaps::generate(*m_texture, *image)) && !m_texture->generateMipmap())
        LOG_WARNING(logger, "couldn't generate mipmap");
    // Without a loaded picture this is 0 x 0, and so are the cells.
    m_sizeImage = m_texture->getSize();
}

sf::Vector2f TextureSheetSFML::getSizeOneSheet() const {
    return SheetCells::getCellSize(m_sizeImage, m_sizeSheet);
}

sf::IntRect TextureSheetSFML::getSheet(std::size_t i) const {
    return SheetCells::getCellRect(m_sizeImage, m_sizeSheet, i);
}

const sf::Texture& TextureSheetSFML::getTexture() const {
    QM_ASSERT(m_texture);
    return *m_texture;
}
