// Damaged saves reach the client from the server for the player's lands and for other players' alike: each
// either refuses the whole land with LandLoadError or loads with the named skip or repair, never crashing.

#include "land/SaveFixtures.hpp"
#include "params/SeedBlocks.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using land_support::item;
using land_support::LandFixture;
using nlohmann::json;
// Used both for the land that gives the save and for the lands that load it, so a load differs
// from the original only by the damage.
constexpr int side = land_support::midWorkMapSize;

// The members depend on their order of declaration: f is built first, m places its buildings in f,
// and save is written from f.land once these exist. Reordering them would build on, or save, a
// land that is not there yet.
struct Base {
    LandFixture f{side, side};
    land_support::MidWorkLand m = land_support::buildMidWorkLand(f);
    json save = land_support::savedDocument(f.land);
    // Turns an entity of the base land into the id its saved object carries. The optional m_id is
    // read unchecked, so the entity must already have an id.
    std::uint32_t id(ecs::entity e) { return *f.reg().get<C_FromPresetEntity>(e).m_id; }
};

// Built at the first call and then shared by the tests of this process, as building the land for
// each damage would be slow. Callers copy save before they damage it; a change to the shared one
// would leak into later cases.
Base& base() {
    static Base b;
    return b;
}

// Returns a reference into the save's own array, so writing through it damages the save, and a
// later push_back to "entities" may invalidate it. Elements that are not objects or have no
// identity are passed over. An id that is not found throws, so a damage cannot silently do
// nothing.
json& entityById(json& save, std::uint32_t id) {
    for (json& e : save["entities"])
        if (e.is_object() && e.contains("c_fromPresetEntity") && e["c_fromPresetEntity"]["id"] == id)
            return e;
    throw std::runtime_error("no entity " + std::to_string(id));
}

// Each inserter stands once in its source's taking queue and once in its target's delivering queue, and the
// queues hold nothing else.
void expectQueuesConsistent(ecs::registry& reg) {
    // First direction: from each inserter to the queues of its two ends. ASSERT leaves only this
    // helper, so the caller goes on with its next line after a failure.
    for (const ecs::entity e : reg.view<C_Inserter>()) {
        const C_Inserter& c = reg.get<C_Inserter>(e);
        ASSERT_TRUE(reg.valid(c.m_enttInput));
        ASSERT_TRUE(reg.valid(c.m_enttOutput));
        const auto outs = reg.get<C_Processing>(c.m_enttInput).getOutputs();
        const auto ins = reg.get<C_Processing>(c.m_enttOutput).getInputs();
        // Comparing with exactly 1 catches a missing entry as well as one that was queued twice.
        EXPECT_EQ(std::count(outs.begin(), outs.end(), e), 1);
        EXPECT_EQ(std::count(ins.begin(), ins.end(), e), 1);
    }
    // Second direction: from each queue back to the inserters. It finds an entry that belongs to
    // another building, which the counts above cannot see.
    for (const ecs::entity e : reg.view<C_Processing>()) {
        for (const ecs::entity i : reg.get<C_Processing>(e).getInputs())
            EXPECT_EQ(reg.get<C_Inserter>(i).m_enttOutput, e);
        for (const ecs::entity i : reg.get<C_Processing>(e).getOutputs())
            EXPECT_EQ(reg.get<C_Inserter>(i).m_enttInput, e);
    }
}

