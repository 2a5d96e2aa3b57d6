#pragma once

// Mouse and touch events turned into clicks, drags and pinch zooms. The machine holds the pointer state of the
// base scene; the land position of a window pixel comes from the scene (the view in use), and the gestures go to
// a handler that tells whether some mode used them.

#include "Utils/Events.hpp"

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <functional>
#include <optional>
#include <vector>

class GestureHandler {
public:
    virtual ~GestureHandler() = default;
    virtual bool onClick(const ClickEvent& click) = 0;
    virtual bool onDragStart(const ClickEvent& click) = 0;
    virtual bool onDragMoved(const DragEvent& drag) = 0;
    virtual bool onDragEnd(const ClickEvent& click) = 0;
    virtual bool onZoomMoved(const ZoomFingerEvent& zoom) = 0;
};

class PointerGestures {
public:
    struct Finger {
        unsigned int id;
        sf::Vector2i pos;
    };

    using ToLand = std::function<sf::Vector2f(sf::Vector2i)>;

    PointerGestures(GestureHandler& handler, ToLand toLand) : m_handler(handler), m_toLand(std::move(toLand)) {}

    // Mouse button pressed or released (any button), touch began or ended.
    bool clickHandler(bool pressed, const sf::Event::MouseButtonEvent& e);
    bool clickHandler(bool pressed, const sf::Event::TouchEvent& e);
    bool moveHandler(const sf::Event::MouseMoveEvent& e);
    bool moveHandler(const sf::Event::TouchEvent& e);

    // While either holds, the GUI sees no events.
    bool isDragging() const { return m_dragging; }
    bool isZooming() const { return m_zooming; }
    const std::optional<ClickEvent>& getFirstClick() const { return m_saveFirstClick; }

    const std::vector<Finger>& getActiveFingers() const { return m_activeFingers; }

private:
    ClickEvent at(sf::Vector2i pixel) const { return {pixel, m_toLand(pixel)}; }
    bool startDrag(const ClickEvent& current);

    GestureHandler& m_handler;
    ToLand m_toLand;
    std::optional<ClickEvent> m_saveFirstClick;
    bool m_dragging = false;
    std::vector<Finger> m_activeFingers;
    bool m_zooming = false;
    sf::Vector2f m_saveVec2fingers;
};
