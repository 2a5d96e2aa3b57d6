/*
 * Follows items through inserters that link chests and a machine, and checks who is served first
 * and when. A link puts the inserter at the front of the source's output queue and of the target's
 * input queue; each step serves the queues from the front, and an inserter that was served moves
 * to the back. Most tests fill a chest, connect, step the land and then read the inserter's hand
 * and countdown and the queues. The last one restores links from saved JSON and checks that a
 * refused or broken save leaves nothing behind.
 */
#include "land/LandFixture.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Systems/Processing.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using land_support::item;
using land_support::LandFixture;

namespace {

class InserterTest : public ::testing::Test {
protected:
    LandFixture f{32, 32};
    // Both helpers look the component up at each call. That stays correct when entities come or go
    // between calls, where a kept reference might point to a component that has moved.
    C_Inserter& ins(ecs::entity e) { return f.reg().get<C_Inserter>(e); }
    Inventory& inv(ecs::entity chest) { return f.reg().get<C_ItemContainer>(chest).m_inv; }
};

TEST_F(InserterTest, ACooldownOf30DeliversEvery30Steps) {
    const ecs::entity src = f.place(PresetEntity::CHEST, {0, 0});
    const ecs::entity dst = f.place(PresetEntity::CHEST, {2, 0});
    inv(src).addItem(ItemStack(item("IRON_PLATE"), 100));
    const ecs::entity i = f.connect({0, 0}, {2, 0});
    // The hand-over points are the centres of the chests: half a tile is 48, so the chest at
    // column 2 gives 2 * 96 + 48 = 240.
    EXPECT_EQ(ins(i).m_posStartItem, sf::Vector2f(48.f, 48.f));
    EXPECT_EQ(ins(i).m_posEndItem, sf::Vector2f(2 * 96 + 48.f, 48.f));
    ins(i).m_CDFrame = 30;
    // The countdown was already set when the link was made, so it has to be changed together with
    // the cooldown.
    ins(i).m_nbFrameLeft = 30;
    std::vector<int> deliveries;
    std::uint32_t before = 0;
    for (int s = 1; s <= 100; ++s) {
        f.step();
        // The total over all stacks is compared from step to step, so a delivery is noticed
        // whichever stack it lands in.
        std::uint32_t now = 0;
        for (const ItemStack& st : inv(dst).getItemsWithConstraint())
            now += st.getNb();
        if (now != before)
            deliveries.push_back(s);
        before = now;
    }
    // Picked up in step 1, delivered 30 countdown steps later, the next item taken in the same step.
    EXPECT_EQ(deliveries, (std::vector<int>{31, 61, 91}));
}

TEST_F(InserterTest, QueuesRotateAndANewInserterIsTriedFirst) {
    const ecs::entity src = f.place(PresetEntity::CHEST, {5, 5});
    f.place(PresetEntity::CHEST, {4, 5});
    f.place(PresetEntity::CHEST, {6, 5});
    f.place(PresetEntity::CHEST, {5, 4});
    // Two plates for three takers, so exactly one of them goes without.
    inv(src).addItem(ItemStack(item("IRON_PLATE"), 2));
    const ecs::entity a = f.connect({5, 5}, {4, 5});
    const ecs::entity b = f.connect({5, 5}, {6, 5});
    const ecs::entity c = f.connect({5, 5}, {5, 4});
    EXPECT_EQ(f.reg().get<C_Processing>(src).getOutputs(), (std::vector<ecs::entity>{c, b, a}));
    f.step();
    EXPECT_TRUE(ins(c).m_itmdTransmitting);
    EXPECT_TRUE(ins(b).m_itmdTransmitting);
    EXPECT_FALSE(ins(a).m_itmdTransmitting);
    // From {c, b, a}: c takes a plate and goes to the back, giving {b, a, c}; then b does, giving
    // {a, c, b}. Nothing is left for a, which keeps its place and is therefore first next time.
    EXPECT_EQ(f.reg().get<C_Processing>(src).getOutputs(), (std::vector<ecs::entity>{a, c, b}));
}

// More takers than a queue holds in place: the rotation, a removal in the middle and the move of the building's
// component when a building stored before it goes all keep the service order.
TEST_F(InserterTest, ALongQueueKeepsItsOrder) {
    // Placed before the source and linked to nothing; it exists only to be destroyed at the end,
    // which makes the source's component move.
    const ecs::entity earlier = f.place(PresetEntity::CHEST, {0, 0});
    const ecs::entity src = f.place(PresetEntity::CHEST, {5, 5});
    inv(src).addItem(ItemStack(item("IRON_PLATE"), 5));
    std::vector<ecs::entity> t;
    for (int x = 0; x < 7; ++x) {
        f.place(PresetEntity::CHEST, {x, 8});
        t.push_back(f.connect({5, 5}, {x, 8}));
    }
    // Reads the queue anew each time, as the component may be stored elsewhere after a removal.
    const auto outputs = [&] { return f.reg().get<C_Processing>(src).getOutputs(); };
    EXPECT_EQ(outputs(), (std::vector<ecs::entity>{t[6], t[5], t[4], t[3], t[2], t[1], t[0]}));
    f.step();
    // Five plates serve t[6] down to t[2], which line up at the back in that order. The two that
    // got nothing, t[1] and t[0], are now in front.
    EXPECT_EQ(outputs(), (std::vector<ecs::entity>{t[1], t[0], t[6], t[5], t[4], t[3], t[2]}));
    f.land.destroyEntity(t[4]);
    // After t[4] has left the middle of the queue, this removal must carry the remaining six over
    // without changing their order.
    f.land.destroyEntity(earlier);
    EXPECT_EQ(outputs(), (std::vector<ecs::entity>{t[1], t[0], t[6], t[5], t[3], t[2]}));
}

TEST_F(InserterTest, TwoReadyInsertersIntoRoomForOne) {
    const ecs::entity m = f.place(PresetEntity::BUILDING_ASS, {10, 10});
    // The recipe needs one plate and runs for 1000 frames, far longer than the test, so the
    // machine does not finish and free its input by itself.
    land_support::setRecipeOf(f.reg(), m,
                              std::make_shared<Recipe>(RecipeEnum::BELT,
                                                       Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt),
                                                       Inventory({ItemStack(item("GEAR"), 1)}, std::nullopt), 1000));
    f.place(PresetEntity::CHEST, {9, 10});
    f.place(PresetEntity::CHEST, {9, 11});
    const ecs::entity first = f.connect({9, 10}, {10, 10});
    const ecs::entity second = f.connect({9, 11}, {10, 11});
    for (const ecs::entity e : {first, second}) {
        // Filling the hand and clearing the countdown by hand makes both inserters ready to
        // deliver in the same step.
        ins(e).m_itmdTransmitting = item("IRON_PLATE");
        ins(e).m_nbFrameLeft = 0;
    }
    // second was connected last, so it stands first in the delivering queue. The machine is busy, so what it
    // takes stays in its input stack.
    auto& machine = f.reg().get<C_RecipeProcessing>(m);
    machine.m_producing = true;
    machine.m_nbFrameLeft = 1000;
    f.land.updateUPS();
    EXPECT_FALSE(ins(second).m_itmdTransmitting);
    EXPECT_TRUE(ins(first).m_itmdTransmitting);
    EXPECT_TRUE(ins(first).m_stuck);
    // The queue was {second, first}. The delivery sent second to the back, while the stuck
    // inserter was not served and moved up to the front.
    EXPECT_EQ(f.reg().get<C_Processing>(m).getInputs(), (std::vector<ecs::entity>{first, second}));
    // Stuck retries every step; once taken it restarts with a full countdown.
    f.step(3);
    EXPECT_TRUE(ins(first).m_stuck);
    // Emptying the input stack makes room again, which the next step's retry uses.
    machine.m_inputs[0].setNb(0);
    f.step();
    EXPECT_FALSE(ins(first).m_itmdTransmitting);
    EXPECT_FALSE(ins(first).m_stuck);
    EXPECT_EQ(ins(first).m_nbFrameLeft, ins(first).m_CDFrame);
}