// Looks for a part of the message at exactly this level, so a case need not repeat ids or other
// changing text. An empty fragment would match the first record of that level.
bool logged(const Logging::Capture& capture, Logging::Level level, const std::string& fragment) {
    for (const Logging::Record& r : capture.records())
        if (r.level == level && r.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

// One way to damage the save and what must come of it. With refused set, fragment is looked for in
// the exception's text; otherwise it is looked for in the log at the given level, and check may
// then inspect the loaded land.
struct DamageCase {
    const char* name;
    // Receives the copy to damage, and the base land for looking up the ids of the buildings it
    // aims at.
    std::function<void(json&, Base&)> damage;
    // Refused: the whole land, with this text in the error; otherwise loaded with this log line.
    bool refused;
    Logging::Level level;
    // An empty text means that no log line is looked for.
    const char* fragment;
    std::function<void(LandCore&, Base&)> check = {};
};

// The cases up to the collector entries refuse the whole land; those from the object without
// identity onwards load, with the damaged part skipped or repaired. A new case belongs in the
// group its refused flag names.
std::vector<DamageCase> damageCases() {
    using L = Logging::Level;
    // Ids are looked up in the base land when the damage or check runs, not written as numbers, so
    // a change in the order of building does not break the cases.
    const auto chest = [](Base& b) { return b.id(b.f.land.getTileMap().getEntityAt({0, 0})); };
    const auto belt = [](Base& b) { return b.id(b.m.queueFirstBelt); };
    // Gives the first saved path that has items. The overflow case also writes to its second item,
    // so the base land must have at least two items on that path.
    const auto itemPath = [](json& s) -> json& {
        for (json& p : s["belt_paths"])
            if (p.contains("items"))
                return p;
        throw std::runtime_error("no path with items");
    };
    return {
        {"not an object", [](json& s, Base&) { s = json::array(); }, true, L::Error, "not a JSON object"},
        {"no ground", [](json& s, Base&) { s.erase("tile_map"); }, true, L::Error, "\"tile_map\" is missing"},
        {"ground too wide", [](json& s, Base&) { s["tile_map"]["nb_col"] = 2000; }, true, L::Error, "tile_map"},
        {"ground short of names", [](json& s, Base&) { s["tile_map"]["tiles"].erase(5); }, true, L::Error,
         "\"tile_map\""},
        {"no generator", [](json& s, Base&) { s.erase("random_state"); }, true, L::Error, "\"random_state\""},
        {"generator of one word", [](json& s, Base&) { s["random_state"] = {1}; }, true, L::Error, "random_state"},
        {"generator negative",
         [](json& s, Base&) {
             s["random_state"] = {-1, 2};
         },
         true, L::Error, "random_state"},
        {"generator as text",
         [](json& s, Base&) {
             s["random_state"] = {"1", 2};
         },
         true, L::Error, "random_state"},
        {"entities not an array", [](json& s, Base&) { s["entities"] = json::object(); }, true, L::Error,
         "\"entities\" is a object"},
        {"paths not an array", [](json& s, Base&) { s["belt_paths"] = "x"; }, true, L::Error, "\"belt_paths\""},
        {"too many entities",
         [](json& s, Base&) {
             s["entities"] = json::array();
             // resize fills the array with nulls, one more than half of max_slots, so the count
             // alone has to trigger the refusal before any element is looked at as an entity.
             s["entities"].get_ref<json::array_t&>().resize(ecs::entity::max_slots / 2 + 1);
         },
         true, L::Error, "more than"},
        {"a required member missing", [=](json& s, Base& b) { entityById(s, chest(b)).erase("c_tileable"); }, true,
         L::Error, "\"c_tileable\""},
        {"a member of the wrong type",
         [=](json& s, Base& b) { entityById(s, chest(b))["c_item_container"]["inv"] = 5; }, true, L::Error,
         "\"c_item_container\""},
        {"an orientation naming nothing",
         [=](json& s, Base& b) { entityById(s, belt(b))["c_ori"]["orientation"] = "X_Y"; }, true, L::Error,
         "\"c_ori\""},
        {"an underground type out of range",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.entry))["c_belt"]["underground_type"] = 7; }, true, L::Error,
         "names no underground type"},
        {"an underground type by name",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.entry))["c_belt"]["underground_type"] = "EXIT"; }, true,
         L::Error, "\"c_belt\""},
        {"an item the catalogue lacks",
         [=](json& s, Base& b) {
             entityById(s, chest(b))["c_item_container"]["inv"]["items"][0]["item_type_meta_data"]["item_enum"] =
                 "NOPE";
         },
         true, L::Error, "NOPE"},
        {"a count its field cannot hold",
         [=](json& s, Base& b) {
             // 5000000000 is more than the 4294967295 that 32 unsigned bits hold, so this tests
             // the range of the field, apart from the stack limit tested below.
             entityById(s, chest(b))["c_item_container"]["inv"]["items"][0]["nb"] = 5000000000ull;
         },
         true, L::Error, "out of range"},
        // The chest's stacks as it kept them: one huge count would open one stack per maximum stack.
        {"a stack above its item's maximum stack",
         [=](json& s, Base& b) {
             // The count is taken from the item's own maximum plus one, the smallest value that
             // must be refused. It stays right if the catalogue changes the maximum.
             json& stack = entityById(s, chest(b))["c_item_container"]["inv"]["items"][0];
             stack["nb"] =
                 DataLoader::getItemType(stack["item_type_meta_data"]["item_enum"].get<std::string>())->getMaxStack() +
                 1;
         },
         true, L::Error, "maximum stack"},
        {"a negative id", [=](json& s, Base& b) { entityById(s, chest(b))["c_fromPresetEntity"]["id"] = -1; }, true,
         L::Error, "\"c_fromPresetEntity\""},
        {"path items not an array", [=](json& s, Base&) { itemPath(s)["items"] = 3; }, true, L::Error,
         "\"belt_paths\""},
        {"an inserter without its member",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.carryingInserter)).erase("c_inserter"); }, true, L::Error,
         "\"c_inserter\""},
        {"a queue holding text",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.batchMachine))["c_processing"]["queue_inputs"] = {"a"}; }, true,
         L::Error, "\"c_processing\""},
        {"collector entries not an array",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.drill))["c_resource_collector"]["prods"] = 1; }, true, L::Error,
         "\"c_resource_collector\""},

        {"an object without identity",
         [](json& s, Base&) {
             s["entities"].push_back({{"c_belt", 1}});
         },
         false, L::Error, "no \"c_fromPresetEntity\""},
        {"a kind that names nothing",
         [](json& s, Base&) {
             s["entities"].push_back({{"c_fromPresetEntity", {{"id", 900}, {"preset_entity", "NOPE"}}}});
         },
         false, L::Error, "Couldn't parse json to PresetEntity"},
        {"an item that places nothing",
         [](json& s, Base&) {
             s["entities"].push_back({{"c_fromPresetEntity", {{"id", 901}, {"itmd_built_from", item("IRON_PLATE")}}}});
         },
         false, L::Error, "places no entity"},
        {"a tile outside the map",
         [=](json& s, Base& b) {
             entityById(s, chest(b))["c_tileable"]["pos_tile"] = {1000, 3};
         },
         false, L::Error, "outside the map",
         [=](LandCore& l, Base& b) { EXPECT_EQ(l.getEntityById(chest(b)), ecs::null); }},
        {"a tile held twice",
         [=](json& s, Base& b) {
             entityById(s, chest(b))["c_tileable"]["pos_tile"] = {2, 12};
         },
         false, L::Error, "already held"},
        {"an id given twice",
         [=](json& s, Base& b) {
             json copy = entityById(s, chest(b));
             // The copy moves to another tile so that the repeated id is the only reason to skip
             // it. The check then looks at that tile, because looking up the id would still find
             // the first entity.
             copy["c_tileable"]["pos_tile"] = {60, 60};
             s["entities"].push_back(copy);
         },
         false, L::Error, "an earlier entity holds that id",
         [](LandCore& l, Base&) {
             EXPECT_EQ(l.getTileMap().getEntityAt({60, 60}), ecs::null);
         }},
        {"an orientation the kind has no picture for",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.batchMachine))["c_ori"]["orientation"] = "S_W"; }, false,
         L::Error, "skipped",
         [=](LandCore& l, Base& b) { EXPECT_EQ(l.getEntityById(b.id(b.m.batchMachine)), ecs::null); }},
        {"a variant the kind has no picture for",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.rock))["c_resource"]["num_texture"] = 99; }, false, L::Error,
         "skipped"},
        {"a resource off the map",
         [=](json& s, Base& b) {
             entityById(s, b.id(b.m.rock))["c_resource"]["pos"] = {-5.0, 10.0};
         },
         false, L::Error, "outside the map"},
        {"an inserter whose ends changed",
         [=](json& s, Base& b) { entityById(s, b.id(b.m.carryingInserter))["c_inserter"]["entity_from"] = 9999; },
         false, L::Error, "holds no building with id 9999",
         [=](LandCore& l, Base& b) { EXPECT_EQ(l.getEntityById(b.id(b.m.carryingInserter)), ecs::null); }},
        {"items overflowing their path",
         [=](json& s, Base&) { itemPath(s)["items"][1]["frame_to_forward_item"] = 100000; }, false, L::Warning,
         "overflow"},
        {"a path without belts", [=](json& s, Base&) { itemPath(s)["belts"] = json::array(); }, false, L::Warning,
         "has no belts"},
        {"a path matching nothing", [=](json& s, Base&) { itemPath(s)["belts"] = {9999}; }, false, L::Warning,
         "matches no rebuilt path"},
        {"a generator of zeros",
         [](json& s, Base&) {
             s["random_state"] = {0, 0};
         },
         false, L::Warning, "all zeros",
         [](LandCore& l, Base&) {
             // A state of two zeros must not reach the land, so the check reads the state itself
             // and not only the warning.
             const auto state = l.getRandomGen().getState();
             EXPECT_FALSE(state[0] == 0 && state[1] == 0);
         }},
        {"queues naming strangers, twins and the wrong role",
         [=](json& s, Base& b) {
             json& q = entityById(s, b.id(b.m.batchMachine))["c_processing"];
             // Both queues are copied by value before they are overwritten; references would read
             // the new contents.
             const json in = q["queue_inputs"];
             const json out = q["queue_outputs"];
             // Five entries, of which one is right: 9999 names no building, out[0] is an inserter
             // of the other role, in[0] stands twice and the last inserter serves another
             // building.
             q["queue_inputs"] = json::array({9999, out[0], in[0], in[0], b.id(b.m.emptyInserter)});
             q["queue_outputs"] = json::array();
         },
         false, L::Info, "",
         [=](LandCore& l, Base& b) {
             // One input is left after the strangers and the twin are dropped. One output is there
             // although the saved queue was empty, so the inserter itself brings its entry back.
             const auto& p = l.getRegistry().get<C_Processing>(l.getEntityById(b.id(b.m.batchMachine)));
             EXPECT_EQ(p.getInputs().size(), 1u);
             EXPECT_EQ(p.getOutputs().size(), 1u);
         }},
        {"an improver producing on nothing",
         [=](json& s, Base& b) {
             json& c = entityById(s, b.id(b.m.rollingImprover))["c_quality_improver"];
             // Without the item to improve, a running countdown has nothing to finish on. One
             // frame left makes that end come at the first steps after loading, if the state were
             // kept.
             c.erase("save_itmd_to_improve");
             c["nb_frame_left"] = 1;
         },
         false, L::Warning, "save_itmd_to_improve"},
    };
}

