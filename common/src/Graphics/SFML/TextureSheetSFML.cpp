#include "Graphics/SFML/TextureSheetSFML.hpp"

#include "Graphics/SheetCells.hpp"
#include "Utils/common.hpp"

TextureSheetSFML::TextureSheetSFML(std::unique_ptr<sf::Image> image, sf::Vector2u sizeSheet) : m_sizeSheet(sizeSheet) {
    if (image)
        m_texture.loadFromImage(*image);
    m_texture.setSmooth(true);
    if (!m_texture.generateMipmap())
        LOG_WARNING(logger, "couldn't generate mipmap");
}

sf::Vector2f TextureSheetSFML::getSizeOneSheet() const {
    return SheetCells::getCellSize(m_texture.getSize(), m_sizeSheet);
}

sf::IntRect TextureSheetSFML::getSheet(std::size_t i) const {
    return SheetCells::getCellRect(m_texture.getSize(), m_sizeSheet, i);
}
