#pragma once

#include "gui/Duration.hpp"

namespace gui {
// The text size that widgets and texts take when created (13 until set).
void setGlobalTextSize(unsigned int size);
unsigned int getGlobalTextSize();

// The window within which a second click counts as a double click (500 ms).
void setDoubleClickTime(Duration duration);
Duration getDoubleClickTime();

// Stored only: no widget shows a tool tip.
class ToolTip {
public:
    static void setInitialDelay(Duration delay);
    static Duration getInitialDelay();
};
} // namespace gui