// Each case damages its own copy of the save and loads it into a new land. Refused lands are
// checked for the error and for emptiness; loaded ones for the log line, the case's own check and
// the queues, before and after 400 steps.
TEST(LandSaveDamaged, EachDamageRefusesTheLandOrSkipsAndRepairs) {
    Base& b = base();
    for (const DamageCase& k : damageCases()) {
        SCOPED_TRACE(k.name);
        json damaged = b.save;
        k.damage(damaged, b);
        // The capture starts after the damage and before the load, so the records it is asked for
        // come from this case.
        Logging::Capture capture;
        LandFixture f(side, side);
        if (k.refused) {
            try {
                f.land.loadFromJson(damaged);
                // Reached only when loadFromJson returned, which is a failure for a refused case.
                // ADD_FAILURE lets the other cases run.
                ADD_FAILURE() << "loaded";
            } catch (const LandLoadError& e) {
                EXPECT_NE(std::string(e.what()).find(k.fragment), std::string::npos) << e.what();
                // The text of the exception must also be in the log at level Error, in addition to
                // being thrown.
                EXPECT_TRUE(capture.contains(Logging::Level::Error, e.what()));
            }
            // A refusal must leave no entity behind, not even those that would have been read
            // before the damaged one.
            EXPECT_EQ(f.reg().alive(), 0u);
            continue;
        }
        // A throw here ends the whole test, so the cases after it do not run.
        ASSERT_NO_THROW(f.land.loadFromJson(damaged));
        if (*k.fragment != '\0') {
            EXPECT_TRUE(logged(capture, k.level, k.fragment));
        }
        if (k.check) {
            k.check(f.land, b);
        }
        expectQueuesConsistent(f.reg());
        // Stepping uses what was loaded: a bad reference or countdown that got through the load
        // may only show once the buildings work.
        f.step(400);
        expectQueuesConsistent(f.reg());
    }
}

