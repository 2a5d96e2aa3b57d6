/*
 * Checks that a land written to JSON and loaded into a new land is the same land, and that edited
 * saves come back with the documented defaults and limits. The tests build a small factory, save
 * it with savedDocument, change single members of the JSON if needed, and load it through
 * Reloaded. Buildings are then found again by their saved id, since entity handles belong to one
 * registry. Whole lands are compared by the text of their saves and by the items on their belt
 * paths. The order matters: ids and expected values are read from the first land in the state in
 * which it was saved.
 */
#include "land/SaveFixtures.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Processing.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using land_support::item;
using land_support::LandFixture;
using nlohmann::json;
constexpr int kSide = land_support::midWorkMapSize;

// Every path's items: gap and place, front first, paths by first belt.
struct PlacedItem {
    // Frames to the item ahead. It is a whole number kept by the save, so two lands must agree on
    // it exactly.
    std::uint32_t gap;
    // The place of the item's sprite, which takes rounding and is therefore compared with a
    // tolerance.
    sf::Vector2f pos;
};
// Entity handles and the order of the view may differ between two lands, so the paths are sorted
// by the id of their first belt, which the save keeps. The ids serve only for sorting and are left
// out of the result. Each path must have at least one belt, and that belt an id.
std::vector<std::vector<PlacedItem>> itemsOnPaths(LandCore& land) {
    ecs::registry& reg = land.getRegistry();
    std::vector<std::pair<std::uint32_t, std::vector<PlacedItem>>> paths;
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        const C_BeltPath& p = reg.get<C_BeltPath>(e);
        std::vector<PlacedItem> items;
        // The order of m_items is kept, so the same index means the same item in both lands.
        for (const auto& i : p.m_items)
            items.push_back({i.frameToForwardItem, i.sprite.getPosition()});
        // The items are moved into the pair after the last use of the local list.
        paths.emplace_back(*reg.get<C_FromPresetEntity>(p.m_path.front().entity).m_id, std::move(items));
    }
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<PlacedItem>> result;
    for (auto& [id, items] : paths)
        result.push_back(std::move(items));
    return result;
}

// A place walked step by step and one rebuilt from the gaps differ by the rounding of the walk's steps.
void expectSameItems(LandCore& a, LandCore& b) {
    // Both lists are ordered by first belt, so path k of one land pairs with path k of the other
    // only if their loops start at the same belt.
    const auto pa = itemsOnPaths(a);
    const auto pb = itemsOnPaths(b);
    // A differing count has to stop the comparison here, as the loops below index pb with the
    // sizes of pa.
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t k = 0; k < pa.size(); ++k) {
        ASSERT_EQ(pa[k].size(), pb[k].size()) << "path " << k;
        for (std::size_t i = 0; i < pa[k].size(); ++i) {
            // The gap is compared exactly and the place within 0.1, so a true shift is found while
            // the rounding of the steps is let through.
            EXPECT_EQ(pa[k][i].gap, pb[k][i].gap);
            EXPECT_NEAR(pa[k][i].pos.x, pb[k][i].pos.x, 0.1f);
            EXPECT_NEAR(pa[k][i].pos.y, pb[k][i].pos.y, 0.1f);
        }
    }
}

// Counts the entities that have the key at all, whatever its value; a member saved as null counts
// too.
std::size_t countWith(const json& save, const char* key) {
    return static_cast<std::size_t>(std::count_if(save["entities"].begin(), save["entities"].end(),
                                                  [&](const json& e) { return e.contains(key); }));
}

// Gives a reference into the save for editing in place. It expects each entity to be an object
// with an identity, as saved lands have, and it stops being valid when "entities" grows. A missing
// id throws rather than letting a test edit nothing.
json& entityWithId(json& save, std::uint32_t id) {
    for (json& e : save["entities"])
        if (e["c_fromPresetEntity"]["id"] == id)
            return e;
    throw std::runtime_error("no entity " + std::to_string(id));
}

// The id links an entity of the first land with the same building in a reloaded one; the handle
// itself means nothing in another registry.
std::uint32_t presetIdOf(LandFixture& f, ecs::entity e) {
    return *f.reg().get<C_FromPresetEntity>(e).m_id;
}

