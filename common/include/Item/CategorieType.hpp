#pragma once

// An item category and its item types, in the order of the server's item list.

#include <memory>
#include <string>
#include <vector>

class ItemType;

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