TEST(LandSaveDamaged, TheGroundOfARefusedLandStaysAsItWas) {
    LandFixture f(10, 12);
    json save = land_support::savedDocument(f.land);
    // The land has 10 by 12 tiles, so one name less leaves 119 for 120 tiles and the save is
    // refused.
    save["tile_map"]["tiles"].erase(0);
    EXPECT_THROW(f.land.loadFromJson(save), LandLoadError);
    EXPECT_EQ(f.land.getTileMap().getNbTile(), sf::Vector2i(10, 12));
    // 11 and 9 are the last indexes along the 12 and the 10 tiles, so the far corner is still
    // there and still grass.
    EXPECT_EQ(f.land.getTileMap().getTileEnum(11, 9), TileEnum::GRASS);
}

TEST(LandSaveDamaged, AGeneratorOfZerosIsReplacedByOneOfTheLand) {
    json save = land_support::savedDocument(base().f.land);
    save["random_state"] = {0, 0};
    // Loads the same zeroed save into a new land at the given coordinates. setCooLand has to come
    // before the load, because the replacement state is made during the load.
    const auto stateAt = [&](sf::Vector2i coo) {
        LandFixture f(side, side);
        f.land.setCooLand(coo);
        f.land.loadFromJson(save);
        return f.land.getRandomGen().getState();
    };
    EXPECT_EQ(stateAt({3, 4}), stateAt({3, 4}));
    // The same coordinates give the same state, which keeps reloads repeatable. The swapped pair
    // must differ, so a state made from the sum alone, 7 in both cases, would fail.
    EXPECT_NE(stateAt({3, 4}), stateAt({4, 3}));
}

