#pragma once

#include "DataEntity/RecipeNameTable.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// Own order: the assemblers as VEH, PARTS, BUILDING; the inserter before the chest; land and sea vehicles first.
// clang-format off
#define QM_QUALITY_RECIPE_ENUM_LIST(X) \
    X(MINERAL_DRILL) X(VEGETAL_DRILL) X(TERRAIN_DRILL) X(WATER_PUMP) X(PETROL_PUMP) \
    X(VEH_ASS) X(PARTS_ASS) X(BUILDING_ASS) X(FURNACE) X(PAINTER) X(QUALITY_IMPROVER) \
    X(INSERTER) X(CHEST) X(BALANCER) X(WAREHOUSE) \
    X(FARM) X(RANCH) X(ORCHARD) X(AQUARIUM) \
    X(VAN) X(TRUCK) X(FAST_CAR) X(RAFT) X(YACHT) X(CARGO) \
    X(DRONE) X(BIPLANE) X(PLANE) X(JET)
// clang-format on

QM_RECIPE_NAMED_ENUM(QualityRecipeEnum, qualityRecipeEnumNames, QM_QUALITY_RECIPE_ENUM_LIST)

static_assert(qualityRecipeEnumNames.size() == 29);

// The encyclopedia's order: the enumeration's, with the inserter after the chest and the balancer.
inline constexpr auto allQualityRecipes = [] {
    using enum QualityRecipeEnum;
    return std::to_array(
        {MINERAL_DRILL, VEGETAL_DRILL, TERRAIN_DRILL,    WATER_PUMP, PETROL_PUMP, VEH_ASS,  PARTS_ASS, BUILDING_ASS,
         FURNACE,       PAINTER,       QUALITY_IMPROVER, CHEST,      BALANCER,    INSERTER, WAREHOUSE, FARM,
         RANCH,         ORCHARD,       AQUARIUM,         VAN,        TRUCK,       FAST_CAR, RAFT,      YACHT,
         CARGO,         DRONE,         BIPLANE,          PLANE,      JET});
}();
static_assert(allQualityRecipes.size() == 29);
