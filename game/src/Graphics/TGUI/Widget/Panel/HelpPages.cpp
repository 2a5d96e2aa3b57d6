/*
 * Puts one wrapped paragraph into a help page's scroll area and can replay the page's size signal,
 * so that new text wraps without waiting for a resize.
 */
#include "Graphics/TGUI/Widget/Panel/HelpPages.hpp"

#include <memory>

namespace HelpPages {

gui::Label::Ptr fillTextPage(gui::Widget& page, gui::Container& area, const gui::Layout& margin,
                             const gui::String& text, std::uint64_t& wrapHandler) {
    area.removeAllWidgets();
    auto label = gui::Label::create(text);
    label->setPosition({margin, margin});
    area.add(label, "");
    // Refilling replaces the previous paragraph's handler; 0 stands for none connected yet.
    if (wrapHandler != 0)
        page.onSizeChange.disconnect(wrapHandler);
    wrapHandler = page.onSizeChange.connect([weak = std::weak_ptr<gui::Label>(label)](gui::Vector2f size) {
        if (const gui::Label::Ptr l = weak.lock())
            l->setMaximumTextWidth(size.x - 0.06f * size.x);
    });
    return label;
}

void applyWrap(gui::Widget& page) {
    page.onSizeChange.emit(&page, page.getSize());
}

} // namespace HelpPages
