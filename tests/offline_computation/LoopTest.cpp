// The entry, the connection of inserters, the saved queues and the event loop, through compute.

#include "OfflineFixture.hpp"
#include "Utils/Logging.hpp"
#include "Utils/common.hpp"
#include "Utils/xoroshiro128plus.hpp"
#include "DataEntity/QualityRecipe.hpp"

using namespace offline_test;
using offlineLands::item;
using offlineLands::LandBuilder;
using offlineLands::Machine;

namespace {

// Runs small saves, built by LandBuilder or written inline, through compute or computeWithStats
// and checks the JSON that comes back, the log lines and the loop counters. A test links entities
// by the ids the builder returns, edits the save where it needs an unusual record, then runs a
// chosen number of frames. The call must leave its input save as it was, because many expectations
// read b.save or b.entity afterwards as the untouched original. A run of n frames covers frames 0
// to n - 1, so a drop due at frame 30 first shows in a run of 31.
class OfflineLoop : public OfflineTest {};

// Matches only the start of a message: rfind with position 0 can find the prefix nowhere else.
// This serves lines that end in a varying value, such as a measured time.
bool hasLine(const Logging::Capture& capture, Logging::Level level, const std::string& prefix) {
    for (const auto& record : capture.records())
        if (record.level == level && record.message.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST_F(OfflineLoop, ZeroFramesReturnsTheSaveAndLogsOneLine) {
    LandBuilder b;
    // The two chest calls are arguments of one call and may run in either order, so nothing below
    // relies on which chest got which id.
    b.inserter(b.chest({{"IRON_PLATE", 5}}), b.chest({}), 30, 30);
    Logging::Capture capture;
    EXPECT_EQ(offlineComp::compute(b.save, 0), b.save);
    const auto records = capture.records();
    // Stops the test here if the count is wrong, since records[0] is read next.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Launch offline computation with 0 frames");
}

TEST_F(OfflineLoop, NothingThatCanChangeJumpsToTheEndInOneIteration) {
    // The second value is the largest a 32-bit unsigned can hold, so a frame count that went even
    // one past the end would wrap to 0.
    for (const unsigned frames : {1000u, 4294967295u}) {
        // There is nothing here to advance, and "tile_map" is a bare number that has to pass
        // through as it is.
        nlohmann::json save{{"entities", nlohmann::json::array()}, {"random_state", {5, 6}}, {"tile_map", 3}};
        Logging::Capture capture;
        const auto result = offlineComp::computeWithStats(save, frames);
        EXPECT_EQ(result.save, save); // the generator state is written again, unchanged
        EXPECT_EQ(result.stats.nbLoop, 1u);
        // The single iteration runs at frame 0, finds no coming change and jumps straight to the
        // end.
        EXPECT_EQ(result.stats.lastFrameBeforeJumpToEnd, 0u);
        EXPECT_TRUE(capture.contains(Logging::Level::Info,
                                     "Launch offline computation with " + std::to_string(frames) + " frames"));
        EXPECT_TRUE(capture.contains(Logging::Level::Info, "nb loops: 1, with last frame before jump to end: 0"));
        EXPECT_TRUE(hasLine(capture, Logging::Level::Info, "Time taken for loops io: "));
    }
}

TEST_F(OfflineLoop, TraceLinesAppearOnlyAtTraceLevel) {
    LandBuilder b;
    const auto chest = b.chest({});
    // The logger is shared with the other tests, so its level is kept here and put back after the
    // loop.
    const auto level = logger->level();
    for (const bool trace : {false, true}) {
        // Debug is the level next to trace, so the false round shows that the entity line needs
        // trace itself and not just a verbose logger.
        logger->set_level(trace ? spdlog::level::trace : spdlog::level::debug);
        Logging::Capture capture;
        offlineComp::compute(b.save, 1000);
        EXPECT_EQ(capture.contains(Logging::Level::TraceL3, "enttJson: " + std::to_string(chest) + " type: CHEST"),
                  trace);
        EXPECT_TRUE(capture.contains(Logging::Level::Info, "Launch offline computation with 1000 frames"));
    }
    logger->set_level(level);
}

TEST_F(OfflineLoop, DrillJumpsToItsProductionThenToTheEnd) {
    LandBuilder b;
    // The production has a cooldown of 500 and 120 frames left. The first iteration jumps 120
    // frames, the second finds the ore waiting with no taker and jumps to the end, hence two loops
    // and a last frame of 120.
    const auto drill = b.drill({{"IRON_ORE", 500, 120}});
    const auto result = offlineComp::computeWithStats(b.save, 1000);
    EXPECT_EQ(result.stats.nbLoop, 2u);
    EXPECT_EQ(result.stats.lastFrameBeforeJumpToEnd, 120u);
    EXPECT_EQ(entityOf(result.save, drill).at("c_resource_collector").at("prods")[0].at("nb_frame_left"), 0);
}

TEST_F(OfflineLoop, ChestToChestMovesOneItemPerCooldown) {
    // Picked up at frame 0; dropped at 30, 60, 90...; each hand-over forces a one-frame iteration.
    for (const auto& [frames, moved] : std::vector<std::pair<unsigned, std::uint32_t>>{
             {30, 0}, {31, 1}, {60, 1}, {61, 2}, {3001, 100}, {4000, 100}}) {
        LandBuilder b;
        const auto from = b.chest({{"IRON_PLATE", 100}});
        const auto to = b.chest({});
        const auto inserter = b.inserter(from, to, 30, 30);
        const auto result = offlineComp::compute(b.save, frames);
        EXPECT_EQ(countInChest(result, to, "IRON_PLATE"), moved) << frames;
        // A plate in the inserter's hand is in neither chest. After 30 frames the source holds 99,
        // the sink 0 and the hand 1, which still adds up to 100.
        const bool carrying = entityOf(result, inserter).at("c_inserter").contains("itmd_inside");
        EXPECT_EQ(countInChest(result, from, "IRON_PLATE") + moved + (carrying ? 1 : 0), 100u) << frames;
    }
}

TEST_F(OfflineLoop, SavedInserterCountdownRunsOnceThenTheCooldown) {
    LandBuilder b;
    const auto from = b.chest({{"IRON_PLATE", 100}});
    const auto to = b.chest({});
    // The cooldown is 40 and the saved countdown 5; the countdown is used up by the first plate
    // only.
    b.inserter(from, to, 40, 5);
    // Drops at 5, 45, 85.
    EXPECT_EQ(countInChest(offlineComp::compute(b.save, 6), to, "IRON_PLATE"), 1u);
    // 45 frames end at frame 44, one short of the second drop.
    EXPECT_EQ(countInChest(offlineComp::compute(b.save, 45), to, "IRON_PLATE"), 1u);
    EXPECT_EQ(countInChest(offlineComp::compute(b.save, 86), to, "IRON_PLATE"), 3u);
}

TEST_F(OfflineLoop, UnknownKindIsLoggedAndLeftUnchanged) {
    LandBuilder b;
    const auto odd = b.chest({{"IRON_PLATE", 5}});
    const auto to = b.chest({});
    b.inserter(odd, to, 10, 10);
    const auto from = b.chest({{"GEAR", 5}});
    b.inserter(from, to, 10, 10);
    // A reference into the save, so the edits below change what compute reads. The item it was
    // built from has to go, because it would win over "preset_entity" and the unknown name would
    // not matter.
    auto& record = b.entity(odd)["c_fromPresetEntity"];
    record.erase("itmd_built_from");
    record["preset_entity"] = "NO_SUCH_KIND";
    Logging::Capture capture;
    const auto result = offlineComp::compute(b.save, 1000);
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Couldn't parse json to PresetEntity"));
    // The record still has its five plates, so the inserter that points at it took nothing.
    EXPECT_EQ(entityOf(result, odd), b.entity(odd));
    // The second pair of chests shows that one unreadable entity does not stop the rest: five
    // gears at 10 frames each fit easily in 1000.
    EXPECT_EQ(countInChest(result, to, "GEAR"), 5u);
}

TEST_F(OfflineLoop, InsertersNextToAWarehouseStayUnconnected) {
    LandBuilder b;
    const auto from = b.chest({{"IRON_PLATE", 5}});
    const auto warehouse = b.warehouse();
    const auto to = b.chest({});
    b.inserter(from, warehouse, 10, 10);
    const auto out = b.inserter(warehouse, to, 10, 3, "GEAR");
    const auto result = offlineComp::compute(b.save, 1000);
    EXPECT_EQ(entityOf(result, warehouse), b.entity(warehouse));
    // The source is an ordinary chest and could give, yet a warehouse at the other end is enough
    // to keep the inserter from taking.
    EXPECT_EQ(countInChest(result, from, "IRON_PLATE"), 5u);
    // Unconnected, it still counts down what it carries.
    EXPECT_EQ(entityOf(result, out).at("c_inserter").at("nb_frame_left"), 0);
    // The empty chest it points to would have room, but the gear stays in hand because the
    // inserter is linked to neither end.
    EXPECT_TRUE(entityOf(result, out).at("c_inserter").contains("itmd_inside"));
}

TEST_F(OfflineLoop, InsertersConnectToTheEndsOfBeltPaths) {
    struct Case {
        const char* name;
        int takeFrom; // index of the belt the taker takes from
        int deliverTo;
        bool flows;              // plates cross the path
        std::uint32_t delivered; // when they do not
        bool sourceUntouched;
    };
    // Path of 3 belts, 150 frames, one copper plate waiting at its end at the start.
    const std::vector<Case> cases{
        {"last to first", 2, 0, true, 0, false},
        {"taking from the first", 0, 0, true, 0, false},
        {"taking from the middle", 1, 0, false, 0, false},
        {"delivering to the last", 2, 2, false, 1, true},
    };
    // Taking from the first belt works like taking from the last, and the item still comes from
    // the end of the path. A taker on the middle belt or a deliverer on the last one is not
    // linked.
    for (const auto& c : cases) {
        LandBuilder b;
        const auto source = b.chest({{"IRON_PLATE", 100}});
        const auto belts = b.beltPath(3, 150, {{0, "COPPER_PLATE"}});
        const auto sink = b.chest({});
        b.inserter(source, belts[c.deliverTo], 10, 10);
        b.inserter(belts[c.takeFrom], sink, 10, 10);
        const auto result = offlineComp::compute(b.save, 1000);
        if (c.flows) {
            EXPECT_EQ(countInChest(result, sink, "COPPER_PLATE"), 1u) << c.name;
            // The first plate needs about 10 frames in hand and 150 on the path, then plates
            // follow 25 frames apart: (1000 - 160) / 25 is about 33, just above the bound.
            EXPECT_GT(countInChest(result, sink, "IRON_PLATE"), 30u) << c.name;
        } else {
            EXPECT_EQ(countInChest(result, sink, "COPPER_PLATE"), c.delivered) << c.name;
            EXPECT_EQ(countInChest(result, sink, "IRON_PLATE"), 0u) << c.name;
        }
        EXPECT_EQ(countInChest(result, source, "IRON_PLATE") == 100u, c.sourceUntouched) << c.name;
        // The waiting order belongs to the records of the end belts and must not leak into the
        // path's own record.
        EXPECT_FALSE(result.at("belt_paths")[0].contains("queue_inputs")) << c.name;
        // Compares the whole save with what reference gives for the same input, so a difference
        // outside the counted chests fails too.
        EXPECT_EQ(result, reference(b.save, 1000)) << c.name;
    }
}

TEST_F(OfflineLoop, SavedQueuesDecideTheServiceOrder) {
    LandBuilder b;
    Machine m;
    m.recipe = "GEAR";
    const auto machine = b.assembler(m);
    // Empty, so the inserter that delivers cannot pick up again and its empty hand proves the
    // delivery.
    const auto source = b.chest({});
    const auto first = b.inserter(source, machine, 10, 0, "IRON_PLATE");
    const auto second = b.inserter(source, machine, 10, 0, "IRON_PLATE");
    // Reversed against the order in which the inserters were built, so serving them by id would
    // give the other result. Both are ready, but the recipe takes one plate per craft and only one
    // of them gets through.
    b.entity(machine)["c_processing"]["queue_inputs"] = {second, 99, first};
    const auto result = offlineComp::compute(b.save, 1);
    // The one listed first delivers; the unknown id is dropped.
    EXPECT_FALSE(entityOf(result, second).at("c_inserter").contains("itmd_inside"));
    EXPECT_TRUE(entityOf(result, first).at("c_inserter").contains("itmd_inside"));
    // The one that delivered has moved to the back, behind the one still waiting.
    EXPECT_EQ(entityOf(result, machine).at("c_processing").at("queue_inputs"), nlohmann::json({first, second}));
}

TEST_F(OfflineLoop, EmptySavedQueueServesNoOne) {
    LandBuilder b;
    const auto chest = b.chest({{"IRON_PLATE", 10}});
    b.inserter(chest, b.chest({}), 10, 10);
    b.inserter(chest, b.chest({}), 10, 10);
    // An empty list is taken at its word: the two linked inserters are not added to it, so no
    // plate leaves the chest in 5000 frames and its record comes back equal.
    b.entity(chest)["c_processing"]["queue_outputs"] = nlohmann::json::array();
    const auto result = offlineComp::compute(b.save, 5000);
    EXPECT_EQ(entityOf(result, chest), b.entity(chest));
}

TEST_F(OfflineLoop, ImproversDrawInVisitingOrder) {
    LandBuilder b;
    Machine m;
    m.recipe = "CHEST";
    m.producing = true;
    m.nbFrameLeft = 1;
    const auto a = b.improver(m, std::nullopt, nlohmann::json(item("CHEST")));
    const auto c = b.improver(m, std::nullopt, nlohmann::json(item("CHEST", QualityEnum::BRONZE)));
    // Two 64-bit words, given to the generator below in the same order.
    b.save["random_state"] = {0x0123456789abcdefull, 0xfedcba9876543210ull};
    const auto result = offlineComp::compute(b.save, 10);
    xoroshiro128plus gen;
    gen.seed({0x0123456789abcdefull, 0xfedcba9876543210ull});
    // Both improvers draw from one generator, so these two rolls must stay in this order, first a,
    // then c. Swapping them would give each improver the other's draw.
    const auto qa = QualityRecipe::rollQuality(std::nullopt, 1.0f, gen);
    const auto qc = QualityRecipe::rollQuality(QualityEnum::BRONZE, 1.0f, gen);
    EXPECT_EQ(entityOf(result, a).at("c_quality_improver").at("output"), offlineLands::stackJson("CHEST", 1, qa));
    EXPECT_EQ(entityOf(result, c).at("c_quality_improver").at("output"), offlineLands::stackJson("CHEST", 1, qc));
    const auto state = gen.getState();
    // Equal only if the run drew exactly as often as the two rolls above; one draw more or less
    // changes the state.
    EXPECT_EQ(result.at("random_state"), nlohmann::json({state[0], state[1]}));
}

TEST_F(OfflineLoop, WriteBackChangesOnlyWhatTheObjectsOwn) {
    LandBuilder b;
    const auto from = b.chest({{"IRON_PLATE", 3}});
    const auto to = b.chest({});
    const auto inserter = b.inserter(from, to, 10, 10);
    // A component and a top-level key that the expected save keeps exactly as written here.
    b.entity(from)["c_custom"] = {{"skin", "WOOD"}};
    b.save["vehicles"] = {1, 2, 3};
    auto expected = b.save;
    const auto result = offlineComp::compute(b.save, 100);
    // Ids count from 1 in the order of building, so the record of an id is at index id - 1.
    auto& entities = expected["entities"];
    entities[from - 1]["c_item_container"]["inv"]["items"] = nlohmann::json::array();
    entities[to - 1]["c_item_container"]["inv"]["items"] =
        nlohmann::json::array({offlineLands::stackJson("IRON_PLATE", 3)});
    // The plates drop at 10, 20 and 30, then the emptied inserter stays at its full cooldown.
    entities[inserter - 1]["c_inserter"]["nb_frame_left"] = 10;
    EXPECT_EQ(result, expected);
}

// A path's inserters wait in the queues of its end belts, as the land keeps them: the first belt's
// "queue_inputs" decides who delivers first, the last belt's "queue_outputs" who takes first, and both are
// written back rotated.
TEST_F(OfflineLoop, BeltPathsServeTheQueuesOfTheirEndBelts) {
    LandBuilder b;
    const auto iron = b.chest({{"IRON_PLATE", 5}});
    const auto copper = b.chest({{"COPPER_PLATE", 5}});
    // The gear is at the end and the path is 30 frames long, so there is room for one more item
    // but not two at a spacing of 25. That is why only the first in the queue delivers.
    const auto belts = b.beltPath(3, 30, {{0, "GEAR"}});
    const auto ironIn = b.inserter(iron, belts.front(), 50, 0, "IRON_PLATE");
    const auto copperIn = b.inserter(copper, belts.front(), 50, 0, "COPPER_PLATE");
    const auto sinkA = b.chest({});
    const auto sinkB = b.chest({});
    const auto takerA = b.inserter(belts.back(), sinkA, 50, 50);
    const auto takerB = b.inserter(belts.back(), sinkB, 50, 50);
    const auto queues = [](std::vector<std::uint32_t> inputs, std::vector<std::uint32_t> outputs) {
        return nlohmann::json{{"queue_inputs", inputs}, {"queue_outputs", outputs}};
    };
    // Saved the other way round from the order of connection.
    b.entity(belts.front())["c_processing"] = queues({copperIn, ironIn}, {});
    b.entity(belts.back())["c_processing"] = queues({}, {takerB, takerA});
    const auto out = offlineComp::compute(b.save, 1);
    // Searches by id and returns a copy; an unknown id throws instead of giving back an empty
    // record.
    const auto entity = [&out](std::uint32_t id) {
        for (const auto& e : out.at("entities"))
            if (e.at("c_fromPresetEntity").at("id") == id)
                return e;
        throw std::logic_error("no entity " + std::to_string(id));
    };
    // One item means that the gear went out and a single plate came in.
    ASSERT_EQ(out.at("belt_paths")[0].at("items").size(), 1u);
    EXPECT_EQ(out.at("belt_paths")[0].at("items")[0].at("itmd"), nlohmann::json(item("COPPER_PLATE")));
    EXPECT_EQ(entity(takerB).at("c_inserter").at("itmd_inside"), nlohmann::json(item("GEAR")));
    EXPECT_FALSE(entity(takerA).at("c_inserter").contains("itmd_inside"));
    EXPECT_EQ(entity(belts.front()).at("c_processing"), queues({ironIn, copperIn}, {}));
    EXPECT_EQ(entity(belts.back()).at("c_processing"), queues({}, {takerA, takerB}));
}

// The land counts a craft's last frame down before it looks at the outputs: a countdown that has just ended
// is saved as 1, one already found blocked at 0 as 0.
TEST_F(OfflineLoop, ASavedCountdownFollowsTheLandAroundTheEndOfACraft) {
    struct Case {
        std::uint32_t saved;
        bool outputsFull;
        unsigned steps;
        bool producing;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {2, false, 1, true, 1}, {2, false, 2, false, 15000}, {1, false, 1, false, 15000}, {2, true, 1, true, 1},
        {2, true, 2, true, 0},  {1, true, 1, true, 0},       {0, true, 1, true, 0},       {3, true, 2, true, 1},
    };
    // A saved 2 is loaded as 1. One step brings it to 0, saved as 1; with three gears in the
    // output the second step finds the craft blocked and saves 0. With free outputs that second
    // step finishes the craft, and no plate is there to start another.
    for (const Case& c : cases) {
        LandBuilder b;
        Machine m;
        m.recipe = "GEAR";
        m.producing = true;
        m.nbFrameLeft = c.saved;
        if (c.outputsFull)
            m.outputs = {{"GEAR", 3}};
        b.assembler(m);
        const auto out = offlineComp::compute(b.save, c.steps);
        const auto& record = out.at("entities")[0].at("c_recipe_processing");
        EXPECT_EQ(record.at("producing"), c.producing) << c.saved << " " << c.outputsFull << " " << c.steps;
        EXPECT_EQ(record.at("nb_frame_left"), c.expected) << c.saved << " " << c.outputsFull << " " << c.steps;
    }
}

} // namespace
