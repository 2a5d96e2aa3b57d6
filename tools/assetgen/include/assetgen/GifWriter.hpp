#pragma once

#include "assetgen/Raster.hpp"

#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
};

// Full frames of palette indices sharing one global palette (at most 256 colours).
struct GifAnimation {
    int width = 0;
    int height = 0;
    std::vector<Rgb8> palette;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<int> delays; // hundredths of a second, one per frame
};

// GIF89a bytes: global palette, looping extension, LZW with a clear code when the table fills,
// full frames without transparency. Throws std::invalid_argument on an inconsistent animation.
std::vector<std::uint8_t> encodeGif(const GifAnimation& gif);

// 6 x 7 x 6 colour cube plus four greys: 256 colours.
std::vector<Rgb8> standardPalette();
// Maps an opaque picture to the standard palette (alpha is composited over black first).
std::vector<std::uint8_t> toStandardPalette(const Canvas& frame);

} // namespace assetgen
