#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include "GridTextures.hpp"
#include "Utils/FileReader.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

std::shared_ptr<SpriteSheetTGUI> SpriteSheetTGUI::loadFromSpriteSheet(const std::string& path, bool isBouncing,
                                                                      sf::Vector2i tileSizeSheet, float nbCyclePerSec) {
    std::shared_ptr<SpriteSheetTGUI> sheet(new SpriteSheetTGUI());
    sheet->m_isBouncingSpriteSheet = isBouncing;
    sheet->m_tileSizeSheet = tileSizeSheet;
    sheet->m_nbCyclePerSec = nbCyclePerSec;
    sheet->m_timeEachSheet = SheetCells::getTimeEachFrame(nbCyclePerSec, tileSizeSheet);
    appendGridTextures(sheet->m_textures, path, sf::Vector2u(tileSizeSheet));
    return sheet;
}

namespace {

// A GIF's logical screen is checked before decoding: every frame is a whole screen, and stb_image keeps three
// screens more while decoding. The budget is a third above the largest shipped animation (24 frames of 480 x 270,
// 11.9 MiB) and one frame at the side limit, itself four times a help animation's side: decoding it costs up to
// a few tenths of a second of page faults and copies in the fuzzing build.
constexpr unsigned int maxGifSide = 2048;
constexpr std::size_t maxGifPixelBytes = std::size_t{16} << 20;

// The image descriptors met on the walk stb_image makes through the blocks: at least the frames it decodes.
std::size_t countGifFrames(const std::vector<unsigned char>& bytes) {
    const auto at = [&](std::size_t i) { return i < bytes.size() ? int{bytes[i]} : -1; };
    std::size_t pos = 13;
    const auto skipColourTable = [&](int flags) {
        if (flags & 0x80)
            pos += 3 * (std::size_t{2} << (flags & 7));
    };
    const auto skipSubBlocks = [&] {
        for (int len = at(pos++); len > 0; len = at(pos++))
            pos += static_cast<std::size_t>(len);
    };
    skipColourTable(at(10));
    std::size_t frames = 0;
    while (pos < bytes.size()) {
        switch (bytes[pos++]) {
            case 0x2C: // image descriptor
                ++frames;
                pos += 8;
                skipColourTable(at(pos++));
                ++pos; // LZW code size
                skipSubBlocks();
                break;
            case 0x21: // extension
                if (at(pos++) == 0xF9) {
                    const int len = at(pos++);
                    if (len != 4) {
                        // stb_image reads the next block right after such a graphic control.
                        pos += static_cast<std::size_t>(std::max(len, 0));
                        break;
                    }
                    pos += 4;
                }
                skipSubBlocks();
                break;
            default: // the trailer, or a block stb_image refuses
                return frames;
        }
    }
    return frames;
}

// Why the GIF's declared size is refused, or nothing.
std::string refusedGifSize(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 10 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F')
        return {}; // not a GIF: stb_image gives the reason
    const unsigned int width = bytes[6] | (unsigned{bytes[7]} << 8);
    const unsigned int height = bytes[8] | (unsigned{bytes[9]} << 8);
    if (width == 0 || height == 0)
        return "GIF of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > maxGifSide || height > maxGifSide)
        return "GIF sides beyond " + std::to_string(maxGifSide) + " pixels";
    if (countGifFrames(bytes) * width * height * 4 > maxGifPixelBytes)
        return "GIF frames beyond " + std::to_string(maxGifPixelBytes >> 20) + " MiB";
    return {};
}

} // namespace

std::shared_ptr<SpriteSheetTGUI> SpriteSheetTGUI::loadFromGIF(const std::string& path) {
    std::shared_ptr<SpriteSheetTGUI> sheet(new SpriteSheetTGUI());
    const std::vector<unsigned char> bytes = FileReader::readBinary(path, false);
    if (const std::string refused = refusedGifSize(bytes); !refused.empty())
        throw std::runtime_error("Failed to load image " + path + ", Reason: " + refused);

    // Frame by frame rather than through stbi_load_gif_from_memory, whose loop grows one buffer by a frame at each
    // frame (copying every frame so far: quadratic in the frames) and hands the decoder a pointer before that
    // buffer as the picture a "restore to previous" frame goes back to. Each frame goes straight into its texture,
    // whose pixels are the picture the frame after next goes back to on that disposal.
    stbi__context context;
    stbi__start_mem(&context, bytes.data(), static_cast<int>(bytes.size()));
    if (!stbi__gif_test(&context))
        throw std::runtime_error("Failed to load image " + path + ", Reason: not GIF");
    stbi__gif state{};
    const auto freeState = [&] {
        stbi_image_free(state.out);
        stbi_image_free(state.history);
        stbi_image_free(state.background);
    };
    int firstDelay = 0;
    for (;;) {
        const std::size_t decoded = sheet->m_textures.size();
        // stb_image only reads the picture it goes back to.
        stbi_uc* const twoBack =
            decoded < 2 ? nullptr : const_cast<stbi_uc*>(sheet->m_textures[decoded - 2].getImage()->getPixelsPtr());
        int channels = 0;
        stbi_uc* const frame = stbi__gif_load_next(&context, &state, &channels, 4, twoBack);
        if (frame == nullptr || frame == reinterpret_cast<stbi_uc*>(&context))
            break;
        if (decoded == 0)
            firstDelay = state.delay;
        gui::Texture texture;
        try {
            texture.loadFromPixelData({static_cast<unsigned int>(state.w), static_cast<unsigned int>(state.h)}, frame);
        } catch (...) {
            freeState();
            throw;
        }
        sheet->m_textures.push_back(std::move(texture));
    }
    freeState();
    const int nbFrames = static_cast<int>(sheet->m_textures.size());
    if (nbFrames == 0) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error("Failed to load image " + path + ", Reason: " + (reason ? reason : ""));
    }

    sheet->m_tileSizeSheet = {nbFrames, 1};
    // Every frame shows for the first frame's delay.
    sheet->m_timeEachSheet = sf::milliseconds(std::max(firstDelay, minTimeEachFrameMs));
    return sheet;
}
