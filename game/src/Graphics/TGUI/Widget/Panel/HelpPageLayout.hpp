#pragma once

// Pieces the help pages share: their explanation texts and the sizes of their animations. Percentages are of the
// scroll area holding them.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/String.hpp>
#include <gui/Widget.hpp>

#include <initializer_list>
#include <vector>

namespace help_page {

// A paragraph at 1.5 times the global text size.
inline gui::Label::Ptr explanation(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setTextSize(static_cast<unsigned int>(static_cast<float>(gui::getGlobalTextSize()) * 1.5f));
    return label;
}

// The paragraphs wrap at 94 % of the page's width, on every resize of the page.
inline void wrapOnResize(gui::Widget& page, std::vector<gui::Label::Ptr> labels) {
    page.onSizeChange.connect([labels = std::move(labels)](gui::Vector2f size) {
        for (const gui::Label::Ptr& label : labels)
            label->setMaximumTextWidth(size.x - 0.06f * size.x);
    });
}

inline float frameRatio(const SpriteSheetTGUI& animation) {
    const gui::Vector2u frame = animation.getSizeOneSprite();
    return static_cast<float>(frame.y) / static_cast<float>(frame.x);
}

// A decoded animation: 85 % of the scroll area wide, its frames' ratio kept.
inline void sizeDecoded(SpriteSheetWidget& widget, const SpriteSheetTGUI& animation) {
    widget.setSize({"85%", gui::bindWidth(widget) * frameRatio(animation)});
}

// The loading icon in an animation's place: its own pixel width, its ratio kept.
inline void sizeLoading(SpriteSheetWidget& widget, const SpriteSheetTGUI& icon) {
    widget.setSize({static_cast<float>(icon.getSizeOneSprite().x), gui::bindWidth(widget) * frameRatio(icon)});
}

} // namespace help_page
