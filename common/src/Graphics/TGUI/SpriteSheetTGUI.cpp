#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include "GridTextures.hpp"
#include "Utils/FileReader.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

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

std::shared_ptr<SpriteSheetTGUI> SpriteSheetTGUI::loadFromGIF(const std::string& path) {
    std::shared_ptr<SpriteSheetTGUI> sheet(new SpriteSheetTGUI());
    const std::vector<unsigned char> bytes = FileReader::readBinary(path, false);

    int* delays = nullptr;
    int width = 0;
    int height = 0;
    int nbFrames = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &width, &height,
                                                &nbFrames, &channels, 4);
    if (!pixels || nbFrames <= 0) {
        const char* reason = stbi_failure_reason();
        stbi_image_free(pixels);
        stbi_image_free(delays);
        throw std::runtime_error("Failed to load image " + path + ", Reason: " + (reason ? reason : ""));
    }

    const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    sheet->m_textures.reserve(static_cast<std::size_t>(nbFrames));
    for (int i = 0; i < nbFrames; ++i) {
        gui::Texture frame;
        frame.loadFromPixelData({static_cast<unsigned int>(width), static_cast<unsigned int>(height)},
                                pixels + static_cast<std::size_t>(i) * frameBytes);
        sheet->m_textures.push_back(std::move(frame));
    }
    sheet->m_tileSizeSheet = {nbFrames, 1};
    // Every frame shows for the first frame's delay.
    sheet->m_timeEachSheet = sf::milliseconds(std::max(delays ? delays[0] : 0, minTimeEachFrameMs));

    stbi_image_free(pixels);
    stbi_image_free(delays);
    return sheet;
}
