/*
 * Measures text through FreeType and hands SFML the same font bytes for drawing. A loaded font
 * points to one FontData, which owns the bytes, the FreeType handles and the result caches; its
 * mutex covers both the caches and the face's current pixel size. A measuring call looks in a
 * cache first, then asks the face and stores the answer. Fonts without data answer with zero,
 * false or null. Beside this sit a global font and a list of fallback fonts, with a generation
 * counter that tells users when to measure again.
 */
#include "gui/Font.hpp"

#include "gui/Exception.hpp"

#include <SFML/Graphics/Font.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gui {
namespace detail {
struct FontData {
    // FreeType and SFML both read from this buffer without copying it, so it must stay unchanged
    // while face or sfml exists. Being declared first, it is destroyed last.
    std::vector<unsigned char> bytes;
    String id;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    unsigned int currentSize = 0;
    std::mutex mutex;
    std::unordered_map<std::uint64_t, float> advances;
    std::unordered_map<std::uint64_t, float> kernings;
    std::unordered_map<unsigned int, float> lineSpacings;
    std::unordered_map<unsigned int, float> heights;
    std::unordered_map<unsigned int, float> ascents;
    std::unordered_map<char32_t, bool> glyphs;
    std::unique_ptr<sf::Font> sfml;

    ~FontData() {
        // The face goes first, because closing the library also frees the faces it still holds.
        // Either handle can be null when openFont gave up halfway.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Expects the mutex to be held, since the face has a single current size. A failed change
    // leaves currentSize at its old value, so the next request tries again.
    bool setSize(unsigned int size) {
        if (size == currentSize)
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, size) != 0)
            return false;
        currentSize = size;
        return true;
    }

    // A size's metric, in pixels, read once from the face's size metrics (26.6 fixed point); 0 where the face
    // cannot take that size.
    template <typename Read>
    float sizeMetric(std::unordered_map<unsigned int, float>& cache, unsigned int size, Read read) {
        std::lock_guard lock(mutex);
        auto it = cache.find(size);
        if (it != cache.end())
            return it->second;
        // In 26.6 fixed point 64 units make a pixel, so a height of 1216 gives 19.
        const float value = setSize(size) ? static_cast<float>(read(face->size->metrics)) / 64.f : 0.f;
        cache.emplace(size, value);
        return value;
    }
};
} // namespace detail

namespace {
std::mutex globalFontMutex;
Font globalFont;
std::atomic<std::size_t> globalFontGeneration{0};
std::vector<Font> fallbackFonts;

// Returns null on failure; dropping the half-built data then runs its destructor, which closes
// whatever was opened.
std::shared_ptr<detail::FontData> openFont(std::vector<unsigned char> bytes) {
    auto data = std::make_shared<detail::FontData>();
    data->bytes = std::move(bytes);
    if (data->bytes.empty() || FT_Init_FreeType(&data->library) != 0)
        return nullptr;
    if (FT_New_Memory_Face(data->library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0,
                           &data->face) != 0)
        return nullptr;
    if (FT_Select_Charmap(data->face, FT_ENCODING_UNICODE) != 0)
        return nullptr;
    return data;
}
} // namespace

void Font::load(const String& path) {
    // In one read: the fallback fonts weigh several megabytes.
    std::ifstream file(path.toStdString(), std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes;
    if (file) {
        const std::streamoff size = file.tellg();
        file.seekg(0);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            file.read(reinterpret_cast<char*>(bytes.data()), size);
        }
    }
    // A missing file or a short read leaves the stream failed, and openFont refuses an empty one,
    // so each case ends in the exception. m_data is replaced after that point, which keeps the
    // former font when loading fails.
    auto data = file ? openFont(std::move(bytes)) : nullptr;
    if (!data)
        throw Exception("Couldn't load " + path.toStdString());
    data->id = path;
    m_data = std::move(data);
}

// Works on a copy, so the caller may free the buffer afterwards. A null pointer or a size of zero
// throws.
void Font::loadFromMemory(const void* data, std::size_t size) {
    const auto* begin = static_cast<const unsigned char*>(data);
    auto opened = data ? openFont(std::vector<unsigned char>(begin, begin + size)) : nullptr;
    if (!opened)
        throw Exception("Couldn't load font from memory");
    m_data = std::move(opened);
}

const String& Font::getId() const {
    static const String none;
    return m_data ? m_data->id : none;
}

float Font::getLineSpacing(unsigned int characterSize) const {
    if (!m_data)
        return 0;
    return m_data->sizeMetric(m_data->lineSpacings, characterSize, [](const FT_Size_Metrics& m) { return m.height; });
}

float Font::getFontHeight(unsigned int characterSize) const {
    if (!m_data)
        return 0;
    // The descender is negative below the baseline, so subtracting it adds its depth: 15 minus -4
    // gives 19 pixels.
    return m_data->sizeMetric(m_data->heights, characterSize,
                              [](const FT_Size_Metrics& m) { return m.ascender - m.descender; });
}

