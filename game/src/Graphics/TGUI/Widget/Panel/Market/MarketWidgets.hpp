#pragma once

// Small widget makers the market window and its pages share.

#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

namespace market_widgets {

// The global text size, as a layout length.
inline float textSize() {
    return static_cast<float>(gui::getGlobalTextSize());
}

// A label in the theme's outlined text.
inline gui::Label::Ptr outlineLabel(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    return label;
}

} // namespace market_widgets
