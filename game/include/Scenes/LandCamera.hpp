#pragma once

// The land camera's rules without a window: pixel and land coordinates through a view over a target of a known
// size, the zoom limits and centre clamping, and zooming around a window pixel.

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace LandCamera {

// As sf::RenderTarget::mapPixelToCoords and mapCoordsToPixel for a view over the whole target.
sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize);
sf::Vector2i mapCoordsToPixel(const sf::View& view, sf::Vector2f point, sf::Vector2u targetSize);

// Limits the view to at least an eighth of the land's width and at most 1.25 times the land on the axis it fills
// more, clamps the centre into the land and rounds it to a whole pixel. `screenSize` gives the window's aspect;
// an empty one leaves the size alone.
void checkViewPos(sf::View& viewMap, sf::Vector2f landSize, sf::Vector2f screenSize);

// Zooms by `factor` (below 1 zooms in), limited by checkViewPos, keeping the land point under `pixel` there.
void zoomAt(sf::View& viewMap, sf::Vector2i pixel, float factor, sf::Vector2u windowSize, sf::Vector2f landSize);

// The zoom factors of a wheel step and of a pinch step.
inline float wheelFactor(float delta) {
    return 1.f - 0.3f * delta;
}
inline float pinchFactor(float delta) {
    return 1.f - delta;
}

} // namespace LandCamera
