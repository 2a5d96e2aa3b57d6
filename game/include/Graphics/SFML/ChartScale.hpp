#pragma once

// The chart's pure rules: where its ticks fall and how data units map to pixels. No font, no display.

#include <SFML/System/Vector2.hpp>

#include <vector>

namespace ChartScale {

// No chart makes more ticks than this.
inline constexpr std::size_t maxTicks = 1000;

// y = ymin, ymin + ystep, ... while y <= ymax, the step added in single precision. None when ymin equals ymax.
// None, with one warning, when the step is not positive or not finite or a bound is not finite. Stops, with one
// warning, once adding the step no longer changes y, or at maxTicks.
std::vector<float> tickValues(float ymin, float ymax, float ystep);

// 0.03 of the area's smaller side.
float tickSize(sf::Vector2f dimension);

// A point in data units to target pixels: (0, 0) at (origin.x + margin, origin.y + dimension.y - margin),
// (xmax, ymax) at (origin.x + dimension.x - margin, origin.y + margin). A maximum of 0 or one that is not
// finite puts every point on that axis.
sf::Vector2f coordToWindow(sf::Vector2f point, sf::Vector2f origin, sf::Vector2f dimension, float margin, float xmax,
                           float ymax);

} // namespace ChartScale
