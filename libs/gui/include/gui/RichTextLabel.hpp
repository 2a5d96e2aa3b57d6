#pragma once

#include "gui/Label.hpp"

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
};
} // namespace gui
