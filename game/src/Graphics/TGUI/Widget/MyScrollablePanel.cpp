/*
 * Lets the content of a scrollable panel be dragged with the mouse. A press is offered to the
 * scrollbars, then to the base panel, and starts a drag if neither takes it. While dragging, moves
 * go to the scrollbars as wheel steps; a release close to the start is passed on to the base as a
 * click.
 */
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include "Graphics/GuiManager.hpp"

#include <cmath>

MyScrollablePanel::MyScrollablePanel(const char* typeName, bool initRenderer)
    : gui::ScrollablePanel(typeName, initRenderer) {
    setRenderer(GuiManager::get().getTheme().getRenderer("MyScrollablePanel"));
}

MyScrollablePanel::~MyScrollablePanel() = default;

MyScrollablePanel::Ptr MyScrollablePanel::create(const gui::Layout2d& size) {
    auto panel = std::make_shared<MyScrollablePanel>();
    panel->setSize(size);
    return panel;
}

bool MyScrollablePanel::onScrollbar(gui::Vector2f local) const {
    return m_verticalScrollbar->isMouseOnWidget(local) || m_horizontalScrollbar->isMouseOnWidget(local);
}

bool MyScrollablePanel::leftMousePressed(gui::Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    m_mouseDown = true;
    const gui::Vector2f local = pos - getPosition();
    for (gui::ScrollbarChildWidget* bar : {m_verticalScrollbar.get(), m_horizontalScrollbar.get()}) {
        // The bars are placed relative to the panel, so they are tested with the local position,
        // while the base call below takes pos.
        if (bar->isMouseOnWidget(local)) {
            m_pressedScrollbar = bar;
            return bar->leftMousePressed(local);
        }
    }
    m_pressedScrollbar = nullptr;
    if (!contentArea().contains(local))
        return false;
    if (gui::ScrollablePanel::leftMousePressed(pos))
        return true;
    m_dragging = true;
    // The start stays fixed for the click test on release, while m_dragPos moves with the mouse.
    m_originalDragPos = pos;
    m_dragPos = pos;
    return true;
}

void MyScrollablePanel::mouseMoved(gui::Vector2f pos) {
    if (!m_dragging) {
        gui::ScrollablePanel::mouseMoved(pos);
        return;
    }
    // With a scroll amount of 20, moving 10 pixels down gives a step of 0.5 and so a scroll of
    // -10.
    const float deltaY = pos.y - m_dragPos.y;
    const float deltaX = pos.x - m_dragPos.x;
    // The bars turn a wheel step into -round(delta x amount) pixels: the content follows the mouse.
    m_verticalScrollbar->scrolled(deltaY / static_cast<float>(m_verticalScrollbar->getScrollAmount()), pos, false);
    m_horizontalScrollbar->scrolled(deltaX / static_cast<float>(m_horizontalScrollbar->getScrollAmount()), pos, false);
    // Each move then counts the distance since the previous one, not since the press.
    m_dragPos = pos;
}

void MyScrollablePanel::leftMouseReleased(gui::Vector2f pos) {
    if (!m_dragging) {
        gui::ScrollablePanel::leftMouseReleased(pos);
        return;
    }
    m_dragging = false;
    const gui::Vector2f local = pos - getPosition();
    // Measured from the start of the drag, so a drag that ends where it began also counts as a
    // click.
    const bool still = std::abs(m_originalDragPos.x - pos.x) <= clickTolerance &&
                       std::abs(m_originalDragPos.y - pos.y) <= clickTolerance;
    if (still && !onScrollbar(local) && contentArea().contains(local))
        gui::ScrollablePanel::leftMouseReleased(pos);
}

void MyScrollablePanel::leftMouseButtonNoLongerDown() {
    // Ends a drag whose release did not reach the panel; otherwise later moves would go on
    // scrolling.
    m_dragging = false;
    gui::ScrollablePanel::leftMouseButtonNoLongerDown();
}

gui::Widget::Ptr MyScrollablePanel::clone() const {
    return std::make_shared<MyScrollablePanel>(*this);
}
