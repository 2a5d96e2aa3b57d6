#pragma once

// The navigation canvases' view rules, without a display: pixel mapping, wheel zoom, starting views and
// the limits of a land and of the world.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace NavigationView {

// The pixel through the view over a target of that size, as sf::RenderTarget::mapPixelToCoords computes it;
// (0, 0) over an empty target.
sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize);

// 1 - 0.3 per notch away from the user, never below 0.1.
float zoomFactor(float delta);

// The view's size becomes the target's, zoomed so that it is `width` map pixels wide; the centre stays.
// A width or target of 0 or less leaves the size at the target's.
void resetToWidth(sf::View& view, sf::Vector2u targetSize, float width);

// resetToWidth to the land's width, centred on the land: the whole width is in view.
void resetToLand(sf::View& view, sf::Vector2u targetSize, sf::Vector2f landSize);

// Zoom between one eighth of the land's width and 1.25 times its limiting side; centre within the land,
// rounded to whole pixels. A land with a side of 0 or less gets the closest zoom and a farthest one of
// 1.25 times 8192 map pixels, the centre left as it is.
void clampToLand(sf::View& view, sf::Vector2f landSize);

// Zoom from 384 map pixels wide to 1.25 times the viewport's limiting side; a view wider than the viewport
// never cuts it off, a narrower one never leaves it; centre rounded. A viewport with a side of 0 or less
// (a world without lands) gets the closest zoom and a farthest one of 1.25 times 8192 map pixels, the
// centre left as it is.
void clampToWorld(sf::View& view, sf::FloatRect viewport);

} // namespace NavigationView
