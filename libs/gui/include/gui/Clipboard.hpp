#pragma once

#include "gui/String.hpp"

#include <functional>

namespace gui {
// Where copy, cut and paste go; SFML's clipboard until replaced (tests install an in-memory one).
void setClipboardHandlers(std::function<String()> get, std::function<void(const String&)> set);
String getClipboardText();
void setClipboardText(const String& text);
} // namespace gui
