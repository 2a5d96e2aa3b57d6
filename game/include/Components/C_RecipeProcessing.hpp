#pragma once

// An assembling machine (and the other recipe buildings): its recipe and the one batch it holds.
// Stacks: one per entry of the recipe's merged inputs and outputs (getItemsWithoutConstraint), in order.

#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/Graphics/Sprite.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace gui {
class Group;
}

struct C_RecipeProcessing {
    // What the step reads comes first; the sign shown without a recipe last.
    std::shared_ptr<const RecipeProcessingInfo> m_info;
    std::shared_ptr<const Recipe> m_recipe;
    bool m_producing = false;
    std::uint32_t m_nbFrameLeft = 0;
    std::vector<ItemStack> m_inputs;
    std::vector<ItemStack> m_outputs;
    // The information window's widgets while it shows this machine.
    std::shared_ptr<gui::Group> m_widgetInfoWindow;
    sf::Sprite m_visuNoRecipe;
};
