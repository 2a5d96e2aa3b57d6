#pragma once

namespace gui {
class Widget;

namespace detail {
// While Widget::setRenderer tells a widget of each property in turn: the widget, and the work it asked
// to run once after the last one instead of after each (a label lays its text out once).
struct RendererSetting {
    const Widget* widget = nullptr;
    void (*after)(Widget&) = nullptr;
};

// The innermost renderer being set on this thread, null when none.
RendererSetting*& currentRendererSetting();
} // namespace detail
} // namespace gui
