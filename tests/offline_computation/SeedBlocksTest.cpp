// The seed blocks that long seeded tests are cut into: together they run every seed of the range once, in order.

#include "params/SeedBlocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using params_support::SeedBlock;
using params_support::seedBlocks;

// One call and the blocks it must give for the range first to last, both ends included. The names
// are joined in order into one string, so a gap, an overlap or a swap shows in a single
// comparison. The last block takes what is left: 1 to 7 by 3 ends with Seeds7To7.
struct BlocksCase {
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t size;
    std::string blocks;
};

std::string printed(const std::vector<SeedBlock>& blocks) {
    std::string text;
    for (const SeedBlock& b : blocks)
        text += (text.empty() ? "" : " ") + testing::PrintToString(b);
    return text;
}

TEST(SeedBlocks, CoverTheRangeOnceInOrder) {
    // The last case ends at the largest 64-bit value, where one past the end wraps to 0; the
    // cutting must still stop after two blocks.
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const BlocksCase cases[] = {
        {1, 200, 20,
         "Seeds1To20 Seeds21To40 Seeds41To60 Seeds61To80 Seeds81To100 Seeds101To120 Seeds121To140 Seeds141To160 "
         "Seeds161To180 Seeds181To200"},
        {0, 1999, 500, "Seeds0To499 Seeds500To999 Seeds1000To1499 Seeds1500To1999"},
        {1, 7, 3, "Seeds1To3 Seeds4To6 Seeds7To7"},
        {5, 5, 10, "Seeds5To5"},
        {top - 2, top, 2,
         "Seeds18446744073709551613To18446744073709551614 Seeds18446744073709551615To18446744073709551615"},
    };
    for (const BlocksCase& c : cases)
        EXPECT_EQ(printed(seedBlocks(c.first, c.last, c.size)), c.blocks)
            << c.first << ".." << c.last << " by " << c.size;
}

TEST(SeedBlocks, RefuseAnEmptyRangeOrSize) {
    // Last lies one below first; equal ends are valid and give one block, as 5 to 5 does above.
    EXPECT_THROW(seedBlocks(3, 2, 1), std::invalid_argument);
    EXPECT_THROW(seedBlocks(1, 2, 0), std::invalid_argument);
}

} // namespace
