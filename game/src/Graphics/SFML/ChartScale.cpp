/*
 * Works out tick values, tick length and the mapping from chart coordinates to window pixels,
 * without keeping any state between calls.
 */
#include "Graphics/SFML/ChartScale.hpp"

#include "Utils/common.hpp"

#include <algorithm>
#include <cmath>

namespace ChartScale {

std::vector<float> tickValues(float ymin, float ymax, float ystep) {
    std::vector<float> ticks;
    if (ymin == ymax)
        return ticks;
    if (!std::isfinite(ymin) || !std::isfinite(ymax) || !std::isfinite(ystep) || !(ystep > 0.f)) {
        LOG_WARNING(logger, "Chart ticks from {} to {} by {}: no ticks", ymin, ymax, ystep);
        return ticks;
    }
    for (float y = ymin; y <= ymax;) {
        if (ticks.size() == maxTicks) {
            LOG_WARNING(logger, "Chart ticks from {} to {} by {} cut at {}", ymin, ymax, ystep, maxTicks);
            break;
        }
        ticks.push_back(y);
        const float next = y + ystep;
        // Far from zero a float can absorb a small step: 16777216 + 1 gives 16777216 again, and
        // the loop would repeat that tick until the cap.
        if (next == y) {
            LOG_WARNING(logger, "Chart step {} too small to advance from {}", ystep, y);
            break;
        }
        y = next;
    }
    return ticks;
}

float tickSize(sf::Vector2f dimension) {
    return 0.03f * std::min(dimension.x, dimension.y);
}

namespace {

float ratio(float value, float maximum) {
    // Dividing by such a maximum gives no usable scale; 0 puts the point on the axis instead.
    if (maximum == 0.f || !std::isfinite(maximum))
        return 0.f;
    return value / maximum;
}

} // namespace

// Window y grows downwards, so the scaled value is subtracted. With height 200, margin 20, ymax 10
// and origin 0, the value 0 lands at 180 and 10 at 20.
sf::Vector2f coordToWindow(sf::Vector2f point, sf::Vector2f origin, sf::Vector2f dimension, float margin, float xmax,
                           float ymax) {
    return {ratio(point.x, xmax) * (dimension.x - 2.f * margin) + margin + origin.x,
            (dimension.y - margin) - ratio(point.y, ymax) * (dimension.y - 2.f * margin) + origin.y};
}

} // namespace ChartScale
