#pragma once

// An item type with its metadata: the unit of item identity and of stacking.

#include "Item/MetaDataItem.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>

class ItemType;

class ItemTypeMetaData {
public:
    // Placeholder without item type, assigned before use.
    ItemTypeMetaData() = default;
    explicit ItemTypeMetaData(std::shared_ptr<const ItemType> itemType);
    ItemTypeMetaData(std::shared_ptr<const ItemType> itemType, MetaDataItem metaData);

    // Same item type object and equal metadata. Inline: the offline computation compares items in its hot loop.
    bool operator==(const ItemTypeMetaData& other) const {
        return m_itemType == other.m_itemType && m_metaData == other.m_metaData;
    }

    const std::shared_ptr<const ItemType>& getIT() const { return m_itemType; }
    void setIT(std::shared_ptr<const ItemType> itemType);

    MetaDataItem m_metaData;

private:
    std::shared_ptr<const ItemType> m_itemType;
};

// {"item_enum": id, "meta_data": [...]}. Reading an id the catalogue lacks raises the JSON out-of-range error.
void to_json(nlohmann::json& j, const ItemTypeMetaData& itmd);
void from_json(const nlohmann::json& j, ItemTypeMetaData& itmd);

template <> struct std::hash<ItemTypeMetaData> { std::size_t operator()(const ItemTypeMetaData& itmd) const noexcept; };
