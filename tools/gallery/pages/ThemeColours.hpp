#pragma once

// The colour a theme section's background shows over what lies below it: the theme's colours are
// translucent, so a probe expects the composition, not the section's own value.

#include "Graphics/GuiManager.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

namespace gallery {

inline sf::Color backgroundOver(GuiManager& manager, const char* section, sf::Color below) {
    const gui::Color top = manager.getTheme().getRenderer(section)->getProperty("BackgroundColor").getColor();
    const float a = static_cast<float>(top.getAlpha()) / 255.f;
    const auto mix = [a](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(static_cast<float>(t) * a + static_cast<float>(b) * (1 - a) + 0.5f);
    };
    return {mix(top.getRed(), below.r), mix(top.getGreen(), below.g), mix(top.getBlue(), below.b)};
}

} // namespace gallery
