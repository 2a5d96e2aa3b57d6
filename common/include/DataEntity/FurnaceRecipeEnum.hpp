/*
 * Expands one list of names into the furnace recipe enumeration, its name table and its JSON
 * converters, then derives the array of all values from that table.
 */
#pragma once

#include "DataEntity/RecipeNameTable.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// clang-format off
#define QM_FURNACE_RECIPE_ENUM_LIST(X) \
    X(CHARCOAL) X(IRON) X(COPPER) X(GOLD) X(ALU) X(PLASTIC) X(RUBBER) X(GLASS) X(SILICONE) X(LITHIUM) X(STEEL)
// clang-format on

QM_RECIPE_NAMED_ENUM(FurnaceRecipeEnum, furnaceRecipeEnumNames, QM_FURNACE_RECIPE_ENUM_LIST)

static_assert(furnaceRecipeEnumNames.size() == 11);

// Keeps the table's order, CHARCOAL first and STEEL last.
inline constexpr auto allFurnaceRecipes = [] {
    std::array<FurnaceRecipeEnum, furnaceRecipeEnumNames.size()> list{};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = furnaceRecipeEnumNames[i].first;
    return list;
}();
