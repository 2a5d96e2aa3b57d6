/*
 * Ranks item categories by their position in a fixed list of names, and gathers the item types of
 * a category.
 */
#include "Item/CategorieType.hpp"

#include <stdexcept>
#include <utility>

unsigned int itemCategoryRank(std::string_view name) {
    for (unsigned int i = 0; i < itemCategoryNames.size(); ++i)
        if (itemCategoryNames[i] == name)
            return i;
    // Throwing keeps every returned rank a valid index into itemCategoryNames.
    throw std::out_of_range("unknown item category: " + std::string(name));
}

CategorieType::CategorieType(std::string id) : m_id(std::move(id)) {}

void CategorieType::addChildItemType(std::shared_ptr<const ItemType> itemType) {
    m_childrenItem.push_back(std::move(itemType));
}
