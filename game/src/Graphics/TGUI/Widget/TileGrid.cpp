#include "Graphics/TGUI/Widget/TileGrid.hpp"

namespace makers {

void placeInGrid(gui::Widget& tile, std::size_t index, unsigned int perRow, const gui::Layout& gapX,
                 const gui::Layout& top, const gui::Layout& gapY) {
    const float column = static_cast<float>(index % perRow);
    const std::size_t row = index / perRow;
    const gui::Layout side = gui::bindWidth(tile);
    const gui::Vector2f origin = tile.getOrigin();
    // The first row is placed from `top` alone: a gap bound to the first tile stays out of its own layout.
    gui::Layout x = gapX + (side + gapX) * column;
    gui::Layout y = row == 0 ? top : top + (side + gapY) * static_cast<float>(row);
    if (origin.x != 0.f)
        x = x + side * origin.x;
    if (origin.y != 0.f)
        y = y + gui::bindHeight(tile) * origin.y;
    tile.setPosition(x, y);
}

} // namespace makers
