// Damaged and foreign saves: refused with an error naming the key, or skipped with one Error line.

#include "OfflineFixture.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemType.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/Logging.hpp"

#include <functional>
#include <random>

using namespace offline_test;
using offlineLands::LandBuilder;
using offlineLands::Machine;

namespace {

// Feeds damaged saves to offlineComp::compute and checks how each kind of damage ends. The two
// table tests build a fresh Land for each case, let the case edit its JSON in place, run compute
// and then look either at the exception's type and text or at the captured log and the returned
// save. Two smaller tests pin what a chest over its slot limit and a repeated id turn into. The
// last test puts copies of whole saves through the seeded Mutator and accepts a normal return or
// any std::exception, so only a crash, a hang or a foreign throw fails it.
class OfflineDamagedSave : public OfflineTest {};

// A small valid land with one entity of each kind the cases damage, plus a three-belt path. The
// members keep the ids so that a case can reach its target. The build order matters: the balancer
// is created fourth, and the duplicate id case expects its log line to begin with "Entity 4".
struct Land {
    LandBuilder b;
    std::uint32_t from, to, inserter, balancer, drill, furnace, machine;
    std::vector<std::uint32_t> belts;
    Land() {
        from = b.chest({{"IRON_PLATE", 10}});
        to = b.chest({});
        inserter = b.inserter(from, to, 10, 10);
        balancer = b.balancer(100, 5, "GEAR");
        drill = b.drill({{"IRON_ORE", 300, 20}});
        Machine f;
        f.recipe = "IRON";
        furnace = b.furnace(f, 10);
        Machine m;
        m.recipe = "GEAR";
        machine = b.assembler(m);
        // The two gaps, 10 and 30, are what the belt cases work against. They add up to 40, so a
        // frame_full_transition of 39 is already too short for them, and lowering the second gap
        // to 24 brings the items too close together.
        belts = b.beltPath(3, 150, {{10, "IRON_PLATE"}, {30, "GEAR"}});
        b.inserter(to, belts.front(), 10, 10);
    }
    // Returns a reference into the save itself, so whatever a case assigns or erases through it is
    // what compute later reads.
    nlohmann::json& c(std::uint32_t id, const char* component) { return b.entity(id)[component]; }
};

// The exception type a case must end in. In the table, a missing key or a value of the wrong JSON
// type mostly gives SaveError, while a value of the right type that is out of range or names an
// unknown item gives a nlohmann exception. The random_state cases give SaveError even for a
// negative word.
enum class Expect { SaveError, JsonError };

// Each case must throw, with the expected type and with inMessage somewhere in what(). A run that
// returns is reported by ADD_FAILURE, and an exception of any other type escapes both handlers and
// fails the whole test.
TEST_F(OfflineDamagedSave, RefusedSavesNameTheirKey) {
    struct Case {
        const char* name;
        std::function<void(Land&)> damage;
        Expect expect;
        std::string inMessage;
    };
    const std::vector<Case> cases{
        {"not an object", [](Land& l) { l.b.save = nlohmann::json::array(); }, Expect::SaveError, "not an object"},
        {"no entities", [](Land& l) { l.b.save.erase("entities"); }, Expect::SaveError, "\"entities\""},
        {"entities not an array", [](Land& l) { l.b.save["entities"] = 3; }, Expect::SaveError, "\"entities\""},
        {"no random_state", [](Land& l) { l.b.save.erase("random_state"); }, Expect::SaveError, "random_state"},
        {"negative random word",
         [](Land& l) {
             l.b.save["random_state"] = {-1, 2};
         },
         Expect::SaveError, "random_state"},
        {"fractional random word",
         [](Land& l) {
             l.b.save["random_state"] = {1.5, 2};
         },
         Expect::SaveError, "random_state"},
        {"one random word", [](Land& l) { l.b.save["random_state"] = {1}; }, Expect::SaveError, "random_state"},
        {"belt_paths not an array",
         [](Land& l) {
             // nlohmann reads a braced list of pairs that start with a string as an object, so
             // this stores {"a": 1} and not an array.
             l.b.save["belt_paths"] = {{"a", 1}};
         },
         Expect::SaveError, "belt_paths"},
        {"entity not an object", [](Land& l) { l.b.save["entities"].push_back(7); }, Expect::SaveError, "entities"},
        {"no id", [](Land& l) { l.c(l.from, "c_fromPresetEntity").erase("id"); }, Expect::SaveError, "\"id\""},
        {"negative id", [](Land& l) { l.c(l.from, "c_fromPresetEntity")["id"] = -4; }, Expect::JsonError, "id"},
        {"unknown item",
         [](Land& l) {
             l.c(l.from, "c_item_container")["inv"]["items"][0]["item_type_meta_data"]["item_enum"] = "NOPE";
         },
         Expect::JsonError, "NOPE"},
        {"unknown built-from item",
         [](Land& l) { l.c(l.to, "c_fromPresetEntity")["itmd_built_from"]["item_enum"] = "NOPE"; }, Expect::JsonError,
         "NOPE"},
        {"no CD_frame", [](Land& l) { l.c(l.inserter, "c_inserter").erase("CD_frame"); }, Expect::SaveError,
         "CD_frame"},
        {"CD_frame as text", [](Land& l) { l.c(l.inserter, "c_inserter")["CD_frame"] = "10"; }, Expect::SaveError,
         "CD_frame"},
        {"negative CD_frame", [](Land& l) { l.c(l.inserter, "c_inserter")["CD_frame"] = -1; }, Expect::JsonError,
         "CD_frame"},
        {"huge nb_frame_left", [](Land& l) { l.c(l.inserter, "c_inserter")["nb_frame_left"] = 5000000000ll; },
         Expect::JsonError, "nb_frame_left"},
        {"no entity_to", [](Land& l) { l.c(l.inserter, "c_inserter").erase("entity_to"); }, Expect::SaveError,
         "entity_to"},
        {"no c_balancer", [](Land& l) { l.b.entity(l.balancer).erase("c_balancer"); }, Expect::SaveError, "c_balancer"},
        {"no prods", [](Land& l) { l.c(l.drill, "c_resource_collector").erase("prods"); }, Expect::SaveError, "prods"},
        {"no energy", [](Land& l) { l.c(l.furnace, "c_furnace").erase("energy"); }, Expect::SaveError, "energy"},
        {"producing as number", [](Land& l) { l.c(l.machine, "c_recipe_processing")["producing"] = 1; },
         Expect::SaveError, "producing"},
        {"inv as number", [](Land& l) { l.c(l.to, "c_item_container")["inv"] = 1; }, Expect::SaveError, "inv"},
        {"more stacks than the game holds",
         [](Land& l) {
             auto& items = l.c(l.from, "c_item_container")["inv"]["items"];
             const auto full =
                 offlineLands::stackJson("IRON_PLATE", DataLoader::getItemType("IRON_PLATE")->getMaxStack());
             items = nlohmann::json::array();
             // The bound is inclusive, so this writes kMaxInventoryStacks + 1 stacks, one more
             // than allowed. Each is exactly full, which keeps the maximum stack check from being
             // the one that refuses the save.
             for (std::size_t i = 0; i <= kMaxInventoryStacks; ++i)
                 items.push_back(full);
         },
         Expect::JsonError, "\"items\""},
        // Its stacks as the chest kept them: one huge count would open one stack per maximum stack.
        {"a stack above its item's maximum stack",
         [](Land& l) {
             l.c(l.from, "c_item_container")["inv"]["items"][0]["item_type_meta_data"]["item_enum"] = "VAN";
             l.c(l.from, "c_item_container")["inv"]["items"][0]["nb"] = 4294967295u;
         },
         Expect::JsonError, "maximum stack"},
        {"one item past the maximum stack",
         [](Land& l) {
             l.c(l.from, "c_item_container")["inv"]["items"][0]["nb"] =
                 DataLoader::getItemType("IRON_PLATE")->getMaxStack() + 1;
         },
         Expect::JsonError, "maximum stack"},
        {"negative queue id", [](Land& l) { l.c(l.to, "c_processing")["queue_inputs"] = {-3}; }, Expect::JsonError,
         "queue_inputs"},
        {"no queue_outputs", [](Land& l) { l.c(l.to, "c_processing").erase("queue_outputs"); }, Expect::SaveError,
         "queue_outputs"},
        {"belt item without gap", [](Land& l) { l.b.save["belt_paths"][0]["items"][0].erase("frame_to_forward_item"); },
         Expect::SaveError, "frame_to_forward_item"},
    };
    for (const auto& c : cases) {
        // A new land for each case keeps one case's damage out of the next.
        Land land;
        c.damage(land);
        try {
            offlineComp::compute(land.b.save, 100);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const offlineComp::SaveError& e) {
            EXPECT_EQ(c.expect, Expect::SaveError) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.name << ": " << e.what();
        } catch (const nlohmann::json::exception& e) {
            EXPECT_EQ(c.expect, Expect::JsonError) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Full stacks past the slot limit fill the slots and no more, as the land itself reads them.
TEST_F(OfflineDamagedSave, ChestSlotLimitHoldsWhileReading) {
    LandBuilder b;
    const std::uint32_t chest = b.chest({}, 2);
    const auto van = offlineLands::stackJson("VAN", DataLoader::getItemType("VAN")->getMaxStack());
    // Written straight into the JSON, because the save has to hold more stacks than the chest's
    // two slots.
    b.entity(chest)["c_item_container"]["inv"]["items"] = {van, van, van, van};
    const auto result = offlineComp::compute(b.save, 10);
    EXPECT_EQ(countInChest(result, chest, "VAN"), 2 * DataLoader::getItemType("VAN")->getMaxStack());
}

// Here compute must return in spite of the damage: the bad record is left out of the run, logged,
// and still present in the output.
TEST_F(OfflineDamagedSave, SkippedRecordsAreLoggedAndReturnedUnchanged) {
    struct Case {
        const char* name;
        std::function<void(Land&)> damage;
        std::string logged; // start of the Error line
        // Set when path 0 is the damaged one and must come back exactly as it went in. It is false
        // for the second path on the same first belt, because there path 0 is the valid record
        // that runs and path 1 is the one skipped.
        bool pathSkipped;
    };
    const std::vector<Case> cases{
        {"no belts", [](Land& l) { l.b.save["belt_paths"][0].erase("belts"); }, "Belt path 0 skipped", true},
        {"empty belts", [](Land& l) { l.b.save["belt_paths"][0]["belts"] = nlohmann::json::array(); },
         "Belt path 0 skipped", true},
        {"first belt no belt", [](Land& l) { l.b.save["belt_paths"][0]["belts"][0] = l.from; }, "Belt path 0 skipped",
         true},
        {"no frame_full_transition", [](Land& l) { l.b.save["belt_paths"][0].erase("frame_full_transition"); },
         "Belt path 0 skipped", true},
        {"negative frame_full_transition", [](Land& l) { l.b.save["belt_paths"][0]["frame_full_transition"] = -5; },
         "Belt path 0 skipped", true},
        {"gaps beyond the length", [](Land& l) { l.b.save["belt_paths"][0]["frame_full_transition"] = 39; },
         "Belt path 0 skipped", true},
        {"items too close", [](Land& l) { l.b.save["belt_paths"][0]["items"][1]["frame_to_forward_item"] = 24; },
         "Belt path 0 skipped", true},
        {"second path on the same first belt",
         [](Land& l) { l.b.save["belt_paths"].push_back(l.b.save["belt_paths"][0]); }, "Belt path 1 skipped", false},
        {"duplicate id",
         [](Land& l) {
             auto copy = l.b.entity(l.balancer);
             copy["c_balancer"]["nb_frame_left"] = 1;
             l.b.save["entities"].push_back(copy);
         },
         "Entity 4 skipped", false},
        {"unknown recipe", [](Land& l) { l.c(l.machine, "c_recipe_processing")["recipe"] = "NOPE"; },
         "Couldn't parse json to RecipeEnum", false},
    };
    for (const auto& c : cases) {
        Land land;
        c.damage(land);
        // The capture has to exist before compute runs, or the Error line would be missed.
        Logging::Capture capture;
        const auto result = offlineComp::compute(land.b.save, 1000);
        bool found = false;
        // rfind with position 0 can match only at the start of the message, so this is a prefix
        // test and the rest of the line may vary.
        for (const auto& record : capture.records())
            found = found || (record.level == Logging::Level::Error && record.message.rfind(c.logged, 0) == 0);
        EXPECT_TRUE(found) << c.name;
        if (c.pathSkipped) {
            EXPECT_EQ(result.at("belt_paths")[0], land.b.save.at("belt_paths")[0]) << c.name;
        }
        // Skipped entities count too: the land with the duplicate must return both records.
        EXPECT_EQ(result.at("entities").size(), land.b.save.at("entities").size()) << c.name;
    }
}

// The copy differs from the original only in nb_frame_left, 1 against 5, which shows which of the
// two was run. After 2 frames the first record stands at 5 - 2 = 3, while the copy at the end of
// the array is untouched.
TEST_F(OfflineDamagedSave, DuplicateIdKeepsTheEarlierEntity) {
    Land land;
    auto copy = land.b.entity(land.balancer);
    copy["c_balancer"]["nb_frame_left"] = 1;
    land.b.save["entities"].push_back(copy);
    const auto result = offlineComp::compute(land.b.save, 2);
    EXPECT_EQ(result.at("entities").back(), copy);
    EXPECT_EQ(entityOf(result, land.balancer).at("c_balancer").at("nb_frame_left"), 3);
}

// Seeded random damage of valid saves: every case returns or throws an exception.
class Mutator {
public:
    // The engine gives the same sequence for the same seed, so a failing seed can be run again on
    // its own.
    explicit Mutator(std::uint64_t seed) : m_engine(seed) {}

    // Makes at most one change to one node picked from the whole tree. Several kinds of damage fit
    // only some node types and leave the save as it was when the picked node doesn't match. The
    // collected pointers are good for this single change only, since erasing or replacing a node
    // can invalidate those below it, so each call collects afresh.
    void mutate(nlohmann::json& save) {
        std::vector<nlohmann::json*> nodes;
        collect(save, nodes);
        auto& node = *nodes[pick(nodes.size())];
        switch (pick(10)) {
            case 0:
                if (node.is_object() && !node.empty()) {
                    auto it = node.begin();
                    // nlohmann object iterators throw on +, so std::advance walks there step by
                    // step.
                    std::advance(it, static_cast<long>(pick(node.size())));
                    node.erase(it.key());
                }
                break;
            case 1:
                node = typeSwap();
                break;
            case 2:
                // The extra 1 makes zero negative as well: 0 becomes -1 and 10 becomes -11, both
                // stored as floating point.
                if (node.is_number())
                    node = -node.get<double>() - 1;
                break;
            case 3:
                // The first value is just past the range of 32 bits, the second past that of any
                // integer type.
                if (node.is_number())
                    node = pick(2) ? 5000000000.0 : 1e300;
                break;
            case 4:
                // Gives a fraction where a whole number stood, for example 10.5 for 10.
                if (node.is_number())
                    node = node.get<double>() + 0.5;
                break;
            case 5:
                if (node.is_array())
                    std::shuffle(node.begin(), node.end(), m_engine);
                break;
            case 6:
                if (node.is_array())
                    node = nlohmann::json::array();
                break;
            case 7:
                if (!save["entities"].empty())
                    save["entities"].push_back(save["entities"][pick(save["entities"].size())]);
                break;
            case 8:
                if (node.is_string())
                    node = std::string("UNKNOWN_") + std::to_string(pick(100));
                break;
            default:
                // The new id lies between 0 and 4, so it often collides with another entity or
                // breaks the links that named the old one. Objects with an id or a recipe are
                // tried first; a plain unsigned number becomes 0 one time in three and otherwise
                // grows by one.
                if (node.is_object() && node.contains("id"))
                    node["id"] = pick(5);
                else if (node.is_object() && node.contains("recipe"))
                    node["recipe"] = "NOT_A_RECIPE";
                else if (node.is_number_unsigned())
                    node = pick(3) == 0 ? 0 : node.get<std::uint64_t>() + 1;
                break;
        }
    }

private:
    // The guard avoids a modulo by zero for an empty range.
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(m_engine() % n); }
    nlohmann::json typeSwap() {
        switch (pick(6)) {
            case 0:
                return nullptr;
            case 1:
                return "text";
            case 2:
                return true;
            case 3:
                return nlohmann::json::array({1, 2});
            case 4:
                return nlohmann::json::object();
            default:
                return -7;
        }
    }
    // Lists the node before its children, so the list has at least the root in it and the pick in
    // mutate has something to take.
    static void collect(nlohmann::json& node, std::vector<nlohmann::json*>& out) {
        out.push_back(&node);
        if (node.is_structured())
            for (auto& child : node)
                collect(child, out);
    }
    std::mt19937_64 m_engine;
};

// The bases are copied for each seed and stay whole. The seed also sets the number of mutations,
// from 1 to 3: seed 1 makes two, seed 2 three and seed 3 one.
TEST_F(OfflineDamagedSave, RandomMutationsReturnOrThrow) {
    const std::vector<nlohmann::json> bases{Land().b.save, offlineLands::generate({"random", 3}),
                                            offlineLands::generate({"logistics", 2}),
                                            offlineLands::generate({"saturating", 4})};
    std::size_t thrown = 0;
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        Mutator mutator(seed);
        auto save = bases[seed % bases.size()];
        const std::size_t count = 1 + seed % 3;
        for (std::size_t i = 0; i < count; ++i)
            mutator.mutate(save);
        // Spreads the spans over 0 to 10000 frames: seed 1 runs 344 and seed 2 runs 688.
        const unsigned frames = static_cast<unsigned>((seed * 2654435761u) % 10001);
        try {
            offlineComp::compute(save, frames);
        } catch (const std::exception&) {
            ++thrown;
        }
    }
    // Without a single refusal the mutations would hardly be reaching the checks on reading.
    EXPECT_GT(thrown, 0u);
}

} // namespace
