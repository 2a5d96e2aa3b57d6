/*
 * Connects one callback to the size and position signals of a single, weakly held widget.
 * Following another disconnects the previous one first, and a null widget just ends the following.
 */
#include "Graphics/TGUI/Widget/WidgetFollower.hpp"

void WidgetFollower::follow(const gui::Widget::Ptr& widget, const std::function<void()>& onChange) {
    if (const auto previous = m_target.lock()) {
        previous->onSizeChange.disconnect(m_idSizeHandler);
        previous->onPositionChange.disconnect(m_idPositionHandler);
    }
    m_idSizeHandler = 0;
    m_idPositionHandler = 0;
    m_target = widget;
    if (widget) {
        m_idSizeHandler = widget->onSizeChange.connect(onChange);
        m_idPositionHandler = widget->onPositionChange.connect(onChange);
    }
}
