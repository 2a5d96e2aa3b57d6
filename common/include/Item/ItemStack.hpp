#pragma once

// An item and a count. Not limited by the item's maximum stack: inventories apply that limit.

#include "Item/ItemTypeMetaData.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>

class ItemStack {
public:
    // Placeholder without item type, count 0.
    ItemStack() = default;
    ItemStack(std::shared_ptr<const ItemType> itemType, std::uint32_t nbItem);
    ItemStack(ItemTypeMetaData itemTypeMetaData, std::uint32_t nbItem);

    std::uint32_t getNb() const { return m_nbItem; }
    void setNb(std::uint32_t nbItem) { m_nbItem = nbItem; }
    const std::shared_ptr<const ItemType>& getIT() const { return m_itemTypeMetaData.getIT(); }
    const ItemTypeMetaData& getITMD() const { return m_itemTypeMetaData; }
    ItemTypeMetaData& getITMD() { return m_itemTypeMetaData; }

    // Equal items; counts are ignored.
    bool isStackableWith(const ItemStack& is) const { return m_itemTypeMetaData == is.m_itemTypeMetaData; }

    ItemStack& makeUnsalable();

protected:
    ItemTypeMetaData m_itemTypeMetaData;
    std::uint32_t m_nbItem = 0;
};

// {"item_type_meta_data": ..., "nb": count}.
void to_json(nlohmann::json& j, const ItemStack& is);
void from_json(const nlohmann::json& j, ItemStack& is);
// The same for a stack as an inventory or a storage keeps it, split at its item's maximum stack: a larger count
// raises the JSON library's out-of-range error naming "nb".
ItemStack storedStackFromJson(const nlohmann::json& j);
