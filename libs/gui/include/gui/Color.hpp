/*
 * Holds a colour as four bytes plus a flag that tells a chosen colour from none. It converts
 * implicitly both from and to sf::Color, but the flag does not survive the way out: an unset
 * colour passed through SFML and back returns as set.
 */
#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

namespace gui {
// RGBA with a "set" flag: a default colour is unset and draws as transparent black.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : m_red(r), m_green(g), m_blue(b), m_alpha(a), m_isSet(true) {}
    constexpr Color(const sf::Color& c) : Color(c.r, c.g, c.b, c.a) {}

    operator sf::Color() const { return {m_red, m_green, m_blue, m_alpha}; }

    constexpr bool isSet() const { return m_isSet; }
    constexpr std::uint8_t getRed() const { return m_red; }
    constexpr std::uint8_t getGreen() const { return m_green; }
    constexpr std::uint8_t getBlue() const { return m_blue; }
    constexpr std::uint8_t getAlpha() const { return m_alpha; }

    Color applyOpacity(float opacity) const;

    // The flag counts too, so Color() differs from Color(0, 0, 0, 0) although both draw alike.
    friend constexpr bool operator==(const Color& a, const Color& b) {
        return a.m_isSet == b.m_isSet && a.m_red == b.m_red && a.m_green == b.m_green && a.m_blue == b.m_blue &&
               a.m_alpha == b.m_alpha;
    }

    // The class is still incomplete here, so these are declarations that need a definition
    // elsewhere.
    static const Color Black;
    static const Color White;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Magenta;
    static const Color Cyan;
    static const Color Transparent;

private:
    std::uint8_t m_red = 0;
    std::uint8_t m_green = 0;
    std::uint8_t m_blue = 0;
    std::uint8_t m_alpha = 0;
    bool m_isSet = false;
};
} // namespace gui
