/*
 * Derives repeatable pseudo-random values from seeds by two separate routes. One hashes integer
 * grid points, blends four corners into value noise and sums octaves of it, holding no state, so
 * equal arguments give equal results in any order of calls. The other advances a 64-bit state on
 * each draw, so a result depends on how many draws came before.
 */
#include "assetgen/Noise.hpp"

#include <cmath>

namespace assetgen {

std::uint32_t hash32(std::uint32_t seed, std::int32_t x, std::int32_t y) {
    std::uint32_t h =
        seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^ static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float hashUnit(std::uint32_t seed, std::int32_t x, std::int32_t y) {
    // 24 bits fit a float exactly, so the result stays in [0, 1) and never rounds up to 1.
    return static_cast<float>(hash32(seed, x, y) >> 8) / 16777216.f;
}

namespace {
int wrap(int v, int period) {
    if (period <= 0)
        return v;
    // The remainder keeps the sign of v: -1 with period 4 gives -1, then 3.
    const int m = v % period;
    return m < 0 ? m + period : m;
}
float smooth(float t) {
    return t * t * (3.f - 2.f * t);
}
} // namespace

float valueNoise(std::uint32_t seed, float x, float y, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period), y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const float a = hashUnit(seed, x0, y0), b = hashUnit(seed, x1, y0);
    const float c = hashUnit(seed, x0, y1), d = hashUnit(seed, x1, y1);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fractalNoise(std::uint32_t seed, float x, float y, int octaves, int period) {
    float sum = 0, weight = 0, amplitude = 1, frequency = 1;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency, 4 then 8 then 16, so every octave still tiles over
        // the caller's period.
        sum += amplitude * valueNoise(seed + static_cast<std::uint32_t>(o) * 101u, x * frequency, y * frequency,
                                      period > 0 ? period * static_cast<int>(frequency) : 0);
        weight += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.f;
    }
    return sum / weight;
}

std::uint64_t Rng::next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(next() >> 40) / 16777216.f;
}

int Rng::integer(int lo, int hi) {
    // Both ends are included, and hi must not be below lo.
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

} // namespace assetgen
