#pragma once

// The fixed simulation step: 50 updates per second, 20 ms each, and conversions between step counts
// and durations.

#include <SFML/System/Time.hpp>

#include <cmath>
#include <cstdint>

inline constexpr std::uint32_t UPS = 50;

inline const sf::Time timePerUpdate = sf::microseconds(1'000'000 / UPS);

// nbFrame steps of 20 000 microseconds, as a 64-bit product.
inline sf::Time nbFrameToTime(std::uint32_t nbFrame) {
    return sf::microseconds(static_cast<sf::Int64>(nbFrame) * timePerUpdate.asMicroseconds());
}

// Nearest whole step count (halves away from zero) for a duration of zero or more.
inline std::uint32_t timeToFrameCloser(const sf::Time& time) {
    return static_cast<std::uint32_t>(std::round(time.asSeconds() / timePerUpdate.asSeconds()));
}
