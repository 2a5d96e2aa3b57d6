#pragma once

// What the toolbox gives back to the cloud storage, computed from the land alone (no GUI, no request).
//
// A machine's contents are its non-empty slots, in slot order: an assembling machine's or furnace's inputs then
// outputs; a quality improver's inputs, its finished output, its waiting item and one of the item under
// improvement. What a running batch consumed is its cost and is not counted.
//
// A destroy takes the selection plus every inserter attached to it (each entity once, in order); each entity
// gives its building item (with its applied dye, then skin, for a customized one), what it holds and carries,
// and a warehouse the slots it added.

#include "Item/Inventory.hpp"

#include <ecs/registry.hpp>

#include <cstdint>
#include <vector>

struct C_RecipeProcessing;
struct C_Furnace;
struct C_QualityImprover;

namespace Systems::ToolboxRefunds {

void addContents(Inventory& refund, const C_RecipeProcessing& c);
void addContents(Inventory& refund, const C_Furnace& c);
void addContents(Inventory& refund, const C_QualityImprover& c);

// The valid entities of the selection, then the inserters delivering into and taking from each (a belt path:
// those of its first belt, and of its last one when it has more than one), each entity once, in order.
std::vector<ecs::entity> entitiesToDestroy(ecs::registry& reg, const std::vector<ecs::entity>& selection);

struct Refund {
    // Without slot limit; equal items merge.
    Inventory items;
    // The cloud storage slots the destroyed warehouses had added.
    std::uint32_t slots = 0;
};

Refund refundOf(ecs::registry& reg, const std::vector<ecs::entity>& entities);

} // namespace Systems::ToolboxRefunds
