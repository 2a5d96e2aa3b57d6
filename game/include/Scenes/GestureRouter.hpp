#pragma once

// Where a gesture goes: the world map while it is shown, else build mode while it is active (a drag it declines
// falls through), else the land, where a click selects, a drag pans and a pinch zooms. While a critical request
// is pending the land ignores clicks and drags; zooming still works.

#include "Scenes/PointerGestures.hpp"

#include <functional>

// What the land does with the gestures that reach it.
class LandGestures {
public:
    virtual ~LandGestures() = default;
    virtual void selectAt(sf::Vector2f cooMap) = 0;
    virtual void pan(const DragEvent& drag) = 0;
    virtual void zoomAt(sf::Vector2i pixel, float factor) = 0;
};

class GestureRouter : public GestureHandler {
public:
    // The world map's and build mode's handlers while they own the pointer, else null.
    using Owner = std::function<GestureHandler*()>;

    GestureRouter(Owner worldMap, Owner buildMode, std::function<bool()> criticalPending, LandGestures& land)
        : m_worldMap(std::move(worldMap)), m_buildMode(std::move(buildMode)),
          m_criticalPending(std::move(criticalPending)), m_land(land) {}

    bool onClick(const ClickEvent& click) override;
    bool onDragStart(const ClickEvent& click) override;
    bool onDragMoved(const DragEvent& drag) override;
    bool onDragEnd(const ClickEvent& click) override;
    bool onZoomMoved(const ZoomFingerEvent& zoom) override;

private:
    Owner m_worldMap;
    Owner m_buildMode;
    std::function<bool()> m_criticalPending;
    LandGestures& m_land;
};
