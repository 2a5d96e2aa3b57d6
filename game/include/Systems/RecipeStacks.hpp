#pragma once

// A machine holds one stack per entry of its recipe's merged lists (Inventory::getItemsWithoutConstraint).
// These read an entry's count and the number of entries from the stored stacks, without building the list, so
// that the step allocates nothing.

#include "Item/Inventory.hpp"

#include <cstddef>
#include <cstdint>

namespace Systems::RecipeStacks {

inline std::uint32_t mergedCount(const Inventory& recipeList, const ItemStack& stack) {
    std::uint32_t nb = 0;
    for (const ItemStack& s : recipeList.getItemsWithConstraint())
        if (s.isStackableWith(stack))
            nb += s.getNb();
    return nb;
}

inline std::size_t mergedSize(const Inventory& recipeList) {
    const auto& stacks = recipeList.getItemsWithConstraint();
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = stacks[j].isStackableWith(stacks[i]);
        distinct += seen ? 0 : 1;
    }
    return distinct;
}

} // namespace Systems::RecipeStacks
