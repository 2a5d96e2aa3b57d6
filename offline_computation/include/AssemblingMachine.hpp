#pragma once

// An assembling machine: buffers one craft's inputs, crafts for the recipe's frames at the speed of its
// quality, and holds the finished batch until every item of it is taken.

#include "BatchMachine.hpp"
#include "SaveRead.hpp"

#include <algorithm>
#include <memory>

class Recipe;

namespace offlineComp {

class AssemblingMachine final : public BatchMachine {
public:
    // Resolves the machine's kind and quality from its "c_fromPresetEntity".
    AssemblingMachine(unsigned id, nlohmann::json& entity);
    AssemblingMachine(unsigned id, nlohmann::json& entity, const EntityKind& kind);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const {
        return std::all_of(m_itemOutputs.begin(), m_itemOutputs.end(),
                           [](const ItemStack& stack) { return stack.getNb() == 0; });
    }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    // Finishes a craft whose batch was all taken, then starts the next; true when anything changed.
    bool changeState();
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const AssemblingMachine& other) const;

    std::shared_ptr<const Recipe> m_recipe;
    // One stack per distinct recipe output: finished items not yet taken.
    std::vector<ItemStack> m_itemOutputs;

private:
    std::vector<ItemStack> m_recipeOutputs;
};

} // namespace offlineComp
