#include "Item/ItemStack.hpp"

#include "Item/JsonCount.hpp"

#include <nlohmann/json.hpp>

#include <utility>

ItemStack::ItemStack(std::shared_ptr<const ItemType> itemType, std::uint32_t nbItem)
    : m_itemTypeMetaData(std::move(itemType)), m_nbItem(nbItem) {}

ItemStack::ItemStack(ItemTypeMetaData itemTypeMetaData, std::uint32_t nbItem)
    : m_itemTypeMetaData(std::move(itemTypeMetaData)), m_nbItem(nbItem) {}

ItemStack& ItemStack::makeUnsalable() {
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
