#pragma once

// The process-wide cache of the world's pictures: texture sheets by image path, loaded on first request and
// kept until free(); the item picture sheet; one compiled shader per dye. Main thread only.

#include "Graphics/SFML/TextureAtlas.hpp"
#include "Graphics/SFML/TextureSheetSFML.hpp"
#include "Item/MetaDataItem.hpp"

#include <SFML/Graphics/Shader.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TextureLoader {
public:
    static TextureLoader& get();
    // Destroys the instance with everything it holds; the next get() makes an empty one.
    void free();

    // "data/item/items.png" as an 11 x 11 sheet, replacing any earlier one.
    void loadTextureItems();
    // Only after loadTextureItems (hasTextureItems).
    const TextureSheetSFML& getTextureItemsSFML() const;
    bool hasTextureItems() const { return m_textureSheetItemsSFML.has_value(); }

    // The sheet of that image file, keyed by the path's text; throws "Couldn't load <path>" and stores nothing
    // when the file cannot be read, so a later request tries again.
    const TextureSheetSFML& requestTextureSheetSFML(const std::filesystem::path& path);

    // Packs the item sheet, every sheet loaded so far and the other textures given (which must live as long as
    // the cache) into the atlas, once more when sheets or textures were added since; a land's drawing then draws
    // the pictures of many entities in one call. Nothing headless.
    void buildAtlas(const std::vector<const sf::Texture*>& others = {});
    const TextureAtlas& getAtlas() const { return m_atlas; }
    // Each sheet draws from its own texture again, until the next buildAtlas.
    void clearAtlas();

    // The dye's shader, not owned by the caller; null when the machine cannot run shaders.
    sf::Shader* requestShader(DyeEnum dye);

    // Replaces the shader-support check (sf::Shader::isAvailable by default), for machines and tests
    // without shaders.
    void setShaderAvailability(std::function<bool()> isAvailable);
    // Headless mode, for processes without a display (tests): images are decoded and cut into cells as usual,
    // but no GPU texture is made and no shader is asked for. Set once, before the first request.
    void setHeadless(bool headless);
    bool isHeadless() const { return m_headless; }

private:
    TextureLoader() = default;

    static std::unique_ptr<TextureLoader> s_instance;

    std::optional<TextureSheetSFML> m_textureSheetItemsSFML;
    // Node-based: adding a sheet never moves those already handed out.
    std::unordered_map<std::string, TextureSheetSFML> m_textureSheets;
    std::unordered_map<DyeEnum, std::unique_ptr<sf::Shader>> m_shaders;
    TextureAtlas m_atlas;
    // The number of sheets and the other textures the atlas was built from.
    std::size_t m_atlasSheets = 0;
    std::vector<const sf::Texture*> m_atlasOthers;
    std::function<bool()> m_isShaderAvailable = &sf::Shader::isAvailable;
    bool m_headless = false;
};
