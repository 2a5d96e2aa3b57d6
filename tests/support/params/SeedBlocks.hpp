#pragma once

// Consecutive seeds cut into blocks, one value-parameterised case each, so that ctest runs the blocks of a long
// seeded test side by side. A block prints as "Seeds1To20", which gtest_discover_tests puts at the end of the
// CTest name.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace params_support {

struct SeedBlock {
    std::uint64_t first;
    // Included.
    std::uint64_t last;

    std::uint64_t size() const { return last - first + 1; }
};

inline void PrintTo(const SeedBlock& block, std::ostream* os) {
    *os << "Seeds" << block.first << "To" << block.last;
}

// first..last in blocks of `size` seeds, the last one shorter when size does not divide the range.
inline std::vector<SeedBlock> seedBlocks(std::uint64_t first, std::uint64_t last, std::uint64_t size) {
    if (size == 0 || last < first)
        throw std::invalid_argument("seedBlocks takes first <= last and a positive size");
    std::vector<SeedBlock> blocks;
    for (std::uint64_t start = first;; start += size) {
        const std::uint64_t end = last - start < size ? last : start + size - 1;
        blocks.push_back({start, end});
        if (end == last)
            return blocks;
    }
}

} // namespace params_support
