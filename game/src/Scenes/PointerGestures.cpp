/*
 * Turns raw mouse and touch events into clicks, drags and pinches for one handler. A press is
 * remembered in m_saveFirstClick, and later moves decide whether it becomes a drag; the release
 * then ends the drag or reports a click. Touch keeps a list of at most two fingers, and moving
 * while both are down is a pinch.
 */
#include "Scenes/PointerGestures.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr float mouseDragThreshold = 2.f;

float length(sf::Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

sf::Vector2f toFloat(sf::Vector2i v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

} // namespace

// Needs a saved press. The handler gets the start and the first move together, so the distance
// already covered is not lost.
bool PointerGestures::startDrag(const ClickEvent& current) {
    m_dragging = true;
    const bool started = m_handler.onDragStart(*m_saveFirstClick);
    const bool moved = m_handler.onDragMoved({*m_saveFirstClick, current});
    return started || moved;
}

bool PointerGestures::clickHandler(bool pressed, const sf::Event::MouseButtonEvent& e) {
    const sf::Vector2i pixel(e.x, e.y);
    if (pressed) {
        m_saveFirstClick = at(pixel);
        return true;
    }
    // A release whose press was not seen here, for example one taken by the GUI, is ignored.
    if (!m_saveFirstClick)
        return false;
    m_saveFirstClick.reset();
    if (m_dragging) {
        m_dragging = false;
        return m_handler.onDragEnd(at(pixel));
    }
    return m_handler.onClick(at(pixel));
}

bool PointerGestures::moveHandler(const sf::Event::MouseMoveEvent& e) {
    const ClickEvent current = at({e.x, e.y});
    if (m_dragging)
        return m_handler.onDragMoved({*m_saveFirstClick, current});
    // Small shakes stay a click: from (10,10) to (11,11) is about 1.4 pixels, to (12,10) is 2 and
    // starts a drag.
    if (!m_saveFirstClick || length(toFloat(current.cooScreen - m_saveFirstClick->cooScreen)) < mouseDragThreshold)
        return false;
    return startDrag(current);
}

bool PointerGestures::clickHandler(bool pressed, const sf::Event::TouchEvent& e) {
    const sf::Vector2i pixel(e.x, e.y);
    if (pressed) {
        if (m_activeFingers.size() < 2)
            m_activeFingers.push_back({e.finger, pixel});
        else
            return false;
        if (m_activeFingers.size() == 2)
            m_saveVec2fingers = toFloat(m_activeFingers[0].pos - m_activeFingers[1].pos);
        else if (m_activeFingers.size() == 1)
            m_saveFirstClick = at(pixel);
        return false;
    }
    const auto listed = [&](const Finger& f) { return f.id == e.finger; };
    if (std::none_of(m_activeFingers.begin(), m_activeFingers.end(), listed))
        return false;
    m_activeFingers.erase(std::remove_if(m_activeFingers.begin(), m_activeFingers.end(), listed),
                          m_activeFingers.end());
    // The gesture ends with the last finger lifted.
    if (!m_activeFingers.empty())
        return false;
    m_zooming = false;
    if (!m_saveFirstClick)
        return false;
    const ClickEvent press = *m_saveFirstClick;
    m_saveFirstClick.reset();
    if (m_dragging) {
        m_dragging = false;
        return m_handler.onDragEnd(at(pixel));
    }
    // Fingers have no threshold: a tap counts if it ends on the very pixel where it began.
    if (pixel == press.cooScreen)
        return m_handler.onClick(at(pixel));
    return false;
}

bool PointerGestures::moveHandler(const sf::Event::TouchEvent& e) {
    bool listed = false;
    for (Finger& f : m_activeFingers)
        if (f.id == e.finger) {
            f.pos = {e.x, e.y};
            listed = true;
        }
    if (!listed)
        return false;
    if (m_activeFingers.size() == 2) {
        const sf::Vector2f v = toFloat(m_activeFingers[0].pos - m_activeFingers[1].pos);
        // The first move of a pinch sets the reference, so its delta is 0 and the view does not
        // jump.
        if (!m_zooming)
            m_saveVec2fingers = v;
        m_zooming = true;
        m_dragging = false;
        // Change since the last move: fingers going from 200 to 250 pixels apart give 0.5.
        const float delta = (length(v) - length(m_saveVec2fingers)) / 100.f;
        const sf::Vector2f c = (toFloat(m_activeFingers[0].pos) + toFloat(m_activeFingers[1].pos)) / 2.f;
        const bool used = m_handler.onZoomMoved({delta, {static_cast<int>(c.x), static_cast<int>(c.y)}});
        m_saveVec2fingers = v;
        return used;
    }
    if (m_activeFingers.size() != 1)
        return false;
    const ClickEvent current = at(m_activeFingers.front().pos);
    // One finger left after a pinch goes on as a drag, anchored where it is now.
    if (m_zooming) {
        m_zooming = false;
        m_dragging = true;
        m_saveFirstClick = current;
    }
    if (m_dragging)
        return m_handler.onDragMoved({*m_saveFirstClick, current});
    if (m_saveFirstClick)
        return startDrag(current);
    return false;
}
