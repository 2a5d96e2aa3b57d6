#pragma once

// A quality improver: consumes its recipe's ingredients to work on one item of the recipe's item type, and
// when the countdown ends rolls the item's new quality from the land's generator.

#include "BatchMachine.hpp"
#include "SaveRead.hpp"

#include <memory>

class QualityRecipe;
class xoroshiro128plus;

namespace offlineComp {

class QualityImprover final : public BatchMachine {
public:
    QualityImprover(unsigned id, nlohmann::json& entity);
    QualityImprover(unsigned id, nlohmann::json& entity, const EntityKind& kind);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const { return !m_output || m_output->getNb() == 0; }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    // One draw per finished improvement.
    bool changeState(xoroshiro128plus& randomGen);
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const QualityImprover& other) const;

    std::shared_ptr<const QualityRecipe> m_recipe;
    float m_factorChance = 1.0f;
    std::optional<ItemStack> m_inputToImprove;
    std::optional<ItemTypeMetaData> m_saveItmdToImprove;
    std::optional<ItemStack> m_output;
};

} // namespace offlineComp