// The reloaded land of a save, in a fresh land of the same size.
struct Reloaded {
    // The land is loaded within the constructor, so a refused save throws out of it and fails the
    // test. n should be the side of the land that was saved; the default fits the factory land
    // only.
    explicit Reloaded(const json& save, int n = kSide) : f(n, n) { f.land.loadFromJson(save); }
    LandFixture f;
    // Gives ecs::null for a building that the load left out, which the tests on removed inserters
    // rely on.
    ecs::entity byId(std::uint32_t id) { return f.land.getEntityById(id); }
};

ecs::entity pathOf(LandFixture& f, ecs::entity belt) {
    return f.reg().get<C_Belt>(belt).m_beltPathAssigned;
}

// Searches for a part of the message at the given level, for lines that also hold ids or names.
bool wasLogged(const Logging::Capture& capture, Logging::Level level, const std::string& fragment) {
    for (const Logging::Record& r : capture.records())
        if (r.level == level && r.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

// First proves that the factory is in the middle of each kind of work, then saves, reloads and
// compares at once and again after 1000 steps. A state that was saved wrongly but not visible in
// the JSON would show as a difference in the later steps.
TEST(LandSave, AFactoryMidWorkReloadsExactlyAndStepsTheSame) {
    LandFixture a(kSide, kSide);
    const land_support::MidWorkLand m = land_support::buildMidWorkLand(a);
    ecs::registry& reg = a.reg();
    // The states the round trip is about.
    EXPECT_TRUE(reg.get<C_RecipeProcessing>(m.batchMachine).m_producing);
    // These checks guard the test itself. If the factory were changed so that the batch had ended,
    // the reload would still match but would no longer test a running countdown.
    EXPECT_GT(reg.get<C_RecipeProcessing>(m.batchMachine).m_nbFrameLeft, 0u);
    EXPECT_TRUE(reg.get<C_Furnace>(m.furnace).m_producing);
    EXPECT_GT(reg.get<C_Furnace>(m.furnace).m_energy, 0u);
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.waitingImprover).m_inputToImprove);
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.rollingImprover).m_producing);
    EXPECT_TRUE(reg.get<C_Inserter>(m.carryingInserter).m_itmdTransmitting);
    EXPECT_TRUE(reg.get<C_Inserter>(m.stuckInserter).m_stuck);
    EXPECT_FALSE(reg.get<C_Inserter>(m.emptyInserter).m_itmdTransmitting);
    EXPECT_TRUE(reg.get<C_Balancer>(m.holdingBalancer).m_itmdInside);
    const auto& prods = reg.get<C_ResourceCollector>(m.drill).getProds();
    ASSERT_FALSE(prods.empty());
    // The countdown has left its starting value, so progress that came back as a full cooldown
    // would be noticed.
    EXPECT_LT(prods.front().nbFrameLeft, prods.front().CDFrame);
    EXPECT_FALSE(reg.get<C_BeltPath>(reg.get<C_Belt>(m.ringFirstBelt).m_beltPathAssigned).m_items.empty());
    EXPECT_FALSE(reg.get<C_BeltPath>(reg.get<C_Belt>(m.passageLoopEntry).m_beltPathAssigned).m_items.empty());
    const json save = land_support::savedDocument(a.land);
    // Every kind of state is there to be kept.
    for (const char* key : {"c_resource", "c_ori", "c_tileable", "c_resource_collector", "c_item_container",
                            "c_balancer", "c_recipe_processing", "c_quality_improver", "c_furnace", "c_processing",
                            "c_customizable", "c_inserter", "c_belt"})
        EXPECT_GT(countWith(save, key), 0u) << key;

    Reloaded b(save);
    // Comparing the text covers each member, and the order of the arrays as well.
    EXPECT_EQ(b.f.land.getJsonSave().dump(), save.dump());
    expectSameItems(a.land, b.f.land);

    // Both lands take the same number of steps, so their random generators must also be used alike
    // to stay equal.
    for (int i = 0; i < 1000; ++i) {
        a.land.updateUPS();
        b.f.land.updateUPS();
    }
    // Within those steps a batch ended and a quality was rolled.
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.rollingImprover).m_output);
    EXPECT_GT(reg.get<C_RecipeProcessing>(m.batchMachine).m_nbFrameLeft, 1000u);
    const json afterA = a.land.getJsonSave();
    // Without this, the comparison on the next line could hold for two lands that both stood
    // still.
    EXPECT_NE(afterA.dump(), save.dump());
    EXPECT_EQ(b.f.land.getJsonSave().dump(), afterA.dump());
    expectSameItems(a.land, b.f.land);
    // The next draws of both generators must agree. Each draw moves its generator on, so this
    // comes after the last comparison of the saves.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.land.getRandomGen()(), b.f.land.getRandomGen()());
}

