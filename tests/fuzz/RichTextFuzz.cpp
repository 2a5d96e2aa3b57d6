// Rich text and link labels, laid out with a real font at a fixed width. Escaped text comes out as the text
// itself in one plain look, with no picture and no link; any markup gives no more pictures than "<img=" tags
// and no more links than "<clickable>" tags.

#include "FuzzSupport.hpp"

#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"

#include <gui/Font.hpp>
#include <gui/RichTextLabel.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::u32string withoutLineBreaks(std::u32string text) {
    std::erase_if(text, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative picture paths resolve in an empty folder.
    std::filesystem::current_path(fuzz::makeFolder("rich-text"));
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const gui::String text(bytes);

    ParsingLabel parser;
    const ParsingLabel::Parsed escaped = parser.parse(gui::RichTextLabel::escape(text));
    fuzz::require(escaped.images == 0 && escaped.plain, "escaped text keeps one plain look");
    fuzz::require(withoutLineBreaks(escaped.text) == withoutLineBreaks(text.toUtf32()), "escaped text shows as it is");
    fuzz::require(parser.parse(text).images <= occurrences(bytes, "<img="), "no picture without its tag");

    auto rich = gui::RichTextLabel::create(text);
    rich->setMaximumTextWidth(300);
    rich->setAutoSize(true);

    auto link = LinkTextLabel::create(text);
    link->setMaximumTextWidth(300);
    link->setAutoSize(true);
    fuzz::require(link->getLinkBoxes().size() <= occurrences(bytes, "<clickable>"), "no link without its tag");
    auto plainLink = LinkTextLabel::create(LinkTextLabel::escape(text));
    plainLink->setMaximumTextWidth(300);
    fuzz::require(plainLink->getLinkBoxes().empty(), "escaped text holds no link");
    return 0;
}
