#pragma once

// The grid of square tiles the pickers and the encyclopedia lay out, written once. The caller sizes each tile
// (its height bound to its width); the grid places it.

#include <gui/Layout.hpp>
#include <gui/Widget.hpp>

#include <cstddef>

namespace makers {

// Places tile `index` of a grid `perRow` a row: columns `gapX` apart and from the left edge, the first row at `top`,
// each next row one tile width and `gapY` further down. The tile's origin is kept: its position is the cell's
// corner moved by its origin.
void placeInGrid(gui::Widget& tile, std::size_t index, unsigned int perRow, const gui::Layout& gapX,
                 const gui::Layout& top, const gui::Layout& gapY);

} // namespace makers
