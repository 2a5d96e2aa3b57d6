#pragma once

// The side of one land tile in map pixels: tile (x, y) covers [tilePx x, tilePx (x + 1)) x [tilePx y, tilePx (y + 1)).
// Sprites, outlines, previews and the ground are all laid out on it.
inline constexpr float tilePx = 96.f;
