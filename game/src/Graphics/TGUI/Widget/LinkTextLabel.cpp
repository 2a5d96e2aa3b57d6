/*
 * Adds clickable parts to a rich text label. Text between "clickable" tags gets a link number,
 * counted from 0 in order of opening, and a click on it emits onLinkClick with that number.
 * rearrangeText parses the text, lays it out, then matches the drawn pieces to their links by
 * walking the characters. The outcome is m_links, a list of boxes for each link, which linkHitTest
 * searches on a click.
 */
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"

#include "Utils/Assert.hpp"

#include <gui/TextStyle.hpp>

namespace {

// The two bits together mark a piece as part of a link during parsing; one of them alone is
// ordinary styling.
constexpr unsigned int linkBits = gui::TextStyle::Underlined | gui::TextStyle::StrikeThrough;

bool isLinkStyle(unsigned int style) {
    return (style & linkBits) == linkBits;
}

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

} // namespace

LinkTextLabel::LinkTextLabel(const char* typeName, bool initRenderer) : gui::RichTextLabel(typeName, initRenderer) {
    onClick.connect([this](gui::Vector2f pos) { linkHitTest(pos); });
}

LinkTextLabel::Ptr LinkTextLabel::create(const gui::String& text) {
    auto label = std::make_shared<LinkTextLabel>();
    if (!text.empty())
        label->setText(text);
    return label;
}

// The copy gets the text, but not the handlers connected to onLinkClick.
gui::Widget::Ptr LinkTextLabel::clone() const {
    auto label = std::make_shared<LinkTextLabel>();
    label->setText(getText());
    return label;
}

gui::Signal& LinkTextLabel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onLinkClick.getName()))
        return onLinkClick;
    return gui::RichTextLabel::getSignal(signalName);
}

void LinkTextLabel::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    gui::RichTextLabel::draw(target, states);
}

void LinkTextLabel::constructRichLineBlueprints(std::vector<std::vector<gui::Text::Blueprint>>& lines,
                                                std::vector<gui::Texture>& images) {
    QM_ASSERT(lines.empty() && images.empty() &&
              "LinkTextLabel::constructRichLineBlueprints must be called with empty vectors");
    // Cleared before the parse, so that no link or open tag carries over from the previous text.
    m_parsedLinks.clear();
    m_openLink.reset();
    gui::RichTextLabel::constructRichLineBlueprints(lines, images);
    // Gives the table the same shape as lines, so rearrangeText can index both with one pair of
    // positions even where no link was recorded.
    m_parsedLinks.resize(lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l)
        m_parsedLinks[l].resize(lines[l].size());
}

bool LinkTextLabel::parseExtraTag(const gui::String& name, bool closing, unsigned int& style,
                                  const std::function<void()>& finishPiece) {
    if (name != "clickable")
        return false;
    // Ends the piece before the style and link change, so the text gathered so far keeps the old
    // ones.
    finishPiece();
    if (closing) {
        style &= ~linkBits;
        m_openLink.reset();
    } else {
        style |= linkBits;
        // The size before the new entry is added is that entry's index: the first tag opens link
        // 0, the next link 1.
        m_openLink = static_cast<unsigned>(m_links.size());
        m_links.emplace_back();
    }
    return true;
}

void LinkTextLabel::pieceFinished(std::size_t line, std::size_t index, const gui::Text::Blueprint& piece) {
    // Grows on demand, since pieces are recorded before the final number of lines is known.
    if (m_parsedLinks.size() <= line)
        m_parsedLinks.resize(line + 1);
    auto& links = m_parsedLinks[line];
    if (links.size() <= index)
        links.resize(index + 1);
    links[index] = isLinkStyle(piece.style) ? m_openLink : std::nullopt;
}

void LinkTextLabel::rearrangeText() {
    m_links.clear();
    std::vector<std::vector<gui::Text::Blueprint>> lines;
    std::vector<gui::Texture> images;
    constructRichLineBlueprints(lines, images);

    // Every character of the parsed text with its link, in order: wrapping keeps the characters in
    // order and only splits pieces, so each drawn piece is found by walking this list.
    struct Character {
        char32_t c;
        std::optional<unsigned> link;
    };
    std::vector<Character> characters;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t p = 0; p < lines[l].size(); ++p) {
            gui::Text::Blueprint& piece = lines[l][p];
            // Pieces with a gap size stand for spacing, so they add no characters to match.
            if (piece.gapSize.x != 0 || piece.gapSize.y != 0)
                continue;
            const std::optional<unsigned> link = m_parsedLinks[l][p];
            for (char32_t c : piece.text)
                characters.push_back({c, link});
            // The mark has done its work once the link is recorded. It is removed before the
            // layout so that links are not drawn underlined and struck through.
            if (isLinkStyle(piece.style))
                piece.style = piece.style & ~linkBits;
        }

    layoutLines(lines, images);

    // If "ab cd" wraps after "ab", the first piece moves the cursor to 2; the next begins with
    // "c", so the space at 2 is skipped and matching goes on at 3.
    std::size_t cursor = 0;
    for (const auto& line : m_lines)
        for (const gui::Text& text : line) {
            const gui::String& s = text.getString();
            if (s.empty())
                continue;
            // White space that a wrap might drop at a break.
            while (cursor < characters.size() && characters[cursor].c != s[0] && isBlank(characters[cursor].c))
                ++cursor;
            if (cursor >= characters.size())
                return;
            // The first character speaks for the whole piece, because wrapping splits pieces and
            // does not join them.
            const std::optional<unsigned> link = characters[cursor].link;
            cursor += s.length();
            if (!link || *link >= m_links.size())
                continue;
            // A link that wraps over two lines gets two boxes under the same number. Adding the
            // borders brings the boxes into the coordinates of the click position.
            const gui::Vector2f size = text.getSize();
            m_links[*link].push_back({text.getPosition().x + m_bordersCached.getLeft(),
                                      text.getPosition().y + m_bordersCached.getTop(), size.x, size.y});
        }
}

void LinkTextLabel::linkHitTest(gui::Vector2f pos) {
    // The boxes are stored for unscrolled text, so the click is moved by the scroll offset first.
    if (!m_autoSize)
        pos.y += scrollOffset();
    for (std::size_t link = 0; link < m_links.size(); ++link)
        for (const gui::FloatRect& box : m_links[link])
            if (box.contains(pos)) {
                onLinkClick.emit(this, static_cast<unsigned>(link));
                return;
            }
}