// Starts with an empty land, whose two arrays must be present and empty, and goes on to two belts
// and a preview to check the order and the contents.
TEST(LandSave, EntitiesAndPathsGoByAscendingIdAndPreviewsStayOut) {
    LandFixture f(16, 16);
    const json empty = land_support::savedDocument(f.land);
    EXPECT_EQ(empty["entities"], json::array());
    EXPECT_EQ(empty["belt_paths"], json::array());
    EXPECT_EQ(empty["tile_map"]["nb_col"], 16);
    ASSERT_EQ(empty["random_state"].size(), 2u);
    EXPECT_TRUE(empty["random_state"][0].is_number_unsigned());

    f.land.getRandomGen().seed({5, 6});
    const ecs::entity seven = f.place(PresetEntity::BELT, {2, 2}, Orientation::W_E);
    const ecs::entity three = f.place(PresetEntity::BELT, {2, 6}, Orientation::W_E);
    // The belt placed first gets the higher id, so saving in order of creation would give 7, 3 and
    // not the expected 3, 7.
    f.land.setEntityId(seven, 7);
    f.land.setEntityId(three, 3);
    const ecs::entity preview = f.place(PresetEntity::CHEST, {8, 8});
    // The preview mark is all that keeps this chest out of the save: the entities below are the
    // two belts only.
    f.reg().emplace<C_Preview>(preview);
    // Puts an item on one path only, so the save shows both forms. The call is asserted because a
    // refused item would make the later checks on "items" pointless.
    ASSERT_TRUE(Systems::BeltPath::receiveItem(f.reg().get<C_BeltPath>(pathOf(f, seven)), f.reg(), item("GEAR")));
    const json save = land_support::savedDocument(f.land);
    ASSERT_EQ(save["entities"].size(), 2u);
    EXPECT_EQ(save["entities"][0]["c_fromPresetEntity"]["id"], 3);
    EXPECT_EQ(save["entities"][1]["c_fromPresetEntity"]["id"], 7);
    ASSERT_EQ(save["belt_paths"].size(), 2u);
    // The full text is compared, so a path without items must not have an "items" member at all.
    EXPECT_EQ(save["belt_paths"][0], json::parse(R"({"belts":[3],"frame_full_transition":50})"));
    EXPECT_EQ(save["belt_paths"][1]["belts"], json::array({7}));
    EXPECT_EQ(save["belt_paths"][1]["items"].size(), 1u);

    // The length comes from the belts, whatever the save says.
    json longer = save;
    // The save claims 999 frames, yet one belt gives 50 after loading, and saving again writes 50.
    longer["belt_paths"][1]["frame_full_transition"] = 999;
    Reloaded r(longer, 16);
    const C_BeltPath& p = r.f.reg().get<C_BeltPath>(pathOf(r.f, r.byId(7)));
    EXPECT_EQ(p.m_totalFrameTravel, 50u);
    ASSERT_EQ(p.m_items.size(), 1u);
    // The comparison is with the unedited save, so the false length must be gone and the item must
    // still have its gap.
    EXPECT_EQ(r.f.land.getJsonSave().dump(), save.dump());
}

