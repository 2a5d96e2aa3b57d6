#pragma once

// Shared by the pages of the item windows: the catalogue in the page's language on one see-only layer, and clicks at a
// widget's centre.

#include "../Gallery.hpp"
#include "ItemCatalogue.hpp"

#include "Core/LanguageManager.hpp"

#include <gui/Group.hpp>

namespace gallery {

// The page's layer, with the project's catalogue and the page's texts loaded.
inline gui::Group::Ptr itemPage(PageContext& context) {
    loadCatalogue();
    LanguageManager::loadLanguage(context.language);
    auto page = gui::Group::create();
    context.manager.addLayer(page, true, false, false);
    return page;
}

inline void clickCentre(PageContext& context, const gui::Widget& widget) {
    const gui::Vector2f c = widget.getAbsolutePosition() + widget.getSize() / 2.f;
    send(context, mouseButton(true, static_cast<int>(c.x), static_cast<int>(c.y)));
    send(context, mouseButton(false, static_cast<int>(c.x), static_cast<int>(c.y)));
}

} // namespace gallery
