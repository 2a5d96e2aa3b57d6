#pragma once

#include "gui/Color.hpp"
#include "gui/Font.hpp"
#include "gui/String.hpp"
#include "gui/TextStyle.hpp"
#include "gui/Vector2.hpp"

#include <memory>
#include <vector>

namespace sf {
class Text;
}

namespace gui {
class Text {
public:
    // One piece of a line to lay out: text of one look, or an image gap (gapSize non-zero).
    struct Blueprint {
        unsigned int characterSize = 0;
        TextStyles style;
        Color color;
        String text;
        Vector2u gapSize;
    };

    Text();
    Text(const Text& other);
    Text& operator=(const Text& other);
    Text(Text&&) noexcept;
    Text& operator=(Text&&) noexcept;
    ~Text();

    void setString(const String& text);
    const String& getString() const { return m_string; }
    void setFont(const Font& font);
    const Font& getFont() const { return m_font; }
    void setCharacterSize(unsigned int size);
    unsigned int getCharacterSize() const { return m_characterSize; }
    void setColor(Color color);
    Color getColor() const { return m_color; }
    void setOutlineColor(Color color);
    Color getOutlineColor() const { return m_outlineColor; }
    void setOutlineThickness(float thickness);
    float getOutlineThickness() const { return m_outlineThickness; }
    void setStyle(TextStyles style);
    TextStyles getStyle() const { return m_style; }
    void setOpacity(float opacity);
    float getOpacity() const { return m_opacity; }
    void setPosition(Vector2f position) { m_position = position; }
    Vector2f getPosition() const { return m_position; }

    // Widest line's advances with kerning (plus twice the outline) by lines x line spacing (plus twice the outline).
    Vector2f getSize() const;
    // Top-left of the character at index (the end of the text for index >= length).
    Vector2f findCharacterPos(std::size_t index) const;

    // Main thread: the SFML texts to draw, rebuilt only after a change; empty without a font. One text, unless
    // some characters come from a fallback font: then one per run of a font within a line, each at its offset.
    const std::vector<sf::Text>& getSfmlTexts() const;

    static float getExtraHorizontalPadding(const Font& font, unsigned int characterSize);
    static float getLineHeight(const Font& font, unsigned int characterSize);
    static float getLineWidth(const String& text, const Font& font, unsigned int characterSize,
                              TextStyles style = TextStyle::Regular);
    // Each line of text wider than maxWidth cut to its longest start that fits with "…" after it (one "…" when
    // nothing more fits); lines that fit, and any text for maxWidth <= 0, unchanged. For names of any length.
    static String elide(const String& text, float maxWidth, const Font& font, unsigned int characterSize,
                        TextStyles style = TextStyle::Regular, float outlineThickness = 0);
    // The largest size whose line spacing fits in height (at least 1).
    static unsigned int findBestTextSize(const Font& font, float height);

    // Breaks after spaces; a word wider than the line is split between characters (at least one per line).
    static std::vector<std::vector<Blueprint>>
    wordWrap(float maxWidth, const std::vector<std::vector<Blueprint>>& lines, const Font& font);
    static String wordWrap(float maxWidth, const String& text, const Font& font, unsigned int characterSize, bool bold);

private:
    void changed();

    String m_string;
    Font m_font;
    unsigned int m_characterSize;
    Color m_color{60, 60, 60};
    Color m_outlineColor{0, 0, 0};
    float m_outlineThickness = 0;
    TextStyles m_style;
    float m_opacity = 1;
    Vector2f m_position;

    mutable bool m_sizeValid = false;
    mutable Vector2f m_size;
    mutable bool m_sfmlValid = false;
    mutable std::vector<sf::Text> m_sfml;
};
} // namespace gui
