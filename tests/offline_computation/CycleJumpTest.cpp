// Whole periods jumped against the plain loop: the saves must be byte for byte the same, whatever the land.

#include "OfflineFixture.hpp"

#include "AssemblingMachine.hpp"
#include "Balancer.hpp"
#include "BeltPath.hpp"
#include "Drill.hpp"
#include "Furnace.hpp"
#include "Inserter.hpp"
#include "ItemContainer.hpp"
#include "QualityImprover.hpp"

#include "params/SeedBlocks.hpp"

#include "Utils/InputBounds.hpp"

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace offline_test;
using offlineLands::item;
using offlineLands::LandBuilder;
using offlineLands::Machine;
using offlineLands::ScenarioParams;

namespace {

class OfflineCycles : public OfflineTest {};

constexpr unsigned hour = 180000;
constexpr unsigned day = 4320000;
constexpr unsigned week = 30240000;

offlineComp::Result run(const nlohmann::json& save, unsigned frames, bool jumps) {
    offlineComp::Options options;
    options.jumpCycles = jumps;
    return offlineComp::computeWithStats(save, frames, options);
}

// The differential tests' lands and the steady ones, a case each.
std::vector<ScenarioParams> cycleLands() {
    std::vector<ScenarioParams> lands = scenarioLands();
    lands.insert(lands.end(), {{"steady_then_full"}, {"coprime"}, {"belt_loop"}, {"long_transient"}});
    return lands;
}

class ScenarioLands : public OfflineTest, public ::testing::WithParamInterface<ScenarioParams> {};

TEST_P(ScenarioLands, GiveTheSameSavesWithAndWithoutJumps) {
    const ScenarioParams& params = GetParam();
    const auto save = offlineLands::generate(params);
    for (const unsigned frames : {hour, day, week})
        EXPECT_TRUE(run(save, frames, true).save.dump() == run(save, frames, false).save.dump())
            << label(params, frames);
}

INSTANTIATE_TEST_SUITE_P(OfflineCycles, ScenarioLands, ::testing::ValuesIn(cycleLands()));

// The lands' names end the cases' CTest names, so no two lands may share one.
TEST(OfflineCyclesLands, NamesAreUnique) {
    std::set<std::string> names;
    for (const ScenarioParams& params : cycleLands())
        EXPECT_TRUE(names.insert(landName(params)).second) << landName(params);
}

// Seeds 1 to 200 in blocks of 20, which ctest runs side by side.
class RandomLands : public OfflineTest, public ::testing::WithParamInterface<params_support::SeedBlock> {};

// The plain loop on a random land costs up to half a minute a week, so fewer seeds run the longer spans.
TEST_P(RandomLands, GiveTheSameSavesWithAndWithoutJumps) {
    for (std::uint64_t seed = GetParam().first; seed <= GetParam().last; ++seed) {
        const auto save = offlineLands::generate({"random", seed});
        std::vector<unsigned> spans{hour};
        if (seed % 5 == 0)
            spans.push_back(day);
        if (seed % 40 == 0)
            spans.push_back(week);
        for (const unsigned frames : spans)
            ASSERT_TRUE(run(save, frames, true).save.dump() == run(save, frames, false).save.dump())
                << "random land seed " << seed << ", S " << frames;
    }
}

INSTANTIATE_TEST_SUITE_P(OfflineCycles, RandomLands, ::testing::ValuesIn(params_support::seedBlocks(1, 200, 20)));

// The new steady lands do jump, and every jump still lands on the plain loop's save.
TEST_F(OfflineCycles, SteadyLandsFindAndJumpTheirPeriods) {
    for (const char* name : {"never_filling", "steady_then_full", "coprime", "belt_loop", "long_transient"}) {
        const auto result = run(offlineLands::generate({name}), week, true);
        EXPECT_GT(result.stats.periodsFound, 0u) << name;
        EXPECT_GT(result.stats.periodsJumped, 0u) << name;
    }
}

// Drills fill a two-slot chest after a few hundred items while two chests hand plates round: the jump must
// stop at the frame the chest fills, whichever side of it S falls.
TEST_F(OfflineCycles, AJumpStopsWhereAChestFills) {
    LandBuilder b;
    const auto sink = b.chest({}, 2);
    b.inserter(b.drill({{"IRON_ORE", 300, 300}}), sink, 20, 20);
    b.inserter(b.drill({{"IRON_ORE", 410, 7}}), sink, 20, 20);
    const auto a = b.chest({{"IRON_PLATE", 30}});
    const auto c = b.chest({{"COPPER_PLATE", 10}});
    b.inserter(a, c, 23, 5);
    b.inserter(c, a, 31, 9);
    // The last change of the plain loop over a long span is the chest filling.
    const auto whole = run(b.save, week, false);
    const std::uint32_t full = whole.stats.lastFrameBeforeJumpToEnd;
    ASSERT_GT(full, 20000u);
    ASSERT_EQ(countInChest(whole.save, sink, "IRON_ORE"), 200u);
    for (const std::uint32_t frames : {full / 2, full - 300, full - 2, full - 1, full, full + 1, full + 2, full + 300,
                                       2 * full, static_cast<std::uint32_t>(week)}) {
        const auto jumped = run(b.save, frames, true);
        EXPECT_TRUE(jumped.save.dump() == run(b.save, frames, false).save.dump()) << "S " << frames;
        if (frames > full / 2) {
            EXPECT_GT(jumped.stats.periodsJumped, 0u) << "S " << frames;
        }
    }
}

// A chest without slot limit that drills fill for a day ends with far more stacks than one call of an inventory
// opens: the jumps take as many periods as one call holds, and the save is the plain loop's.
TEST_F(OfflineCycles, AnOpenSinkGrowsPastTheStacksOfOneCallByWholeJumps) {
    LandBuilder b;
    const auto sink = b.chest({});
    b.inserter(b.drill({{"IRON_ORE", 20, 20}}), sink, 20, 20);
    const auto plain = run(b.save, day, false);
    const auto jumped = run(b.save, day, true);
    EXPECT_TRUE(jumped.save.dump() == plain.save.dump());
    EXPECT_GT(jumped.stats.periodsJumped, 0u);
    const auto& stacks = entityOf(plain.save, sink).at("c_item_container").at("inv").at("items");
    EXPECT_GT(stacks.size(), kMaxInventoryStacks);
}

// A land whose improver draws never repeats its phase: the generator is part of it.
TEST_F(OfflineCycles, AnImproverThatDrawsIsNeverJumped) {
    LandBuilder b;
    Machine improver;
    improver.recipe = "CHEST";
    improver.inputs = {{"STEEL", 0}};
    const auto id = b.improver(improver);
    b.inserter(b.chest({{"STEEL", 2000}}), id, 20, 20);
    b.inserter(b.chest({{"CHEST", 100}}), id, 20, 20);
    b.inserter(id, b.chest({}), 20, 20);
    b.inserter(b.drill({{"IRON_ORE", 300, 300}}), b.chest({}), 20, 20);
    for (const unsigned frames : {hour, day}) {
        const auto jumped = run(b.save, frames, true);
        EXPECT_TRUE(jumped.save.dump() == run(b.save, frames, false).save.dump()) << frames;
        EXPECT_GT(jumped.stats.periodsJumped, 0u); // the drill's group
        EXPECT_EQ(jumped.stats.nbGroups, 2u);
    }
}

TEST_F(OfflineCycles, AStopFlagSetBeforeTheCallCancelsWithJumps) {
    std::atomic<bool> stop{true};
    offlineComp::Options options;
    options.stop = &stop;
    EXPECT_THROW(offlineComp::computeWithStats(offlineLands::generate({"never_filling"}), week, options),
                 offlineComp::Cancelled);
}

// Every field of every kind is seen by the phase (or, for the counts of a chest only given to, by the
// accumulators): each mutation of a loaded object must make samePhase false or the deltas non-zero.
template <typename T> void expectEveryFieldSeen(const T& loaded, const std::vector<std::function<void(T&)>>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        T changed = loaded;
        ASSERT_TRUE(changed.samePhase(loaded));
        fields[i](changed);
        offlineComp::PhaseHash a, b;
        loaded.hashPhase(a);
        changed.hashPhase(b);
        EXPECT_FALSE(changed.samePhase(loaded)) << "field " << i;
        EXPECT_NE(a.value(), b.value()) << "field " << i;
    }
}