// Stops a furnace in the middle of a batch, then loads its save with single members of "c_furnace"
// changed. The expected values are taken from the furnace as it was saved, and an idle machine
// stands beside it for contrast.
TEST(LandSave, MachinesRebuildTheirBatchFromTheirRecipe) {
    LandFixture f(40, 40);
    const ecs::entity furnace = f.place(PresetEntity::FURNACE, {0, 0});
    land_support::setRecipeOf(f.reg(), furnace, DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON));
    {
        auto& c = f.reg().get<C_Furnace>(furnace);
        c.m_inputs[0].setNb(5);
        // The batch uses up its energy when it starts, so 77 is left over. This is the value
        // checked after each load, and the five units of ore are used up as well.
        c.m_energy = c.m_recipe->getConsumedEnergy() + 77;
    }
    const ecs::entity idle = f.place(PresetEntity::PARTS_ASS, {12, 0});
    land_support::setRecipeOf(f.reg(), idle, DataLoader::getRecipe(RecipeEnum::GEAR));
    f.step(3);
    ASSERT_TRUE(f.reg().get<C_Furnace>(furnace).m_producing);
    const json save = land_support::savedDocument(f.land);
    const std::uint32_t id = presetIdOf(f, furnace);
    const std::uint32_t batch = f.reg().get<C_Furnace>(furnace).m_recipe->getNbFrame(1.f);
    const std::uint32_t left = f.reg().get<C_Furnace>(furnace).m_nbFrameLeft;
    // The batch must have begun to count down; otherwise a restored countdown could not be told
    // from a full one.
    ASSERT_LT(left, batch);
    const json ore = json(ItemStack(item("IRON_ORE"), 2));
    const json gear = json(ItemStack(item("GEAR"), 3));

    struct Case {
        const char* name;
        // Keys named here replace those of the saved member as a whole, so a given "inputs" array
        // takes the place of the old one and is not joined to it. The other keys stay as saved.
        json member; // merged into the furnace's "c_furnace"
        bool recipe;
        std::uint32_t nbFrameLeft;
        std::uint32_t ore; // the one input stack
        bool warned;
    } cases[] = {
        {"as saved", json::object(), true, left, 0, false},
        {"frames beyond the batch", {{"nb_frame_left", 1000000000}}, true, batch, 0, false},
        {"stacks summed, capped, foreign dropped",
         {{"inputs", json::array({gear, ore, ore, ore})}},
         true,
         left,
         5,
         true},
        {"a missing stack comes back empty", {{"inputs", json::array()}}, true, left, 0, false},
    };
    // In the row with four stacks, the 3 GEAR are not an input of the recipe and are dropped with
    // the warning. The ore adds up to 2 + 2 + 2 = 6 and is cut to 5. A countdown of 1000000000 is
    // likewise cut to the length of a full batch.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        json damaged = save;
        entityWithId(damaged, id)["c_furnace"].update(k.member);
        Logging::Capture capture;
        Reloaded r(damaged, 40);
        const auto& c = r.f.reg().get<C_Furnace>(r.byId(id));
        EXPECT_EQ(static_cast<bool>(c.m_recipe), k.recipe);
        EXPECT_EQ(c.m_nbFrameLeft, k.nbFrameLeft);
        // The number of stacks comes from the recipe, so one input stack is there even when the
        // save lists none or four.
        ASSERT_EQ(c.m_inputs.size(), 1u);
        EXPECT_EQ(c.m_inputs[0].getNb(), k.ore);
        ASSERT_EQ(c.m_outputs.size(), 1u);
        EXPECT_EQ(c.m_energy, 77u);
        EXPECT_EQ(wasLogged(capture, Logging::Level::Warning, "not an item of the recipe"), k.warned);
        // A producing machine moves right after loading; an idle one does not.
        ASSERT_TRUE(r.f.reg().get<C_Sprite>(r.byId(id)).m_animation);
        EXPECT_EQ(r.f.reg().get<C_Sprite>(r.byId(id)).m_animation->type, C_Sprite::Animation::Type::DISTORTION);
        EXPECT_EQ(r.f.reg().get<C_Sprite>(r.byId(id)).m_animation->framePerCycle, 200u);
        EXPECT_FALSE(r.f.reg().get<C_Sprite>(r.byId(presetIdOf(f, idle))).m_animation);
        // Ten frames more than a full batch take each variant past the end of its batch, so
        // finishing from a repaired state runs too.
        r.f.step(batch + 10);
    }

    // Without "recipe": no batch, whatever the stacks say; the energy is read.
    json noRecipe = save;
    // A reference into noRecipe, so both edits reach the document that is loaded below.
    json& member = entityWithId(noRecipe, id)["c_furnace"];
    member.erase("recipe");
    member["energy"] = 55;
    Reloaded r(noRecipe, 40);
    const auto& c = r.f.reg().get<C_Furnace>(r.byId(id));
    EXPECT_FALSE(c.m_recipe);
    // The other members of the saved furnace still describe a running batch. They must be ignored
    // as a whole, since a countdown or stacks without a recipe would have no meaning.
    EXPECT_FALSE(c.m_producing);
    EXPECT_EQ(c.m_nbFrameLeft, 0u);
    EXPECT_TRUE(c.m_inputs.empty());
    EXPECT_TRUE(c.m_outputs.empty());
    EXPECT_EQ(c.m_energy, 55u);

    // A recipe name that names none: logged, no recipe.
    json unknown = save;
    // A name that is not known leaves the furnace standing without a recipe and does not refuse
    // the land.
    entityWithId(unknown, id)["c_furnace"]["recipe"] = "NOPE";
    Logging::Capture capture;
    Reloaded u(unknown, 40);
    EXPECT_FALSE(u.f.reg().get<C_Furnace>(u.byId(id)).m_recipe);
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Couldn't parse json to FurnaceRecipeEnum"));
}

