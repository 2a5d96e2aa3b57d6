/*
 * Checks how machines on a small land craft, block, change recipe and roll quality, along with a
 * balancer's hold and an outline's pulse. A test places a machine, gives it a recipe, fills its
 * slots by writing the counts or through receiveItem, advances the land with f.step and reads the
 * component back. The recipe comes before the items, because the slots are made by the recipe and
 * another recipe empties them. What a machine reports to its info window is read as text from
 * f.hooks.calls.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Systems/Processing.hpp"
#include "Systems/Update.hpp"

#include <gui/Group.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using land_support::item;
using land_support::LandFixture;

namespace {

// One iron plate becomes nbOut gears in the given number of steps. Each call makes a new record,
// so two calls with equal arguments still give different recipe pointers, which matters where
// setRecipe compares old and new.
std::shared_ptr<const Recipe> makeRecipe(std::uint32_t steps, std::uint32_t nbOut = 1) {
    return std::make_shared<Recipe>(RecipeEnum::BELT, Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt),
                                    Inventory({ItemStack(item("GEAR"), nbOut)}, std::nullopt), steps);
}

class MachineTest : public ::testing::Test {
protected:
    LandFixture f{64, 64};

    // Without a quality the machine is placed by preset. A quality is carried in the item's
    // metadata, so that case has to go through placeItem instead.
    ecs::entity assembler(sf::Vector2i tile, std::optional<QualityEnum> quality = {}) {
        if (!quality)
            return f.place(PresetEntity::BUILDING_ASS, tile);
        ItemTypeMetaData it = item("BUILDING_ASS");
        it.m_metaData.m_quality = MetaDataItem::Quality{*quality};
        return f.placeItem(it, tile);
    }
    // Looks the component up on every call, so the tests keep no reference to it while the land
    // changes.
    C_RecipeProcessing& rp(ecs::entity e) { return f.reg().get<C_RecipeProcessing>(e); }
};

TEST_F(MachineTest, AFedMachineEmitsEveryBatchLength) {
    const ecs::entity m = assembler({0, 0});
    land_support::setRecipeOf(f.reg(), m, makeRecipe(15000));
    std::vector<std::uint32_t> emissions;
    // The input is refilled before each step and the output emptied once seen, so the machine
    // neither starves nor blocks. Step 1 starts the craft and 15000 more finish it, hence 15001.
    // The next craft starts in the emitting step itself, hence 30001 and not 30002.
    for (std::uint32_t s = 1; s <= 30001; ++s) {
        rp(m).m_inputs[0].setNb(1);
        f.step();
        if (rp(m).m_outputs[0].getNb() > 0) {
            emissions.push_back(s);
            rp(m).m_outputs[0].setNb(0);
        }
    }
    EXPECT_EQ(emissions, (std::vector<std::uint32_t>{15001, 30001}));
    const ecs::entity bronze = assembler({10, 0}, QualityEnum::BRONZE);
    land_support::setRecipeOf(f.reg(), bronze, makeRecipe(15000));
    // Quality shortens the craft as soon as the recipe is set, before any step: 15000 / 1.1 =
    // 13636.4, held as the whole number 13636.
    EXPECT_EQ(rp(bronze).m_nbFrameLeft, 13636u);
}

TEST_F(MachineTest, ABlockedMachineWaitsAtZeroAndEmitsWhenEmptied) {
    const ecs::entity m = assembler({0, 0});
    land_support::setRecipeOf(f.reg(), m, makeRecipe(10, 2));
    rp(m).m_widgetInfoWindow = gui::Group::create();
    rp(m).m_inputs[0].setNb(1);
    f.step();
    EXPECT_TRUE(rp(m).m_producing);
    EXPECT_TRUE(f.reg().get<C_Sprite>(m).m_animation);
    // One step started the craft, these ten finish it, and both gears land in the output slot.
    f.step(10);
    EXPECT_EQ(rp(m).m_outputs[0].getNb(), 2u);
    rp(m).m_inputs[0].setNb(1);
    // The gears of the first craft are still in the slot. One step starts the second craft and ten
    // count it down to zero, where it waits for room and the animation stops.
    f.step(11);
    EXPECT_EQ(rp(m).m_nbFrameLeft, 0u);
    EXPECT_FALSE(f.reg().get<C_Sprite>(m).m_animation);
    f.hooks.calls.clear();
    f.step();
    // Comparing the whole list means a blocked step reports once and nothing else: a full bar, 10
    // of 10, in opaque red.
    EXPECT_EQ(f.hooks.calls, std::vector<std::string>{"pb 10/10 255,0,0,255"});
    // The inserter takes the two products; the machine emits in that same step.
    const ecs::entity chest = f.place(PresetEntity::CHEST, {20, 20});
    (void)chest;
    auto& hooks = f.land.getInfoWindowHooks();
    ASSERT_TRUE(Systems::Processing::giveItem(rp(m), std::nullopt, hooks));
    EXPECT_EQ(rp(m).m_outputs[0].getNb(), 1u);
    ASSERT_TRUE(Systems::Processing::giveItem(rp(m), std::nullopt, hooks));
    f.step();
    EXPECT_EQ(rp(m).m_outputs[0].getNb(), 2u);
    // The emission also reloads the counter to the recipe's full length, ready for the next craft.
    EXPECT_EQ(rp(m).m_nbFrameLeft, 10u);
}

TEST_F(MachineTest, AFurnaceWithExactlyTheEnergyStarts) {
    const ecs::entity furnace = f.place(PresetEntity::FURNACE, {0, 0});
    auto recipe = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON);
    land_support::setRecipeOf(f.reg(), furnace, recipe);
    auto& c = f.reg().get<C_Furnace>(furnace);
    auto& hooks = f.land.getInfoWindowHooks();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Systems::Processing::receiveItem(c, item("IRON_ORE"), hooks));
    // Five ores fill the slot for this recipe, so the sixth is refused.
    EXPECT_FALSE(Systems::Processing::receiveItem(c, item("IRON_ORE"), hooks));
    EXPECT_TRUE(Systems::Processing::receiveItem(c, item("COAL"), hooks));
    // One coal brings exactly the energy of one craft, and with that reached a second is refused.
    // This sets up the boundary case: a start test asking for more than the needed energy would
    // leave the furnace idle forever.
    EXPECT_EQ(c.m_energy, recipe->getConsumedEnergy());
    EXPECT_FALSE(Systems::Processing::receiveItem(c, item("COAL"), hooks));
    // Attached after the feeding, right before the step whose first report is checked.
    c.m_widgetInfoWindow = gui::Group::create();
    f.step();
    EXPECT_TRUE(c.m_producing);
    // The energy is taken when the craft starts, not when it ends.
    EXPECT_EQ(c.m_energy, 0u);
    EXPECT_EQ(f.hooks.calls.front(), "energy 0/" + std::to_string(recipe->getConsumedEnergy()));
    // A furnace that was given no recipe does not take fuel either.
    const ecs::entity none = f.place(PresetEntity::FURNACE, {20, 0});
    EXPECT_FALSE(Systems::Processing::receiveItem(f.reg().get<C_Furnace>(none), item("COAL"), hooks));
}

TEST_F(MachineTest, ARecipeChangeEmptiesTheSlotsAndTheSameRecipeChangesNothing) {
    const ecs::entity m = assembler({0, 0});
    C_Sprite& sprite = f.reg().get<C_Sprite>(m);
    const auto gears = makeRecipe(10, 2);
    Systems::setRecipe(rp(m), sprite, gears, 1.f);
    rp(m).m_inputs[0].setNb(1);
    f.step(3);
    ASSERT_TRUE(rp(m).m_producing);
    ASSERT_TRUE(sprite.m_animation);
    const std::uint32_t left = rp(m).m_nbFrameLeft;
    // The same record: the craft goes on.
    Systems::setRecipe(rp(m), sprite, gears, 2.f);
    EXPECT_TRUE(rp(m).m_producing);
    // The speed of 2 is ignored too. Applied to this recipe it would have set the counter to 10 /
    // 2 = 5.
    EXPECT_EQ(rp(m).m_nbFrameLeft, left);
    // Another: empty slots of its own, the first craft at the given speed.
    const auto slow = makeRecipe(100);
    Systems::setRecipe(rp(m), sprite, slow, 2.f);
    EXPECT_FALSE(rp(m).m_producing);
    EXPECT_EQ(rp(m).m_recipe, slow);
    // 100 steps at speed 2 make 50.
    EXPECT_EQ(rp(m).m_nbFrameLeft, 50u);
    ASSERT_EQ(rp(m).m_inputs.size(), 1u);
    EXPECT_EQ(rp(m).m_inputs[0].getNb(), 0u);
    ASSERT_EQ(rp(m).m_outputs.size(), 1u);
    EXPECT_EQ(rp(m).m_outputs[0].getNb(), 0u);
    // None: no slots, the animation stopped, the step count kept.
    sprite.m_animation.reset();
    Systems::setRecipe(rp(m), sprite, gears, 1.f);
    rp(m).m_inputs[0].setNb(1);
    f.step(2);
    // The animation was cleared by hand above, so this one can only come from the new craft.
    ASSERT_TRUE(sprite.m_animation);
    const std::uint32_t kept = rp(m).m_nbFrameLeft;
    // The null pointer is typed because setRecipe is used here with both Recipe and QualityRecipe;
    // the type tells which kind is being cleared.
    Systems::setRecipe(rp(m), sprite, std::shared_ptr<const Recipe>(), 1.f);
    EXPECT_EQ(rp(m).m_recipe, nullptr);
    EXPECT_TRUE(rp(m).m_inputs.empty());
    EXPECT_TRUE(rp(m).m_outputs.empty());
    EXPECT_FALSE(rp(m).m_producing);
    EXPECT_FALSE(sprite.m_animation);
    EXPECT_EQ(rp(m).m_nbFrameLeft, kept);

    // A quality improver also drops the item it was improving and its product.
    const ecs::entity qi = f.place(PresetEntity::QUALITY_IMPROVER, {10, 10});
    auto& c = f.reg().get<C_QualityImprover>(qi);
    land_support::setRecipeOf(f.reg(), qi, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    const ItemTypeMetaData toImprove(c.m_recipe->getItToImprove());
    // Filled by hand to look like a machine in the middle of its work, with a finished product
    // still waiting.
    c.m_inputToImprove = ItemStack(toImprove, 1);
    c.m_saveItmdToImprove = toImprove;
    c.m_output = ItemStack(toImprove, 1);
    Systems::setRecipe(c, f.reg().get<C_Sprite>(qi), std::shared_ptr<const QualityRecipe>(), 1.f);
    EXPECT_FALSE(c.m_inputToImprove);
    EXPECT_FALSE(c.m_saveItmdToImprove);
    EXPECT_FALSE(c.m_output);
    EXPECT_TRUE(c.m_inputs.empty());
}

TEST_F(MachineTest, QualityRollsFollowTheThresholds) {
    const ecs::entity qi = f.place(PresetEntity::QUALITY_IMPROVER, {0, 0});
    auto& c = f.reg().get<C_QualityImprover>(qi);
    // Each r falls inside one band of the roll, away from its limits. The last case starts from
    // gold and draws a value that improves nothing: the item keeps the quality it had.
    const struct {
        double r;
        std::optional<QualityEnum> in;
        std::optional<QualityEnum> out;
    } cases[] = {
        {0.04, {}, QualityEnum::GOLD},
        {0.15, {}, QualityEnum::SILVER},
        {0.45, {}, QualityEnum::BRONZE},
        {0.6, {}, std::nullopt},
        {0.99, QualityEnum::GOLD, QualityEnum::GOLD},
    };
    land_support::setRecipeOf(f.reg(), qi, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    for (const auto& k : cases) {
        c.m_output.reset();
        c.m_producing = true;
        // With one step left and the craft marked as running, the next step finishes it and rolls.
        // The output was emptied first, since the previous case left its product there.
        c.m_nbFrameLeft = 1;
        ItemTypeMetaData toImprove(c.m_recipe->getItToImprove());
        if (k.in)
            toImprove.m_metaData.m_quality = MetaDataItem::Quality{*k.in};
        c.m_saveItmdToImprove = toImprove;
        // A generator seeded {x, 0} gives x first.
        const auto x = static_cast<std::uint64_t>(std::ldexp(k.r, 64));
        // Seeded right before the step, so the roll is the generator's first draw. For r = 0.6, x
        // is 0.6 times 2^64, and the next check confirms that it maps back to r. An r of 1 would
        // not fit in 64 bits.
        f.land.getRandomGen().seed({x, 0});
        ASSERT_DOUBLE_EQ(uniformRealFromBits(x), k.r);
        f.step();
        ASSERT_TRUE(c.m_output);
        const auto& q = c.m_output->getITMD().m_metaData.m_quality;
        EXPECT_EQ(q ? std::optional(q->quality) : std::nullopt, k.out) << k.r;
    }
}

TEST_F(MachineTest, APreviewMachineIsNeverStepped) {
    const ecs::entity m = f.land.createEntity(PresetEntity::BUILDING_ASS);
    f.prepare(m, {0, 0}, Orientation::S_N);
    f.reg().emplace<C_Preview>(m);
    land_support::setRecipeOf(f.reg(), m, makeRecipe(10));
    rp(m).m_inputs[0].setNb(1);
    // A placed machine with its input filled starts in the first step, so five are enough to show
    // that this one is skipped.
    f.step(5);
    EXPECT_FALSE(rp(m).m_producing);
    EXPECT_EQ(rp(m).m_inputs[0].getNb(), 1u);
    EXPECT_FALSE(f.reg().get<C_Sprite>(m).m_animation);
}

TEST_F(MachineTest, BalancerRingShowsTheHoldLeft) {
    const ecs::entity b = f.place(PresetEntity::BALANCER, {0, 0});
    auto& c = f.reg().get<C_Balancer>(b);
    const std::uint32_t hold = c.m_CDFrameNewItem;
    f.step(3);
    // The hold does not run down while the balancer is empty.
    EXPECT_EQ(c.m_nbFrameLeftNewItem, hold);
    auto& hooks = f.land.getInfoWindowHooks();
    ASSERT_TRUE(Systems::Processing::receiveItem(c, item("GEAR"), hooks));
    EXPECT_FALSE(Systems::Processing::receiveItem(c, item("GEAR"), hooks));
    f.step();
    EXPECT_FLOAT_EQ(c.m_circleProgressBar.getProgress(), static_cast<float>(hold - 1) / static_cast<float>(hold));
    EXPECT_FALSE(Systems::Processing::giveItem(c, std::nullopt, hooks));
    // One step has already passed since the item came in, so this completes the hold exactly.
    // Until then giveItem refuses, and giving the item reloads the counter at once.
    f.step(hold - 1);
    EXPECT_FLOAT_EQ(c.m_circleProgressBar.getProgress(), 0.f);
    EXPECT_EQ(Systems::Processing::giveItem(c, std::nullopt, hooks), item("GEAR"));
    EXPECT_EQ(c.m_nbFrameLeftNewItem, hold);
}

TEST_F(MachineTest, AHighlightedOutlinePulses) {
    C_Outline outline{true, {Line({0, 0}, {10, 0}, Line::Tip::Rect, 5.f, sf::Color::Blue)}};
    Systems::Update::updateRPS(outline, sf::Time::Zero);
    // The thickness follows from the clock alone; the 5 given above is overwritten. The values
    // agree with 8 + 4 sin(4t): 8 at zero, and 12 at pi / 8, where the sine is 1.
    EXPECT_FLOAT_EQ(outline.m_lines[0].getThickness(), 8.f);
    EXPECT_EQ(outline.m_lines[0].getFillColor().a, 127);
    Systems::Update::updateRPS(outline, sf::seconds(std::numbers::pi_v<float> / 8.f));
    EXPECT_NEAR(outline.m_lines[0].getThickness(), 12.f, 1e-4f);
    // pi / 8 s on the microsecond grid of sf::Time: the truncated alpha is one below opaque.
    EXPECT_GE(outline.m_lines[0].getFillColor().a, 254);
}

TEST_F(MachineTest, MergedRecipeStacksAndFilters) {
    const ecs::entity m = assembler({0, 0});
    land_support::setRecipeOf(f.reg(), m, makeRecipe(10, 1));
    auto& hooks = f.land.getInfoWindowHooks();
    EXPECT_TRUE(Systems::Processing::receiveItem(rp(m), item("IRON_PLATE"), hooks));
    // The recipe needs one plate and the slot takes no second one. Coal is refused because it is
    // not an ingredient.
    EXPECT_FALSE(Systems::Processing::receiveItem(rp(m), item("IRON_PLATE"), hooks));
    EXPECT_FALSE(Systems::Processing::receiveItem(rp(m), item("COAL"), hooks));
    EXPECT_EQ(Systems::Processing::getPossibleITMDOutput(f.reg(), m), std::vector<ItemTypeMetaData>{item("GEAR")});
    const ecs::entity qi = f.place(PresetEntity::QUALITY_IMPROVER, {20, 0});
    EXPECT_TRUE(Systems::Processing::getPossibleITMDOutput(f.reg(), qi).empty());
}

} // namespace