// Random damages of a real save: deleted keys, changed types, numbers out of range, shuffled arrays, duplicated
// entities. Every one loads (and then steps) or raises LandLoadError.
class Mutator {
public:
    // The damage depends only on the seed and the save, so a seed named in a failure can be run
    // again.
    explicit Mutator(std::uint32_t seed) : m_gen(seed) {}

    // Up to three damages build on each other: a later one may hit what an earlier one has already
    // replaced, so damageOnce checks the types it meets.
    void damage(json& save) {
        const int n = pick(1, 3);
        for (int i = 0; i < n; ++i)
            damageOnce(save);
    }

private:
    // Both ends are included, hence the "size - 1" wherever an index is drawn. An empty range must
    // be ruled out before the call.
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_gen); }

    // Every node under root, by pointer.
    static void collect(json& node, std::vector<json*>& out) {
        // The pointers hold only while the tree keeps its shape. damageOnce therefore collects
        // again for each damage and changes one node after that.
        out.push_back(&node);
        if (node.is_structured())
            for (json& child : node)
                collect(child, out);
    }

    // Each type JSON knows is among the values, and the numbers lie at or beyond the limits of the
    // usual fields: 4294967296 is one above the 32-bit unsigned range and 2147483648 one above the
    // signed one.
    json randomValue() {
        switch (pick(0, 11)) {
            case 0:
                return nullptr;
            case 1:
                return true;
            case 2:
                return "x";
            case 3:
                return -1;
            case 4:
                return 4294967296ull;
            case 5:
                return 9223372036854775807ll;
            case 6:
                return 1e300;
            case 7:
                return json::array();
            case 8:
                return json::object();
            case 9:
                return 0;
            case 10:
                return json::array({1, 2});
            default:
                return 2147483648ull;
        }
    }

    void damageOnce(json& save) {
        if (!save.is_object())
            return;
        // Out of 20 draws, 14 go to the entities, 4 to the belt paths and 2 to the whole document.
        // A section that is absent passes its share on to the next branch.
        const int section = pick(0, 19);
        json* root = nullptr;
        if (section < 14 && save.contains("entities"))
            root = &save["entities"];
        else if (section < 18 && save.contains("belt_paths"))
            root = &save["belt_paths"];
        else
            root = &save;
        // One time in ten, and only when the entities were drawn and still are a non-empty array,
        // an entity is doubled instead of damaged. That gives a repeated id and a repeated place
        // at once.
        if (pick(0, 9) == 0 && root->is_array() && !root->empty() && root == &save["entities"]) {
            // A duplicated entity.
            const json copy = (*root)[static_cast<std::size_t>(pick(0, static_cast<int>(root->size()) - 1))];
            root->push_back(copy);
            return;
        }
        std::vector<json*> nodes;
        if (root == &save) {
            for (auto& [key, value] : save.items())
                if (key != "tile_map")
                    collect(value, nodes);
            // The ground counts as one node. Its tiles, one name each, would otherwise take many
            // of the picks away from the smaller sections.
            nodes.push_back(&save["tile_map"]);
        } else {
            collect(*root, nodes);
        }
        json& node = *nodes[static_cast<std::size_t>(pick(0, static_cast<int>(nodes.size()) - 1))];
        // Four kinds of damage with equal chances: erase a key, replace a value, push a number out
        // of range, shuffle an array. When the node does not suit the drawn kind it gets a random
        // value instead, so no draw is wasted.
        switch (pick(0, 3)) {
            case 0:
                if (node.is_object() && !node.empty()) {
                    auto it = node.begin();
                    std::advance(it, pick(0, static_cast<int>(node.size()) - 1));
                    node.erase(it);
                    return;
                }
                [[fallthrough]];
            case 1:
                node = randomValue();
                return;
            case 2:
                if (node.is_number()) {
                    // Values beside the 32-bit limits: 4294967295 still fits unsigned and
                    // 4294967296 does not; -2147483649 is one below the smallest signed value. The
                    // upper bound of the pick below has to follow the length of this list.
                    const json values[] = {-1, 4294967295u, 4294967296ull, 1e30, 0, 2147483647, -2147483649ll};
                    node = values[pick(0, 6)];
                    return;
                }
                node = randomValue();
                return;
            default:
                if (node.is_array())
                    std::shuffle(node.begin(), node.end(), m_gen);
                else
                    node = randomValue();
        }
    }

    std::mt19937 m_gen;
};

