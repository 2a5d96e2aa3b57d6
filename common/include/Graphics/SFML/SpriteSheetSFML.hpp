#pragma once

// A sprite showing one cell of a texture sheet at a time, stepping through the cells once per simulation
// update. A value: each entity or vehicle copies the catalogue's prototype and attaches the copy.

#include "Graphics/SFML/TextureSheetSFML.hpp"

#include <SFML/Graphics/Sprite.hpp>

#include <filesystem>
#include <optional>

class SpriteSheetSFML : public sf::Sprite {
public:
    // Empty placeholder, assigned a real sprite sheet before use.
    SpriteSheetSFML() = default;
    // Reads no file: the sheet is attached later.
    explicit SpriteSheetSFML(std::filesystem::path path);
    SpriteSheetSFML(const SpriteSheetSFML&) = default;
    SpriteSheetSFML& operator=(const SpriteSheetSFML&) = default;
    // Moves keep a sort of the sprites from copying every path.
    SpriteSheetSFML(SpriteSheetSFML&&) noexcept = default;
    SpriteSheetSFML& operator=(SpriteSheetSFML&&) noexcept = default;
    virtual ~SpriteSheetSFML() = default;

    // Display size of one cell in pixels, applied when the sheet is attached.
    SpriteSheetSFML& withScaleForSize(sf::Vector2f size);
    // Origin as fractions of one cell, applied when the sheet is attached.
    SpriteSheetSFML& withOrigin(sf::Vector2f origin);

    // Attaches the cached sheet of the path, loading it on its first request; lets "Couldn't load" through.
    void waitLoaded();
    void setTextureSheetSFML(const TextureSheetSFML& sheet);
    const TextureSheetSFML* getTextureSheetSFML() const { return m_textureSheet; }
    const std::filesystem::path& getPath() const { return m_path; }

    void increaseFrame();
    // Shows that cell at once; the animation counter is left alone. Needs an attached sheet.
    void setIndexTexture(unsigned int index);

    unsigned int getNumFrame() const { return m_numFrame; }
    unsigned int getIndexTexture() const { return m_indexTextureRect; }

private:
    std::filesystem::path m_path;
    const TextureSheetSFML* m_textureSheet = nullptr;
    unsigned int m_numFrame = 0;
    unsigned int m_indexTextureRect = 0;
    unsigned int m_nbFramePerCycle = 100;
    std::optional<sf::Vector2f> m_size;
    std::optional<sf::Vector2f> m_origin;
};
