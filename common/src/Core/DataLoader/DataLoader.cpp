#include "Core/DataLoader/DataLoader.hpp"

#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <unordered_map>

namespace {

// Display rank of the nine item categories.
const std::unordered_map<std::string, unsigned int> mapOrderCate{
    {"Raw materials", 0}, {"Industry", 1}, {"Logistics", 2}, {"Buildings", 3}, {"Vehicles", 4},
    {"Clothes", 5},       {"Farming", 6},  {"Skins", 7},     {"Dyes", 8},
};

} // namespace

bool CustomComparatorCategories::operator()(const std::string& a, const std::string& b) const {
    return mapOrderCate.at(a) < mapOrderCate.at(b);
}

bool DataLoader::m_loaded = false;
DataLoader::MapCategorie DataLoader::m_mapCategorie;
DataLoader::MapItemType DataLoader::m_mapItemType;

void DataLoader::clear() {
    m_loaded = false;
    m_mapItemType.clear();
    m_mapCategorie.clear();
}

void DataLoader::loadAll(const nlohmann::json& jsonItems) {
    if (m_loaded)
        return;
    // A failed load may have left part of the catalogue behind; never mix it with a new one.
    clear();
    loadAllItemType(jsonItems);
    m_loaded = true;
}

void DataLoader::loadAllItemType(const nlohmann::json& jsonItems) {
    const auto funcAddItemType = [](const std::string& typeEnum, std::uint32_t indexTexture, std::uint32_t maxStack,
                                    const std::string& idCate,
                                    std::optional<float> energy) -> std::shared_ptr<ItemType> {
        // The map compares only when it holds something, so check the name itself too.
        (void)mapOrderCate.at(idCate);
        auto cateIt = m_mapCategorie.find(idCate);
        if (cateIt == m_mapCategorie.end())
            cateIt = m_mapCategorie.emplace(idCate, std::make_shared<CategorieType>(idCate)).first;
        auto itemType = std::make_shared<ItemType>(typeEnum, indexTexture, maxStack, cateIt->second, energy);
        cateIt->second->addChildItemType(itemType);
        m_mapItemType[typeEnum] = itemType;
        return itemType;
    };

    const auto& itemTypes = jsonItems.at("item_types");
    if (!itemTypes.is_array())
        throw nlohmann::json::type_error::create(
            302, "\"item_types\" must be an array, not " + std::string(itemTypes.type_name()), &itemTypes);
    for (const auto& element : itemTypes) {
        std::optional<float> energy;
        if (element.contains("energy"))
            energy = element.at("energy").get<float>();
        const auto& categorie = element.at("categorie").get_ref<const std::string&>();
        const auto& maxStackNode = element.at("max_stack");
        const std::uint32_t maxStack = readCountU32(maxStackNode, "max_stack");
        // A stack that holds nothing would make inventories open empty stacks without end.
        if (maxStack == 0)
            throw nlohmann::json::type_error::create(302, "\"max_stack\" must be at least 1", &maxStackNode);
        const std::uint32_t indexTexture = readCountU32(element.at("index_texture"), "index_texture");
        const auto& typeEnum = element.at("item_enum").get_ref<const std::string&>();
        if (m_mapItemType.contains(typeEnum))
            throw std::invalid_argument("Item id listed twice in the item list: " + typeEnum);
        funcAddItemType(typeEnum, indexTexture, maxStack, categorie, energy);
    }
}

std::shared_ptr<const ItemType> DataLoader::getItemType(const std::string& itemEnum) {
    const auto it = m_mapItemType.find(itemEnum);
    if (it == m_mapItemType.end())
        throw std::invalid_argument("Unknown item id: " + itemEnum);
    return it->second;
}

std::shared_ptr<const CategorieType> DataLoader::getCategorieType(const std::string& id) {
    if (!mapOrderCate.contains(id))
        return nullptr;
    const auto it = m_mapCategorie.find(id);
    return it == m_mapCategorie.end() ? nullptr : it->second;
}

const DataLoader::MapCategorie& DataLoader::getCategories() {
    return m_mapCategorie;
}

const DataLoader::MapItemType& DataLoader::getItemTypes() {
    return m_mapItemType;
}

std::shared_ptr<const ItemType> operator""_it(const char* typeEnum, std::size_t) {
    return DataLoader::getItemType(typeEnum);
}
