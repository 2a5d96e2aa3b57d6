/*
 * Pairs a typed item with a count and converts the pair to and from JSON. Plain reading accepts a
 * count above the item's maximum stack, which Inventory's reader relies on to split it;
 * storedStackFromJson adds that check for a single stack.
 */
#include "Item/ItemStack.hpp"

#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

ItemStack::ItemStack(std::shared_ptr<const ItemType> itemType, std::uint32_t nbItem)
    : m_itemTypeMetaData(std::move(itemType)), m_nbItem(nbItem) {}

ItemStack::ItemStack(ItemTypeMetaData itemTypeMetaData, std::uint32_t nbItem)
    : m_itemTypeMetaData(std::move(itemTypeMetaData)), m_nbItem(nbItem) {}

ItemStack& ItemStack::makeUnsalable() {
    // Sets the mark on this stack's own metadata and returns the stack for chaining.
    m_itemTypeMetaData.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    return *this;
}

void to_json(nlohmann::json& j, const ItemStack& is) {
    j = nlohmann::json{{"nb", is.getNb()}, {"item_type_meta_data", is.getITMD()}};
}

void from_json(const nlohmann::json& j, ItemStack& is) {
    const std::uint32_t nb = readCountU32(j.at("nb"), "nb");
    is = ItemStack(j.at("item_type_meta_data").get<ItemTypeMetaData>(), nb);
}

ItemStack storedStackFromJson(const nlohmann::json& j) {
    ItemStack is = j.get<ItemStack>();
    // A stack without a type gets a maximum of 0, so it passes only when its count is 0. With a
    // maximum of 50, a count of 60 throws.
    const std::uint32_t maxStack = is.getIT() ? is.getIT()->getMaxStack() : 0;
    if (is.getNb() > maxStack)
        throw nlohmann::json::out_of_range::create(
            406,
            "nb " + std::to_string(is.getNb()) + " is above the item's maximum stack of " + std::to_string(maxStack),
            &j);
    return is;
}
