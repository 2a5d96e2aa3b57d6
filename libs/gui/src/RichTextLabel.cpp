/*
 * Parses text with simple tags into lines of uniformly styled pieces, and draws the images that
 * the text embeds. rearrangeText runs the parser over m_string and passes the lines and images on
 * to layoutLines. Derived classes can take part through two hooks, one for further tags and one
 * called as each piece is closed. Text that must appear literally can be put through
 * escapeRichText first, which the parser undoes.
 */
#include "gui/RichTextLabel.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Deserializer.hpp"
#include "gui/Exception.hpp"

namespace gui {
// The ampersand is replaced as well, or a literal "&lt;" in the input would come out as "<". Each
// input character is visited once, so added ampersands are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c".
String escapeRichText(const String& text) {
    String out;
    for (char32_t c : text) {
        if (c == U'<')
            out += "&lt;";
        else if (c == U'>')
            out += "&gt;";
        else if (c == U'&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

RichTextLabel::RichTextLabel(const char* typeName, bool initRenderer) : Label(typeName, initRenderer) {}

RichTextLabel::Ptr RichTextLabel::create(const String& text) {
    auto label = std::make_shared<RichTextLabel>();
    label->setText(text);
    return label;
}

void RichTextLabel::rearrangeText() {
    std::vector<std::vector<Text::Blueprint>> lines;
    std::vector<Texture> images;
    constructRichLineBlueprints(lines, images);
    layoutLines(lines, images);
}

void RichTextLabel::constructRichLineBlueprints(std::vector<std::vector<Text::Blueprint>>& lines,
                                                std::vector<Texture>& images) {
    // There is at least one line from here on, which lines.back() relies on.
    lines.assign(1, {});
    unsigned int size = m_textSizeCached;
    unsigned int style = m_textStyleCached;
    Color color = m_textColorCached;
    String collected;
    // Each open colour or size tag has one entry, with the innermost on top. The bold, italic,
    // underline and strike-through tags are single bits and do not nest: in "<b><b>x</b>y" the y
    // is not bold.
    std::vector<Color> colorStack;
    std::vector<unsigned int> sizeStack;

    // Stores the collected characters with the current size, style and colour, so it has to run
    // before any of these change. On a line without pieces it adds one even when there is no text,
    // so that a blank line still has a character size.
    auto finishPiece = [&] {
        auto& line = lines.back();
        if (!line.empty() && collected.empty())
            return;
        // An empty piece that is not an image gap is filled in instead of followed by another. In
        // "<b>x" the opening tag leaves an empty plain piece, and x then turns that same piece
        // bold.
        if (line.empty() || !line.back().text.empty() || line.back().gapSize.x != 0 || line.back().gapSize.y != 0)
            line.emplace_back();
        Text::Blueprint& piece = line.back();
        piece.characterSize = size;
        piece.style = style;
        piece.color = color;
        piece.text = collected;
        collected.clear();
        // A reused piece is reported again under the same indices, so an override must cope with
        // repeats.
        pieceFinished(lines.size() - 1, line.size() - 1, piece);
    };
    // The copy captures the same locals by reference, so calling it from parseExtraTag closes the
    // piece being built here.
    const std::function<void()> finish = finishPiece;

    const String& text = m_string;
    for (std::size_t i = 0; i < text.length(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            // "a\n\nb" gives three lines, the middle one holding a single empty piece.
            finishPiece();
            lines.emplace_back();
            continue;
        }
        // Dropping this makes "\r\n" count as one line break.
        if (c == U'\r')
            continue;
        if (c == U'&') {
            const std::size_t end = text.find(U';', i + 1);
            if (end != String::npos) {
                const String name = text.substr(i + 1, end - i - 1);
                // Zero marks an unknown name; the ampersand is then kept and the characters after
                // it are read as ordinary text.
                const char32_t replacement = name == "lt" ? U'<' : name == "gt" ? U'>' : name == "amp" ? U'&' : 0;
                if (replacement) {
                    collected += replacement;
                    // The loop's own increment then steps past the semicolon.
                    i = end;
                    continue;
                }
            }
            collected += c;
            continue;
        }
        if (c == U'<') {
            // Without a closing bracket, as in "a < b", the character is plain text.
            const std::size_t end = text.find(U'>', i + 1);
            if (end != String::npos) {
                const String name = text.substr(i + 1, end - i - 1);
                const bool closing = name.starts_with("/");
                const String tag = closing ? name.substr(1) : name;
                bool known = true;
                auto styleBit = [&](unsigned int bit) {
                    finishPiece();
                    style = closing ? (style & ~bit) : (style | bit);
                };
                if (tag == "b")
                    styleBit(TextStyle::Bold);
                else if (tag == "i")
                    styleBit(TextStyle::Italic);
                else if (tag == "u")
                    styleBit(TextStyle::Underlined);
                else if (tag == "s")
                    styleBit(TextStyle::StrikeThrough);
                else if (closing && tag == "color") {
                    if (!colorStack.empty()) {
                        finishPiece();
                        colorStack.pop_back();
                    }
                    // After the pop, the top entry is the colour of the enclosing tag; with none
                    // left, the label's own colour applies.
                    color = colorStack.empty() ? m_textColorCached : colorStack.back();
                } else if (closing && tag == "size") {
                    if (!sizeStack.empty()) {
                        finishPiece();
                        sizeStack.pop_back();
                    }
                    size = sizeStack.empty() ? m_textSizeCached : sizeStack.back();
                } else if (!closing && tag.starts_with("color=")) {
                    const String value = tag.substr(6);
                    if (!value.empty())
                        if (auto parsed = Deserializer::parseColor(value); parsed && parsed->isSet()) {
                            finishPiece();
                            color = *parsed;
                        }
                    // The entry is pushed even when the value could not be parsed, so that the
                    // closing tag removes this entry and not that of an outer colour tag. The size
                    // branch does the same.
                    colorStack.push_back(color);
                } else if (!closing && tag.starts_with("size=")) {
                    unsigned int value = 0;
                    if (tag.substr(5).attemptToUInt(value) && value > 0) {
                        finishPiece();
                        size = value;
                    }
                    sizeStack.push_back(size);
                } else if (!closing && tag.starts_with("img=")) {
                    String value = tag.substr(4).trim();
                    // Values written with and without quotes reach the deserializer in the same
                    // quoted form.
                    if (!value.starts_with("\""))
                        value = "\"" + value + "\"";
                    try {
                        const PropertyValue texture = Deserializer::deserialize(PropertyValue::Type::Texture, value);
                        const Texture t = texture.getTexture();
                        if (t.isSet() && t.getImageSize().x > 0 && t.getImageSize().y > 0) {
                            // Without this check, an image at the start of a line would be
                            // preceded by an empty piece.
                            if (!collected.empty())
                                finishPiece();
                            // The image and its gap are added together, so the nth gap across the
                            // lines belongs to the nth image. The gap's nonzero size also stops
                            // finishPiece from writing later text into it.
                            images.push_back(t);
                            Text::Blueprint gap;
                            gap.characterSize = size;
                            gap.style = style;
                            gap.color = color;
                            gap.gapSize = t.getImageSize();
                            lines.back().push_back(gap);
                        }
                    } catch (const Exception&) {
                        // An image that cannot be loaded is dropped.
                    }
                } else
                    known = !tag.empty() && parseExtraTag(tag, closing, style, finish);
                // A recognised tag is skipped whole, even if its image failed to load. For an
                // unknown or empty tag only the bracket is added here, and the rest follows as
                // plain text.
                if (known && !tag.empty()) {
                    i = end;
                    continue;
                }
            }
            collected += c;
            continue;
        }
        collected += c;
    }
    finishPiece();
}

// An override returns true to have the tag consumed. It must call the function it is given before
// it changes the style, or text already collected takes the new style.
bool RichTextLabel::parseExtraTag(const String&, bool, unsigned int&, const std::function<void()>&) {
    return false;
}

void RichTextLabel::pieceFinished(std::size_t, std::size_t, const Text::Blueprint&) {}

void RichTextLabel::draw(BackendRenderTarget& target, RenderStates states) const {
    Label::draw(target, states);
    if (m_images.empty())
        return;
    RenderStates s = states;
    s.transform.translate({m_bordersCached.getLeft(), m_bordersCached.getTop()});
    if (m_autoSize) {
        for (const Sprite& image : m_images)
            target.drawSprite(s, image);
        return;
    }
    // The clip is set before the scroll offset is applied, so it stays in place while the images
    // move under it. The auto-sized case above neither clips nor scrolls.
    target.addClippingLayer(s, {m_paddingCached.getLeft(), m_paddingCached.getTop(),
                                getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight() -
                                    m_paddingCached.getLeft() - m_paddingCached.getRight(),
                                getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom() -
                                    m_paddingCached.getTop() - m_paddingCached.getBottom()});
    s.transform.translate({0, -scrollOffset()});
    for (const Sprite& image : m_images)
        target.drawSprite(s, image);
    target.removeClippingLayer();
}
} // namespace gui
