/*
 * Builds an item type from its id, texture index, maximum stack, category and optional energy.
 */
#include "Item/ItemType.hpp"

#include <utility>

ItemType::ItemType(std::string typeEnum, std::uint32_t indexTexture, std::uint32_t maxStack,
                   std::shared_ptr<const CategorieType> cate, std::optional<float> energy)
    : m_typeEnum(std::move(typeEnum)), m_indexTexture(indexTexture), m_maxStack(maxStack), m_energy(energy),
      m_categorie(cate) {}
