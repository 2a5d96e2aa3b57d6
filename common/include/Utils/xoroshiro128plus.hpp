#pragma once

// The xoroshiro128+ generator (rotation and shift constants 24, 16, 37), 64-bit output, 128-bit state.
// A land save keeps its state, so draws continue across live play, saves and the offline computation.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

class xoroshiro128plus {
public:
    using result_type = std::uint64_t;

    // Both words 0: must be seeded before use.
    xoroshiro128plus() = default;

    void seed(const std::array<std::uint64_t, 2>& state) { m_state = state; }
    std::array<std::uint64_t, 2> getState() const { return m_state; }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    result_type operator()() { return next(); }

    result_type next() {
        const std::uint64_t s0 = m_state[0];
        std::uint64_t s1 = m_state[1];
        const std::uint64_t result = s0 + s1;
        s1 ^= s0;
        m_state[0] = std::rotl(s0, 24) ^ s1 ^ (s1 << 16);
        m_state[1] = std::rotl(s1, 37);
        return result;
    }

private:
    std::array<std::uint64_t, 2> m_state{0, 0};
};

// One step of splitmix64: advances x and returns the next output. Spreads a seed over the generator's state.
inline std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The uniform real in [0, 1) that one 64-bit output gives: the output rounded to the nearest double
// (ties to even), divided by 2^64, and the largest double below 1 in place of 1. Written out here
// rather than left to a standard distribution, so every toolchain draws the same numbers.
inline double uniformRealFromBits(std::uint64_t x) {
    const int width = std::bit_width(x);
    double rounded;
    if (width <= 53) {
        rounded = static_cast<double>(x);
    } else {
        const int dropped = width - 53;
        std::uint64_t mantissa = x >> dropped;
        const std::uint64_t rest = x & ((std::uint64_t{1} << dropped) - 1);
        const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        if (rest > half || (rest == half && (mantissa & 1) != 0))
            ++mantissa;
        rounded = std::ldexp(static_cast<double>(mantissa), dropped);
    }
    const double result = std::ldexp(rounded, -64);
    return result < 1.0 ? result : std::nextafter(1.0, 0.0);
}

// One uniform draw in [0, 1) from the generator.
inline double drawUniformReal(xoroshiro128plus& gen) {
    return uniformRealFromBits(gen());
}
