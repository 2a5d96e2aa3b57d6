// Rich text and link labels, laid out with a real font at a fixed width. Escaped text comes out as the text
// itself in one plain look, with no picture and no link; any markup gives no more pictures than "<img=" tags
// and no more links than "<clickable>" tags.

#include "FuzzSupport.hpp"
#include "RichTextParsing.hpp"

#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"

#include <gui/Font.hpp>
#include <gui/RichTextLabel.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative picture paths resolve in an empty folder.
    std::filesystem::current_path(fuzz::makeFolder("rich-text"));
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const gui::String text(bytes);

    fuzz::ParsingLabel parser;
    const fuzz::ParsingLabel::Parsed escaped = parser.parse(gui::RichTextLabel::escape(text));
    fuzz::require(escaped.images == 0 && escaped.plain, "escaped text keeps one plain look");
    fuzz::require(fuzz::withoutLineBreaks(escaped.text) == fuzz::withoutLineBreaks(text.toUtf32()),
                  "escaped text shows as it is");
    fuzz::require(parser.parse(text).images <= fuzz::occurrences(bytes, "<img="), "no picture without its tag");

    auto rich = gui::RichTextLabel::create(text);
    rich->setMaximumTextWidth(300);
    rich->setAutoSize(true);

    auto link = LinkTextLabel::create(text);
    link->setMaximumTextWidth(300);
    link->setAutoSize(true);
    fuzz::require(link->getLinkBoxes().size() <= fuzz::occurrences(bytes, "<clickable>"), "no link without its tag");
    auto plainLink = LinkTextLabel::create(LinkTextLabel::escape(text));
    plainLink->setMaximumTextWidth(300);
    fuzz::require(plainLink->getLinkBoxes().empty(), "escaped text holds no link");
    return 0;
}
