#pragma once

// WCAG's measure of how well a text reads on what lies behind it: 4.5 : 1 for body text, 3 : 1 for large text.

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>

namespace textfit_support {

// Relative luminance of an opaque colour.
inline double luminance(sf::Color c) {
    const auto channel = [](sf::Uint8 v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// From 1 (the same luminance) to 21 (black on white); the colours' alphas are not looked at.
inline double contrast(sf::Color a, sf::Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` at its alpha over the opaque `under`.
inline sf::Color over(sf::Color top, sf::Color under) {
    const auto mix = [&](sf::Uint8 t, sf::Uint8 u) {
        return static_cast<sf::Uint8>(std::lround((t * top.a + u * (255 - top.a)) / 255.0));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

} // namespace textfit_support
