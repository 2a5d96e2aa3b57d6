#pragma once

// The objects of one offline computation, one list per kind, and the passes shared by the event loops.

#include "AssemblingMachine.hpp"
#include "Balancer.hpp"
#include "BeltPath.hpp"
#include "Drill.hpp"
#include "Furnace.hpp"
#include "Inserter.hpp"
#include "ItemContainer.hpp"
#include "QualityImprover.hpp"
#include "Utils/Assert.hpp"

#include <cstdint>
#include <vector>

namespace offlineComp {

// An object's chance to hand items to its taking inserters. One that can give nothing would refuse each of them
// without a change, so its queue is not walked.
template <typename T> void handleOutputs(T& object, unsigned& progress) {
    if (!object.givesNothing())
        object.handleOutputs(progress);
}

// The objects of one call, one list per kind. The lists are filled completely before any address is taken
// and never change size afterwards.
struct Land {
    std::vector<AssemblingMachine> assMachs;
    std::vector<Balancer> balancers;
    std::vector<BeltPath> beltPaths;
    std::vector<Drill> drills;
    std::vector<Inserter> inserters;
    std::vector<ItemContainer> itemContainers;
    std::vector<Furnace> furnaces;
    std::vector<QualityImprover> qualityImprovers;

    // Every kind that inserters connect to, in visiting order.
    template <typename F> void forProcessables(F&& f) {
        f(assMachs);
        f(balancers);
        f(beltPaths);
        f(drills);
        f(itemContainers);
        f(furnaces);
        f(qualityImprovers);
    }
    // Every kind, the inserters fifth.
    template <typename F> void forAll(F&& f) {
        f(assMachs);
        f(balancers);
        f(beltPaths);
        f(drills);
        f(inserters);
        f(itemContainers);
        f(furnaces);
        f(qualityImprovers);
    }
    // Lowers progress to the smallest answer; stops as soon as it reaches 1.
    template <typename List> static bool lowerTo(const List& list, unsigned& progress) {
        for (const auto& object : list) {
            const std::uint32_t nbFrameUntilNewState = object.nbFrameUntilNewState();
            QM_ASSERT(nbFrameUntilNewState != 0);
            if (nbFrameUntilNewState < progress) {
                progress = nbFrameUntilNewState;
                if (progress == 1)
                    return false;
            }
        }
        return true;
    }
    void frameUntilNewState(unsigned& progress) const {
        lowerTo(assMachs, progress) && lowerTo(balancers, progress) && lowerTo(beltPaths, progress) &&
            lowerTo(drills, progress) && lowerTo(inserters, progress) && lowerTo(itemContainers, progress) &&
            lowerTo(furnaces, progress) && lowerTo(qualityImprovers, progress);
    }
};

} // namespace offlineComp
