/*
 * Passes a gesture down a fixed chain: the handler from m_worldMap takes it outright, then the one
 * from m_buildMode is asked, and the land gets what is left unless m_criticalPending holds it
 * back. The getters are asked again on every event, so a drag can change hands midway.
 */
#include "Scenes/GestureRouter.hpp"

#include "Scenes/LandCamera.hpp"

bool GestureRouter::onClick(const ClickEvent& click) {
    if (GestureHandler* w = m_worldMap())
        return w->onClick(click);
    // Unlike a drag, a click ends here even when the handler returns false, so it cannot select
    // something on the land beneath.
    if (GestureHandler* b = m_buildMode())
        return b->onClick(click);
    if (m_criticalPending())
        return false;
    m_land.selectAt(click.cooMap);
    return true;
}

bool GestureRouter::onDragStart(const ClickEvent& click) {
    if (GestureHandler* w = m_worldMap())
        return w->onDragStart(click);
    if (GestureHandler* b = m_buildMode(); b != nullptr && b->onDragStart(click))
        return true;
    return !m_criticalPending();
}

bool GestureRouter::onDragMoved(const DragEvent& drag) {
    if (GestureHandler* w = m_worldMap())
        return w->onDragMoved(drag);
    if (GestureHandler* b = m_buildMode(); b != nullptr && b->onDragMoved(drag))
        return true;
    if (m_criticalPending())
        return false;
    m_land.pan(drag);
    return true;
}

bool GestureRouter::onDragEnd(const ClickEvent& click) {
    if (GestureHandler* w = m_worldMap())
        return w->onDragEnd(click);
    if (GestureHandler* b = m_buildMode(); b != nullptr && b->onDragEnd(click))
        return true;
    return false;
}

bool GestureRouter::onZoomMoved(const ZoomFingerEvent& zoom) {
    if (GestureHandler* w = m_worldMap())
        return w->onZoomMoved(zoom);
    // Neither the build handler nor a pending critical request is consulted, so zooming works
    // during both.
    m_land.zoomAt(zoom.center, LandCamera::pinchFactor(zoom.delta));
    return true;
}
