/*
 * Checks which encyclopedia page build mode opens: a chosen item wins over the selection, a single
 * selected building gives its own page, and none or several give the empty route.
 */
#include "land/LandFixture.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Systems/BuildModeEncyclopedia.hpp"

#include <gtest/gtest.h>

using land_support::item;
using land_support::LandFixture;

namespace {

TEST(BuildModeEncyclopedia, TheChosenItemThenTheOneSelectedBuildingThenTheFirstPage) {
    LandFixture f(16, 16);
    const Encyclopedia::Route chestItem = Encyclopedia::getRouteFor(ItemStack(item("CHEST"), 1));
    const Encyclopedia::Route belt = Encyclopedia::getRouteFor(ItemStack(item("BELT"), 1));
    const ecs::entity fromItem = f.placeItem(item("CHEST"), {2, 2});
    const ecs::entity fromKind = f.place(PresetEntity::CHEST, {4, 4});

    // The stack's count plays no part: 7 belts lead to the same page as 1.
    EXPECT_EQ(Systems::buildModeEncyclopediaRoute(ItemStack(item("BELT"), 7), f.reg(), {fromItem}), belt);
    EXPECT_EQ(Systems::buildModeEncyclopediaRoute(std::nullopt, f.reg(), {fromItem}), chestItem);
    const Encyclopedia::Route chestKind =
        Encyclopedia::getRouteFor(DataLoader::getPresetEntityType(PresetEntity::CHEST));
    // The two chests must lead to different pages, or the checks could not tell them apart.
    ASSERT_NE(chestKind, chestItem);
    EXPECT_EQ(Systems::buildModeEncyclopediaRoute(std::nullopt, f.reg(), {fromKind}), chestKind);
    EXPECT_TRUE(Systems::buildModeEncyclopediaRoute(std::nullopt, f.reg(), {fromItem, fromKind}).empty());
    EXPECT_TRUE(Systems::buildModeEncyclopediaRoute(std::nullopt, f.reg(), {}).empty());
}

} // namespace