// Damages the cooldowns and countdowns in the save of a drill with two products and of a balancer.
// The cooldown has to be computed anew from the building, while the countdown is taken from the
// save and cut to that cooldown.
TEST(LandSave, CooldownsComeFromTheKindAndProgressFromTheSave) {
    LandFixture f(40, 40);
    f.placeResource(PresetEntity::IRON, {7.f * 96.f, 16.f * 96.f});
    f.placeResource(PresetEntity::COAL, {7.f * 96.f + 40.f, 17.f * 96.f});
    const ecs::entity drill = f.place(PresetEntity::MINERAL_DRILL, {0, 16});
    const ecs::entity balancer = f.place(PresetEntity::BALANCER, {20, 2});
    f.reg().get<C_Balancer>(balancer).m_itmdInside = item("GEAR");
    const auto& prods = f.reg().get<C_ResourceCollector>(drill).getProds();
    ASSERT_EQ(prods.size(), 2u);
    f.step(5);
    const json save = land_support::savedDocument(f.land);
    const std::uint32_t drillId = presetIdOf(f, drill);
    const std::uint32_t balancerId = presetIdOf(f, balancer);
    // Copied as numbers before the save is changed, to be compared with what the loaded land
    // computes for itself.
    const std::uint32_t cd0 = prods[0].CDFrame;
    const std::uint32_t cd1 = prods[1].CDFrame;
    const std::uint32_t hold = f.reg().get<C_Balancer>(balancer).m_CDFrameNewItem;

    json damaged = save;
    json& saved = entityWithId(damaged, drillId)["c_resource_collector"]["prods"];
    saved[0]["CD_frame"] = 3;
    // 4000000000 still fits 32 unsigned bits, so this tests the cut to the cooldown and not the
    // range of the field.
    saved[0]["nb_frame_left"] = 4000000000u;
    saved[1]["nb_frame_left"] = 2;
    // After the swap the product with 2 frames left comes first. The loaded drill must have it
    // first too, with 2 frames and cooldown cd1; the other comes second, with its countdown cut to
    // cd0 and the saved cooldown of 3 ignored.
    std::swap(saved[0], saved[1]);
    entityWithId(damaged, balancerId)["c_balancer"]["CD_frame"] = 5;
    entityWithId(damaged, balancerId)["c_balancer"]["nb_frame_left"] = 1000000;
    {
        Reloaded r(damaged, 40);
        // Same items: the saved order, progress cut to the recomputed cooldowns.
        const auto& p = r.f.reg().get<C_ResourceCollector>(r.byId(drillId)).getProds();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].itmdCollected, prods[1].itmdCollected);
        EXPECT_EQ(p[0].nbFrameLeft, 2u);
        EXPECT_EQ(p[1].CDFrame, cd0);
        EXPECT_EQ(p[1].nbFrameLeft, cd0);
        EXPECT_EQ(p[0].CDFrame, cd1);
        const auto& b = r.f.reg().get<C_Balancer>(r.byId(balancerId));
        // The balancer follows the same rule: the saved 5 is ignored and the countdown of 1000000
        // is cut to the recomputed hold.
        EXPECT_EQ(b.m_CDFrameNewItem, hold);
        EXPECT_EQ(b.m_nbFrameLeftNewItem, hold);
    }
    // Other items: the computed order, progress of the items the save names, and the warning when counts differ.
    json other = save;
    json& one = entityWithId(other, drillId)["c_resource_collector"]["prods"];
    // Takes the first product out and adds GEAR twice, so the save lists three entries where the
    // drill computes two.
    one.erase(0);
    one[0]["nb_frame_left"] = 1;
    one.push_back({{"itmd", item("GEAR")}, {"nb_frame_left", 0}, {"CD_frame", 9}});
    one.push_back({{"itmd", item("GEAR")}, {"nb_frame_left", 0}, {"CD_frame", 9}});
    Logging::Capture capture;
    Reloaded r(other, 40);
    const auto& p = r.f.reg().get<C_ResourceCollector>(r.byId(drillId)).getProds();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].itmdCollected, prods[0].itmdCollected);
    // The save no longer names this product, so it starts with a full cooldown. The other one is
    // still named and keeps its 1 frame, although its index in the save has changed.
    EXPECT_EQ(p[0].nbFrameLeft, cd0);
    EXPECT_EQ(p[1].nbFrameLeft, 1u);
    EXPECT_TRUE(capture.contains(Logging::Level::Warning,
                                 "Drill prod saved is not the same as computed in game, did you change resource "
                                 "position ?"));
}

