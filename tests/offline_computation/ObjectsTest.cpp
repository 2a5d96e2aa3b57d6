// The offline objects one by one, on records written by the save builder.

#include "AssemblingMachine.hpp"
#include "Balancer.hpp"
#include "BeltPath.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/Recipe.hpp"
#include "Drill.hpp"
#include "Furnace.hpp"
#include "Inserter.hpp"
#include "ItemContainer.hpp"
#include "OfflineFixture.hpp"
#include "QualityImprover.hpp"
#include "Utils/Logging.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <cmath>
#include <tuple>

using namespace offline_test;
using offlineLands::item;
using offlineLands::LandBuilder;
using offlineLands::Machine;

namespace {

// Builds single objects on records from LandBuilder, drives them by hand and checks their fields,
// their answers and the record they write back. The tests stand in for the loop:
// nbFrameUntilNewState tells how far time may jump, progress lets it pass, the give, receive and
// changeState calls act at that moment, and saveToJson writes into the record the object was built
// on, which must therefore outlive it. The local progress value starts at never; a hand-over with
// a chest or balancer lowers it to 1, while a refusal leaves it alone.
class OfflineObjects : public OfflineTest {};

// ---- inserter ----

TEST_F(OfflineObjects, InserterCarryingCountsItsSavedCountdownThenTheCooldown) {
    LandBuilder b;
    const auto sink = b.chest({});
    // Source 0 stands for no source: this inserter starts with its plate in hand and only has to
    // deliver it.
    const auto id = b.inserter(0, sink, 40, 12, "IRON_PLATE");
    offlineComp::Inserter inserter(id, b.entity(id));
    offlineComp::ItemContainer chest(sink, b.entity(sink));
    inserter.setOutput(&chest);
    unsigned progress = never;
    // The saved 12 counts for the plate in hand, not the cooldown of 40.
    EXPECT_EQ(inserter.nbFrameUntilNewState(), 12u);
    inserter.progress(11);
    // One frame is left after 11 of 12, so the chest is not even a question yet.
    EXPECT_FALSE(inserter.tryGiveItemStack(progress));
    inserter.progress(1);
    // At 0 the inserter waits for its target and not for time, so it announces no further change.
    EXPECT_EQ(inserter.nbFrameUntilNewState(), never);
    EXPECT_TRUE(inserter.tryGiveItemStack(progress));
    EXPECT_EQ(progress, 1u);
    inserter.progress(100); // empty: the countdown stands still
    inserter.saveToJson();
    const auto& record = b.entity(id).at("c_inserter");
    // Giving the plate set the countdown back to 40, and the 100 frames with an empty hand took
    // nothing off it.
    EXPECT_EQ(record.at("nb_frame_left"), 40);
    EXPECT_FALSE(record.contains("itmd_inside"));
    // The keys that only describe the inserter must survive the write-back.
    EXPECT_EQ(record.at("CD_frame"), 40);
    EXPECT_EQ(record.at("tile_from"), nlohmann::json({0, 0}));
    EXPECT_EQ(record.at("entity_to"), sink);
}

TEST_F(OfflineObjects, InserterReadyBeforeARefusingTargetKeepsItsItem) {
    LandBuilder b;
    // One slot, filled by 100 iron plates, so copper finds no room.
    const auto sink = b.chest({{"IRON_PLATE", 100}}, 1);
    const auto id = b.inserter(0, sink, 40, 0, "COPPER_PLATE");
    offlineComp::Inserter inserter(id, b.entity(id));
    offlineComp::ItemContainer chest(sink, b.entity(sink));
    inserter.setOutput(&chest);
    unsigned progress = never;
    // The countdown is already over; answering 0 here would ask the loop for a step of no length.
    EXPECT_EQ(inserter.nbFrameUntilNewState(), never);
    EXPECT_FALSE(inserter.tryGiveItemStack(progress));
    // A refusal must not ask for another look at the next frame, since nothing has changed.
    EXPECT_EQ(progress, never);
    inserter.saveToJson();
    // The countdown stays at 0 and is not restarted, so the item can drop as soon as the target
    // has room.
    EXPECT_EQ(b.entity(id).at("c_inserter").at("nb_frame_left"), 0);
    EXPECT_EQ(b.entity(id).at("c_inserter").at("itmd_inside"), nlohmann::json(item("COPPER_PLATE")));
}

TEST_F(OfflineObjects, InserterPassesItsFilterToItsSource) {
    LandBuilder b;
    const auto source = b.chest({{"IRON_PLATE", 3}, {"COPPER_PLATE", 3}});
    // The copper is the last stack and would come out first without a filter, so getting iron
    // shows that the filter reached the chest.
    const auto filtered = b.inserter(source, 0, 5, 5, std::nullopt, "IRON_PLATE");
    const auto plain = b.inserter(source, 0, 5, 5);
    offlineComp::ItemContainer chest(source, b.entity(source));
    offlineComp::Inserter a(filtered, b.entity(filtered)), c(plain, b.entity(plain));
    a.setInput(&chest);
    c.setInput(&chest);
    unsigned progress = never;
    // Asserted, because the item in hand is dereferenced below.
    ASSERT_TRUE(a.tryReceiveItemStack(progress));
    ASSERT_TRUE(c.tryReceiveItemStack(progress));
    EXPECT_EQ(*a.getTransmitting(), item("IRON_PLATE"));
    EXPECT_EQ(*c.getTransmitting(), item("COPPER_PLATE")); // the last stack
    EXPECT_FALSE(a.tryReceiveItemStack(progress));         // already carrying
}

// ---- chest ----

TEST_F(OfflineObjects, ChestTakesWithinItsSavedSlotLimit) {
    struct Case {
        std::vector<std::pair<std::string, std::uint32_t>> items;
        std::optional<std::uint32_t> maxSlot;
        std::string offered;
        bool taken;
    };
    // A slot of plates is full at 100. A limit of one slot lets 50 plates grow but has no place
    // for a second kind, while a chest without a limit opens a new slot in both of its cases.
    const std::vector<Case> cases{
        {{{"IRON_PLATE", 100}}, 1, "IRON_PLATE", false},
        {{{"IRON_PLATE", 100}}, 1, "COPPER_PLATE", false},
        {{{"IRON_PLATE", 50}}, 1, "IRON_PLATE", true},
        {{{"IRON_PLATE", 50}}, 1, "COPPER_PLATE", false},
        {{{"IRON_PLATE", 100}}, std::nullopt, "IRON_PLATE", true},
        {{{"IRON_PLATE", 100}}, std::nullopt, "COPPER_PLATE", true},
    };
    for (const auto& c : cases) {
        LandBuilder b;
        const auto id = b.chest(c.items, c.maxSlot);
        offlineComp::ItemContainer chest(id, b.entity(id));
        const auto before = chest.m_inv.getItemsWithConstraint().size();
        unsigned progress = never;
        EXPECT_EQ(chest.receiveItem(item(c.offered), progress), c.taken) << c.offered;
        // Only a success lowers progress; a refusal leaves the caller's value as it was.
        EXPECT_EQ(progress, c.taken ? 1u : never);
        // Holds for copper offered to the chest without a limit: it cannot join the iron, so the
        // stacks go from one to two.
        if (c.taken && c.items.front().first != c.offered) {
            EXPECT_EQ(chest.m_inv.getItemsWithConstraint().size(), before + 1);
        }
    }
}

TEST_F(OfflineObjects, ChestGivesFromTheLastMatchingStack) {
    LandBuilder b;
    const auto id = b.chest({{"IRON_PLATE", 2}, {"COPPER_PLATE", 1}});
    offlineComp::ItemContainer chest(id, b.entity(id));
    unsigned progress = never;
    // Without a filter the last stack gives first.
    EXPECT_EQ(*chest.giveItem(std::nullopt, progress), item("COPPER_PLATE"));
    EXPECT_EQ(progress, 1u);
    EXPECT_EQ(chest.m_inv.getItemsWithConstraint().size(), 1u); // the emptied stack is gone
    EXPECT_EQ(*chest.giveItem(item("IRON_PLATE"), progress), item("IRON_PLATE"));
    // No stack matches, so the answer is empty even though an iron plate is still there.
    EXPECT_FALSE(chest.giveItem(item("GEAR"), progress));
    chest.saveToJson();
    // Two iron plates less one. The whole "inv" is compared, so the emptied copper stack may not
    // linger as a zero entry.
    EXPECT_EQ(b.entity(id).at("c_item_container").at("inv"),
              nlohmann::json({{"items", {offlineLands::stackJson("IRON_PLATE", 1)}}}));
}

// ---- balancer ----

TEST_F(OfflineObjects, BalancerLetsItsItemOutAfterItsCountdown) {
    LandBuilder b;
    const auto id = b.balancer(100, 30, "IRON_PLATE");
    offlineComp::Balancer balancer(id, b.entity(id));
    unsigned progress = never;
    EXPECT_EQ(balancer.nbFrameUntilNewState(), 30u);
    balancer.progress(29);
    // 29 of 30 frames have passed, and an item that is still counting cannot be taken even without
    // a filter.
    EXPECT_FALSE(balancer.giveItem(std::nullopt, progress));
    EXPECT_FALSE(balancer.receiveItem(item("GEAR"), progress)); // already holds one
    balancer.progress(1);
    EXPECT_FALSE(balancer.giveItem(item("GEAR"), progress)); // filtered on another item
    EXPECT_EQ(progress, never);
    EXPECT_EQ(*balancer.giveItem(item("IRON_PLATE"), progress), item("IRON_PLATE"));
    EXPECT_EQ(progress, 1u);
    // With no item inside there is nothing to count down, so no change is due.
    EXPECT_EQ(balancer.nbFrameUntilNewState(), never);
    balancer.progress(1000); // empty: frozen
    // Giving the item restarted the countdown at 100, and the 1000 frames without an item did not
    // touch it.
    EXPECT_EQ(balancer.m_nbFrameLeft, 100u);
    balancer.saveToJson();
    // The key of the item is gone from the record; only the two frame values remain.
    EXPECT_EQ(b.entity(id).at("c_balancer"), nlohmann::json({{"CD_frame", 100}, {"nb_frame_left", 100}}));
}

TEST_F(OfflineObjects, EmptyBalancerGivesNothingAndWritesBackOnlyItsCountdown) {
    LandBuilder b;
    // A countdown of 0 with nothing inside: being ready is not enough to give.
    const auto id = b.balancer(100, 0);
    const auto saved = b.entity(id);
    offlineComp::Balancer balancer(id, b.entity(id));
    unsigned progress = never;
    EXPECT_FALSE(balancer.giveItem(std::nullopt, progress));
    balancer.saveToJson();
    // An empty balancer must not gain an item key, not even one holding null.
    EXPECT_EQ(b.entity(id), saved);
}

// ---- resource collector ----

TEST_F(OfflineObjects, DrillProductionsWaitWithOneItemEach) {
    LandBuilder b;
    // The numbers are the cooldown, then the frames left. The iron is saved with more frames left
    // than its cooldown allows.
    const auto id = b.drill({{"IRON_ORE", 120, 500}, {"COAL", 45, 0}, {"STONE", 60, 0}});
    offlineComp::Drill drill(id, b.entity(id));
    EXPECT_EQ(drill.m_prods[0].nbFrameLeft, 120u); // capped at the cooldown
    // Coal and stone are at 0 and wait for a taker, so only the iron still has a change to
    // announce.
    EXPECT_EQ(drill.nbFrameUntilNewState(), 120u);
    unsigned progress = never;
    // The filter passes over the coal, which is ready and listed earlier. The next ask has no
    // filter and gets the first ready production, the coal.
    EXPECT_EQ(*drill.giveItem(item("STONE"), progress), item("STONE"));
    EXPECT_EQ(*drill.giveItem(std::nullopt, progress), item("COAL"));
    // Giving leaves progress alone; the restarted countdown shows up in nbFrameUntilNewState
    // instead.
    EXPECT_EQ(progress, never);
    // The iron has its full 120 frames to go and the other two have just restarted.
    EXPECT_FALSE(drill.giveItem(std::nullopt, progress));
    // The smallest of 120 for iron, 45 for coal and 60 for stone.
    EXPECT_EQ(drill.nbFrameUntilNewState(), 45u);
    drill.progress(45);
    EXPECT_EQ(drill.nbFrameUntilNewState(), 15u); // the stone, 60 - 45
    // Far more frames than are left anywhere: the countdowns must stop at 0, since going below
    // would wrap an unsigned value.
    drill.progress(10000);
    EXPECT_EQ(drill.nbFrameUntilNewState(), never);
    EXPECT_FALSE(drill.receiveItem(item("IRON_ORE"), progress));
    drill.saveToJson();
    // The cooldown is written as it was read, and the 0 says that one ore is waiting.
    EXPECT_EQ(b.entity(id).at("c_resource_collector").at("prods")[0],
              nlohmann::json({{"itmd", item("IRON_ORE")}, {"CD_frame", 120}, {"nb_frame_left", 0}}));
}

TEST_F(OfflineObjects, DrillWithoutProductionsDoesNothing) {
    LandBuilder b;
    const auto id = b.drill({});
    offlineComp::Drill drill(id, b.entity(id));
    unsigned progress = never;
    EXPECT_FALSE(drill.giveItem(std::nullopt, progress));
    // The smallest of no countdowns has to be never and not 0.
    EXPECT_EQ(drill.nbFrameUntilNewState(), never);
    drill.saveToJson();
    // Stays an empty list, not null and not a missing key.
    EXPECT_EQ(b.entity(id).at("c_resource_collector").at("prods"), nlohmann::json::array());
}

// ---- belt path ----

struct PathCase {
    const char* name;
    // Frames an item needs to travel the whole path.
    std::uint32_t length;
    // Front item first: its frames to the end of the path, then for those behind it the frames to
    // the item ahead.
    std::vector<std::uint32_t> gaps;
    std::uint32_t frames;
    // The gaps expected once the frames have passed.
    std::vector<std::uint32_t> after;
    // What nbFrameUntilNewState returns after those frames, not before them.
    std::uint32_t answer;
};

// Fills the caller's record and builds the path on it, so the record has to live as long as the
// path. With no gaps the "items" key is left out, the same form in which an empty path is saved.
offlineComp::BeltPath makePath(nlohmann::json& record, std::uint32_t length, const std::vector<std::uint32_t>& gaps) {
    record = {{"belts", {1}}, {"frame_full_transition", length}};
    if (!gaps.empty()) {
        record["items"] = nlohmann::json::array();
        for (auto gap : gaps)
            record["items"].push_back({{"frame_to_forward_item", gap}, {"itmd", item("IRON_PLATE")}});
    }
    return offlineComp::BeltPath(1, record);
}

// Reads the gaps from the front item to the last one, in the order used by the cases.
std::vector<std::uint32_t> gapsOf(const offlineComp::BeltPath& path) {
    std::vector<std::uint32_t> gaps;
    for (const auto& onBelt : path.m_items)
        gaps.push_back(onBelt.frameToForwardItem);
    return gaps;
}

// Items close up to 25 frames and no further. In the first case the front item is at the end: the
// second goes from 40 to 25 in 15 frames, while the third keeps its 30 behind it, then has 5
// frames left to close to 25. In the moving case the front item arrives after 10 of 15 frames and
// the second uses the other 5 to go from 30 to 25.
TEST_F(OfflineObjects, BeltPathMovesClosesUpAndAnswersItsNextChange) {
    const std::vector<PathCase> cases{
        {"blocked closes up", 200, {0, 40, 30}, 20, {0, 25, 25}, never},
        {"closed-up stays", 200, {0, 25, 25}, 100, {0, 25, 25}, never},
        {"moving", 200, {10, 30}, 15, {0, 25}, never},
        {"front travel", 200, {10, 30}, 4, {6, 30}, 6},
        // Entrance: free length 10, the items can still close up 20 frames: it reopens in 15.
        {"entrance reopens", 80, {0, 40, 30}, 0, {0, 40, 30}, 15},
        {"entrance stays shut", 70, {0, 40, 30}, 0, {0, 40, 30}, never},
        {"front travel before entrance", 100, {5, 90}, 0, {5, 90}, 5},
        {"entrance before front travel", 100, {60, 30}, 0, {60, 30}, 15},
        {"taken front", 200, {25, 60}, 0, {25, 60}, 25},
    };
    for (const auto& c : cases) {
        nlohmann::json record;
        auto path = makePath(record, c.length, c.gaps);
        // These layouts have to be valid, or the results below would mean nothing.
        ASSERT_FALSE(path.spacingFault()) << c.name;
        path.progress(c.frames);
        EXPECT_EQ(gapsOf(path), c.after) << c.name;
        // The answer is the nearer of two events: the front item arrives, or the entrance gets its
        // 25 free frames. With length 100 and gaps 60 and 30, 10 are free, so the entrance opens
        // in 15, before the front item's 60. With length 70 and gaps 0, 40 and 30, nothing is free
        // and closing up yields only 15 + 5 = 20, so it stays shut.
        EXPECT_EQ(path.nbFrameUntilNewState(), c.answer) << c.name;
    }
}

TEST_F(OfflineObjects, BeltPathEntryAndExit) {
    nlohmann::json record;
    auto path = makePath(record, 150, {});
    unsigned progress = never;
    // An empty path is already open and has nothing moving, so nothing is due.
    EXPECT_EQ(path.nbFrameUntilNewState(), never);
    ASSERT_TRUE(path.receiveItem(item("IRON_PLATE"), progress));
    // The entrance reopens 25 frames later, before the item reaches the end.
    EXPECT_EQ(path.nbFrameUntilNewState(), 25u);
    // The plate has just entered and leaves no room behind it.
    EXPECT_FALSE(path.receiveItem(item("GEAR"), progress));
    path.progress(24);
    // 24 frames are free, one short of the spacing.
    EXPECT_FALSE(path.receiveItem(item("GEAR"), progress));
    path.progress(1);
    ASSERT_TRUE(path.receiveItem(item("GEAR"), progress));
    // The plate has moved 25 of 150 frames, and the gear entered 25 behind it.
    EXPECT_EQ(gapsOf(path), (std::vector<std::uint32_t>{125, 25}));
    EXPECT_EQ(progress, never);
    EXPECT_FALSE(path.giveItem(std::nullopt, progress)); // front still moving
    path.progress(125);
    // The plate is now at the end, and the gear behind it may not be taken past it.
    EXPECT_FALSE(path.giveItem(item("GEAR"), progress)); // filtered on another item
    EXPECT_EQ(*path.giveItem(item("IRON_PLATE"), progress), item("IRON_PLATE"));
    // With the plate gone, the gear's gap counts to the end of the path, and it becomes the front
    // item with 25 frames to go.
    EXPECT_EQ(gapsOf(path), (std::vector<std::uint32_t>{25}));
    EXPECT_EQ(path.nbFrameUntilNewState(), 25u);
    path.progress(25);
    EXPECT_EQ(*path.giveItem(std::nullopt, progress), item("GEAR"));
    path.saveToJson();
    // An empty path has no "items" key rather than an empty list.
    EXPECT_FALSE(record.contains("items"));
}

TEST_F(OfflineObjects, BeltPathWithoutItemsIsWrittenBackWithoutItems) {
    nlohmann::json record;
    auto path = makePath(record, 150, {});
    const auto saved = record;
    path.saveToJson();
    EXPECT_EQ(record, saved);
}

TEST_F(OfflineObjects, BeltPathSpacingFaults) {
    // The first layout needs 30 + 25 = 55 frames on a path of 50, the second has a gap of 24,
    // below the spacing of 25. In the third the sum passes the 32-bit range and would wrap to 24,
    // which would look as if it fitted.
    for (const auto& [length, gaps] : std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>{
             {50, {30, 25}}, {200, {0, 24}}, {4294967295u, {4294967295u, 25}}}) {
        nlohmann::json record;
        EXPECT_TRUE(makePath(record, length, gaps).spacingFault()) << length;
    }
}

// ---- assembling machine ----

TEST_F(OfflineObjects, MachineSpeedFollowsTheQualityItWasBuiltFrom) {
    const auto frames = DataLoader::getRecipe(RecipeEnum::GEAR)->getNbFrame(1.0f);
    // Bronze divides the duration by 1.1, and the cast drops the fraction. No quality leaves the
    // duration as the recipe gives it.
    for (const auto& [quality, expected] : std::vector<std::pair<std::optional<QualityEnum>, std::uint32_t>>{
             {std::nullopt, frames}, {QualityEnum::BRONZE, static_cast<std::uint32_t>(frames / 1.1f)}}) {
        LandBuilder b;
        Machine m;
        m.recipe = "GEAR";
        m.quality = quality;
        const auto id = b.assembler(m);
        offlineComp::AssemblingMachine machine(id, b.entity(id));
        EXPECT_EQ(machine.m_nbFrameProduction, expected);
    }
}

TEST_F(OfflineObjects, MachineBuffersOneCraftAndStarts) {
    LandBuilder b;
    Machine m;
    m.recipe = "BELT"; // 5 IRON_PLATE and 2 GEAR
    m.nbFrameLeft = 7;
    // Listed in another order than the recipe and with copper, which the recipe does not use, to
    // see what loading and saving make of them.
    m.inputs = {{"GEAR", 1}, {"IRON_PLATE", 4}, {"COPPER_PLATE", 3}};
    const auto id = b.assembler(m);
    offlineComp::AssemblingMachine machine(id, b.entity(id));
    unsigned progress = never;
    // The fifth plate completes what one craft needs, so the sixth on the next line is refused
    // although the gears are still short.
    EXPECT_TRUE(machine.receiveItem(item("IRON_PLATE"), progress));
    EXPECT_FALSE(machine.receiveItem(item("IRON_PLATE"), progress));
    EXPECT_TRUE(machine.receiveItem(item("GEAR"), progress));
    EXPECT_FALSE(machine.receiveItem(item("GEAR"), progress));
    EXPECT_FALSE(machine.receiveItem(item("COPPER_PLATE"), progress));
    // Accepted items leave progress alone; it is changeState below that brings the next change.
    EXPECT_EQ(progress, never);
    EXPECT_TRUE(machine.changeState());
    EXPECT_TRUE(machine.m_producing);
    EXPECT_EQ(machine.nbFrameUntilNewState(), 7u); // the saved countdown of an idle machine
    // Starting a craft spends the ingredients. The stacks stay in the list with a count of 0,
    // ready to be filled again.
    for (const auto& stack : machine.m_inputs)
        EXPECT_EQ(stack.getNb(), 0u);
    // The craft is running with frames left, so there is nothing to finish or start.
    EXPECT_FALSE(machine.changeState());
    machine.progress(3);
    machine.saveToJson();
    const auto& record = b.entity(id).at("c_recipe_processing");
    EXPECT_EQ(record.at("nb_frame_left"), 5); // 4 left, plus one while producing
    // Saved in the order of the recipe, zero counts included, and the copper is gone.
    EXPECT_EQ(record.at("inputs"),
              nlohmann::json({offlineLands::stackJson("IRON_PLATE", 0), offlineLands::stackJson("GEAR", 0)}));
}

TEST_F(OfflineObjects, MachineHoldsItsBatchUntilAllOfItIsTaken) {
    LandBuilder b;
    Machine m;
    m.recipe = "GEAR"; // 1 IRON_PLATE -> 3 GEAR
    m.producing = true;
    m.nbFrameLeft = 1; // saved 1: ready to finish
    // This plate is the supply for the craft that follows the one already running.
    m.inputs = {{"IRON_PLATE", 1}};
    m.outputs = {{"GEAR", 1}};
    const auto id = b.assembler(m);
    offlineComp::AssemblingMachine machine(id, b.entity(id));
    // A producing machine is saved with one frame more than it has left, so the 1 is loaded as 0.
    EXPECT_EQ(machine.m_nbFrameLeft, 0u);
    // One gear left from before is enough to hold back the whole new batch of three.
    EXPECT_FALSE(machine.changeState());
    unsigned progress = never;
    EXPECT_EQ(*machine.giveItem(std::nullopt, progress), item("GEAR"));
    // Finished and started in one call; the new craft counts the machine's own duration.
    EXPECT_TRUE(machine.changeState());
    // The three gears are the finished batch, while the machine is already producing again from
    // the saved plate.
    EXPECT_EQ(machine.m_itemOutputs[0].getNb(), 3u);
    EXPECT_TRUE(machine.m_producing);
    // The saved countdown applied to the loaded craft only.
    EXPECT_EQ(machine.m_nbFrameLeft, machine.m_nbFrameProduction);
}

TEST_F(OfflineObjects, MachineGivesTheFirstOutputThatPassesTheFilter) {
    LandBuilder b;
    Machine m;
    m.recipe = "GEAR";
    const auto id = b.assembler(m);
    offlineComp::AssemblingMachine machine(id, b.entity(id));
    // Set by hand, because the recipe has gears as its only product and the filter needs a second
    // stack to choose from.
    machine.m_itemOutputs = {ItemStack(item("GEAR"), 1), ItemStack(item("SCREW"), 1)};
    unsigned progress = never;
    EXPECT_EQ(*machine.giveItem(item("SCREW"), progress), item("SCREW"));
    EXPECT_EQ(*machine.giveItem(std::nullopt, progress), item("GEAR"));
    // Both stacks are now at 0, and a stack without items gives nothing.
    EXPECT_FALSE(machine.giveItem(std::nullopt, progress));
}

TEST_F(OfflineObjects, MachineWithoutAKnownRecipeIdlesWithItsDefaults) {
    // Two ways to end without a recipe: a name that cannot be read and no name in the record.
    for (const auto& recipe : {std::optional<std::string>("NO_SUCH_RECIPE"), std::optional<std::string>()}) {
        LandBuilder b;
        Machine m;
        m.recipe = recipe;
        m.producing = true;
        m.nbFrameLeft = 40;
        // The running craft, its countdown and this plate are saved on purpose, so that the
        // defaults below can be seen to replace them.
        m.inputs = {{"IRON_PLATE", 1}};
        const auto id = b.assembler(m);
        Logging::Capture capture;
        offlineComp::AssemblingMachine machine(id, b.entity(id));
        // Only the unreadable name is logged as an error; a missing one is an ordinary state.
        EXPECT_EQ(capture.contains(Logging::Level::Error, "Couldn't parse json to RecipeEnum"), recipe.has_value());
        unsigned progress = never;
        EXPECT_FALSE(machine.receiveItem(item("IRON_PLATE"), progress));
        EXPECT_FALSE(machine.giveItem(std::nullopt, progress));
        EXPECT_FALSE(machine.changeState());
        machine.saveToJson();
        auto expected = nlohmann::json{{"producing", false},
                                       {"nb_frame_left", 0},
                                       {"inputs", nlohmann::json::array()},
                                       {"outputs", nlohmann::json::array()}};
        // The unreadable name is still in the record after the write-back, so it is not lost from
        // the save.
        if (recipe)
            expected["recipe"] = *recipe;
        EXPECT_EQ(b.entity(id).at("c_recipe_processing"), expected);
    }
}

TEST_F(OfflineObjects, MachineSavedByKindRunsWithoutQuality) {
    LandBuilder b;
    Machine m;
    m.recipe = "GEAR";
    m.quality = QualityEnum::GOLD;
    const auto id = b.assembler(m);
    // A copy, so the record in the builder keeps its item for the second half of the test.
    auto byKind = b.entity(id);
    byKind["c_fromPresetEntity"].erase("itmd_built_from");
    byKind["c_fromPresetEntity"]["preset_entity"] = "PARTS_ASS";
    offlineComp::AssemblingMachine machine(id, byKind);
    // The quality was part of the item it was built from. Without that item the gold is lost and
    // the factor is 1.
    EXPECT_EQ(machine.m_nbFrameProduction, DataLoader::getRecipe(RecipeEnum::GEAR)->getNbFrame(1.0f));
    // Both keys: the item it was built from wins.
    auto both = b.entity(id);
    both["c_fromPresetEntity"]["preset_entity"] = "PARTS_ASS";
    offlineComp::AssemblingMachine gold(id, both);
    // Gold runs at a factor of 2, so this duration can only come from the item and not from the
    // kind.
    EXPECT_EQ(gold.m_nbFrameProduction, DataLoader::getRecipe(RecipeEnum::GEAR)->getNbFrame(2.0f));
}

// ---- furnace ----

Machine ironFurnace() {
    Machine m;
    m.recipe = "IRON"; // 5 IRON_ORE -> 1 IRON_PLATE, 100 energy
    return m;
}

TEST_F(OfflineObjects, FurnaceTakesFuelWhileBelowOneCraftsNeed) {
    LandBuilder b;
    const auto id = b.furnace(ironFurnace(), 0);
    offlineComp::Furnace furnace(id, b.entity(id));
    unsigned progress = never;
    // A log is accepted as long as the energy is below the 100 one craft needs, so four logs fit
    // and the fifth is refused.
    for (std::uint32_t energy : {0u, 25u, 50u, 75u}) {
        EXPECT_EQ(furnace.m_energy, energy);
        EXPECT_TRUE(furnace.receiveItem(item("LOG"), progress)); // 25 each
    }
    EXPECT_FALSE(furnace.receiveItem(item("LOG"), progress)); // at 100
    EXPECT_FALSE(furnace.receiveItem(item("GEAR"), progress));
    EXPECT_EQ(furnace.m_energy, 100u);
}

TEST_F(OfflineObjects, FurnaceStartsOnlyWithEnoughEnergy) {
    LandBuilder b;
    Machine m = ironFurnace();
    m.inputs = {{"IRON_ORE", 5}};
    const auto id = b.furnace(m, 75);
    offlineComp::Furnace furnace(id, b.entity(id));
    // The ore is complete, but 75 energy is less than 100.
    EXPECT_FALSE(furnace.changeState());
    unsigned progress = never;
    EXPECT_TRUE(furnace.receiveItem(item("LOG"), progress));
    EXPECT_TRUE(furnace.changeState());
    // The energy is spent when the craft starts, together with the five ores: 75 + 25 - 100 = 0.
    EXPECT_EQ(furnace.m_energy, 0u);
    EXPECT_EQ(furnace.m_inputs[0].getNb(), 0u);
}

TEST_F(OfflineObjects, FurnaceFillsAnInputBeforeBurningIt) {
    LandBuilder b;
    Machine m;
    m.recipe = "CHARCOAL"; // 10 LOG -> 1 COAL; LOG is also a fuel
    const auto id = b.furnace(m, 0);
    offlineComp::Furnace furnace(id, b.entity(id));
    unsigned progress = never;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(furnace.receiveItem(item("LOG"), progress));
    // The first ten logs all went to the input, and none was burned although the energy was 0. In
    // the other order the furnace would burn the logs it has to turn into coal.
    EXPECT_EQ(furnace.m_inputs[0].getNb(), 10u);
    EXPECT_EQ(furnace.m_energy, 0u);
    // The input is full, so the eleventh log is burned for 25.
    ASSERT_TRUE(furnace.receiveItem(item("LOG"), progress));
    EXPECT_EQ(furnace.m_energy, 25u);
}

TEST_F(OfflineObjects, FurnaceWithoutRecipeKeepsItsEnergy) {
    LandBuilder b;
    const auto id = b.furnace(Machine{}, 42);
    offlineComp::Furnace furnace(id, b.entity(id));
    unsigned progress = never;
    // With no recipe there is no ingredient list and no craft's need to measure the energy
    // against, and both items are refused.
    EXPECT_FALSE(furnace.receiveItem(item("COAL"), progress));
    EXPECT_FALSE(furnace.receiveItem(item("IRON_ORE"), progress));
    furnace.saveToJson();
    // The energy is kept, while the rest of the record falls back to its defaults and no recipe
    // key is added.
    EXPECT_EQ(b.entity(id).at("c_furnace"), nlohmann::json({{"energy", 42},
                                                            {"producing", false},
                                                            {"nb_frame_left", 0},
                                                            {"inputs", nlohmann::json::array()},
                                                            {"outputs", nlohmann::json::array()}}));
}

// ---- quality improver ----

// A generator whose next draw is r.
xoroshiro128plus generatorDrawing(double r) {
    xoroshiro128plus gen;
    // The first output of xoroshiro128+ is the sum of its two state words. With the second at 0 it
    // is the first word, r * 2^64, which scales back to r: 0.5 gives 2^63. The value r must stay
    // below 1, or the cast leaves the 64-bit range.
    gen.seed({static_cast<std::uint64_t>(std::ldexp(r, 64)), 0});
    return gen;
}

// Turns the nested quality into one optional, so an item without quality compares directly with
// std::nullopt.
std::optional<QualityEnum> qualityOf(const ItemTypeMetaData& itmd) {
    if (!itmd.m_metaData.m_quality)
        return std::nullopt;
    return itmd.m_metaData.m_quality->quality;
}

TEST_F(OfflineObjects, ImproverRollsTheQualityWithItsChanceFactor) {
    struct Case {
        std::optional<QualityEnum> improver;
        std::optional<QualityEnum> itemQuality;
        double r;
        std::optional<QualityEnum> result;
    };
    // Lower draws give better results. The bronze improver turns a plain chest into gold at 0.06,
    // silver at 0.2, bronze at 0.5 and leaves it plain at 0.9. The improver without quality lifts
    // silver to gold at 0.5 but no longer at 0.51, and an item already gold stays gold.
    const std::vector<Case> cases{
        {QualityEnum::BRONZE, std::nullopt, 0.06, QualityEnum::GOLD},
        {QualityEnum::BRONZE, std::nullopt, 0.2, QualityEnum::SILVER},
        {QualityEnum::BRONZE, std::nullopt, 0.5, QualityEnum::BRONZE},
        {QualityEnum::BRONZE, std::nullopt, 0.9, std::nullopt},
        {std::nullopt, QualityEnum::SILVER, 0.5, QualityEnum::GOLD},
        {std::nullopt, QualityEnum::SILVER, 0.51, QualityEnum::SILVER},
        {std::nullopt, QualityEnum::GOLD, 0.99, QualityEnum::GOLD},
    };
    for (const auto& c : cases) {
        LandBuilder b;
        Machine m;
        m.recipe = "CHEST";
        m.quality = c.improver;
        m.producing = true;
        // Loaded as 0 frames left, so the first changeState finishes the craft and rolls.
        m.nbFrameLeft = 1;
        const auto id = b.improver(m, std::nullopt, nlohmann::json(item("CHEST", c.itemQuality)));
        offlineComp::QualityImprover improver(id, b.entity(id));
        auto gen = generatorDrawing(c.r);
        ASSERT_TRUE(improver.changeState(gen));
        // Asserted, because the output is dereferenced on the next line.
        ASSERT_TRUE(improver.m_output);
        EXPECT_EQ(qualityOf(improver.m_output->getITMD()), c.result) << c.r;
    }
}

TEST_F(OfflineObjects, ImproverWaitsForItsOutputToBeTakenBeforeDrawing) {
    LandBuilder b;
    Machine m;
    m.recipe = "CHEST";
    m.producing = true;
    m.nbFrameLeft = 1;
    const auto id =
        b.improver(m, offlineLands::stackJson("CHEST", 1, QualityEnum::GOLD), nlohmann::json(item("CHEST")));
    offlineComp::QualityImprover improver(id, b.entity(id));
    xoroshiro128plus gen;
    gen.seed({1, 2});
    EXPECT_FALSE(improver.changeState(gen));
    // A blocked improver must not draw. A draw here would shift the rolls of the improvers that
    // share the generator.
    EXPECT_EQ(gen.getState(), (std::array<std::uint64_t, 2>{1, 2}));
    unsigned progress = never;
    EXPECT_FALSE(improver.giveItem(item("CHEST"), progress)); // filtered on the item without its quality
    EXPECT_EQ(*improver.giveItem(std::nullopt, progress), item("CHEST", QualityEnum::GOLD));
    // With the output taken, the same call now finishes the craft.
    EXPECT_TRUE(improver.changeState(gen));
    // The roll has moved the generator on.
    EXPECT_NE(gen.getState(), (std::array<std::uint64_t, 2>{1, 2}));
}

TEST_F(OfflineObjects, ImproverAcceptsOneItemOfItsTypeAndStartsWithItsIngredients) {
    LandBuilder b;
    Machine m;
    m.recipe = "CHEST"; // 20 STEEL
    m.inputs = {{"STEEL", 20}};
    const auto id = b.improver(m);
    offlineComp::QualityImprover improver(id, b.entity(id));
    xoroshiro128plus gen;
    gen.seed({1, 2});
    EXPECT_FALSE(improver.changeState(gen)); // nothing to improve
    unsigned progress = never;
    // Only the product of the recipe can be improved, and a gear is not a chest.
    EXPECT_FALSE(improver.receiveItem(item("GEAR"), progress));
    // The type decides and not the quality, so a silver chest is as welcome as a plain one.
    EXPECT_TRUE(improver.receiveItem(item("CHEST", QualityEnum::SILVER), progress));
    // One item may wait at a time, and the silver chest has not been started yet.
    EXPECT_FALSE(improver.receiveItem(item("CHEST"), progress));
    EXPECT_TRUE(improver.changeState(gen));
    // Starting moves the chest from the waiting place into the running craft, quality included,
    // because the later roll needs it.
    EXPECT_EQ(*improver.m_saveItmdToImprove, item("CHEST", QualityEnum::SILVER));
    EXPECT_EQ(improver.m_inputs[0].getNb(), 0u);
    improver.saveToJson();
    const auto& record = b.entity(id).at("c_quality_improver");
    // The waiting place is empty again, so its key has to disappear from the record; the chest is
    // saved under "save_itmd_to_improve" instead.
    EXPECT_FALSE(record.contains("input_to_improve"));
    EXPECT_FALSE(record.contains("output"));
    EXPECT_EQ(record.at("save_itmd_to_improve"), nlohmann::json(item("CHEST", QualityEnum::SILVER)));
}

TEST_F(OfflineObjects, ImproverWithoutRecipeWritesItsDefaults) {
    LandBuilder b;
    Machine m;
    m.producing = true;
    // Saved with an output and an item in work, neither of which survives without a recipe.
    const auto id = b.improver(m, offlineLands::stackJson("CHEST", 1), nlohmann::json(item("CHEST")));
    offlineComp::QualityImprover improver(id, b.entity(id));
    improver.saveToJson();
    EXPECT_EQ(b.entity(id).at("c_quality_improver"),
              nlohmann::json({{"producing", false}, {"nb_frame_left", 0}, {"inputs", nlohmann::json::array()}}));
}

// ---- what the loops skip ----

// The loops skip the taking queue of an object that gives nothing: that must hold exactly when no ask, filtered or
// not, gets an item from it.
template <typename T> void expectGivesNothingExactly(const T& object, const char* what) {
    // Filters match the quality as well, so a gold chest needs an ask of its own: the plain chest
    // filter would miss it.
    const std::vector<std::optional<ItemTypeMetaData>> asks{std::nullopt,
                                                            item("IRON_PLATE"),
                                                            item("GEAR"),
                                                            item("IRON_ORE"),
                                                            item("COAL"),
                                                            item("CHEST"),
                                                            item("CHEST", QualityEnum::GOLD)};
    bool gives = false;
    for (const auto& ask : asks) {
        // A fresh copy for each ask, because a successful giveItem takes the item out and would
        // spoil the next one.
        T copy = object;
        unsigned progress = never;
        // The call stands to the left of the ||, so it runs for the remaining asks too, even after
        // one has succeeded.
        gives = copy.giveItem(ask, progress).has_value() || gives;
    }
    // Checks both directions: a false "nothing" would make the loop pass over waiting inserters, a
    // false "something" would make it look in vain.
    EXPECT_EQ(object.givesNothing(), !gives) << what;
}

TEST_F(OfflineObjects, GivesNothingExactlyWhenNoAskGetsAnItem) {
    LandBuilder b;
    const auto emptyChest = b.chest({});
    const auto fullChest = b.chest({{"IRON_PLATE", 3}});
    expectGivesNothingExactly(offlineComp::ItemContainer(emptyChest, b.entity(emptyChest)), "empty chest");
    expectGivesNothingExactly(offlineComp::ItemContainer(fullChest, b.entity(fullChest)), "chest with plates");

    // Only the last balancer gives: the first has an empty place and the second still has 4 frames
    // to count.
    for (const auto& [left, inside, what] :
         std::vector<std::tuple<std::uint32_t, std::optional<std::string>, const char*>>{
             {4, std::nullopt, "empty balancer"}, {4, "GEAR", "balancer counting"}, {0, "GEAR", "balancer ready"}}) {
        const auto id = b.balancer(10, left, inside);
        expectGivesNothingExactly(offlineComp::Balancer(id, b.entity(id)), what);
    }

    // One production at 0 is enough, even with another still counting.
    for (const auto& [prods, what] : std::vector<std::pair<std::vector<offlineLands::Prod>, const char*>>{
             {{}, "drill without productions"},
             {{{"IRON_ORE", 300, 120}, {"COAL", 200, 7}}, "drill counting"},
             {{{"IRON_ORE", 300, 120}, {"COAL", 200, 0}}, "drill with one ready"}}) {
        const auto id = b.drill(prods);
        expectGivesNothingExactly(offlineComp::Drill(id, b.entity(id)), what);
    }

    // Only an item at gap 0 can be taken, and the gear 30 frames behind it does not matter.
    for (const auto& [items, what] : std::vector<std::pair<std::vector<offlineLands::BeltItem>, const char*>>{
             {{}, "empty belt path"},
             {{{10, "IRON_PLATE"}}, "belt path moving"},
             {{{0, "IRON_PLATE"}, {30, "GEAR"}}, "belt path with an item at its end"}}) {
        const auto path = b.beltPath(3, 150, items);
        // The path just added is the last one in the list, and its first belt gives it its id.
        expectGivesNothingExactly(offlineComp::BeltPath(path.front(), b.save["belt_paths"].back()), what);
    }

    // A stack of 0 gears is present but holds nothing, so it must count as giving nothing.
    for (const std::uint32_t gears : {0u, 2u}) {
        Machine gear;
        gear.recipe = "GEAR";
        gear.outputs = {{"GEAR", gears}};
        const auto id = b.assembler(gear);
        expectGivesNothingExactly(offlineComp::AssemblingMachine(id, b.entity(id)), gears ? "gears made" : "no gears");
    }
    Machine unknown;
    unknown.recipe = "NO_SUCH_RECIPE";
    const auto idle = b.assembler(unknown);
    expectGivesNothingExactly(offlineComp::AssemblingMachine(idle, b.entity(idle)), "machine without recipe");

    // The same pair for the furnace: a stack of 0 plates, then one plate.
    for (const std::uint32_t plates : {0u, 1u}) {
        Machine iron;
        iron.recipe = "IRON";
        iron.outputs = {{"IRON_PLATE", plates}};
        const auto id = b.furnace(iron, 7);
        expectGivesNothingExactly(offlineComp::Furnace(id, b.entity(id)), plates ? "plate made" : "no plate");
    }

    Machine chests;
    chests.recipe = "CHEST";
    const auto waiting = b.improver(chests);
    // The gold chest is found only by the ask without a filter and by the one for a gold chest.
    const auto done = b.improver(chests, offlineLands::stackJson("CHEST", 1, QualityEnum::GOLD));
    expectGivesNothingExactly(offlineComp::QualityImprover(waiting, b.entity(waiting)), "improver without output");
    expectGivesNothingExactly(offlineComp::QualityImprover(done, b.entity(done)), "improver with its output");
}

// ---- queues ----

TEST_F(OfflineObjects, QueueMovesSuccessfulInsertersToTheBack) {
    // Which of X, Y, Z can drop -> the queue afterwards.
    const std::vector<std::pair<std::vector<bool>, std::vector<int>>> cases{
        {{false, true, false}, {0, 2, 1}},
        {{true, false, true}, {1, 0, 2}},
        {{true, true, true}, {0, 1, 2}},
        {{false, false, false}, {0, 1, 2}},
    };
    for (const auto& [ready, expected] : cases) {
        LandBuilder b;
        const auto sink = b.chest({});
        std::vector<std::uint32_t> ids;
        // A countdown of 0 can drop at once, while one of 5 cannot drop in this test because no
        // frames pass.
        for (bool r : ready)
            ids.push_back(b.inserter(0, sink, 10, r ? 0 : 5, "IRON_PLATE"));
        offlineComp::ItemContainer chest(sink, b.entity(sink));
        std::vector<offlineComp::Inserter> inserters;
        for (auto id : ids)
            inserters.emplace_back(id, b.entity(id));
        // A second loop on purpose: the queue stores pointers into the vector, and adding an
        // inserter later could move the others and leave those pointers dangling.
        for (auto& inserter : inserters) {
            inserter.setOutput(&chest);
            chest.m_queueInputs.push_back(&inserter);
        }
        unsigned progress = never;
        // With X and Z ready, both drop and go behind Y, keeping their own order: Y, X, Z. If all
        // three drop, they all move back in turn and the order ends as it began.
        chest.handleInputs(progress);
        std::vector<int> order;
        // The distance from the start of the vector turns a pointer back into the index 0, 1 or 2
        // used in the cases.
        for (auto* inserter : chest.m_queueInputs)
            order.push_back(static_cast<int>(inserter - inserters.data()));
        EXPECT_EQ(order, expected);
    }
}

} // namespace
