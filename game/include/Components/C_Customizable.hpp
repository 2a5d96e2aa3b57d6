#pragma once

// Skin and dye applied to an entity: one item each, whose metadata targets the entity's kind.

#include "Item/ItemStack.hpp"

#include <optional>

struct C_Customizable {
    std::optional<ItemStack> m_skin;
    std::optional<ItemStack> m_dye;
};
