/*
 * Turns a selection and a percentage into goods for sale: one stack for the public market, a whole
 * inventory for the automatic one.
 */
#include "Systems/CloudStorageSales.hpp"

#include "Item/ItemTypeMetaData.hpp"

namespace Systems::CloudStorageSales {

namespace {

bool salable(const ItemStack& stack) {
    return !stack.getITMD().m_metaData.m_unsalable.has_value();
}

} // namespace

std::optional<ItemStack> publicMarketStack(const CloudStorage& selection, float percent, sf::Time now) {
    if (!selection.areAllStackValid(now))
        return std::nullopt;
    const Inventory valid = selection.getValidInventory(now);
    // Emptiness is tested before the first stack is read. Testing that one for salability is
    // enough, as the others share its metadata.
    if (valid.getItemsWithConstraint().empty() || !valid.isSameItmd() || !salable(valid.getItemsWithConstraint()[0]))
        return std::nullopt;
    const std::vector<ItemStack> scaled = valid.getScaled(percent / 100.f).getItemsWithoutConstraint();
    if (scaled.empty())
        return std::nullopt;
    return scaled.front();
}

// Unsalable stacks are left out rather than refusing the sale.
Inventory autoMarketInventory(const CloudStorage& selection, float percent, sf::Time now) {
    return selection.getValidInventory(now).getFilteredKeep(salable).getScaled(percent / 100.f);
}

} // namespace Systems::CloudStorageSales
