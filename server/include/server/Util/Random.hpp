#pragma once

#include "Utils/xoroshiro128plus.hpp"

#include <cstdint>

namespace server {

// Seeded draws for everything that must be reproducible (world, saves), over the shared xoroshiro128+.
class Rng {
public:
    Rng(uint64_t a, uint64_t b) {
        if (a == 0 && b == 0)
            b = 0x9e3779b97f4a7c15ULL;
        m_gen.seed({a, b});
    }
    // Two state words from one seed, through splitmix64.
    static Rng fromSeed(uint64_t seed) {
        uint64_t x = seed;
        uint64_t a = splitmix(x);
        uint64_t b = splitmix(x);
        return Rng(a, b);
    }
    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    uint64_t next() { return m_gen.next(); }
    // Uniform in [0, 1), from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform integer in [lo, hi].
    int64_t range(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }

private:
    xoroshiro128plus m_gen;
};

} // namespace server