TEST_F(InserterTest, FiltersAndFilterChanges) {
    const ecs::entity src = f.place(PresetEntity::CHEST, {0, 5});
    f.place(PresetEntity::CHEST, {1, 5});
    inv(src).addItem(ItemStack(item("COAL"), 1));
    inv(src).addItem(ItemStack(item("IRON_PLATE"), 1));
    // The filter has to pick the coal and leave the plate, although both are in the chest.
    const ecs::entity i = f.connect({0, 5}, {1, 5}, item("COAL"));
    f.step();
    EXPECT_EQ(ins(i).m_itmdTransmitting, item("COAL"));
    Systems::Utils::changeItmd(ins(i), std::nullopt, item("GEAR"), f.pictures);
    // Changing the filter empties the hand, since the coal no longer matches, and restarts the
    // countdown.
    EXPECT_FALSE(ins(i).m_itmdTransmitting);
    EXPECT_EQ(ins(i).m_nbFrameLeft, ins(i).m_CDFrame);
    f.step(5);
    // The chest still holds a plate but no gear, so the hand stays empty under the new filter.
    EXPECT_FALSE(ins(i).m_itmdTransmitting);
}

TEST_F(InserterTest, CloseHandOverPointsStillGiveAnArrow) {
    const ecs::entity a = f.place(PresetEntity::BELT, {3, 3}, Orientation::S_N);
    const ecs::entity b = f.place(PresetEntity::BELT, {3, 2}, Orientation::S_N);
    (void)a;
    (void)b;
    f.place(PresetEntity::CHEST, {20, 20});
    const ecs::entity x = f.place(PresetEntity::CHEST, {10, 10});
    const ecs::entity y = f.place(PresetEntity::CHEST, {10, 11});
    (void)x;
    (void)y;
    // Both ends lie on the same tile, so the two hand-over points coincide and the arrow between
    // them has length 0 and no direction. The link has to be made all the same.
    const ecs::entity i = f.connect({10, 10}, {10, 10});
    EXPECT_EQ(ins(i).m_posStartItem, ins(i).m_posEndItem);
}