// Seeds 0 to 1999 in blocks of 200, which ctest runs side by side.
class RandomDamages : public ::testing::TestWithParam<params_support::SeedBlock> {};

// Only two outcomes pass: LandLoadError, which is counted, or a load that also survives 30 steps
// and a second round of saving and loading. The undamaged save is shared, so each seed works on a
// copy.
TEST_P(RandomDamages, LoadOrRefuseNeverCrash) {
    const json& save = base().save;
    std::size_t refused = 0;
    const std::uint64_t rounds = GetParam().size();
    for (std::uint64_t seed = GetParam().first; seed <= GetParam().last; ++seed) {
        json damaged = save;
        Mutator(static_cast<std::uint32_t>(seed)).damage(damaged);
        LandFixture f(side, side);
        try {
            f.land.loadFromJson(damaged);
        } catch (const LandLoadError&) {
            // This handler stands before the one for std::exception; in the other order a refusal
            // could be taken for a failure.
            ++refused;
            continue;
        } catch (const std::exception& e) {
            // Another exception type means that the loader let an error of the JSON library or of
            // its own code through. The seed is printed so that the damage can be repeated.
            FAIL() << "seed " << seed << ": " << e.what();
        }
        f.step(30);
        // What loaded saves again into a document that loads.
        LandFixture again(side, side);
        // The loader may skip and repair, but the state it leaves must be one that the saving code
        // writes in a form it accepts again.
        ASSERT_NO_THROW(again.land.loadFromJson(land_support::savedDocument(f.land))) << "seed " << seed;
    }
    std::cout << refused << " of " << rounds << " damaged saves refused\n";
    // Both outcomes are exercised, in every block.
    EXPECT_GT(refused, rounds / 20);
    // With blocks of 200, rounds / 20 is 10, so between 11 and 189 saves must be refused. Outside
    // that range the damages would be too harsh or too mild to test both ways.
    EXPECT_LT(refused, rounds - rounds / 20);
}

INSTANTIATE_TEST_SUITE_P(LandSaveDamaged, RandomDamages, ::testing::ValuesIn(params_support::seedBlocks(0, 1999, 200)));

} // namespace
