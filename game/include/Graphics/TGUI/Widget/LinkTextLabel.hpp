#pragma once

// A rich-text label whose markup adds clickable links: text between <clickable> and </clickable> is a
// link, numbered from 0 in the order of the opening tags, drawn neither underlined nor struck through.
// A click on a link's text emits onLinkClick with its number; a link wrapped over several lines keeps
// one number. The rest of the markup is the rich-text label's: <b> <i> <u> <s>, <color=...>,
// <size=N>, <img=path>, their closing tags, and the entities &lt; &gt; &amp;.
//
// Only the program's own text may carry markup: "img=" values are read as file paths and colour and
// size tags are obeyed. Text from outside (another player's chat message) goes through escape() first.
//
// Inside a link, a closing "u" or "s" ends the link mark until both are set again. Text underlined and
// struck through outside any link is drawn with neither style and is not clickable.

#include <gui/Rect.hpp>
#include <gui/RichTextLabel.hpp>
#include <gui/Signal.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class LinkTextLabel : public gui::RichTextLabel {
public:
    using Ptr = std::shared_ptr<LinkTextLabel>;

    LinkTextLabel(const char* typeName = "LinkTextLabel", bool initRenderer = true);
    static Ptr create(const gui::String& text = "");
    gui::Widget::Ptr clone() const override;

    using gui::RichTextLabel::escape;

    // Per link number, the boxes of its drawn pieces in the label's frame (borders included, scrollbar
    // not taken off).
    const std::vector<std::vector<gui::FloatRect>>& getLinkBoxes() const { return m_links; }

    gui::Signal& getSignal(gui::String signalName) override;
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;

    gui::SignalTyped<unsigned> onLinkClick{"onLinkClick"};

protected:
    // Both lists must be empty on entry.
    void constructRichLineBlueprints(std::vector<std::vector<gui::Text::Blueprint>>& lines,
                                     std::vector<gui::Texture>& images) override;
    void rearrangeText() override;
    bool parseExtraTag(const gui::String& name, bool closing, unsigned int& style,
                       const std::function<void()>& finishPiece) override;
    void pieceFinished(std::size_t line, std::size_t index, const gui::Text::Blueprint& piece) override;

    // The link of each parsed piece, by line and index (none: plain text or an image gap).
    const std::vector<std::vector<std::optional<unsigned>>>& getParsedLinks() const { return m_parsedLinks; }

    std::vector<std::vector<gui::FloatRect>> m_links;

private:
    void linkHitTest(gui::Vector2f pos);

    std::vector<std::vector<std::optional<unsigned>>> m_parsedLinks;
    // The link opened last and not closed yet, while parsing.
    std::optional<unsigned> m_openLink;
};
