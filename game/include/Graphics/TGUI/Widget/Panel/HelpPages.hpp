#pragma once

// What every paged help's loadPage shares: the scroll area emptied, the page's text at the margin wrapping at 94 %
// of the page's width on every size change, and the wrap applied at once.

#include <gui/Container.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/String.hpp>
#include <gui/Widget.hpp>

#include <cstdint>

namespace HelpPages {

// Empties `area` and adds the text at (margin, margin). `wrapHandler` holds the page's wrap handler between
// calls, so a page keeps one. The caller adds what follows the text, then calls applyWrap.
gui::Label::Ptr fillTextPage(gui::Widget& page, gui::Container& area, const gui::Layout& margin,
                             const gui::String& text, std::uint64_t& wrapHandler);

// Emits the page's size change with its current size.
void applyWrap(gui::Widget& page);

} // namespace HelpPages
