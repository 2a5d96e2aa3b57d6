/*
 * Reads pictures and dye shaders from disk, keeps them in one shared instance and packs the loaded
 * pictures into an atlas. Sheets and shaders are loaded at the first request and then served from
 * a map, while the item sheet needs an explicit load before it is read. Headless mode is passed on
 * to the sheets and turns off the atlas and the shaders; set it before requesting anything, since
 * cached sheets are not rebuilt.
 */
#include "Core/TextureLoader/TextureLoader.hpp"

#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>
#include <utility>

std::unique_ptr<TextureLoader> TextureLoader::s_instance;

namespace {

// Images holding more than one cell; every other image is a single cell.
const std::unordered_map<std::string, sf::Vector2u>& sizeSheetForPath() {
    // Sizes are cells across and down: smokes.png has 5 * 2 = 10 cells. Keys are compared as text,
    // so they must be spelled exactly like the requested path.
    static const std::unordered_map<std::string, sf::Vector2u> sizes{
        {"data/particles/smokes.png", {5, 2}},
        {"data/entities/belts_S_N.png", {15, 1}},
        {"data/entities/belts_S_E.png", {15, 1}},
        {"data/entities/belts_S_W.png", {15, 1}},
    };
    return sizes;
}

const std::unordered_map<DyeEnum, std::filesystem::path>& dyeShaderPath() {
    static const std::unordered_map<DyeEnum, std::filesystem::path> paths{
        {DyeEnum::RED, "data/shaders/red.frag"},
        {DyeEnum::MULTICOLOR, "data/shaders/multicolor.frag"},
        {DyeEnum::DISTORTION, "data/shaders/distortion.frag"},
        {DyeEnum::GLITCHY, "data/shaders/glitchy.frag"},
    };
    return paths;
}

const std::filesystem::path vertexShaderPath = "data/shaders/minimal.vert";
const std::filesystem::path itemsPath = "data/item/items.png";
const sf::Vector2u itemsGrid{11, 11};

std::unique_ptr<sf::Image> readImage(const std::filesystem::path& path) {
    auto image = std::make_unique<sf::Image>();
    if (!image->loadFromFile(path.string()))
        throw std::runtime_error("Couldn't load " + path.string());
    return image;
}

} // namespace

TextureLoader& TextureLoader::get() {
    if (!s_instance)
        s_instance.reset(new TextureLoader());
    return *s_instance;
}

// References and shader pointers handed out earlier become invalid. The next get builds a new
// instance, without the settings made on the old one.
void TextureLoader::free() {
    s_instance.reset();
}

void TextureLoader::loadTextureItems() {
    // Read before anything is dropped: a missing file throws while the old sheet and atlas are
    // still intact.
    auto image = readImage(itemsPath);
    // The new sheet may take the old one's address: the atlas would draw the old pictures.
    clearAtlas();
    m_textureSheetItemsSFML.reset();
    m_textureSheetItemsSFML.emplace(std::move(image), itemsGrid, m_headless);
}

const TextureSheetSFML& TextureLoader::getTextureItemsSFML() const {
    QM_ASSERT(m_textureSheetItemsSFML.has_value());
    return *m_textureSheetItemsSFML;
}

// The returned reference stays valid while further sheets are added, since map entries do not
// move. A failed read throws before the entry is made, so the next request tries again.
const TextureSheetSFML& TextureLoader::requestTextureSheetSFML(const std::filesystem::path& path) {
    const std::string key = path.string();
    if (const auto it = m_textureSheets.find(key); it != m_textureSheets.end())
        return it->second;

    LOG_DEBUG(logger, "Requested a new texture: {}", key);
    const auto sizeIt = sizeSheetForPath().find(key);
    const sf::Vector2u grid = sizeIt != sizeSheetForPath().end() ? sizeIt->second : sf::Vector2u{1, 1};
    auto image = readImage(path);
    const TextureSheetSFML& sheet = m_textureSheets.try_emplace(key, std::move(image), grid, m_headless).first->second;
    LOG_DEBUG(logger, "{} is loaded !", key);
    return sheet;
}

void TextureLoader::buildAtlas(const std::vector<const sf::Texture*>& others) {
    // The number of sheets stands for the set of sheets: requests only add to it, and replacing
    // the item sheet goes through clearAtlas, which sets the recorded number back to 0. The others
    // are compared as pointers, so new content at an old address does not cause a rebuild.
    const std::size_t sheets = m_textureSheets.size() + (m_textureSheetItemsSFML ? 1 : 0);
    if (m_headless || (sheets == m_atlasSheets && others == m_atlasOthers))
        return;
    m_atlasSheets = sheets;
    m_atlasOthers = others;
    // By path, so that every run packs the same atlas.
    std::vector<const std::pair<const std::string, TextureSheetSFML>*> byPath;
    for (const auto& entry : m_textureSheets)
        byPath.push_back(&entry);
    std::sort(byPath.begin(), byPath.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    // Packing order is the item sheet, then the sheets by path, then the others as given; sheets
    // without a texture are left out.
    std::vector<const sf::Texture*> textures;
    if (m_textureSheetItemsSFML && m_textureSheetItemsSFML->tryGetTexture())
        textures.push_back(m_textureSheetItemsSFML->tryGetTexture());
    for (const auto* entry : byPath)
        if (const sf::Texture* t = entry->second.tryGetTexture())
            textures.push_back(t);
    textures.insert(textures.end(), others.begin(), others.end());
    m_atlas.build(textures);
    LOG_DEBUG(logger, "atlas of {} pictures out of {}", m_atlas.size(), textures.size());
}

void TextureLoader::clearAtlas() {
    m_atlas.clear();
    m_atlasSheets = 0;
    m_atlasOthers.clear();
}

// Returns null in headless mode or when shaders are unavailable, so callers must be able to draw
// without one. The loader keeps ownership of the shader. A dye without a path ends in
// std::out_of_range.
sf::Shader* TextureLoader::requestShader(DyeEnum dye) {
    if (m_headless || !m_isShaderAvailable())
        return nullptr;
    if (const auto it = m_shaders.find(dye); it != m_shaders.end())
        return it->second.get();

    const std::filesystem::path& fragmentPath = dyeShaderPath().at(dye);
    LOG_DEBUG(logger, "Requested a new shader: {}", fragmentPath.string());
    auto shader = std::make_unique<sf::Shader>();
    if (!shader->loadFromFile(vertexShaderPath.string(), fragmentPath.string()))
        throw std::runtime_error("Couldn't load " + fragmentPath.string());
    // Binds the uniform to the texture of whatever is being drawn, so one shader serves different
    // sheets.
    shader->setUniform("texture", sf::Shader::CurrentTexture);
    sf::Shader* stored = m_shaders.emplace(dye, std::move(shader)).first->second.get();
    LOG_DEBUG(logger, "{} is loaded !", fragmentPath.string());
    return stored;
}

void TextureLoader::setHeadless(bool headless) {
    m_headless = headless;
}

// An empty function would make requestShader throw std::bad_function_call outside headless mode.
void TextureLoader::setShaderAvailability(std::function<bool()> isAvailable) {
    m_isShaderAvailable = std::move(isAvailable);
}