float Font::getAscent(unsigned int characterSize) const {
    if (!m_data)
        return 0;
    return m_data->sizeMetric(m_data->ascents, characterSize, [](const FT_Size_Metrics& m) { return m.ascender; });
}

float Font::getKerning(char32_t previous, char32_t current, unsigned int characterSize, bool) const {
    if (!m_data || previous == 0 || current == 0)
        return 0;
    std::lock_guard lock(m_data->mutex);
    FT_Face face = m_data->face;
    if (!FT_HAS_KERNING(face))
        return 0;
    // Unicode code points fit in 21 bits, so previous takes bits 42 to 62, current bits 20 to 40,
    // and the size the low 20. The order of the pair counts: "AV" and "VA" get different keys.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(previous) << 42) ^ (static_cast<std::uint64_t>(current) << 20) ^ characterSize;
    auto it = m_data->kernings.find(key);
    if (it != m_data->kernings.end())
        return it->second;
    float value = 0;
    if (m_data->setSize(characterSize)) {
        FT_Vector kerning{0, 0};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, current), FT_KERNING_DEFAULT,
                       &kerning);
        // Scalable faces report kerning in 26.6 units, so -64 becomes -1; bitmap faces report
        // whole pixels already.
        value = FT_IS_SCALABLE(face) ? static_cast<float>(kerning.x) / static_cast<float>(1 << 6)
                                     : static_cast<float>(kerning.x);
    }
    m_data->kernings.emplace(key, value);
    return value;
}

float Font::getGlyphAdvance(char32_t codePoint, unsigned int characterSize, bool bold, float outlineThickness) const {
    if (!m_data)
        return 0;
    std::lock_guard lock(m_data->mutex);
    // The low bits hold the style: size 16 in bold without an outline gives 64 ^ 1 = 65 below the
    // code point. Thickness counts just as zero or not, since its amount does not change the
    // advance.
    const std::uint64_t key = (static_cast<std::uint64_t>(codePoint) << 32) ^
                              (static_cast<std::uint64_t>(characterSize) << 2) ^ (bold ? 1u : 0u) ^
                              (outlineThickness != 0 ? 2u : 0u);
    auto it = m_data->advances.find(key);
    if (it != m_data->advances.end())
        return it->second;
    float value = 0;
    if (m_data->setSize(characterSize)) {
        FT_Int32 flags = FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;
        if (outlineThickness != 0)
            flags |= FT_LOAD_NO_BITMAP;
        if (FT_Load_Char(m_data->face, codePoint, flags) == 0) {
            value = static_cast<float>(m_data->face->glyph->metrics.horiAdvance) / static_cast<float>(1 << 6);
            if (bold)
                value += 1.f;
        }
    }
    // A glyph that fails to load is remembered as 0 too, and is not loaded again.
    m_data->advances.emplace(key, value);
    return value;
}

bool Font::hasGlyph(char32_t codePoint) const {
    if (!m_data)
        return false;
    std::lock_guard lock(m_data->mutex);
    auto it = m_data->glyphs.find(codePoint);
    if (it != m_data->glyphs.end())
        return it->second;
    const bool has = FT_Get_Char_Index(m_data->face, codePoint) != 0;
    m_data->glyphs.emplace(codePoint, has);
    return has;
}

// The result refers to this font or to an element of fallbackFonts, so it must not be kept across
// setFallbackFonts. Earlier fallbacks win, and this font is returned when none has the glyph.
const Font& Font::fontFor(char32_t codePoint) const {
    // Control characters and blanks are laid out by the text itself, whatever a font holds for them.
    if (codePoint < 0x20 || fallbackFonts.empty() || hasGlyph(codePoint))
        return *this;
    for (const Font& fallback : fallbackFonts)
        if (fallback.hasGlyph(codePoint))
            return fallback;
    return *this;
}

const sf::Font* Font::getSfmlFont() const {
    if (!m_data)
        return nullptr;
    std::lock_guard lock(m_data->mutex);
    // Built on first use and owned by the shared data, so the pointer lasts as long as that data.
    // A failure is not remembered, and the next call tries again.
    if (!m_data->sfml) {
        auto font = std::make_unique<sf::Font>();
        if (!font->loadFromMemory(m_data->bytes.data(), m_data->bytes.size()))
            return nullptr;
        m_data->sfml = std::move(font);
    }
    return m_data->sfml.get();
}

void Font::setGlobalFont(const Font& font) {
    {
        std::lock_guard lock(globalFontMutex);
        globalFont = font;
    }
    // Counted up after the font is stored, so whoever sees the new number also gets the new font.
    ++globalFontGeneration;
}

Font Font::getGlobalFont() {
    std::lock_guard lock(globalFontMutex);
    return globalFont;
}

std::size_t Font::getGlobalFontGeneration() {
    return globalFontGeneration;
}

void Font::setFallbackFonts(std::vector<Font> fonts) {
    fallbackFonts = std::move(fonts);
    // Texts measured before are measured again, as after a change of the global font.
    ++globalFontGeneration;
}

const std::vector<Font>& Font::getFallbackFonts() {
    return fallbackFonts;
}
} // namespace gui
