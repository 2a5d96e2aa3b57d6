#pragma once

// An item category and its item types, in the order of the server's item list.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ItemType;

// The nine category names, in display rank order.
inline constexpr std::array<std::string_view, 9> itemCategoryNames{
    "Raw materials", "Industry", "Logistics", "Buildings", "Vehicles", "Clothes", "Farming", "Skins", "Dyes"};

// The display rank of a category name; throws std::out_of_range for a name outside the nine.
unsigned int itemCategoryRank(std::string_view name);

class CategorieType {
public:
    explicit CategorieType(std::string id);

    // No duplicate check: the catalogue adds each item type once.
    void addChildItemType(std::shared_ptr<const ItemType> itemType);

    const std::vector<std::shared_ptr<const ItemType>>& getChildrenItems() const { return m_childrenItem; }
    const std::string& getId() const { return m_id; }

private:
    std::string m_id;
    std::vector<std::shared_ptr<const ItemType>> m_childrenItem;
};
