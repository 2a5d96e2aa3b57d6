#pragma once

#include "gui/Label.hpp"

#include <functional>

namespace gui {
// Writes every "<", ">" and "&" as "&lt;", "&gt;" and "&amp;". Text that is not the program's own
// (server messages, chat, pseudos) must go through it before it is put into markup: tags could
// otherwise change colours, sizes or load image files.
String escapeRichText(const String& text);

// A label reading markup: <b> <i> <u> <s>, <color=...>, <size=N>, <img=path>, their closing tags,
// and the entities &lt; &gt; &amp;. Unrecognised tags and entities are shown as written.
class RichTextLabel : public Label {
public:
    using Ptr = std::shared_ptr<RichTextLabel>;
    using ConstPtr = std::shared_ptr<const RichTextLabel>;

    RichTextLabel(const char* typeName = "RichTextLabel", bool initRenderer = true);
    static Ptr create(const String& text = "");
    Widget::Ptr clone() const override { return std::make_shared<RichTextLabel>(*this); }

    static String escape(const String& text) { return escapeRichText(text); }

    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void rearrangeText() override;
    // Parses the text into lines of pieces and the pictures of the image gaps, in order.
    virtual void constructRichLineBlueprints(std::vector<std::vector<Text::Blueprint>>& lines,
                                             std::vector<Texture>& images);
    // A tag name the markup does not know (without the "/" of a closing tag; never empty): true when the
    // subclass takes it, which may change the style bits in force. finishPiece ends the text collected
    // so far as a piece; call it before changing the style.
    virtual bool parseExtraTag(const String& name, bool closing, unsigned int& style,
                               const std::function<void()>& finishPiece);
    // Called after each text piece is finished (image gaps are not), with its line and index; a piece
    // that is finished again (an empty piece reused) is reported again.
    virtual void pieceFinished(std::size_t line, std::size_t index, const Text::Blueprint& piece);
};
} // namespace gui
