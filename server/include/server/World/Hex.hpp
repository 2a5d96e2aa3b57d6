/*
 * Land coordinates on the hex grid, with the offsets to the six neighbours and the distance that
 * decides whether two lands touch.
 */
#pragma once

#include "WorldMap/Hex.hpp"

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace server::world {

// Ordered by q and then r, so it can serve as a key in sorted containers.
struct Coo {
    int32_t q = 0;
    int32_t r = 0;
    bool operator==(const Coo&) const = default;
    bool operator<(const Coo& o) const { return q != o.q ? q < o.q : r < o.r; }
};

// Neighbour offsets in the world map's order, the client's own.
inline const std::array<Coo, 6> kNeighbours = [] {
    std::array<Coo, 6> offsets{};
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = {hex::neighbourOffsets[i].x, hex::neighbourOffsets[i].y};
    return offsets;
}();

// Half of |dq| + |dr| + |dq + dr|: (0, 0) to (2, -1) gives (2 + 1 + 1) / 2 = 2. The 64-bit
// differences cannot overflow.
inline int64_t hexDistance(Coo a, Coo b) {
    int64_t dq = int64_t(a.q) - b.q, dr = int64_t(a.r) - b.r;
    return (std::llabs(dq) + std::llabs(dr) + std::llabs(dq + dr)) / 2;
}

inline bool areNeighbours(Coo a, Coo b) {
    return hexDistance(a, b) == 1;
}

} // namespace server::world
