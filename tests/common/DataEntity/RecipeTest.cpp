/*
 * Covers recipe durations, the inventories a recipe holds, and the random roll that improves an
 * item's quality. A duration is the base frame count divided by a speed factor and truncated. A
 * roll picks the row of the item's present quality, then the first cumulative threshold, scaled by
 * the chance, that reaches the draw. The draw can be passed in directly, which lets the edges be
 * tested exactly, or taken from a generator whose state can be saved and restored.
 */
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <algorithm>
#include <vector>

namespace {

// Each call makes a distinct type with its own category, so two calls with the same id give
// different pointers. Tests that compare types must keep the pointer they passed in.
std::shared_ptr<const ItemType> makeItemType(const std::string& id, std::uint32_t maxStack = 100) {
    auto cate = std::make_shared<const CategorieType>("Industry");
    return std::make_shared<const ItemType>(id, 0, maxStack, cate, std::nullopt);
}

using Q = std::optional<QualityEnum>;
constexpr Q none = std::nullopt;

} // namespace

TEST(AbstractRecipe, NbFrameDividesInSinglePrecisionAndTruncates) {
    struct Case {
        unsigned int nbFrame;
        float factor;
        unsigned int expected;
    };
    // The quotient is cut, not rounded: 20000 / 1.1 = 18181.8 gives 18181, and 7 / 2 = 3.5 gives
    // 3.
    for (const Case& c : {Case{20000, 1.1f, 18181}, Case{20000, 1.5f, 13333}, Case{15000, 1.0f, 15000},
                          Case{15000, 1.1f, 13636}, Case{15000, 1.25f, 12000}, Case{15000, 2.0f, 7500},
                          Case{3240000, 1.0f, 3240000}, Case{1080000, 1.1f, 981818}, Case{7, 2.0f, 3}}) {
        const Recipe recipe(RecipeEnum::BELT, Inventory(), Inventory(), c.nbFrame);
        EXPECT_EQ(recipe.getNbFrame(c.factor), c.expected) << c.nbFrame << " / " << c.factor;
    }
}

// A float holds whole numbers exactly up to 16777216, and the longest duration here is 3240000, so
// passing through single precision loses nothing at factor 1.
TEST(AbstractRecipe, NbFrameAtSpeedOneIsExactForEveryTableDuration) {
    for (unsigned int nbFrame :
         {15000u, 20000u, 30000u, 45000u, 90000u, 180000u, 540000u, 720000u, 900000u, 1080000u, 1620000u, 3240000u}) {
        const Recipe recipe(RecipeEnum::BELT, Inventory(), Inventory(), nbFrame);
        EXPECT_EQ(recipe.getNbFrame(1.0f), nbFrame);
    }
}

TEST(AbstractRecipe, KeepsItsOwnCopiesOfTheInventories) {
    const auto gear = makeItemType("GEAR");
    Inventory inputs;
    // With a stack limit of 100, the 150 gears are held as two stacks, the second of 50.
    inputs.addItem(ItemStack(gear, 150));
    const FurnaceRecipe recipe(FurnaceRecipeEnum::STEEL, inputs, Inventory(), 45000, 300);
    // Added after the recipe was built. A recipe that referred to the caller's inventory would see
    // these ten as well.
    inputs.addItem(ItemStack(gear, 10));
    ASSERT_EQ(recipe.getInputs().getItemsWithConstraint().size(), 2u);
    EXPECT_EQ(recipe.getInputs().getItemsWithConstraint()[1].getNb(), 50u);
    EXPECT_EQ(recipe.getConsumedEnergy(), 300u);
    EXPECT_EQ(recipe.getTypeEnum(), FurnaceRecipeEnum::STEEL);
}

TEST(QualityRecipe, HasNoOutputsWhateverItsInputs) {
    const auto drill = makeItemType("MINERAL_DRILL");
    Inventory inputs;
    inputs.addItem(ItemStack(makeItemType("DIAMOND"), 20));
    const QualityRecipe recipe(QualityRecipeEnum::MINERAL_DRILL, drill, inputs, 180000);
    EXPECT_TRUE(recipe.getOutputs().getItemsWithConstraint().empty());
    // Compares pointers, so the recipe must hand back the very item type it was given.
    EXPECT_EQ(recipe.getItToImprove(), drill);
    EXPECT_EQ(recipe.getInputs().getItemsWithConstraint().size(), 1u);
}

