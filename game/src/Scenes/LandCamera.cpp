/*
 * Keeps a map view within limits while it is panned and zoomed. checkViewPos bounds the size, then
 * the centre; zoomAt calls it on both sides of its correction.
 */
#include "Scenes/LandCamera.hpp"

#include <gui/CanvasSFML.hpp>

#include <cmath>

namespace LandCamera {

sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize) {
    return gui::mapPixelToCoords(view, pixel, targetSize);
}

sf::Vector2i mapCoordsToPixel(const sf::View& view, sf::Vector2f point, sf::Vector2u targetSize) {
    // SFML's own computation, with the full viewport.
    const sf::Vector2f normalized = view.getTransform().transformPoint(point);
    // Normalized coordinates run from -1 to 1 with y up, hence the minus: (0.5, 0.5) on an 800 by
    // 600 target gives pixel (600, 150).
    return {static_cast<int>((normalized.x + 1.f) / 2.f * static_cast<float>(targetSize.x)),
            static_cast<int>((-normalized.y + 1.f) / 2.f * static_cast<float>(targetSize.y))};
}

void checkViewPos(sf::View& viewMap, sf::Vector2f landSize, sf::Vector2f screenSize) {
    const float fx = landSize.x;
    const float fy = landSize.y;
    // Guards the divisions below; with a zero size the view keeps its size and the centre is still
    // clamped.
    if (screenSize.x > 0.f && fx > 0.f && fy > 0.f) {
        const float r = screenSize.y / screenSize.x;
        // Closest zoom: an eighth of the land's width. Land 8000 wide on a 1000 by 500 screen
        // gives at least 1000 by 500.
        if (fx / 8.f >= viewMap.getSize().x)
            viewMap.setSize(fx / 8.f, fx * r / 8.f);
        const sf::Vector2f v = viewMap.getSize();
        // The axis that covers less of the land sets the limit, so zooming out can show the whole
        // land plus a margin. Land 8000 by 4000 with r = 0.25 stops at height 5000 and width
        // 20000.
        if (v.x / fx > v.y / fy) {
            if (v.y >= 1.25f * fy)
                viewMap.setSize(1.25f * fy / r, 1.25f * fy);
        } else if (v.x >= 1.25f * fx) {
            viewMap.setSize(1.25f * fx, 1.25f * fx * r);
        }
    }
    sf::Vector2f c = viewMap.getCenter();
    if (c.y < 0.f)
        c.y = 0.f;
    if (c.x < 0.f)
        c.x = 0.f;
    if (c.y > fy)
        c.y = fy;
    if (c.x > fx)
        c.x = fx;
    viewMap.setCenter(std::round(c.x), std::round(c.y));
}

void zoomAt(sf::View& viewMap, sf::Vector2i pixel, float factor, sf::Vector2u windowSize, sf::Vector2f landSize) {
    const sf::Vector2f screen(static_cast<float>(windowSize.x), static_cast<float>(windowSize.y));
    const sf::Vector2f before = mapPixelToCoords(viewMap, pixel, windowSize);
    viewMap.zoom(factor);
    checkViewPos(viewMap, landSize, screen);
    const sf::Vector2f after = mapPixelToCoords(viewMap, pixel, windowSize);
    // Brings the point that was under the pixel back under it. Measured after checkViewPos, since
    // that may have changed the size the zoom asked for; the second check may then pull the centre
    // back at the land's edge.
    viewMap.move(before - after);
    checkViewPos(viewMap, landSize, screen);
}

} // namespace LandCamera
