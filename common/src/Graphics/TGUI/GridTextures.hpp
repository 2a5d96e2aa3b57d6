#pragma once

// The GUI textures of every cell of an image, row by row: the image is loaded once whole for its size, then
// once per cell limited to the cell's rectangle, not nine-sliced, with the default smoothing.

#include "Graphics/SheetCells.hpp"

#include <gui/Texture.hpp>

#include <string>
#include <vector>

inline void appendGridTextures(std::vector<gui::Texture>& textures, const std::string& path, sf::Vector2u grid) {
    const gui::Texture whole(path);
    const sf::Vector2u imageSize = whole.getImageSize();
    for (unsigned int y = 0; y < grid.y; ++y) {
        for (unsigned int x = 0; x < grid.x; ++x) {
            const sf::IntRect cell = SheetCells::getCellRect(imageSize, grid, std::size_t{y} * grid.x + x);
            const gui::UIntRect part(static_cast<unsigned int>(cell.left), static_cast<unsigned int>(cell.top),
                                     static_cast<unsigned int>(cell.width), static_cast<unsigned int>(cell.height));
            textures.emplace_back(path, part);
        }
    }
}
