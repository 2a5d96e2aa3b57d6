/*
 * Holds the view arithmetic behind the navigation canvases: pixel mapping, zoom steps, starting
 * views and limits. The clamp functions first bound the zoom, then the centre, since the room left
 * for the centre depends on the view's size. They take the height to width ratio before changing
 * anything and rebuild the size from it, so the picture keeps its proportions.
 */
#include "Graphics/TGUI/Widget/NavigationView.hpp"

#include "gui/CanvasSFML.hpp"

#include <algorithm>
#include <cmath>

namespace NavigationView {

sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize) {
    return gui::mapPixelToCoords(view, pixel, targetSize);
}

float zoomFactor(float delta) {
    // A delta of 1 gives 0.7 (closer) and -1 gives 1.3 (farther). The floor matters from a delta
    // of 3 on: 4 would give -0.2 and turn the view over.
    return std::max(0.1f, 1.f - 0.3f * delta);
}

void resetToWidth(sf::View& view, sf::Vector2u targetSize, float width) {
    view.setSize(static_cast<float>(targetSize.x), static_cast<float>(targetSize.y));
    // The test avoids a division by zero for a target without width.
    if (targetSize.x > 0 && width > 0.f)
        view.zoom(width / static_cast<float>(targetSize.x));
}

void resetToLand(sf::View& view, sf::Vector2u targetSize, sf::Vector2f landSize) {
    resetToWidth(view, targetSize, landSize.x);
    view.setCenter(landSize / 2.f);
}

namespace {

void closestZoom(sf::View& view, float minWidth, float r) {
    if (view.getSize().x <= minWidth)
        view.setSize(minWidth, minWidth * r);
}

void farthestZoom(sf::View& view, sf::Vector2f limit, float r) {
    const sf::Vector2f size = view.getSize();
    // Bounds the axis on which the view covers the smaller share of the limit; the other may reach
    // further. For a limit of 1000 by 1000 and r = 0.5, a view of 3000 by 1500 is cut to 2500 by
    // 1250.
    if (size.x / limit.x > size.y / limit.y) {
        if (size.y >= 1.25f * limit.y)
            view.setSize(1.25f * limit.y / r, 1.25f * limit.y);
    } else if (size.x >= 1.25f * limit.x) {
        view.setSize(1.25f * limit.x, 1.25f * limit.x * r);
    }
}

// The farthest zoom of a view with nothing to bound it (a world without lands, a land without a side): the
// view stays finite however far it is zoomed out.
const sf::Vector2f kUnbounded{8192.f, 8192.f};

void roundCentre(sf::View& view) {
    view.setCenter(std::round(view.getCenter().x), std::round(view.getCenter().y));
}

// The centre along one axis for a view [low, low + extent) against the limit [limitLow, limitLow + limitExtent).
float fitAxis(float centre, float low, float extent, float limitLow, float limitExtent) {
    const float high = low + extent;
    const float limitHigh = limitLow + limitExtent;
    float result = centre;
    // A view larger than the limit must cover it, a smaller one must stay inside. Against [0,
    // 1000), an extent of 200 centred at 50 moves to 100, and an extent of 1200 starting at 50 is
    // centred at 600.
    if (extent >= limitExtent) {
        if (low > limitLow)
            result = limitLow + extent / 2.f;
        if (high < limitHigh)
            result = limitLow + limitExtent - extent / 2.f;
    } else {
        if (low < limitLow)
            result = limitLow + extent / 2.f;
        if (high > limitHigh)
            result = limitLow + limitExtent - extent / 2.f;
    }
    return result;
}

} // namespace

void clampToLand(sf::View& view, sf::Vector2f landSize) {
    const float r = view.getSize().y / view.getSize().x;
    closestZoom(view, landSize.x / 8.f, r);
    // Also keeps zero sides away from the divisions in farthestZoom. The centre stays as it is.
    if (!(landSize.x > 0.f && landSize.y > 0.f)) {
        farthestZoom(view, kUnbounded, r);
        return;
    }
    farthestZoom(view, landSize, r);
    // Only the centre is held inside the land, so up to about half the view may show what lies
    // beyond an edge.
    sf::Vector2f centre = view.getCenter();
    if (centre.y < 0.f)
        centre.y = 0.f;
    if (centre.x < 0.f)
        centre.x = 0.f;
    if (centre.y > landSize.y)
        centre.y = landSize.y;
    if (centre.x > landSize.x)
        centre.x = landSize.x;
    view.setCenter(centre);
    roundCentre(view);
}

void clampToWorld(sf::View& view, sf::FloatRect viewport) {
    const float r = view.getSize().y / view.getSize().x;
    closestZoom(view, 384.f, r);
    if (!(viewport.width > 0.f && viewport.height > 0.f)) {
        farthestZoom(view, kUnbounded, r);
        return;
    }
    farthestZoom(view, {viewport.width, viewport.height}, r);
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f centre = view.getCenter();
    const sf::Vector2f corner = centre - size / 2.f;
    view.setCenter(fitAxis(centre.x, corner.x, size.x, viewport.left, viewport.width),
                   fitAxis(centre.y, corner.y, size.y, viewport.top, viewport.height));
    roundCentre(view);
}

} // namespace NavigationView
