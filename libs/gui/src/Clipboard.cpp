/*
 * Routes clipboard text through the handlers given to setClipboardHandlers, or through SFML's
 * clipboard where a handler is empty; reading and writing are decided separately, so one of them
 * can be replaced alone.
 */
#include "gui/Clipboard.hpp"

#include <SFML/Window/Clipboard.hpp>

namespace gui {
namespace {
std::function<String()> clipboardGet;
std::function<void(const String&)> clipboardSet;
} // namespace

void setClipboardHandlers(std::function<String()> get, std::function<void(const String&)> set) {
    clipboardGet = std::move(get);
    clipboardSet = std::move(set);
}

String getClipboardText() {
    if (clipboardGet)
        return clipboardGet();
    return String(sf::Clipboard::getString());
}

void setClipboardText(const String& text) {
    if (clipboardSet)
        clipboardSet(text);
    else
        sf::Clipboard::setString(text);
}
} // namespace gui
