#pragma once

// Sums and differences of times that come from outside (a reply's times are any 64-bit microsecond values): they
// saturate at the ends of the range instead of overflowing.

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <limits>

inline sf::Time saturatingAdd(sf::Time a, sf::Time b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.asMicroseconds(), b.asMicroseconds(), &sum))
        sum = b.asMicroseconds() > 0 ? std::numeric_limits<std::int64_t>::max()
                                     : std::numeric_limits<std::int64_t>::min();
    return sf::microseconds(sum);
}

// a - b.
inline sf::Time saturatingSub(sf::Time a, sf::Time b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a.asMicroseconds(), b.asMicroseconds(), &difference))
        difference = b.asMicroseconds() < 0 ? std::numeric_limits<std::int64_t>::max()
                                            : std::numeric_limits<std::int64_t>::min();
    return sf::microseconds(difference);
}
