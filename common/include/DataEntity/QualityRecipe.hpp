#pragma once

// A quality-improvement recipe: consumes its inputs and raises the quality of one item of the type it
// improves by a random roll. It produces nothing else, so its outputs are always empty.

#include "DataEntity/AbstractRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <array>
#include <memory>
#include <optional>

class ItemType;

class QualityRecipe : public AbstractRecipe {
public:
    // Rows by the item's quality now (none, BRONZE, SILVER, GOLD); columns are the cumulative thresholds of
    // GOLD, SILVER, BRONZE and unchanged. No row can lower a quality.
    static constexpr std::array<std::array<float, 4>, 4> improvementProbs{{
        {0.05f, 0.2f, 0.5f, 1.0f},
        {0.2f, 0.5f, 1.0f, 1.0f},
        {0.5f, 1.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
    }};

    QualityRecipe(QualityRecipeEnum typeEnum, std::shared_ptr<const ItemType> itToImprove, const Inventory& inputs,
                  unsigned int nbFrame);

    std::shared_ptr<const ItemType> getItToImprove() const { return m_itToImprove; }
    QualityRecipeEnum getTypeEnum() const { return m_typeEnum; }

    // The row of improvementProbs for an item of that quality.
    static std::size_t getImprovementRow(std::optional<QualityEnum> quality);
    // The quality after a roll r in [0, 1) on an improver of chance factor factorChance; the first
    // threshold at or above r wins, and the last column keeps the quality the item had (possibly none).
    static std::optional<QualityEnum> getImprovedQuality(std::optional<QualityEnum> quality, float factorChance,
                                                         double r);
    // Draws r from the land's saved generator, one output per roll, so the same state gives the same
    // qualities live, after a reload and in the offline computation.
    static double drawRoll(xoroshiro128plus& generator);
    static std::optional<QualityEnum> rollQuality(std::optional<QualityEnum> quality, float factorChance,
                                                  xoroshiro128plus& generator);

private:
    std::shared_ptr<const ItemType> m_itToImprove;
    QualityRecipeEnum m_typeEnum;
};
