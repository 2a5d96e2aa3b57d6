/*
 * Picks the encyclopedia page for build mode: the chosen item comes first, then a lone valid
 * selected entity, and otherwise an empty route. For the entity, the item it was built from takes
 * precedence over its preset type.
 */
#include "Systems/BuildModeEncyclopedia.hpp"

#include "Components/C_FromPresetEntity.hpp"

namespace Systems {

Encyclopedia::Route buildModeEncyclopediaRoute(const std::optional<ItemStack>& chosen, const ecs::registry& reg,
                                               const std::vector<ecs::entity>& selected) {
    if (chosen)
        return Encyclopedia::getRouteFor(ItemStack(chosen->getITMD(), 1));
    if (selected.size() == 1 && reg.valid(selected.front())) {
        if (const auto* from = reg.try_get<C_FromPresetEntity>(selected.front())) {
            if (from->m_itmdBuiltFrom)
                return Encyclopedia::getRouteFor(ItemStack(*from->m_itmdBuiltFrom, 1));
            if (from->m_presetEntityType)
                return Encyclopedia::getRouteFor(from->m_presetEntityType);
        }
    }
    return {};
}

} // namespace Systems
