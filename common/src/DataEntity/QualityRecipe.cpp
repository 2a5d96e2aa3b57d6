/*
 * Turns one random draw into the quality an item ends up with. The current quality picks a row of
 * probabilities, a chance factor scales that row, and the draw is compared with it from the best
 * result down.
 */
#include "DataEntity/QualityRecipe.hpp"

#include <utility>

QualityRecipe::QualityRecipe(QualityRecipeEnum typeEnum, std::shared_ptr<const ItemType> itToImprove,
                             const Inventory& inputs, unsigned int nbFrame)
    : AbstractRecipe(inputs, Inventory(), nbFrame), m_itToImprove(std::move(itToImprove)), m_typeEnum(typeEnum) {}

std::size_t QualityRecipe::getImprovementRow(std::optional<QualityEnum> quality) {
    // Row 0 is for an item without quality, so enum values are shifted up by one: value 0 reads
    // row 1.
    return quality ? static_cast<std::size_t>(*quality) + 1 : 0;
}

std::optional<QualityEnum> QualityRecipe::getImprovedQuality(std::optional<QualityEnum> quality, float factorChance,
                                                             double r) {
    static constexpr std::array<QualityEnum, 3> results{QualityEnum::GOLD, QualityEnum::SILVER, QualityEnum::BRONZE};
    const auto& row = improvementProbs[getImprovementRow(quality)];
    // The first threshold reached wins, so the order matters. If a scaled row were 0.1, 0.3, 0.6,
    // a draw of 0.2 would miss gold and give silver.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const float threshold = factorChance * row[i];
        if (static_cast<double>(threshold) >= r)
            return results[i];
    }
    // A draw above every threshold leaves the quality as it was, none included.
    return quality;
}

double QualityRecipe::drawRoll(xoroshiro128plus& generator) {
    return drawUniformReal(generator);
}

std::optional<QualityEnum> QualityRecipe::rollQuality(std::optional<QualityEnum> quality, float factorChance,
                                                      xoroshiro128plus& generator) {
    return getImprovedQuality(quality, factorChance, drawRoll(generator));
}