TEST_F(InserterTest, AnInserterWithCooldownZeroShowsItsItemAtTheEnd) {
    C_Inserter c;
    c.m_posStartItem = {0, 0};
    c.m_posEndItem = {10, 0};
    // No land is needed here. With a cooldown of 0 the covered share of the way cannot be computed
    // by division, so the item has to be drawn at the end point, (10, 0), and not at an undefined
    // position.
    Systems::Utils::updateGraphics(c);
    EXPECT_EQ(c.m_spriteItem.getPosition(), sf::Vector2f(10, 0));
}

// A saved link comes back between the buildings that hold the saved tiles and ids, with the saved filter, a full
// countdown and an empty hand, at the front of both queues; a save whose tiles hold other buildings links nothing.
TEST_F(InserterTest, LoadingALinkChecksTheSavedTilesAndIds) {
    const ecs::entity src = f.place(PresetEntity::CHEST, {0, 5});
    const ecs::entity dst = f.place(PresetEntity::CHEST, {3, 5});
    const ecs::entity other = f.place(PresetEntity::CHEST, {6, 5});
    const auto idOf = [&](ecs::entity e) { return *f.reg().get<C_FromPresetEntity>(e).m_id; };
    // An existing link into dst. With it in the queue, the check that a loaded inserter comes
    // first means something, and it must outlive all the cases.
    const ecs::entity old = f.connect({6, 5}, {3, 5});
    // The saved countdown 3 and cooldown 7 are odd on purpose: a loader that copied them would
    // fail the checks below, which expect the inserter's own cooldown and a full countdown.
    const nlohmann::json good = {{"tile_from", {0, 5}},
                                 {"tile_to", {3, 5}},
                                 {"entity_from", idOf(src)},
                                 {"entity_to", idOf(dst)},
                                 {"itmd_accepted", item("COAL")},
                                 {"nb_frame_left", 3},
                                 {"CD_frame", 7}};
    struct Case {
        const char* name;
        // Keys that replace those of the good save; an empty object leaves it as it is.
        nlohmann::json change;
        bool linked;
    };
    // A link needs both the tile and the id to match at each end, so each failing case breaks the
    // agreement in its own way. Column 32 is the first outside a land 32 tiles wide, whose columns
    // run from 0 to 31.
    const std::vector<Case> cases{
        {"as saved", nlohmann::json::object(), true},
        {"ids of the two ends swapped", {{"entity_from", idOf(dst)}, {"entity_to", idOf(src)}}, false},
        {"source tile holding another chest", {{"tile_from", {6, 5}}}, false},
        {"empty target tile", {{"tile_to", {4, 5}}}, false},
        {"target tile outside the map", {{"tile_to", {32, 5}}}, false},
        {"an id no entity holds", {{"entity_to", 999}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json saved = good;
        saved.update(c.change);
        const ecs::entity i = f.land.createEntity(PresetEntity::INSERTER);
        // The inserter entity must be created and built before loading, which only fills in its
        // link.
        f.land.buildEntity(i);
        const bool linked = Systems::Processing::loadInserter(f.land, saved, f.reg(), i, f.land.getTileMap());
        EXPECT_EQ(linked, c.linked);
        const C_Inserter& in = ins(i);
        if (c.linked) {
            EXPECT_EQ(in.m_enttInput, src);
            EXPECT_EQ(in.m_enttOutput, dst);
            EXPECT_EQ(in.m_itmdAccepted, item("COAL"));
            EXPECT_FALSE(in.m_itmdTransmitting);
            EXPECT_EQ(in.m_CDFrame, in.m_info->getCDFrame(std::nullopt));
            EXPECT_EQ(in.m_nbFrameLeft, in.m_CDFrame);
            EXPECT_EQ(f.reg().get<C_Processing>(src).getOutputs().front(), i);
            EXPECT_EQ(f.reg().get<C_Processing>(dst).getInputs().front(), i);
        } else {
            // A refused save must leave no half-made link: both ends stay null, even when only one
            // of them was wrong.
            EXPECT_EQ(in.m_enttInput, ecs::null);
            EXPECT_EQ(in.m_enttOutput, ecs::null);
        }
        // Destroying the inserter takes it out of both queues, so each case starts from the same
        // links.
        f.land.destroyEntity(i);
    }
    // After all the cases only the older link is left, so neither the accepted load nor the
    // refused ones left an entry behind.
    EXPECT_EQ(f.reg().get<C_Processing>(dst).getInputs(), std::vector<ecs::entity>{old});
    EXPECT_EQ(f.reg().get<C_Processing>(other).getOutputs(), std::vector<ecs::entity>{old});
    EXPECT_TRUE(f.reg().get<C_Processing>(src).getOutputs().empty());

    // Without "itmd_accepted" the inserter takes any item; a missing or mistyped required key is the JSON
    // library's error.
    nlohmann::json noFilter = good;
    noFilter.erase("itmd_accepted");
    const ecs::entity any = f.land.createEntity(PresetEntity::INSERTER);
    f.land.buildEntity(any);
    EXPECT_TRUE(Systems::Processing::loadInserter(f.land, noFilter, f.reg(), any, f.land.getTileMap()));
    EXPECT_FALSE(ins(any).m_itmdAccepted);
    nlohmann::json missing = good;
    missing.erase("tile_to");
    nlohmann::json mistyped = good;
    // A string where a number is expected raises the library's type error, a missing key its
    // out-of-range error. Both derive from the exception type caught below.
    mistyped["entity_from"] = "0";
    for (const nlohmann::json& broken : {missing, mistyped}) {
        const ecs::entity i = f.land.createEntity(PresetEntity::INSERTER);
        f.land.buildEntity(i);
        EXPECT_THROW(Systems::Processing::loadInserter(f.land, broken, f.reg(), i, f.land.getTileMap()),
                     nlohmann::json::exception);
        // The exception has to come before the link is written, so the inserter is still unlinked
        // afterwards.
        EXPECT_EQ(ins(i).m_enttInput, ecs::null);
    }
}

} // namespace
