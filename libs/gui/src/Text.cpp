/*
 * Measures, wraps and shortens text and turns it into sf::Text objects for drawing. advanceOf is
 * the common measure behind sizes, character positions, wrapping and the placing of runs, which
 * keeps them in step with each other. The size and the sf::Text objects are built on demand in
 * const methods and kept until a setter clears m_sizeValid or m_sfmlValid. A string that needs
 * more than one font is drawn as several runs, each with its own sf::Text.
 */
#include "gui/Text.hpp"

#include "gui/Global.hpp"

#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>

namespace gui {
namespace {
// A no-break space is laid out and drawn as a blank: fonts draw a dot or a box for its own glyph.
char32_t drawnAs(char32_t c) {
    return c == U'\u00A0' || c == U'\u202F' ? U' ' : c;
}

// Advance of c after prev at a size, as SFML lays out a line; each character in the font that has it, kerning
// only between two characters of the same font.
float advanceOf(const Font& font, char32_t prev, char32_t c, unsigned int size, bool bold, float outline) {
    // Both characters are mapped first, so that the font choice, kerning and advance belong to the
    // glyphs that are drawn.
    c = drawnAs(c);
    prev = drawnAs(prev);
    const Font& own = font.fontFor(c);
    // A prev of 0 stands for the start of a line, where there is nothing to kern against.
    float x = prev != 0 && font.fontFor(prev) == own ? own.getKerning(prev, c, size, bold) : 0;
    // Blanks and tabs take their width from the main font, even if another font supplies their
    // glyph. A tab counts as four blanks: 20 for a blank of 5.
    if (c == U' ')
        x += font.getGlyphAdvance(U' ', size, bold, outline);
    else if (c == U'\t')
        x += font.getGlyphAdvance(U' ', size, bold, outline) * 4;
    else
        x += own.getGlyphAdvance(c, size, bold, outline);
    return x;
}
} // namespace

Text::Text() : m_font(Font::getGlobalFont()), m_characterSize(getGlobalTextSize()) {}

// Takes over the measured size but not m_sfml or its flag, so a copy does not repeat the measuring
// and builds its own sf::Text objects when they are first asked for.
Text::Text(const Text& other)
    : m_string(other.m_string), m_font(other.m_font), m_characterSize(other.m_characterSize), m_color(other.m_color),
      m_outlineColor(other.m_outlineColor), m_outlineThickness(other.m_outlineThickness), m_style(other.m_style),
      m_opacity(other.m_opacity), m_position(other.m_position), m_sizeValid(other.m_sizeValid), m_size(other.m_size) {}

Text& Text::operator=(const Text& other) {
    if (this != &other) {
        // Copying first and then moving without exceptions means that a failed copy leaves this
        // text unchanged.
        Text copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Text::Text(Text&&) noexcept = default;
Text& Text::operator=(Text&&) noexcept = default;
Text::~Text() = default;

// For changes that affect the layout. Colours and opacity leave the size alone, so their setters
// clear only m_sfmlValid.
void Text::changed() {
    m_sizeValid = false;
    m_sfmlValid = false;
}

void Text::setString(const String& text) {
    if (text == m_string)
        return;
    m_string = text;
    changed();
}

void Text::setFont(const Font& font) {
    if (font == m_font)
        return;
    m_font = font;
    changed();
}

void Text::setCharacterSize(unsigned int size) {
    if (size == m_characterSize)
        return;
    m_characterSize = size;
    changed();
}

void Text::setColor(Color color) {
    m_color = color;
    m_sfmlValid = false;
}

void Text::setOutlineColor(Color color) {
    m_outlineColor = color;
    m_sfmlValid = false;
}

void Text::setOutlineThickness(float thickness) {
    m_outlineThickness = thickness;
    changed();
}

void Text::setStyle(TextStyles style) {
    m_style = style;
    changed();
}

void Text::setOpacity(float opacity) {
    m_opacity = std::clamp(opacity, 0.f, 1.f);
    m_sfmlValid = false;
}

// The width is that of the widest line and the outline counts on both sides: lines of 40 and 55
// with a line spacing of 18 and an outline of 1 give 57 by 38. Without a font the size is zero.
Vector2f Text::getSize() const {
    if (m_sizeValid)
        return m_size;
    m_size = {0, 0};
    if (m_font.isSet()) {
        const bool bold = m_style.has(TextStyle::Bold);
        float width = 0;
        float x = 0;
        // Starting at one makes an empty string one line high; a newline at the end adds a further
        // line.
        unsigned int lines = 1;
        char32_t prev = 0;
        for (char32_t c : m_string) {
            if (c == U'\n') {
                width = std::max(width, x);
                x = 0;
                prev = 0;
                ++lines;
                continue;
            }
            x += advanceOf(m_font, prev, c, m_characterSize, bold, m_outlineThickness);
            prev = c;
        }
        width = std::max(width, x);
        m_size.x = width + 2 * m_outlineThickness;
        m_size.y = static_cast<float>(lines) * m_font.getLineSpacing(m_characterSize) + 2 * m_outlineThickness;
    }
    m_sizeValid = true;
    return m_size;
}

// Gives the place where the character at index starts, relative to the text's origin. An index
// past the end gives the end of the text, and index 3 of "ab\nc" gives x = 0, one line down.
Vector2f Text::findCharacterPos(std::size_t index) const {
    if (!m_font.isSet())
        return {0, 0};
    const bool bold = m_style.has(TextStyle::Bold);
    const float lineSpacing = m_font.getLineSpacing(m_characterSize);
    Vector2f pos;
    char32_t prev = 0;
    const std::size_t end = std::min(index, m_string.length());
    for (std::size_t i = 0; i < end; ++i) {
        const char32_t c = m_string[i];
        if (c == U'\n') {
            pos.x = 0;
            pos.y += lineSpacing;
            prev = 0;
            continue;
        }
        pos.x += advanceOf(m_font, prev, c, m_characterSize, bold, m_outlineThickness);
        prev = c;
    }
    // The advance with prev minus the advance without it leaves only the kerning, which moves this
    // character's start: 9.5 - 10 shifts it by -0.5. At the end of a line there is no character to
    // kern.
    if (end < m_string.length() && m_string[end] != U'\n')
        pos.x += advanceOf(m_font, prev, m_string[end], m_characterSize, bold, m_outlineThickness) -
                 advanceOf(m_font, 0, m_string[end], m_characterSize, bold, m_outlineThickness);
    return pos;
}

// Rebuilds the list only after a change. The result is empty without an SFML font or for an empty
// string, and the reference shows new contents after the next rebuild.
const std::vector<sf::Text>& Text::getSfmlTexts() const {
    if (m_sfmlValid)
        return m_sfml;
    m_sfml.clear();
    m_sfmlValid = true;
    if (!m_font.getSfmlFont())
        return m_sfml;
    const auto add = [this](const Font& font, const String& text, Vector2f offset) {
        const sf::Font* sfmlFont = font.getSfmlFont();
        if (!sfmlFont || text.empty())
            return;
        sf::String drawn;
        for (char32_t c : text)
            drawn += static_cast<sf::Uint32>(drawnAs(c));
        sf::Text& t = m_sfml.emplace_back(drawn, *sfmlFont, m_characterSize);
        t.setStyle(static_cast<unsigned int>(m_style));
        t.setFillColor(m_color.applyOpacity(m_opacity));
        t.setOutlineColor(m_outlineColor.applyOpacity(m_opacity));
        t.setOutlineThickness(m_outlineThickness);
        // Whole pixels keep the glyphs from being blurred by a fractional offset.
        t.setPosition(std::round(offset.x), std::round(offset.y));
    };
    const bool oneFont = std::all_of(m_string.begin(), m_string.end(),
                                     [this](char32_t c) { return m_font.fontFor(drawnAs(c)) == m_font; });
    // With a single font SFML can break the lines itself, so one object at the origin is enough.
    if (oneFont) {
        add(m_font, m_string, {0, 0});
        return m_sfml;
    }
    // Runs of one font within one line, each placed where the line's layout puts its first character.
    const bool bold = m_style.has(TextStyle::Bold);
    const float lineSpacing = m_font.getLineSpacing(m_characterSize);
    Vector2f pen;
    Vector2f runStart;
    String run;
    const Font* runFont = &m_font;
    char32_t prev = 0;
    for (char32_t c : m_string) {
        if (c == U'\n') {
            add(*runFont, run, runStart);
            run.clear();
            // The next line starts at the left edge, one line spacing further down; the finished
            // run has already been added at its own start.
            pen = {0, pen.y + lineSpacing};
            runStart = pen;
            prev = 0;
            continue;
        }
        const Font& font = m_font.fontFor(drawnAs(c));
        // Kerning joins only characters of one font, so a run starts where the pen stands.
        if (font != *runFont || run.empty()) {
            add(*runFont, run, runStart);
            run.clear();
            runStart = pen;
        }
        runFont = &font;
        run += c;
        pen.x += advanceOf(m_font, prev, c, m_characterSize, bold, m_outlineThickness);
        prev = c;
    }
    // The last run has no newline or change of font after it to add it.
    add(*runFont, run, runStart);
    return m_sfml;
}

float Text::getExtraHorizontalPadding(const Font& font, unsigned int characterSize) {
    return std::round(font.getLineSpacing(characterSize) / 10.f);
}

float Text::getLineHeight(const Font& font, unsigned int characterSize) {
    return font.getLineSpacing(characterSize);
}

float Text::getLineWidth(const String& text, const Font& font, unsigned int characterSize, TextStyles style) {
    Text t;
    t.setFont(font);
    t.setCharacterSize(characterSize);
    t.setStyle(style);
    t.setString(text);
    return t.getSize().x;
}

// Shortens each line on its own so that it fits together with its ellipsis. A maxWidth of 0 or
// less means no limit. If even the ellipsis is too wide, the line still becomes just the ellipsis.
String Text::elide(const String& text, float maxWidth, const Font& font, unsigned int characterSize, TextStyles style,
                   float outlineThickness) {
    if (maxWidth <= 0)
        return text;
    Text measure;
    measure.setFont(font);
    measure.setCharacterSize(characterSize);
    measure.setStyle(style);
    measure.setOutlineThickness(outlineThickness);
    const auto width = [&](const String& s) {
        measure.setString(s);
        return measure.getSize().x;
    };
    std::vector<String> lines;
    for (const String& line : text.split(U'\n')) {
        if (width(line) <= maxWidth) {
            lines.push_back(line);
            continue;
        }
        // The widths of the starts grow with their length: the longest that fits is found by halving.
        std::size_t fits = 0;
        // The whole line is known to be too wide, and the search keeps fits below tooLong until
        // they are neighbours. If 6 of 10 characters fit, the middles tried are 5, 7 and 6, and
        // fits ends at 6.
        std::size_t tooLong = line.length();
        while (tooLong - fits > 1) {
            const std::size_t middle = (fits + tooLong) / 2;
            if (width(line.substr(0, middle) + U'\u2026') <= maxWidth)
                fits = middle;
            else
                tooLong = middle;
        }
        String cut = line.substr(0, fits);
        // Blanks before the cut are dropped, so that the ellipsis follows a word directly.
        while (!cut.empty() && (cut.back() == U' ' || cut.back() == U'\u00A0'))
            cut.erase(cut.length() - 1);
        lines.push_back(cut + U'\u2026');
    }
    return String::join(lines, "\n");
}

// Returns the largest size up to 2047 whose line spacing is within the height, stopping at the
// first that is too tall: if size 20 needs 23 and size 21 needs 25, a height of 24 gives 20. The
// result is 1 if nothing fits.
unsigned int Text::findBestTextSize(const Font& font, float height) {
    if (!font.isSet() || height <= 0)
        return 1;
    unsigned int best = 1;
    for (unsigned int size = 1; size < 2048; ++size) {
        if (font.getLineSpacing(size) > height)
            break;
        best = size;
    }
    return best;
}

// Breaks a line after its last space that came before the overflow, or inside the word if there
// was none. The space stays at the end of the upper line, so no characters are lost. With
// characters 10 wide and a maxWidth of 50, "aaa bbb" becomes "aaa " and "bbb", while "aaaaaaa"
// becomes five and two characters. A maxWidth of 0 or less keeps the lines whole.
std::vector<std::vector<Text::Blueprint>>
Text::wordWrap(float maxWidth, const std::vector<std::vector<Blueprint>>& lines, const Font& font) {
    // Each line is flattened into atoms (a character or an image gap) with the piece they come from.
    struct Atom {
        std::size_t piece;
        char32_t c;
        bool gap;
    };
    std::vector<std::vector<Blueprint>> out;
    for (const auto& line : lines) {
        std::vector<Atom> atoms;
        for (std::size_t p = 0; p < line.size(); ++p) {
            // A size in either direction makes the piece a gap, and its text is then ignored.
            if (line[p].gapSize.x != 0 || line[p].gapSize.y != 0)
                atoms.push_back({p, 0, true});
            else
                for (char32_t c : line[p].text)
                    atoms.push_back({p, c, false});
        }

        auto width = [&](std::size_t i, std::size_t lineStart) {
            const Atom& a = atoms[i];
            const Blueprint& bp = line[a.piece];
            if (a.gap)
                return static_cast<float>(bp.gapSize.x);
            // Kerning does not reach back over a gap or over the start of the wrapped line, so a
            // width depends on where that line begins.
            const char32_t prev = (i > lineStart && !atoms[i - 1].gap) ? atoms[i - 1].c : 0;
            return advanceOf(font, prev, a.c, bp.characterSize, bp.style.has(TextStyle::Bold), 0);
        };

        // Rebuilds pieces from the atoms in [from, to). A piece cut by a line break appears in
        // both lines with its settings, its text divided between them.
        auto emit = [&](std::size_t from, std::size_t to) {
            std::vector<Blueprint> pieces;
            for (std::size_t i = from; i < to; ++i) {
                const Atom& a = atoms[i];
                if (a.gap) {
                    pieces.push_back(line[a.piece]);
                    continue;
                }
                // The tests for the first atom come before those that read atoms[i - 1], which
                // does not exist when i is 0.
                if (pieces.empty() || i == from || atoms[i - 1].piece != a.piece || atoms[i - 1].gap) {
                    Blueprint bp = line[a.piece];
                    bp.text.clear();
                    pieces.push_back(bp);
                }
                pieces.back().text += a.c;
            }
            // A line that held only empty pieces keeps them, so sizes and styles survive.
            if (pieces.empty())
                for (const auto& bp : line)
                    if (bp.text.empty() && bp.gapSize.x == 0 && bp.gapSize.y == 0) {
                        pieces.push_back(bp);
                        break;
                    }
            out.push_back(std::move(pieces));
        };

        if (maxWidth <= 0 || atoms.empty()) {
            if (atoms.empty())
                out.push_back(line);
            else
                emit(0, atoms.size());
            continue;
        }

        std::size_t start = 0;
        while (start < atoms.size()) {
            float x = 0;
            std::size_t lastBreak = 0; // index after the last space of this line, 0 for none
            std::size_t i = start;
            for (; i < atoms.size(); ++i) {
                const float w = width(i, start);
                // Only the ordinary blank allows a break; a no-break space is handled like a
                // letter.
                const bool space = !atoms[i].gap && atoms[i].c == U' ';
                // A line takes at least one atom, however wide, or the outer loop would never
                // advance. Spaces may stick out past maxWidth, so a word that just fits does not
                // push its space onto the next line.
                if (x + w > maxWidth && i > start && !space)
                    break;
                x += w;
                if (space)
                    lastBreak = i + 1;
            }
            if (i >= atoms.size()) {
                emit(start, atoms.size());
                break;
            }
            const std::size_t end = lastBreak > start ? lastBreak : i;
            emit(start, end);
            start = end;
        }
    }
    return out;
}

String Text::wordWrap(float maxWidth, const String& text, const Font& font, unsigned int characterSize, bool bold) {
    std::vector<std::vector<Blueprint>> lines;
    for (const String& line : text.split(U'\n')) {
        Blueprint bp;
        bp.characterSize = characterSize;
        bp.style = bold ? TextStyles(TextStyle::Bold) : TextStyles();
        bp.text = line;
        lines.push_back({bp});
    }
    std::vector<String> result;
    for (const auto& line : wordWrap(maxWidth, lines, font)) {
        String joined;
        for (const auto& bp : line)
            joined += bp.text;
        result.push_back(joined);
    }
    return String::join(result, "\n");
}
} // namespace gui
