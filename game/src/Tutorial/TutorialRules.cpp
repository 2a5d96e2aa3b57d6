/*
 * Maps the tutorial's position, a step and a sub-step, to what the player is shown: the highlights
 * that are on, the item tiles to mark and the help page. The functions keep no state between
 * calls; only the tile search also looks at the loaded game data.
 */
#include "Tutorial/TutorialRules.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"

bool isRuleOn(HighlightRule rule, bool running, TutorialPosition position) {
    if (!running)
        return false;
    const auto [s, k] = position;
    switch (rule) {
        case HighlightRule::BuildModeButton:
        case HighlightRule::BuildableItems:
            return s == 0;
        case HighlightRule::ChestToCloud:
            return s == 1 && k == 0;
        case HighlightRule::MarketButton:
            // Step 2 keeps the market button lit at whatever sub-step, while step 1 lights it at
            // sub-step 1 alone.
            return (s == 1 && k == 1) || s == 2;
        case HighlightRule::AutomaticSale:
            return s == 1 && k == 1;
        case HighlightRule::ChatButton:
            return s == 3 && k == 0;
    }
    return false;
}

namespace {

// Sub-steps 0, 1 and 2 accept a drill, a chest and an inserter; a later one accepts nothing, so no
// tile is marked.
bool fits(const PresetEntityType& type, std::size_t subStep) {
    switch (subStep) {
        case 0: {
            const PresetEntity kind = type.getPresetEntity();
            return kind == PresetEntity::MINERAL_DRILL || kind == PresetEntity::TERRAIN_DRILL ||
                   kind == PresetEntity::VEGETAL_DRILL;
        }
        case 1:
            return type.getPresetEntity() == PresetEntity::CHEST;
        case 2:
            return type.getInserterInfo() != nullptr;
        default:
            return false;
    }
}

} // namespace

std::vector<std::size_t> tilesToHighlight(const std::vector<ItemStack>& tiles, std::size_t subStep) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Items without a preset entity type are passed over. With a drill, such an item and
        // another drill, sub-step 0 gives {0, 2}.
        const auto type = DataLoader::tryGetPresetEntityTypeFromItemType(tiles[i].getIT());
        if (type && fits(*type, subStep))
            indices.push_back(i);
    }
    return indices;
}

TutorialHelpPage helpPageAt(TutorialPosition position) {
    if (position == TutorialPosition{0, 0})
        return TutorialHelpPage::Start;
    if (position == TutorialPosition{1, 0})
        return TutorialHelpPage::MoveItems;
    if (position == TutorialPosition{1, 1})
        return TutorialHelpPage::Sell;
    return TutorialHelpPage::None;
}
