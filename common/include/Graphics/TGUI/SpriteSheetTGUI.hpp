#pragma once

// A GUI animation: the frames of a sheet image cut into a grid, or of an animated GIF, with the time each frame
// stays on screen. Complete when its loader returns; shared read-only by the widgets that play it.

#include <gui/Texture.hpp>
#include <gui/Vector2.hpp>

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <memory>
#include <string>
#include <vector>

class SpriteSheetTGUI {
public:
    // No GIF frame stays less than one simulation step, so a zero delay cannot stall the player.
    static constexpr sf::Int32 minTimeEachFrameMs = 20;

    // Main thread. Lets the GUI library's loading error through when the image cannot be loaded.
    static std::shared_ptr<SpriteSheetTGUI> loadFromSpriteSheet(const std::string& path, bool isBouncing,
                                                                sf::Vector2i tileSizeSheet, float nbCyclePerSec);
    // Safe on a worker thread. Throws "Failed to load image <path>, Reason: <reason>" for a missing or bad GIF, and
    // before decoding for one of no pixels, of a side beyond 4096 pixels or whose frames would pass 64 MiB.
    static std::shared_ptr<SpriteSheetTGUI> loadFromGIF(const std::string& path);

    // Throws std::out_of_range for i at or beyond the frame count.
    const gui::Texture& getTexture(unsigned int i) const { return m_textures.at(i); }
    bool isBouncing() const { return m_isBouncingSpriteSheet; }
    sf::Time getTimeEachSheet() const { return m_timeEachSheet; }
    sf::Vector2i getTileSizeSheet() const { return m_tileSizeSheet; }
    float getNbCyclePerSec() const { return m_nbCyclePerSec; }
    // Pixel size of the first frame; throws std::out_of_range without frames.
    gui::Vector2u getSizeOneSprite() const { return m_textures.at(0).getImageSize(); }

private:
    SpriteSheetTGUI() = default;

    std::vector<gui::Texture> m_textures;
    bool m_isBouncingSpriteSheet = false;
    sf::Vector2i m_tileSizeSheet;
    float m_nbCyclePerSec = 0.f;
    sf::Time m_timeEachSheet;
};
