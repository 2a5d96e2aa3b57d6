#pragma once

// A furnace: as an assembling machine, plus the fuel energy it holds.

#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/Graphics/Sprite.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace gui {
class Group;
}

struct C_Furnace {
    // What the step reads comes first; the sign shown without a recipe last.
    std::shared_ptr<const FurnaceInfo> m_info;
    std::shared_ptr<const FurnaceRecipe> m_recipe;
    bool m_producing = false;
    std::uint32_t m_nbFrameLeft = 0;
    std::uint32_t m_energy = 0;
    std::vector<ItemStack> m_inputs;
    std::vector<ItemStack> m_outputs;
    std::shared_ptr<gui::Group> m_widgetInfoWindow;
    sf::Sprite m_visuNoRecipe;
};
