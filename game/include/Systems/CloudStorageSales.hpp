#pragma once

// What the cloud storage panel hands the market window for a selection of stacks, the slider's percentage and the
// storage's "now". Pure: no window, no request.

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/System/Time.hpp>

#include <optional>

namespace Systems::CloudStorageSales {

// The one stack offered on the public market: the selection merged into one stack, its count times percent / 100
// in single precision, truncated. Nothing when a stack is not valid now, when there are several kinds, when the
// kind is marked unsalable, or when the count comes to 0.
std::optional<ItemStack> publicMarketStack(const CloudStorage& selection, float percent, sf::Time now);

// What the automatic buyer is offered: the stacks valid now, merged, without the unsalable ones, then scaled.
Inventory autoMarketInventory(const CloudStorage& selection, float percent, sf::Time now);

} // namespace Systems::CloudStorageSales
