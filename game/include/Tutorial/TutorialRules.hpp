#pragma once

// The tutorial's choices by position, apart from any widget: which highlight rules are on, which tiles of an item
// grid to highlight, which help page belongs to a position.

#include "Item/ItemStack.hpp"

#include <cstddef>
#include <vector>

struct TutorialPosition {
    std::size_t step = 0;
    std::size_t subStep = 0;
    bool operator==(const TutorialPosition&) const = default;
};

// In the order updateHelpVisu applies them.
enum class HighlightRule {
    BuildModeButton, // "selectorBuildMode" on "btnBuildMode"
    BuildableItems,  // tiles of build mode's "itemContainer"
    ChestToCloud,    // the chest's tile 0 and "selectorBtnMoveItem" on "btnChestToCloud"
    MarketButton,    // "selectorMarketPlace" on "btnMarket"
    AutomaticSale,   // "selectorAutoMarket" and "selectorAutoSale" in "marketPlace"
    ChatButton,      // "selectorChat" on "btnChat"
};

inline constexpr HighlightRule allHighlightRules[] = {
    HighlightRule::BuildModeButton, HighlightRule::BuildableItems, HighlightRule::ChestToCloud,
    HighlightRule::MarketButton,    HighlightRule::AutomaticSale,  HighlightRule::ChatButton,
};

bool isRuleOn(HighlightRule rule, bool running, TutorialPosition position);

// The displayed tiles (in display order) whose item places a kind that fits the sub-step of "Produce": a drill for
// 0, a chest for 1, any kind with an inserter record for 2; none for any other sub-step. Needs the catalogue.
std::vector<std::size_t> tilesToHighlight(const std::vector<ItemStack>& tiles, std::size_t subStep);

enum class TutorialHelpPage { None, Start, MoveItems, Sell };

TutorialHelpPage helpPageAt(TutorialPosition position);
