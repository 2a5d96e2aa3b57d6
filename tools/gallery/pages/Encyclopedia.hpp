#pragma once

// The encyclopedia's gallery pages: the window placed as the HUD places it, on the game's own
// catalogue, with three probes: the gallery background beside the window, the book showing
// through the page area, and the close button drawn above it.

#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

namespace gallery::ency {

enum class Language { English, French };

struct Options {
    Encyclopedia::Route route;
    Language language = Language::English;
    // Embedded: 34 % x 100 % of the root at its top-left corner, without close button.
    bool embedded = false;
};

// The game's item list, once.
void loadCatalogue();

// Builds the window on its route (the language only for the build: the labels keep their texts)
// and adds the probes.
Encyclopedia::Ptr place(PageContext& context, const Options& options);

// Mouse wheel notches over the page area (negative: down the page); the window's probes are made
// again for the scrolled page, so a page adds its own probes after scrolling.
void scrollPage(PageContext& context, const Encyclopedia& ency, float delta, int notches);

} // namespace gallery::ency
