#pragma once

// The tests by which the item pages list a recipe or a collector under an item.

#include "DataEntity/MachineInfo.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace encyclopedia {

// A plain stack of the item against the stored stacks: a stack with metadata never matches.
inline bool holdsPlain(const Inventory& inventory, const std::shared_ptr<const ItemType>& it) {
    const ItemStack plain(it, 1);
    const std::vector<ItemStack>& stacks = inventory.getItemsWithConstraint();
    return std::any_of(stacks.begin(), stacks.end(), [&plain](const ItemStack& s) { return s.isStackableWith(plain); });
}

// The collector yields the item, with or without metadata, from a resource or else from a ground tile.
inline bool collectsItem(const ResourceCollectorInfo& info, const std::shared_ptr<const ItemType>& it) {
    const auto yieldsIt = [&it](const auto& collected) {
        return std::any_of(collected.begin(), collected.end(), [&it](const auto& entry) {
            return std::any_of(entry.second.begin(), entry.second.end(),
                               [&it](const auto& yield) { return yield.first.getIT() == it; });
        });
    };
    return yieldsIt(info.getCollectedResources()) || yieldsIt(info.getCollectedTiles());
}

} // namespace encyclopedia