// Columns run from gold down to no quality, and rows from no quality up to gold. Each row is
// cumulative, so it must not decrease, and its final 1 guarantees that a draw below 1 finds a
// column at chance 1. A 1 in column 1 of the silver row makes silver the worst result there; in
// the gold row column 0 plays that part.
TEST(QualityRecipe, ThresholdRowsNeverLowerAQuality) {
    for (const auto& row : QualityRecipe::improvementProbs) {
        EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
        EXPECT_EQ(row.back(), 1.0f);
    }
    // Row r may only give results at or above its own quality: columns below it must already be 1.
    EXPECT_EQ(QualityRecipe::improvementProbs[2][1], 1.0f);
    EXPECT_EQ(QualityRecipe::improvementProbs[3][0], 1.0f);
}

TEST(QualityRecipe, RollGivesTheFirstThresholdAtOrAboveTheDraw) {
    struct Case {
        Q before;
        float chance;
        double r;
        Q after;
    };
    using enum QualityEnum;
    // The chance multiplies the thresholds. From silver the gold threshold 0.5 becomes 0.5 * 1.5 =
    // 0.75, so a draw of 0.74 gives gold. From no quality at chance 2 the thresholds double: 0.1
    // still reaches gold, and bronze's 0.5 becomes 1, which covers all remaining draws.
    const std::vector<Case> cases{
        {none, 1.0f, 0.0, GOLD},
        {none, 1.0f, 0.05, GOLD}, // the threshold itself counts (0.05f widened is just
                                  // above 0.05)
        {none, 1.0f, 0.0500001, SILVER},
        {none, 1.0f, 0.2, SILVER},
        {none, 1.0f, 0.5, BRONZE},
        {none, 1.0f, 0.5000001, none},
        {none, 1.0f, 0.999999, none},
        {none, 2.0f, 0.1, GOLD},
        {none, 2.0f, 0.3, SILVER},
        {none, 2.0f, 0.999999, BRONZE}, // with chance 2 an item never stays without
                                        // quality
        {BRONZE, 1.0f, 0.2, GOLD},
        {BRONZE, 1.0f, 0.4, SILVER},
        {BRONZE, 1.0f, 0.7, BRONZE},
        {SILVER, 1.0f, 0.5, GOLD},
        {SILVER, 1.0f, 0.99, SILVER},
        {SILVER, 1.5f, 0.74, GOLD},
        {GOLD, 1.0f, 0.0, GOLD},
        {GOLD, 1.0f, 0.999999, GOLD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QualityRecipe::getImprovedQuality(c.before, c.chance, c.r), c.after)
            << "row " << QualityRecipe::getImprovementRow(c.before) << " chance " << c.chance << " r " << c.r;
    }
}

TEST(QualityRecipe, SilverNeverDropsWhateverTheDraw) {
    // Steps of a thousandth from 0 to 0.999 cover both sides of the gold threshold while staying
    // below 1.
    for (int k = 0; k < 1000; ++k) {
        const double r = k / 1000.0;
        const Q after = QualityRecipe::getImprovedQuality(QualityEnum::SILVER, 1.0f, r);
        ASSERT_TRUE(after == QualityEnum::SILVER || after == QualityEnum::GOLD) << r;
    }
}

// Restoring a saved generator state must replay the same outcomes. The seed is fixed, so the check
// that all four results occur is repeatable rather than a matter of luck.
TEST(QualityRecipe, RollsFromTheGeneratorAreReproducibleFromItsState) {
    xoroshiro128plus live;
    live.seed({0x9e3779b97f4a7c15ull, 0x243f6a8885a308d3ull});
    xoroshiro128plus reloaded;
    // Copied before the first roll; taken later, the second sequence would start further along
    // than the first.
    reloaded.seed(live.getState());
    std::vector<Q> first;
    std::vector<Q> second;
    for (int k = 0; k < 200; ++k) {
        first.push_back(QualityRecipe::rollQuality(none, 1.0f, live));
        second.push_back(QualityRecipe::rollQuality(none, 1.0f, reloaded));
    }
    EXPECT_EQ(first, second);
    // All four outcomes occur over 200 rolls from no quality.
    for (const Q& q : {Q(QualityEnum::GOLD), Q(QualityEnum::SILVER), Q(QualityEnum::BRONZE), none})
        EXPECT_NE(std::find(first.begin(), first.end(), q), first.end());
    // Each roll takes exactly one output of the generator.
    xoroshiro128plus counted;
    // Starts from the same seed as live and draws 200 times directly. A roll that skipped its
    // draw, say for a certain outcome, or took two would leave live in another state.
    counted.seed({0x9e3779b97f4a7c15ull, 0x243f6a8885a308d3ull});
    for (int k = 0; k < 200; ++k)
        (void)counted();
    EXPECT_EQ(counted.getState(), live.getState());
}
