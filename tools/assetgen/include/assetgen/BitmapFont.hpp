#pragma once

#include "assetgen/Raster.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace assetgen {

// Built-in 5 x 7 font: A-Z, 0-9 and _ - . : ? (lower case is drawn as upper case).
namespace font {

inline constexpr int glyphWidth = 5;
inline constexpr int glyphHeight = 7;
inline constexpr int advance = 6;
inline constexpr std::string_view characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:?";

// Rows top to bottom, bit 4 is the leftmost column. nullptr when the character has no glyph.
const std::array<std::uint8_t, 7>* glyph(char c);

int textWidth(std::string_view text, int scale = 1);
// Draws text with its top-left corner at (x, y); characters without a glyph leave a gap.
void drawText(Canvas& canvas, std::string_view text, int x, int y, Color color, int scale = 1);
void drawTextCentred(Canvas& canvas, std::string_view text, int centreX, int y, Color color, int scale = 1);

} // namespace font
} // namespace assetgen
