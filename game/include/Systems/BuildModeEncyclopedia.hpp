#pragma once

// The page build mode's encyclopedia button opens: the chosen item's; else, with exactly one built entity
// selected, the page of the item it was built from or of its kind; else the first page.

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Item/ItemStack.hpp"

#include <ecs/registry.hpp>

#include <optional>
#include <vector>

namespace Systems {

Encyclopedia::Route buildModeEncyclopediaRoute(const std::optional<ItemStack>& chosen, const ecs::registry& reg,
                                               const std::vector<ecs::entity>& selected);

} // namespace Systems
