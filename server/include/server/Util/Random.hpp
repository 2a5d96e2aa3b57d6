#pragma once

#include <cstdint>

namespace server {

// Seeded generator for everything that must be reproducible (world, saves); xoroshiro128+.
class Rng {
public:
    Rng(uint64_t a, uint64_t b) : m_s0(a), m_s1(b) {
        if (m_s0 == 0 && m_s1 == 0)
            m_s1 = 0x9e3779b97f4a7c15ULL;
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

    uint64_t next() {
        const uint64_t s0 = m_s0;
        uint64_t s1 = m_s1;
        const uint64_t result = s0 + s1;
        s1 ^= s0;
        m_s0 = rotl(s0, 24) ^ s1 ^ (s1 << 16);
        m_s1 = rotl(s1, 37);
        return result;
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform integer in [lo, hi].
    int64_t range(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    uint64_t state0() const { return m_s0; }
    uint64_t state1() const { return m_s1; }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t m_s0;
    uint64_t m_s1;
};

} // namespace server
