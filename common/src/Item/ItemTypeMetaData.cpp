/*
 * Joins a shared item type with the metadata of one item and converts both to and from JSON.
 * Writing stores the type's id; reading looks that id up through DataLoader, so the item types
 * must be available there beforehand.
 */
#include "Item/ItemTypeMetaData.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemType.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

ItemTypeMetaData::ItemTypeMetaData(std::shared_ptr<const ItemType> itemType) : m_itemType(std::move(itemType)) {}

ItemTypeMetaData::ItemTypeMetaData(std::shared_ptr<const ItemType> itemType, MetaDataItem metaData)
    : m_metaData(std::move(metaData)), m_itemType(std::move(itemType)) {}

void ItemTypeMetaData::setIT(std::shared_ptr<const ItemType> itemType) {
    m_itemType = std::move(itemType);
}

void to_json(nlohmann::json& j, const ItemTypeMetaData& itmd) {
    // The type must be set: its id is read through the pointer without a null check.
    j = nlohmann::json{{"item_enum", itmd.getIT()->getTypeEnum()}, {"meta_data", itmd.m_metaData}};
}

void from_json(const nlohmann::json& j, ItemTypeMetaData& itmd) {
    // get_ref throws a JSON type error when the id is not a text.
    const auto& id = j.at("item_enum").get_ref<const std::string&>();
    std::shared_ptr<const ItemType> itemType;
    try {
        itemType = DataLoader::getItemType(id);
    } catch (const std::invalid_argument& e) {
        // Callers treat every JSON error as a malformed item, so an unknown id must look like one.
        throw nlohmann::json::out_of_range::create(403, e.what(), &j);
    }
    MetaDataItem metaData;
    from_json(j.at("meta_data"), metaData);
    // Assigned last, so a failure above leaves itmd unchanged.
    itmd = ItemTypeMetaData(std::move(itemType), std::move(metaData));
}
