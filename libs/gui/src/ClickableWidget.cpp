/*
 * Turns mouse presses and releases into signals whose positions are relative to the widget's
 * corner. A click is a release on a widget that also got the press, so the release handlers look
 * at the down flag and leave resetting it to the later "no longer down" call. Handlers may drop
 * the widget, which is why each mouse method holds a reference while it emits.
 */
#include "gui/ClickableWidget.hpp"

namespace gui {
ClickableWidget::ClickableWidget(const char* typeName, bool initRenderer) : Widget(typeName, initRenderer) {}

ClickableWidget::Ptr ClickableWidget::create(const Layout2d& size) {
    auto widget = std::make_shared<ClickableWidget>();
    widget->setSize(size);
    return widget;
}

bool ClickableWidget::leftMousePressed(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    Widget::leftMousePressed(pos);
    onMousePress.emit(this, pos - getPosition());
    return false;
}

void ClickableWidget::leftMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    // Read before emitting, since a handler of the release signal could change the flag.
    const bool wasDown = m_mouseDown;
    onMouseRelease.emit(this, pos - getPosition());
    if (wasDown)
        onClick.emit(this, pos - getPosition());
}

void ClickableWidget::rightMousePressed(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    m_rightMouseDown = true;
    onRightMousePress.emit(this, pos - getPosition());
}

void ClickableWidget::rightMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    const bool wasDown = m_rightMouseDown;
    onRightMouseRelease.emit(this, pos - getPosition());
    if (wasDown)
        onRightClick.emit(this, pos - getPosition());
}

void ClickableWidget::rightMouseButtonNoLongerDown() {
    Widget::rightMouseButtonNoLongerDown();
    m_rightMouseDown = false;
}

Signal& ClickableWidget::getSignal(String signalName) {
    for (Signal* s :
         {&onMousePress, &onMouseRelease, &onClick, &onRightMousePress, &onRightMouseRelease, &onRightClick})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    return Widget::getSignal(signalName);
}

// Nothing is painted here; the widget only reacts to the mouse unless a derived class draws.
void ClickableWidget::draw(BackendRenderTarget&, RenderStates) const {}
} // namespace gui
