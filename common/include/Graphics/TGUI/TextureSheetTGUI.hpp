#pragma once

// An image cut into a grid with one GUI texture per cell, row by row from the top left.

#include <gui/Texture.hpp>
#include <gui/Vector2.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <filesystem>
#include <vector>

class TextureSheetTGUI {
public:
    TextureSheetTGUI() = default;
    TextureSheetTGUI(const std::filesystem::path& path, sf::Vector2u sizeSheet);

    // Stores the grid and appends one texture per cell; lets the GUI library's loading error through.
    void loadFromFile(const std::filesystem::path& path, sf::Vector2u sizeSheet);

    // Throws std::out_of_range at or beyond the cell count.
    const gui::Texture& getSheet(std::size_t i) const { return m_textures.at(i); }
    gui::Vector2u getSizeSheet() const { return m_sizeSheet; }
    std::size_t getNbSheet() const { return m_textures.size(); }

private:
    std::vector<gui::Texture> m_textures;
    gui::Vector2u m_sizeSheet;
};
