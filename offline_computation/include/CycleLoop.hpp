#pragma once

// The event loop with whole cycles jumped.
//
// The land falls into groups that share nothing: objects joined by an inserter or by a queue, and every
// quality improver in one group with the land's generator. Each group runs through the same passes as the
// plain loop, in the same order within the group, so its state at any frame is what the plain loop gives.
// A land's phase would repeat only after the common multiple of its groups' periods, so each group looks
// for its own period:
//   - at each frame the group itself asked for (its next change), its phase hash goes into a small table;
//   - a hash met again P frames later makes the group copy itself and look again after P and 2P frames:
//     only when both phases equal the copies exactly and the accumulators moved by the same deltas in both
//     periods is P a period;
//   - the group then takes on k periods of deltas at once, k the largest that neither passes the frame limit
//     nor moves an accumulator past the bound its object gives, and sits out the k·P frames, after which it
//     runs again from the same phase.
// The loop starts at frameStart, after the plain loop's first iteration. A group that sits out touches nothing: no
// other group sees it. The stop flag is read at every iteration.

#include "offline.hpp"

#include <cstdint>

class xoroshiro128plus;

namespace offlineComp {

struct Land;

struct LoopCounters {
    std::uint32_t nbLoop = 0;
    std::uint32_t lastFrameBeforeJumpToEnd = 0;
    std::uint32_t nbGroups = 0;
    std::uint32_t periodsFound = 0;
    std::uint64_t periodsJumped = 0;
};

void runCycleLoop(Land& land, xoroshiro128plus& randomGen, std::uint32_t frameStart, std::uint32_t nbFrameSimu,
                  const Options& options, LoopCounters& counters);

} // namespace offlineComp