// Loads one saved inserter with its hand and countdown changed. Whether it is stuck is worked out
// on loading: an item in hand together with a countdown of 0 means stuck, and with 7 frames left
// it does not.
TEST(LandSave, AnInserterComesBackInItsHandState) {
    LandFixture f(16, 16);
    f.place(PresetEntity::CHEST, {0, 0});
    f.place(PresetEntity::CHEST, {2, 0});
    const ecs::entity ins = f.connect({0, 0}, {2, 0}, item("GEAR"));
    const json save = land_support::savedDocument(f.land);
    const std::uint32_t id = presetIdOf(f, ins);
    // The cooldown from placing the inserter is what the rows expect wherever they leave
    // "CD_frame" alone.
    const std::uint32_t cd = f.reg().get<C_Inserter>(ins).m_CDFrame;
    const json plate = item("IRON_PLATE");
    struct Case {
        const char* name;
        json member;
        bool carrying;
        bool stuck;
        std::uint32_t nbFrameLeft;
        std::uint32_t cdFrame;
    } cases[] = {
        {"carrying, countdown over: stuck", {{"itmd_inside", plate}, {"nb_frame_left", 0}}, true, true, 0, cd},
        {"carrying", {{"itmd_inside", plate}, {"nb_frame_left", 7}}, true, false, 7, cd},
        {"empty hand", {{"nb_frame_left", 7}}, false, false, 7, cd},
        {"a cooldown of 0 is kept, the countdown cut to it",
         {{"CD_frame", 0}, {"nb_frame_left", 9}},
         false,
         false,
         0,
         0},
        {"countdown beyond the cooldown", {{"nb_frame_left", 100000}}, false, false, cd, cd},
    };
    // The cooldown of an inserter is read from the save, even a 0, and the countdown is then cut
    // to it: 9 becomes 0 with a cooldown of 0, and 100000 becomes cd.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        json damaged = save;
        entityWithId(damaged, id)["c_inserter"].update(k.member);
        Reloaded r(damaged, 16);
        const auto& c = r.f.reg().get<C_Inserter>(r.byId(id));
        EXPECT_EQ(static_cast<bool>(c.m_itmdTransmitting), k.carrying);
        EXPECT_EQ(c.m_stuck, k.stuck);
        EXPECT_EQ(c.m_nbFrameLeft, k.nbFrameLeft);
        EXPECT_EQ(c.m_CDFrame, k.cdFrame);
        // The filter and the source are not among the changed members, so they must come back in
        // each row.
        EXPECT_EQ(c.m_itmdAccepted, item("GEAR"));
        EXPECT_EQ(c.m_enttInput, r.f.land.getTileMap().getEntityAt({0, 0}));
        r.f.step(20);
    }
}

