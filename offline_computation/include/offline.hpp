#pragma once

// Advances a land's save by the frames its owner was away. The save's machines, chests, balancers, belt
// paths, collectors and inserters are rebuilt as plain objects; the loop jumps from one change of state to
// the next, and the objects write their state back into a copy of the save, which is returned.
//
// Runs on the calling thread, reads only the loaded catalogue and keeps no state between calls, so several
// calls may run at once on different threads.
//
// A damaged save raises SaveError (or the JSON library's error) naming the record and the key; records that
// the land loader skips or repairs are skipped here with one Error line and returned unchanged.

#include "SaveRead.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>

namespace offlineComp {

struct Options {
    // The reference: every iteration advances exactly one frame, through the same code.
    bool stepEveryFrame = false;
    // Groups of objects that run steadily jump whole periods (ignored with stepEveryFrame); the result is the
    // same either way.
    bool jumpCycles = true;
    // When set and true, the next iteration throws Cancelled.
    const std::atomic<bool>* stop = nullptr;
};

struct Stats {
    // Microseconds: copy, building, connecting and queue restore / the event loop / the write-back.
    std::int64_t setup = 0;
    std::int64_t loop = 0;
    std::int64_t writeBack = 0;
    std::uint32_t nbLoop = 0;
    std::uint32_t lastFrameBeforeJumpToEnd = 0;
    // With jumpCycles: groups of objects that share nothing, periods checked, periods jumped over.
    std::uint32_t nbGroups = 0;
    std::uint32_t periodsFound = 0;
    std::uint64_t periodsJumped = 0;
    std::size_t nbAssMachs = 0;
    std::size_t nbBalancers = 0;
    std::size_t nbBeltPaths = 0;
    std::size_t nbDrills = 0;
    std::size_t nbInserters = 0;
    std::size_t nbItemContainers = 0;
    std::size_t nbFurnaces = 0;
    std::size_t nbQualityImprovers = 0;
    // At the start of the loop.
    std::size_t nbQueueEntries = 0;
    std::size_t nbItemsOnBelts = 0;

    std::size_t nbObjects() const {
        return nbAssMachs + nbBalancers + nbBeltPaths + nbDrills + nbInserters + nbItemContainers + nbFurnaces +
               nbQualityImprovers;
    }
};

struct Result {
    nlohmann::json save;
    Stats stats;
};

Result computeWithStats(const nlohmann::json& saveMap, unsigned nbFrameSimu, const Options& options = {});
// The same on a save the caller gives up: it is advanced in place of a copy.
Result computeWithStats(nlohmann::json&& saveMap, unsigned nbFrameSimu, const Options& options = {});

// The advanced save.
nlohmann::json compute(const nlohmann::json& saveMap, unsigned nbFrameSimu);
nlohmann::json compute(nlohmann::json&& saveMap, unsigned nbFrameSimu);

} // namespace offlineComp
