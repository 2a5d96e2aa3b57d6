#pragma once

#include <cstdint>

namespace assetgen {

std::uint32_t hash32(std::uint32_t seed, std::int32_t x, std::int32_t y = 0);
float hashUnit(std::uint32_t seed, std::int32_t x, std::int32_t y = 0); // in [0, 1)

// Smooth value noise on an integer lattice. With period > 0 the lattice wraps, so
// noise(x + period, y) == noise(x, y) and likewise for y.
float valueNoise(std::uint32_t seed, float x, float y, int period = 0);

// Sum of octaves, each twice the frequency of the last; result in [0, 1]. A texture of
// size S tiles when every octave's period divides S: pass period = S / cell.
float fractalNoise(std::uint32_t seed, float x, float y, int octaves, int period = 0);

// Deterministic generator for layouts (splitmix style).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    float uniform(float lo = 0.f, float hi = 1.f);
    int integer(int lo, int hi); // inclusive

private:
    std::uint64_t m_state;
};

} // namespace assetgen
