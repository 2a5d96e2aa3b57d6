#pragma once

// The form in which the compiled-in recipe tables write their stacks: an item id and a count.

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <cstdint>
#include <vector>

struct StackRow {
    const char* id;
    std::uint32_t nb;
};

// The stacks in order, without slot limit, each id resolved through the catalogue (which throws for an id the
// item list lacks).
inline Inventory makeRecipeInventory(const std::vector<StackRow>& rows) {
    Inventory inventory;
    for (const StackRow& row : rows)
        inventory.addItem(ItemStack(DataLoader::getItemType(row.id), row.nb));
    return inventory;
}
