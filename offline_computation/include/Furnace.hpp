#pragma once

// A furnace: the assembling machine's craft cycle on a furnace recipe, plus energy. Fuel items add their
// energy while it is below one craft's need; each craft takes its energy when it starts.

#include "BatchMachine.hpp"
#include "SaveRead.hpp"

#include <algorithm>
#include <memory>

class FurnaceRecipe;

namespace offlineComp {

class Furnace final : public BatchMachine {
public:
    Furnace(unsigned id, nlohmann::json& entity);
    Furnace(unsigned id, nlohmann::json& entity, const EntityKind& kind);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const {
        return std::all_of(m_outputs.begin(), m_outputs.end(),
                           [](const ItemStack& stack) { return stack.getNb() == 0; });
    }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    bool changeState();
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const Furnace& other) const;

    std::shared_ptr<const FurnaceRecipe> m_recipe;
    std::uint32_t m_energy = 0;
    std::vector<ItemStack> m_outputs;

private:
    std::vector<ItemStack> m_recipeOutputs;
};

} // namespace offlineComp
