#pragma once

// Offline against live from one canonical save: the first difference of the normalised documents, or none.
// The whole documents are compared; no key is left out.

#include "live/LiveStepper.hpp"
#include "offline.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace offline_live {

// Compares the offline result for `steps` with the live run's save (the run stands at `steps`).
inline ::testing::AssertionResult sameResult(const std::string& land, const nlohmann::json& canonical,
                                             live_support::LiveRun& run) {
    const unsigned steps = run.stepsDone();
    const nlohmann::json offline = live_support::normalise(offlineComp::compute(canonical, steps));
    const nlohmann::json live = live_support::normalise(run.save());
    if (const auto d = live_support::firstDifference(offline, live))
        return ::testing::AssertionFailure() << "land " << land << ", S " << steps << ": first difference at "
                                             << d->pointer << "\n  offline: " << d->left << "\n  live:    " << d->right;
    return ::testing::AssertionSuccess();
}

} // namespace offline_live