// Leaves out or changes optional members one at a time on different buildings, so that each
// default can be checked without the others playing in.
TEST(LandSave, OptionalMembersAndTheirDefaults) {
    LandFixture f(16, 16);
    const ecs::entity belt = f.place(PresetEntity::BELT, {2, 2}, Orientation::W_E);
    const ecs::entity entry = f.placeUnderground({5, 5}, Orientation::W_E, UndergroundType::ENTRY);
    const ecs::entity chest = f.place(PresetEntity::CHEST, {8, 8});
    const ecs::entity rock = f.placeResource(PresetEntity::ROCK, {300.f, 1000.f});
    f.reg().get<C_Resource>(rock).m_numTexture = 1;
    // The variant that a newly made rock gets. The erased "num_texture" has to come back as this
    // value.
    const std::uint32_t created = f.reg().get<C_Resource>(f.land.createEntity(PresetEntity::ROCK)).m_numTexture;
    const json save = land_support::savedDocument(f.land);
    EXPECT_TRUE(entityWithId(const_cast<json&>(save), presetIdOf(f, chest))["c_customizable"].is_null());

    json edited = save;
    // The belt was placed as W_E, so the S_N found after loading can only be the default.
    entityWithId(edited, presetIdOf(f, belt)).erase("c_ori");
    // The number is read as an underground type: the belt was placed as ENTRY and must come back
    // as EXIT.
    entityWithId(edited, presetIdOf(f, entry))["c_belt"]["underground_type"] = 2;
    entityWithId(edited, presetIdOf(f, rock))["c_resource"].erase("num_texture");
    Reloaded r(edited, 16);
    EXPECT_EQ(r.f.reg().get<C_Orientation>(r.byId(presetIdOf(f, belt))).getOrientation(), Orientation::S_N);
    EXPECT_EQ(r.f.reg().get<C_Belt>(r.byId(presetIdOf(f, entry))).m_undergroundType, UndergroundType::EXIT);
    EXPECT_EQ(r.f.reg().get<C_Resource>(r.byId(presetIdOf(f, rock))).m_numTexture, created);
    const auto& custom = r.f.reg().get<C_Customizable>(r.byId(presetIdOf(f, chest)));
    EXPECT_FALSE(custom.m_skin);
    EXPECT_FALSE(custom.m_dye);
    // Assigning to edited gives entityWithId a changeable document to work on. The chest without
    // skin and dye must be written as null again and not as an empty object.
    EXPECT_TRUE(entityWithId(edited = r.f.land.getJsonSave(), presetIdOf(f, chest))["c_customizable"].is_null());
}

// Adds a copy of the belt object `id` at another tile with a new id.
void addBelt(json& save, std::uint32_t id, std::uint32_t newId, sf::Vector2i tile) {
    // A copy and not a reference: the original has to stay as it is, and the push_back below may
    // move the elements of the array. Orientation and kind are taken over, so the new belt runs on
    // in the same direction.
    json copy = entityWithId(save, id);
    copy["c_fromPresetEntity"]["id"] = newId;
    copy["c_tileable"]["pos_tile"] = json::array({tile.x, tile.y});
    save["entities"].push_back(std::move(copy));
}

// Inserters may stand only at the ends of belt paths. The land is valid when saved; belts added to
// the JSON then make the paths longer, so the ends have moved by the time the inserters are
// attached again.
TEST(LandSave, InsertersOffTheEndsOfTheirPathsAreRemovedOnLoad) {
    LandFixture f(24, 24);
    // Two straight paths, and a 3-belt hook that one more belt closes into a ring.
    const ecs::entity a1 = f.place(PresetEntity::BELT, {1, 1}, Orientation::W_E);
    const ecs::entity a2 = f.place(PresetEntity::BELT, {2, 1}, Orientation::W_E);
    const ecs::entity b1 = f.place(PresetEntity::BELT, {1, 4}, Orientation::W_E);
    const ecs::entity b2 = f.place(PresetEntity::BELT, {2, 4}, Orientation::W_E);
    const ecs::entity r1 = f.place(PresetEntity::BELT, {10, 10}, Orientation::S_E);
    const ecs::entity r2 = f.place(PresetEntity::BELT, {11, 10}, Orientation::W_S);
    f.place(PresetEntity::BELT, {11, 11}, Orientation::N_W);
    const ecs::entity chest = f.place(PresetEntity::CHEST, {5, 8});
    (void)r1;
    (void)chest;
    // On loading, its source {2, 1} is followed by the new belt at {3, 1} and lies in the middle
    // of path A.
    const ecs::entity between = f.connect({2, 1}, {1, 4});                             // last of A -> first of B
    const ecs::entity fromMiddle = f.connect({2, 4}, {5, 8}, {}, QualityEnum::BRONZE); // last of B, to be middle
    // Both of its ends come to lie in the middle of a path. It is the case for refunding once and
    // not once for each bad end.
    const ecs::entity bothBad = f.connect({2, 1}, {2, 4}, {}, QualityEnum::SILVER);    // A's last -> B's last
    const ecs::entity onRing = f.connect({11, 11}, {5, 8});                            // last belt of the hook
    (void)a1;
    (void)b1;
    (void)r2;
    json save = land_support::savedDocument(f.land);
    addBelt(save, presetIdOf(f, a2), 100, {3, 1}); // A's last belt is now in the middle
    addBelt(save, presetIdOf(f, b2), 101, {3, 4}); // so is B's
    // The hook runs {10, 10}, {11, 10}, {11, 11}. The copy at {10, 11} takes over from the last
    // belt and leads north into the first one, so the ring is closed and has no end left for the
    // inserter.
    json closing = entityWithId(save, presetIdOf(f, r1));
    closing["c_fromPresetEntity"]["id"] = 102;
    closing["c_tileable"]["pos_tile"] = json::array({10, 11});
    closing["c_ori"]["orientation"] = "E_N";
    save["entities"].push_back(std::move(closing));

    Reloaded r(save, 24);
    EXPECT_EQ(r.byId(presetIdOf(f, between)), ecs::null);
    EXPECT_EQ(r.byId(presetIdOf(f, fromMiddle)), ecs::null);
    EXPECT_EQ(r.byId(presetIdOf(f, bothBad)), ecs::null);
    EXPECT_EQ(r.byId(presetIdOf(f, onRing)), ecs::null);
    // Each paid one is refunded once.
    const auto& refund = r.f.land.getPendingRefund().getItemsWithConstraint();
    ASSERT_EQ(refund.size(), 2u);
    // Two stacks of one each: the BRONZE and the SILVER inserter, set apart by their quality. The
    // two placed without a quality add nothing.
    EXPECT_EQ(refund[0].getNb() + refund[1].getNb(), 2u);

    // Between the end of one path and the start of another, an inserter stays.
    json kept = land_support::savedDocument(f.land);
    Reloaded k(kept, 24);
    EXPECT_NE(k.byId(presetIdOf(f, between)), ecs::null);
}

