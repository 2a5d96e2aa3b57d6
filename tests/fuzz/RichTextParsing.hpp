#pragma once

// What the markup harnesses share: the rich-text parser as the labels run it, and text counts.

#include <gui/RichTextLabel.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

// Exposes the parser, as the link label uses it.
class ParsingLabel : public gui::RichTextLabel {
public:
    struct Parsed {
        std::u32string text; // every piece's text, lines joined without a separator
        std::size_t images = 0;
        bool plain = true; // every piece in the label's own look
    };
    Parsed parse(const gui::String& markup) {
        m_string = markup;
        std::vector<std::vector<gui::Text::Blueprint>> lines;
        std::vector<gui::Texture> images;
        constructRichLineBlueprints(lines, images);
        Parsed p;
        p.images = images.size();
        for (const auto& line : lines)
            for (const auto& piece : line) {
                p.text += piece.text.toUtf32();
                p.plain = p.plain && piece.gapSize.x == 0 && piece.style == 0 && piece.characterSize == getTextSize() &&
                          piece.color == m_textColorCached;
            }
        return p;
    }
};

inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline std::u32string withoutLineBreaks(std::u32string text) {
    std::erase_if(text, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    return text;
}

} // namespace fuzz
