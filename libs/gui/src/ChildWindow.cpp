/*
 * Draws a window with borders, a title bar and a close button around child widgets, and lets the
 * user drag it by the bar. Mouse presses are split by height: the title area is handled here,
 * everything lower goes to Container and on to the children. The press sets either m_dragging or
 * m_closePressed, which the move and release handlers read and leftMouseButtonNoLongerDown resets.
 * Borders and title bar height determine the area left for children, so a change to them ends in
 * innerSizeChanged.
 */
#include "gui/ChildWindow.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>

namespace gui {
std::vector<String> ChildWindowRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Borders");
    names.push_back("TitleBarHeight");
    return names;
}

// The base is told not to set up a renderer, because this class installs its own type right after.
ChildWindow::ChildWindow(const char* typeName, bool initRenderer) : Container(typeName, false) {
    useRenderer(std::make_unique<ChildWindowRenderer>(), initRenderer);
    m_title.setCharacterSize(m_textSizeCached);
}

ChildWindow::Ptr ChildWindow::create(const String& title) {
    auto window = std::make_shared<ChildWindow>();
    window->setTitle(title);
    window->setSize(400, 300);
    return window;
}

ChildWindowRenderer* ChildWindow::getSharedRenderer() {
    return sharedRendererAs<ChildWindowRenderer>();
}

const ChildWindowRenderer* ChildWindow::getSharedRenderer() const {
    return sharedRendererAs<ChildWindowRenderer>();
}

ChildWindowRenderer* ChildWindow::getRenderer() {
    return rendererAs<ChildWindowRenderer>();
}

void ChildWindow::rendererChanged(const String& property) {
    using Table = detail::RendererTable<ChildWindow, ChildWindowRenderer>;
    static const Table table{
        Table::cache("Borders", &ChildWindow::m_bordersCached, &ChildWindowRenderer::getBorders),
        Table::cache("TitleBarHeight", &ChildWindow::m_titleBarHeightCached, &ChildWindowRenderer::getTitleBarHeight),
    };
    if (!table.apply(*this, property)) {
        Container::rendererChanged(property);
        // A new font can change the title bar height, so it goes on to the layout update below;
        // other properties left to the base stop here.
        if (property != "Font")
            return;
        m_title.setFont(getEffectiveFont());
    }
    innerSizeChanged();
}

void ChildWindow::setTitleTextSize(unsigned int size) {
    m_title.setCharacterSize(size);
    innerSizeChanged();
}

float ChildWindow::getTitleBarHeight() const {
    if (m_titleBarHeightCached > 0)
        return m_titleBarHeightCached;
    // Without a fixed height the bar follows the title text: a line height of 18 gives 22.
    return Text::getLineHeight(getEffectiveFont(), m_title.getCharacterSize()) + 4;
}

void ChildWindow::close() {
    // A handler may drop the last reference to the window, so one is held until the signal is
    // done. The window does not remove itself here; that is up to the handlers.
    auto keepAlive = weak_from_this().lock();
    onClose.emit(this);
}

Vector2f ChildWindow::getInnerSize() const {
    // A 400x300 window with borders of 1 and a title bar of 22 leaves 398x276. The result stops at
    // zero for windows smaller than their frame.
    return {std::max(0.f, getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight()),
            std::max(0.f, getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom() - getTitleBarHeight())};
}

Vector2f ChildWindow::getChildWidgetsOffset() const {
    return {m_bordersCached.getLeft(), m_bordersCached.getTop() + getTitleBarHeight()};
}

FloatRect ChildWindow::closeButtonRect() const {
    const float h = getTitleBarHeight();
    // The button keeps 3 pixels of space above and below: a bar of 22 gives a side of 16. The
    // rectangle is relative to the window's corner, so callers subtract the position first.
    const float side = std::max(0.f, h - 6);
    return {getSize().x - m_bordersCached.getRight() - 3 - side, m_bordersCached.getTop() + 3, side, side};
}

bool ChildWindow::isMouseOnWidget(Vector2f pos) const {
    return FloatRect(getPosition(), getSize()).contains(pos);
}

bool ChildWindow::leftMousePressed(Vector2f pos) {
    const Vector2f local = pos - getPosition();
    if (local.y < m_bordersCached.getTop() + getTitleBarHeight()) {
        // Widget's version is called instead of Container's, so no child receives a press on the
        // title area.
        Widget::leftMousePressed(pos);
        if (closeButtonRect().contains(local)) {
            m_closePressed = true;
            return false;
        }
        m_dragging = true;
        m_dragOffset = local;
        // Returning true makes the parent container keep sending moves here, even when the pointer
        // leaves the window.
        return true;
    }
    return Container::leftMousePressed(pos);
}

void ChildWindow::leftMouseReleased(Vector2f pos) {
    // Closing takes a press and a release that are both on the button. The flag is reset before
    // close, since its handlers can run arbitrary code.
    if (m_closePressed && closeButtonRect().contains(pos - getPosition())) {
        m_closePressed = false;
        close();
        return;
    }
    Container::leftMouseReleased(pos);
}

void ChildWindow::mouseMoved(Vector2f pos) {
    // The point that was grabbed stays under the pointer: with an offset of (20, 5), moving to
    // (150, 80) puts the window at (130, 75).
    if (m_dragging) {
        // The window keeps an absolute position from now on.
        setPosition(Layout2d(pos - m_dragOffset));
        return;
    }
    Container::mouseMoved(pos);
}

void ChildWindow::leftMouseButtonNoLongerDown() {
    Container::leftMouseButtonNoLongerDown();
    m_dragging = false;
    m_closePressed = false;
}

Signal& ChildWindow::getSignal(String signalName) {
    if (onClose.getName().equalIgnoreCase(signalName))
        return onClose;
    return Container::getSignal(signalName);
}

void ChildWindow::draw(BackendRenderTarget& target, RenderStates states) const {
    const ChildWindowRenderer* r = getSharedRenderer();
    const float o = getEffectiveOpacity();
    target.drawFilledRect(states, getSize(), r->getBackgroundColor().applyOpacity(o));
    RenderStates bar = states;
    bar.transform.translate({m_bordersCached.getLeft(), m_bordersCached.getTop()});
    const float barWidth = getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight();
    target.drawFilledRect(bar, {barWidth, getTitleBarHeight()}, r->getTitleBarColor().applyOpacity(o));
    // A copy is styled because draw is const and colour and opacity are taken from the renderer
    // each time.
    Text title = m_title;
    title.setColor(r->getTitleColor());
    title.setOpacity(o);
    title.setPosition({r->getDistanceToSide(), (getTitleBarHeight() - title.getSize().y) / 2});
    target.drawText(bar, title);
    const FloatRect button = closeButtonRect();
    RenderStates b = states;
    b.transform.translate(button.getPosition());
    target.drawFilledRect(b, button.getSize(), Color(220, 60, 60).applyOpacity(o));
    target.drawBorders(states, m_bordersCached, getSize(), r->getBorderColor().applyOpacity(o));
    // The children come last, clipped to the inner area by drawChildren.
    drawChildren(target, states);
}
} // namespace gui
