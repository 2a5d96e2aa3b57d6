#pragma once

// An item kind of the server's item list. Made only by the catalogue, shared read-only, compared by identity.
// A category holds its item types; an item type refers back to it without owning it, so the two are no
// ownership cycle.

#include "Item/CategorieType.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ItemType {
public:
    ItemType(std::string typeEnum, std::uint32_t indexTexture, std::uint32_t maxStack,
             std::shared_ptr<const CategorieType> cate, std::optional<float> energy);

    std::string getTypeEnum() const { return m_typeEnum; }
    std::uint32_t getIndexTexture() const { return m_indexTexture; }
    std::uint32_t getMaxStack() const { return m_maxStack; }
    std::optional<float> getEnergy() const { return m_energy; }
    bool isFuel() const { return m_energy.has_value(); }
    // Null once the catalogue that made the item type is cleared.
    std::shared_ptr<const CategorieType> getCate() const { return m_categorie.lock(); }
    // True when the item's category is that very object.
    bool is(const std::shared_ptr<const CategorieType>& cate) const { return cate && m_categorie.lock() == cate; }

private:
    std::string m_typeEnum;
    std::uint32_t m_indexTexture;
    std::uint32_t m_maxStack;
    std::optional<float> m_energy;
    std::weak_ptr<const CategorieType> m_categorie;
};
