#include "Item/CategorieType.hpp"

#include <utility>

CategorieType::CategorieType(std::string id) : m_id(std::move(id)) {}

void CategorieType::addChildItemType(std::shared_ptr<const ItemType> itemType) {
    m_childrenItem.push_back(std::move(itemType));
}
