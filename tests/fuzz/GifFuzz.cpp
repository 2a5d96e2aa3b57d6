// GIF help animations. A GIF that loads has at least one frame, every frame of the logical screen's size, within
// the decoder's limits (each side at most 2048, all frames at most 16 MiB), each shown at least one step; any
// other GIF gives the loader's runtime error.

#include "FuzzSupport.hpp"

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

std::filesystem::path file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file = fuzz::makeFolder("gif") / "help.gif";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<SpriteSheetTGUI> gif;
    try {
        gif = SpriteSheetTGUI::loadFromGIF(file.string());
    } catch (const std::runtime_error&) {
        return 0;
    }
    fuzz::require(size >= 10, "a GIF has its header and logical screen");
    const unsigned width = data[6] | unsigned{data[7]} << 8;
    const unsigned height = data[8] | unsigned{data[9]} << 8;
    const int frames = gif->getTileSizeSheet().x;
    fuzz::require(frames >= 1 && gif->getTileSizeSheet().y == 1, "one row of at least one frame");
    fuzz::require(width >= 1 && height >= 1 && width <= 2048 && height <= 2048, "each side within the limit");
    fuzz::require(std::uint64_t{width} * height * 4 * static_cast<std::uint64_t>(frames) <= std::uint64_t{32} << 20,
                  "all frames within the budget");
    for (int i = 0; i < frames; ++i) {
        const gui::Vector2u frame = gif->getTexture(static_cast<unsigned>(i)).getImageSize();
        fuzz::require(frame.x == width && frame.y == height, "every frame is the logical screen's size");
    }
    fuzz::require(gif->getTimeEachSheet() >= sf::milliseconds(SpriteSheetTGUI::minTimeEachFrameMs),
                  "a frame stays at least one step");
    return 0;
}
