#pragma once

#include "gui/String.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace sf {
class Font;
}

namespace gui {
namespace detail {
struct FontData;
}

// A font file kept in memory. A value: copies share. Glyph metrics come from FreeType with the
// settings SFML uses, so they equal what sf::Font reports, and need no GL context.
// There is no built-in font: until one is set (setGlobalFont), texts measure (0, 0) and draw nothing;
// widgets laid out before that are laid out again when it is set.
// A character a font lacks is measured and drawn with the first fallback font that has it (setFallbackFonts),
// so a CJK name or an emoji in a chat message is not a row of empty boxes.
class Font {
public:
    Font() = default;
    Font(const String& path) { load(path); }
    Font(const char* path) : Font(String(path)) {}

    // Throws gui::Exception "Couldn't load <path>"; the font is unchanged on failure.
    void load(const String& path);
    void loadFromMemory(const void* data, std::size_t size);

    bool isSet() const { return m_data != nullptr; }
    const String& getId() const;

    float getLineSpacing(unsigned int characterSize) const;
    float getKerning(char32_t previous, char32_t current, unsigned int characterSize, bool bold = false) const;
    float getGlyphAdvance(char32_t codePoint, unsigned int characterSize, bool bold = false,
                          float outlineThickness = 0) const;
    // Ascender minus descender at that size.
    float getFontHeight(unsigned int characterSize) const;
    // Height of the ascender above the baseline at that size (SFML puts the baseline characterSize below a text's
    // top, lower than the ascender when the font's ascender is smaller than its size).
    float getAscent(unsigned int characterSize) const;
    // Whether the font has its own glyph for the character (false when unset).
    bool hasGlyph(char32_t codePoint) const;
    // The font that draws the character: this one, else the first fallback that has it, else this one.
    const Font& fontFor(char32_t codePoint) const;

    // Main thread: the SFML font opened from the same bytes, made at first use; null when unset.
    const sf::Font* getSfmlFont() const;

    friend bool operator==(const Font& a, const Font& b) { return a.m_data == b.m_data; }
    friend bool operator!=(const Font& a, const Font& b) { return a.m_data != b.m_data; }

    static void setGlobalFont(const Font& font);
    static Font getGlobalFont();
    // Counts the changes of the global font, so that widgets can notice one.
    static std::size_t getGlobalFontGeneration();
    // Main thread, before texts are laid out: the fonts asked, in order, for the characters a font lacks.
    static void setFallbackFonts(std::vector<Font> fonts);
    static const std::vector<Font>& getFallbackFonts();

private:
    std::shared_ptr<detail::FontData> m_data;
};
} // namespace gui
