#pragma once

// Hash combination for keys of the standard hash tables. Values live only inside the running
// process: they are never stored or sent.

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <functional>

// seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2) for the standard hash h of each value in turn.
template <typename... Ts> void hash_combine(std::size_t& seed, const Ts&... values) {
    ((seed ^= std::hash<Ts>{}(values) + 0x9e3779b9 + (seed << 6) + (seed >> 2)), ...);
}

template <> struct std::hash<sf::Vector2<int>> {
    std::size_t operator()(const sf::Vector2<int>& vec) const noexcept {
        std::size_t seed = 0;
        hash_combine(seed, vec.x, vec.y);
        return seed;
    }
};
