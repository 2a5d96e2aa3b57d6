#pragma once

// A quality improver: the item waiting to be improved, the one being improved and the improved one.

#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/Graphics/Sprite.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gui {
class Group;
}

struct C_QualityImprover {
    // What the step reads comes first; the sign shown without a recipe last.
    std::shared_ptr<const QualityImproverInfo> m_info;
    std::shared_ptr<const QualityRecipe> m_recipe;
    bool m_producing = false;
    std::uint32_t m_nbFrameLeft = 0;
    std::optional<ItemStack> m_inputToImprove;
    std::optional<ItemTypeMetaData> m_saveItmdToImprove;
    std::vector<ItemStack> m_inputs;
    std::optional<ItemStack> m_output;
    std::shared_ptr<gui::Group> m_widgetInfoWindow;
    sf::Sprite m_visuNoRecipe;
};