TEST_F(OfflineCycles, EveryFieldOfEveryKindIsSeen) {
    LandBuilder b;
    const auto chestId = b.chest({{"IRON_PLATE", 5}, {"GEAR", 3}}, 4);
    const auto otherId = b.chest({});
    const auto inserterId = b.inserter(chestId, otherId, 30, 12, std::string("IRON_PLATE"), std::string("GEAR"));
    const auto balancerId = b.balancer(10, 4, std::string("GEAR"));
    const auto drillId = b.drill({{"IRON_ORE", 300, 120}, {"COAL", 200, 0}});
    const auto belts = b.beltPath(3, 150, {{10, "IRON_PLATE"}, {30, "GEAR"}});
    Machine gear;
    gear.recipe = "GEAR";
    gear.producing = true;
    gear.nbFrameLeft = 50;
    gear.inputs = {{"IRON_PLATE", 1}};
    gear.outputs = {{"GEAR", 1}};
    const auto machineId = b.assembler(gear);
    Machine iron;
    iron.recipe = "IRON";
    iron.producing = true;
    iron.nbFrameLeft = 40;
    iron.inputs = {{"IRON_ORE", 1}};
    iron.outputs = {{"IRON_PLATE", 1}};
    const auto furnaceId = b.furnace(iron, 7);
    Machine chests;
    chests.recipe = "CHEST";
    chests.producing = true;
    chests.nbFrameLeft = 30;
    chests.inputs = {{"STEEL", 3}};
    const auto improverId =
        b.improver(chests, nlohmann::json(offlineLands::stackJson("CHEST", 1)), nlohmann::json(item("CHEST")),
                   nlohmann::json(offlineLands::stackJson("CHEST", 1)));

    offlineComp::ItemContainer chest(chestId, b.entity(chestId));
    offlineComp::ItemContainer other(otherId, b.entity(otherId));
    offlineComp::Inserter inserter(inserterId, b.entity(inserterId));
    offlineComp::Inserter spare(otherId, b.entity(inserterId));
    const auto gearItem = item("GEAR");
    const auto silver = item("GEAR", QualityEnum::SILVER);

    expectEveryFieldSeen<offlineComp::ItemContainer>(
        chest,
        {[&](auto& o) { o.m_queueInputs.push_back(&spare); }, [&](auto& o) { o.m_queueOutputs.push_back(&spare); },
         [](auto& o) {
             ItemStack one(item("GEAR"), 1);
             o.m_inv.addAllYouCanOf(one);
         },
         [](auto& o) { o.m_inv.giveItem(item("GEAR")); }, [](auto& o) { o.m_inv.setMaxSlot(5); },
         [](auto& o) {
             ItemStack copper(item("COPPER_PLATE"), 1);
             o.m_inv.addAllYouCanOf(copper);
         },
         [](auto& o) { o.m_flow = offlineComp::ItemContainer::Flow::GivesOnly; }});
    // Counts of a chest only taken from are accumulators: the phase ignores them, the deltas see them.
    {
        offlineComp::ItemContainer source = chest;
        source.m_flow = offlineComp::ItemContainer::Flow::GivesOnly;
        offlineComp::ItemContainer later = source;
        later.m_inv.giveItem(item("GEAR"));
        EXPECT_TRUE(later.samePhase(source));
        EXPECT_EQ(later.periodsWithin(source), 1u); // of the 2 gears left, one must stay
        offlineComp::ItemContainer twice = later;
        twice.m_inv.giveItem(item("IRON_PLATE"));
        EXPECT_FALSE(twice.sameDeltas(later, source));
    }

    expectEveryFieldSeen<offlineComp::Inserter>(
        inserter, {[&](auto& o) { o.m_itmd_accepted = silver; }, [](auto& o) { o.m_itmd_accepted.reset(); },
                   [](auto& o) { ++o.m_nbFrameTransition; }, [](auto& o) { o.m_transmitting.reset(); },
                   [&](auto& o) { o.m_transmitting = silver; }, [](auto& o) { ++o.m_nbFrameLeft; },
                   [&](auto& o) { o.m_input = &other; }, [&](auto& o) { o.m_output = &chest; }});

    expectEveryFieldSeen<offlineComp::Balancer>(
        offlineComp::Balancer(balancerId, b.entity(balancerId)),
        {[&](auto& o) { o.m_queueInputs.push_back(&spare); }, [&](auto& o) { o.m_queueOutputs.push_back(&spare); },
         [](auto& o) { ++o.m_nbFrameTransition; }, [&](auto& o) { o.m_transmitting = silver; },
         [](auto& o) { o.m_transmitting.reset(); }, [](auto& o) { ++o.m_nbFrameLeft; }});

    expectEveryFieldSeen<offlineComp::Drill>(
        offlineComp::Drill(drillId, b.entity(drillId)),
        {[&](auto& o) { o.m_queueInputs.push_back(&spare); }, [&](auto& o) { o.m_queueOutputs.push_back(&spare); },
         [&](auto& o) { o.m_prods[1].itmd = gearItem; }, [](auto& o) { ++o.m_prods[0].CDFrame; },
         [](auto& o) { ++o.m_prods[1].nbFrameLeft; }, [](auto& o) { o.m_prods.pop_back(); }});

    auto& pathRecord = b.save["belt_paths"][0];
    expectEveryFieldSeen<offlineComp::BeltPath>(
        offlineComp::BeltPath(belts.front(), pathRecord),
        {[&](auto& o) { o.m_queueInputs.push_back(&spare); }, [&](auto& o) { o.m_queueOutputs.push_back(&spare); },
         [](auto& o) { ++o.m_nbFrameFullTransition; }, [](auto& o) { --o.m_items[0].frameToForwardItem; },
         [&](auto& o) { o.m_items[1].itmd = item("IRON_PLATE"); },
         [](auto& o) {
             o.m_items.push_back({25, item("GEAR")});
         }});

    const auto craft = [&]<typename T>(std::vector<std::function<void(T&)>> more) {
        std::vector<std::function<void(T&)>> fields{[&](T& o) { o.m_queueInputs.push_back(&spare); },
                                                    [&](T& o) { o.m_queueOutputs.push_back(&spare); },
                                                    [](T& o) { ++o.m_nbFrameProduction; },
                                                    [](T& o) { o.m_producing = !o.m_producing; },
                                                    [](T& o) { ++o.m_nbFrameLeft; },
                                                    [](T& o) { o.m_countdownJustEnded = !o.m_countdownJustEnded; },
                                                    [](T& o) { o.m_inputs[0].setNb(o.m_inputs[0].getNb() + 1); },
                                                    [](T& o) { o.m_recipe.reset(); }};
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    };
    expectEveryFieldSeen<offlineComp::AssemblingMachine>(offlineComp::AssemblingMachine(machineId, b.entity(machineId)),
                                                         craft.operator()<offlineComp::AssemblingMachine>({[](auto& o) {
                                                             o.m_itemOutputs[0].setNb(o.m_itemOutputs[0].getNb() + 1);
                                                         }}));
    expectEveryFieldSeen<offlineComp::Furnace>(
        offlineComp::Furnace(furnaceId, b.entity(furnaceId)),
        craft.operator()<offlineComp::Furnace>(
            {[](auto& o) { ++o.m_energy; }, [](auto& o) { o.m_outputs[0].setNb(o.m_outputs[0].getNb() + 1); }}));
    expectEveryFieldSeen<offlineComp::QualityImprover>(
        offlineComp::QualityImprover(improverId, b.entity(improverId)),
        craft.operator()<offlineComp::QualityImprover>(
            {[](auto& o) { o.m_factorChance *= 2; }, [](auto& o) { o.m_inputToImprove.reset(); },
             [&](auto& o) { o.m_saveItmdToImprove = silver; }, [](auto& o) { o.m_output.reset(); }}));
}

} // namespace
