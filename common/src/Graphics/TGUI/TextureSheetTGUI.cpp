/*
 * Loads an image as a list of GUI textures, one for each cell of the grid, in row order.
 */
#include "Graphics/TGUI/TextureSheetTGUI.hpp"

#include "GridTextures.hpp"

TextureSheetTGUI::TextureSheetTGUI(const std::filesystem::path& path, sf::Vector2u sizeSheet) {
    loadFromFile(path, sizeSheet);
}

void TextureSheetTGUI::loadFromFile(const std::filesystem::path& path, sf::Vector2u sizeSheet) {
    m_sizeSheet = sizeSheet;
    appendGridTextures(m_textures, path.string(), sizeSheet);
}
