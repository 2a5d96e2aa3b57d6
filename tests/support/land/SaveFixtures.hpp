#pragma once

// Lands for the save's tests: one in the middle of its work that holds every kind of state the save keeps.

#include "land/LandFixture.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace land_support {

// The map side of buildMidWorkLand's land.
inline constexpr int midWorkMapSize = 64;

// What buildMidWorkLand placed, for the checks of a test.
struct MidWorkLand {
    ecs::entity batchMachine;   // an assembler mid-batch, fed and emptied by inserters
    ecs::entity blockedMachine; // an assembler whose products nobody takes
    ecs::entity furnace;        // producing, with fuel energy left
    ecs::entity waitingImprover;
    ecs::entity rollingImprover; // ends its batch, and rolls a quality, within a few hundred steps
    ecs::entity carryingInserter;
    ecs::entity stuckInserter;
    ecs::entity filterInserter;
    ecs::entity emptyInserter;
    ecs::entity holdingBalancer;
    ecs::entity drill;
    ecs::entity silverChest;
    ecs::entity skinnedChest;
    ecs::entity dyedChest;
    ecs::entity rock;
    ecs::entity entry;            // of the underground pair in a straight path
    ecs::entity queueFirstBelt;   // first belt of the path whose items queue at its end
    ecs::entity ringFirstBelt;    // a loop of eight plain belts holding items
    ecs::entity passageLoopEntry; // a loop closed through an underground passage, holding items
};

// Machines mid-batch and blocked, a furnace with energy, quality improvers waiting and rolling, inserters empty,
// carrying, stuck and filtered, chests, balancers holding items, a drill mid-progress, quality, skinned and dyed
// entities, an underground pair, belt paths with moving and queued items, a loop of plain belts and a loop through
// an underground passage; every id built in order, the generator seeded. f must be midWorkMapSize square.
MidWorkLand buildMidWorkLand(LandFixture& f);

// The save as the server hands it back: dumped compactly and parsed again.
nlohmann::json savedDocument(LandCore& land);

// Decodes `upload` (the uploaded text, or a whole "/map/save_map" body) with python3's Base64, gzip and JSON:
// true when it gives exactly `expected` in one gzip member that gzip -t accepts.
bool decodesWithOtherTools(const std::string& upload, const std::string& expected);

} // namespace land_support