// The items of both loops come back at their places through reloads of the save with its entities shuffled,
// whichever belt the attachment order makes start each rebuilt loop.
TEST(LandSave, ItemsOnLoopsSurviveReloadsInAnyEntityOrder) {
    LandFixture a(kSide, kSide);
    const land_support::MidWorkLand m = land_support::buildMidWorkLand(a);
    // The ids of the belts that start both loops in the saved land, noted for comparison with the
    // starts in the reloaded ones.
    const std::uint32_t ringStart =
        presetIdOf(a, a.reg().get<C_BeltPath>(pathOf(a, m.ringFirstBelt)).m_path.front().entity);
    const std::uint32_t passageStart =
        presetIdOf(a, a.reg().get<C_BeltPath>(pathOf(a, m.passageLoopEntry)).m_path.front().entity);
    // Gathers over all seeds whether a shuffle has moved the start of a loop. One seed may by
    // chance rebuild both loops as they were.
    bool otherStart = false;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // One generator serves both shuffles of a seed, so the second order differs from the first
        // and the run can be repeated.
        std::mt19937 gen(seed);
        json save = land_support::savedDocument(a.land);
        std::shuffle(save["entities"].begin(), save["entities"].end(), gen);
        {
            // Without the items, the rebuilt loops show where the attachment order starts them.
            json bare = save;
            // A land loads without "belt_paths", its loops rebuilt from the belts alone. This
            // leaves their starts as the order of the entities makes them.
            bare.erase("belt_paths");
            Reloaded r(bare);
            const auto startOf = [&](std::uint32_t id) {
                const ecs::entity belt = r.byId(id);
                return presetIdOf(r.f, r.f.reg().get<C_BeltPath>(pathOf(r.f, belt)).m_path.front().entity);
            };
            otherStart = otherStart || startOf(ringStart) != ringStart || startOf(passageStart) != passageStart;
        }
        Reloaded once(save);
        // a is not stepped in this loop, so it stays the fixed reference for each seed.
        expectSameItems(a.land, once.f.land);
        // The second round saves the land that was just loaded and shuffles again, so small shifts
        // that add up from one reload to the next would be found.
        json again = land_support::savedDocument(once.f.land);
        std::shuffle(again["entities"].begin(), again["entities"].end(), gen);
        Reloaded twice(again);
        expectSameItems(a.land, twice.f.land);
        // Compares the saved paths exactly, with the order of their belts and the gaps, where
        // expectSameItems lets the places differ by 0.1.
        EXPECT_EQ(twice.f.land.getJsonSave()["belt_paths"], land_support::savedDocument(a.land)["belt_paths"]);
    }
    // If no shuffle had moved a start, the checks above would hold without testing what they are
    // meant for.
    EXPECT_TRUE(otherStart);
}

} // namespace
