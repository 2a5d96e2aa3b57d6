/*
 * Turns a scenario name, a seed and a phase mode into a land save. generate creates a Generator,
 * runs the method that belongs to the name and moves the finished save out of its builder. The
 * scenario methods combine smaller parts, such as an iron chain or a chest pair, and take their
 * random values from one shared engine. The order of draws is therefore part of the result: a draw
 * added, removed or moved changes what comes after it for the same seed. Buildings are created
 * before the inserters that connect them, as LandBuilder requires.
 */
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/ItemType.hpp"
#include "OfflineLands.hpp"

#include <algorithm>
#include <stdexcept>

namespace offlineLands {

namespace {

// Portable draws: the standard distributions differ between libraries.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    // Both ends are included and hi must not be below lo: uniform(1, 20) adds a remainder of 0 to
    // 19 to 1. The span is computed in 64 bits, so the full 32-bit range does not overflow to a
    // modulus of 0. One engine word is used per call, even when lo equals hi.
    std::uint32_t uniform(std::uint32_t lo, std::uint32_t hi) {
        return lo + static_cast<std::uint32_t>(m_engine() % (std::uint64_t{hi} - lo + 1));
    }
    // The draw is 0 to 99, so 30 is true for 30 of the 100 values, 0 is never true and 100 always
    // is.
    bool chance(std::uint32_t percent) { return uniform(0, 99) < percent; }
    std::uint64_t word() { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

struct Mix {
    // Coal per furnace: how many crafts it runs before the land blocks.
    std::uint32_t coalMin;
    std::uint32_t coalMax;
    // Slot limit of the chest at the end of an iron chain. Nothing empties that chest, so a small
    // limit can stop the chain before its coal runs out.
    std::uint32_t sinkSlots;
};

// Generator has a method of the same name, which hides this constant inside the class; generate
// passes the constant in from outside.
constexpr Mix saturatingMix{12, 40, 2};
constexpr Mix busyDayMix{260, 300, 10};

// Holds the builder, the engine and the phase mode that the scenario parts share. One instance
// makes one land, since ids and draws carry on from call to call.
class Generator {
public:
    Generator(std::uint64_t seed, Phases phases) : m_rng(seed), m_phases(phases) {
        // Setting the lowest bit keeps the first word from being 0, so the two words are never
        // both 0. The braces fix the order of the two draws, which come before those of the
        // scenario.
        b.save["random_state"] = {m_rng.word() | 1, m_rng.word()};
    }

    // Picks one of the choices with equal weight; nullopt stands for no quality. The list must not
    // be empty, or size() - 1 wraps round.
    std::optional<QualityEnum> quality(std::initializer_list<std::optional<QualityEnum>> choices) {
        const auto index = m_rng.uniform(0, static_cast<std::uint32_t>(choices.size()) - 1);
        return *(choices.begin() + index);
    }

    static std::uint32_t inserterCD(std::optional<QualityEnum> q) {
        return DataLoader::getPresetEntityType(PresetEntity::INSERTER)->getInserterInfo()->getCDFrame(q);
    }
    static std::uint32_t balancerCD() {
        return DataLoader::getPresetEntityType(PresetEntity::BALANCER)
            ->getBalancerInfo()
            ->getCDFrameNewItem(std::nullopt);
    }
    // The countdown a phase starts with, in [1, full] (full when aligned).
    std::uint32_t phase(std::uint32_t full) {
        // A cooldown of 0 gives 1 in both modes. With full = 300, Aligned gives 300 and Random 1
        // to 300. Aligned takes no draw here, so with the same seed the two modes also differ in
        // later values.
        return m_phases == Phases::Aligned || full <= 1 ? std::max<std::uint32_t>(full, 1) : m_rng.uniform(1, full);
    }

    std::uint32_t inserter(std::uint32_t from, std::uint32_t to, std::optional<std::string> carried = std::nullopt,
                           std::optional<std::string> filter = std::nullopt) {
        // Drawn in both modes, so aligned lands still mix qualities and cooldowns. The cooldown is
        // looked up for the same quality that is saved, which keeps the two consistent.
        const auto q = quality({std::nullopt, QualityEnum::BRONZE, QualityEnum::GOLD});
        const std::uint32_t cd = inserterCD(q);
        std::optional<std::string> inside;
        std::uint32_t left = cd;
        if (m_phases == Phases::Random) {
            // Unlike phase, the range includes 0, so an inserter may start with its countdown
            // already run out.
            left = m_rng.uniform(0, cd);
            // `carried` only decides what the hand may hold at the start, in 30 of 100 cases; it
            // does not restrict later items, which is what `filter` is for. Without `carried` no
            // draw is taken.
            if (carried && m_rng.chance(30))
                inside = carried;
        }
        return b.inserter(from, to, cd, left, inside, filter, q);
    }

    // drill -> ore chest -> furnace (coal from its chest) -> plate chest -> [balancer | belt path] -> assembler
    // -> sink chest.
    void ironChain(const Mix& mix, int middle) {
        // More deposits shorten the cooldown: 1 gives 6000 frames, 7 gives 857 after rounding
        // down, 20 gives 300.
        const std::uint32_t deposits = m_rng.uniform(1, 20);
        const std::uint32_t drillCD = 6000 / deposits;
        const auto drill = b.drill({{"IRON_ORE", drillCD, phase(drillCD)}});
        // One slot, partly filled at the start, so a furnace that falls behind soon makes the
        // drill's inserter wait.
        const auto oreChest = b.chest({{"IRON_ORE", m_rng.uniform(80, 99)}}, 1);
        inserter(drill, oreChest, "IRON_ORE");

        Machine furnace;
        furnace.recipe = "IRON";
        furnace.quality = quality({std::nullopt, QualityEnum::BRONZE});
        const auto recipe = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON);
        const std::uint32_t frames = recipe->getNbFrame(1.0f);
        std::uint32_t energy = 0;
        if (m_phases == Phases::Random) {
            // An idle furnace gets a countdown of 1, a producing one a value within the craft's
            // duration at speed factor 1.
            furnace.producing = m_rng.chance(50);
            furnace.nbFrameLeft = furnace.producing ? m_rng.uniform(1, frames) : 1;
            furnace.inputs = {{"IRON_ORE", m_rng.uniform(0, 5)}};
            furnace.outputs = {{"IRON_PLATE", 0}};
            // Stays below what one craft consumes, so the furnace never starts with energy for a
            // whole craft.
            energy = m_rng.uniform(0, recipe->getConsumedEnergy() - 1);
        } else {
            furnace.nbFrameLeft = frames;
        }
        const auto furnaceId = b.furnace(furnace, energy);
        // No inserter feeds this chest, so its stock limits how long the chain can run.
        const auto coalChest = b.chest({{"COAL", m_rng.uniform(mix.coalMin, mix.coalMax)}});
        inserter(oreChest, furnaceId, "IRON_ORE");
        // The filter keeps this inserter to coal. The ore inserter above needs none, as its chest
        // receives nothing but ore.
        inserter(coalChest, furnaceId, "COAL", std::string("COAL"));
        const auto plateChest = b.chest({}, 1);
        inserter(furnaceId, plateChest, "IRON_PLATE");

        Machine assembler;
        const bool gear = m_rng.chance(50);
        assembler.recipe = gear ? "GEAR" : "SCREW";
        assembler.quality = quality({std::nullopt, QualityEnum::BRONZE, QualityEnum::GOLD});
        const auto assemblerRecipe = DataLoader::getRecipe(gear ? RecipeEnum::GEAR : RecipeEnum::SCREW);
        if (m_phases == Phases::Random) {
            assembler.producing = m_rng.chance(50);
            assembler.nbFrameLeft = assembler.producing ? m_rng.uniform(1, assemblerRecipe->getNbFrame(1.0f)) : 1;
            assembler.inputs = {{"IRON_PLATE", m_rng.uniform(0, 1)}};
        } else {
            assembler.nbFrameLeft = assemblerRecipe->getNbFrame(1.0f);
        }
        const auto assemblerId = b.assembler(assembler);
        // 1 puts a balancer between the plates and the assembler, 2 a belt path, and other values
        // connect the two directly.
        if (middle == 1) {
            const auto balancer = b.balancer(balancerCD(), phase(balancerCD()));
            inserter(plateChest, balancer, "IRON_PLATE");
            inserter(balancer, assemblerId, "IRON_PLATE");
        } else if (middle == 2) {
            const std::uint32_t nbBelt = m_rng.uniform(5, 20);
            // 50 frames for each belt: 5 belts take 250 frames, 20 belts take 1000.
            const auto belts = b.beltPath(nbBelt, 50 * nbBelt);
            inserter(plateChest, belts.front(), "IRON_PLATE");
            inserter(belts.back(), assemblerId, "IRON_PLATE");
        } else {
            inserter(plateChest, assemblerId, "IRON_PLATE");
        }
        const auto sink = b.chest({}, mix.sinkSlots);
        inserter(assemblerId, sink, gear ? "GEAR" : "SCREW");
    }

    // steel and chests -> quality improver -> sink.
    void improverChain(std::uint32_t nbItem) {
        // Twenty steel for each chest to improve: nbItem = 5 gives 100 steel and 5 chests. Neither
        // stock is refilled, so the chain comes to an end.
        const auto steel = b.chest({{"STEEL", 20 * nbItem}});
        const auto chests = b.chest({{"CHEST", nbItem}});
        Machine improver;
        improver.recipe = "CHEST";
        improver.quality = quality({std::nullopt, QualityEnum::BRONZE, QualityEnum::GOLD});
        improver.inputs = {{"STEEL", 0}};
        const auto id = b.improver(improver);
        inserter(steel, id, "STEEL");
        inserter(chests, id, "CHEST");
        inserter(id, b.chest({}, 4), "CHEST");
    }

    // A chest pair that hands items round for ever.
    void cycle() {
        // The first chest starts with at least one plate, so there is something to move. The
        // inserters have no filter, so both kinds of plate can travel either way.
        const auto a = b.chest({{"IRON_PLATE", m_rng.uniform(1, 100)}});
        const auto c = b.chest({{"COPPER_PLATE", m_rng.uniform(0, 50)}});
        inserter(a, c, "IRON_PLATE");
        inserter(c, a, "COPPER_PLATE");
    }

    void saturatingMix(const Mix& mix) {
        const std::uint32_t nbChain = m_rng.uniform(10, 12);
        const std::uint32_t nbBeltPath = m_rng.uniform(4, 6);
        // The first two chains get a balancer, the next nbBeltPath a belt path and the rest a
        // direct inserter. With 10 chains and 6 belt paths that makes 2, 6 and 2.
        for (std::uint32_t i = 0; i < nbChain; ++i)
            ironChain(mix, i < 2 ? 1 : (i < 2 + nbBeltPath ? 2 : 0));
        improverChain(m_rng.uniform(5, 10));
    }

    // The groups add up to 300 entities: 120 and 120 from the chest pairs with their inserters, 15
    // around the drills, 20 machines, 5 warehouses and 20 belts.
    void idle() {
        for (int i = 0; i < 40; ++i) {
            const auto source = b.chest({});
            const auto sink = b.chest({{"IRON_PLATE", 100}}, 1);
            // The countdown is 0 and the hand is loaded, so the inserter stays still only while
            // the sink's single slot has no room for another plate.
            b.inserter(source, sink, 50, 0, "IRON_PLATE");
        }
        for (int i = 0; i < 40; ++i)
            b.inserter(b.chest({}), b.chest({}), 50, m_rng.uniform(1, 50));
        for (int i = 0; i < 5; ++i) {
            const auto drill = b.drill({{"IRON_ORE", 600, 0}});
            const auto sink = b.chest({{"IRON_ORE", 100}}, 1);
            b.inserter(drill, sink, 50, 0, "IRON_ORE");
        }
        for (int i = 0; i < 10; ++i) {
            // The furnace has no recipe. The assembler has one, but no plates and no inserter to
            // bring them.
            b.furnace(Machine{}, 0);
            Machine assembler;
            assembler.recipe = "GEAR";
            assembler.inputs = {{"IRON_PLATE", 0}};
            assembler.outputs = {{"GEAR", 0}};
            b.assembler(assembler);
        }
        for (int i = 0; i < 5; ++i)
            b.warehouse();
        for (int i = 0; i < 4; ++i)
            b.beltPath(5, 250);
    }

    void neverFilling() {
        for (int i = 0; i < 20; ++i)
            cycle();
        for (int i = 0; i < 10; ++i) {
            const std::uint32_t cd = 6000 / m_rng.uniform(1, 20);
            // No slot limit here, so the ore can pile up without stopping the drill.
            inserter(b.drill({{"IRON_ORE", cd, phase(cd)}}), b.chest({}), "IRON_ORE");
        }
    }

    void queuesSetup(std::uint32_t nbInserter) {
        // Up to four inserters share a chest pair, and the inner loop advances `done`: 10
        // inserters give pairs with 4, 4 and 2.
        for (std::uint32_t done = 0; done < nbInserter;) {
            const auto from = b.chest({{"IRON_PLATE", 100}});
            const auto to = b.chest({});
            for (int k = 0; k < 4 && done < nbInserter; ++k, ++done)
                inserter(from, to, "IRON_PLATE");
            // Saved service order differs from the save order.
            auto& queue = b.entity(to)["c_processing"]["queue_inputs"];
            // The first pair has chests 1 and 2 and inserters 3 to 6, so its input queue is saved
            // as 6, 5, 4, 3. The reference is valid here because no entity is added while it is in
            // use.
            std::reverse(queue.begin(), queue.end());
        }
    }

    void beltEntry() {
        for (int i = 0; i < 20; ++i) {
            const auto source = b.chest({{"IRON_PLATE", 100}});
            // Three belts at 50 frames each.
            const auto belts = b.beltPath(3, 150);
            const auto sink = b.chest({});
            b.inserter(source, belts.front(), 10, m_phases == Phases::Random ? m_rng.uniform(1, 10) : 10);
            b.inserter(belts.back(), sink, 10, 10);
        }
    }

    void logistics() {
        for (int i = 0; i < 6; ++i)
            cycle();
        for (int i = 0; i < 4; ++i) {
            const auto a = b.chest({{"IRON_PLATE", m_rng.uniform(10, 100)}, {"GEAR", m_rng.uniform(0, 30)}});
            const auto bal = b.balancer(balancerCD(), phase(balancerCD()),
                                        m_rng.chance(50) ? std::optional<std::string>("GEAR") : std::nullopt);
            // Nothing takes items out of this chest, so its 1 to 3 slots can fill and hold up the
            // balancer.
            const auto c = b.chest({}, m_rng.uniform(1, 3));
            inserter(a, bal, "IRON_PLATE");
            inserter(bal, c, "IRON_PLATE");
        }
        for (int i = 0; i < 4; ++i) {
            const auto a = b.chest({{"IRON_PLATE", m_rng.uniform(10, 100)}});
            const std::uint32_t nbBelt = m_rng.uniform(2, 8);
            std::vector<BeltItem> items;
            // The plate with the short delay of 0 to 20 frames is at the front, and the other
            // follows 30 frames behind it.
            if (m_rng.chance(50))
                items = {{m_rng.uniform(0, 20), "COPPER_PLATE"}, {30, "IRON_PLATE"}};
            const auto belts = b.beltPath(nbBelt, 50 * nbBelt, items);
            const auto c = b.chest({});
            inserter(a, belts.front(), "IRON_PLATE");
            inserter(belts.back(), c, "IRON_PLATE");
            // Back round: the path's end chest feeds the first chest again.
            if (i % 2 == 0)
                inserter(c, a, "IRON_PLATE");
        }
    }

    // Random module mixes for the differential tests: short cooldowns so that a few thousand frames see
    // crafts, hand-overs and rolls.
    void random() {
        const std::uint32_t nbModule = m_rng.uniform(2, 8);
        for (std::uint32_t i = 0; i < nbModule; ++i) {
            switch (m_rng.uniform(0, 5)) {
                case 0:
                    // Small coal stocks and sinks, so that running dry and filling up both come
                    // early.
                    ironChain(Mix{1, 6, m_rng.uniform(1, 3)}, static_cast<int>(m_rng.uniform(0, 2)));
                    break;
                case 1:
                    improverChain(m_rng.uniform(1, 4));
                    randomImprover();
                    break;
                case 2:
                    cycle();
                    break;
                case 3: {
                    const std::uint32_t cd = m_rng.uniform(1, 400);
                    // The second product takes 7 frames more than the first, so their phases drift
                    // against each other: 100 and 107 frames, for example.
                    const auto drill = b.drill({{"IRON_ORE", cd, phase(cd)}, {"COAL", cd + 7, phase(cd + 7)}});
                    const auto chest = b.chest({}, m_rng.uniform(1, 2));
                    inserter(drill, chest, "IRON_ORE",
                             m_rng.chance(30) ? std::optional<std::string>("COAL") : std::nullopt);
                    inserter(drill, chest, "COAL");
                    break;
                }
                case 4:
                    logistics();
                    break;
                default:
                    beltLine();
                    break;
            }
        }
    }

    // Starts in the middle of a craft, which is why the item being improved is passed along as the
    // saved one. No inserter feeds the machine, so it has only its starting steel and that item.
    void randomImprover() {
        Machine improver;
        improver.recipe = "CHEST";
        improver.quality = quality({std::nullopt, QualityEnum::BRONZE, QualityEnum::SILVER, QualityEnum::GOLD});
        improver.producing = true;
        improver.nbFrameLeft = m_rng.uniform(1, 3000);
        improver.inputs = {{"STEEL", m_rng.uniform(0, 20)}};
        const auto id = b.improver(improver, std::nullopt,
                                   nlohmann::json(item("CHEST", quality({std::nullopt, QualityEnum::SILVER}))));
        const auto sink = b.chest({});
        inserter(id, sink, "CHEST");
    }

    void beltLine() {
        const auto source = b.chest({{"IRON_PLATE", m_rng.uniform(1, 60)}, {"GEAR", m_rng.uniform(0, 20)}});
        const std::uint32_t nbBelt = m_rng.uniform(1, 6);
        // The length is not tied to 50 frames a belt: with 6 belts it lies between 25 and 385,
        // which also covers very short paths and uneven lengths.
        const std::uint32_t length = m_rng.uniform(25, 60 * nbBelt + 25);
        const auto belts = b.beltPath(nbBelt, length);
        const auto sink = b.chest({}, m_rng.uniform(1, 2));
        // Both inserters share one cooldown but draw separate countdowns. They bypass the inserter
        // method above, so the cooldown does not come from the game data.
        const std::uint32_t cd = m_rng.uniform(1, 40);
        b.inserter(source, belts.front(), cd, m_rng.uniform(0, cd), std::nullopt,
                   m_rng.chance(20) ? std::optional<std::string>("GEAR") : std::nullopt);
        b.inserter(belts.back(), sink, cd, m_rng.uniform(0, cd));
    }

    // Drills feed slot-limited chests that fill after about three days; two chest pairs hand items round.
    void steadyThenFull() {
        const std::uint32_t maxStack = item("IRON_ORE").getIT()->getMaxStack();
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t cd = 600 + 7 * i;
            const auto drill = b.drill({{"IRON_ORE", cd, phase(cd)}});
            // 4320000 frames count as one day here. At a cooldown of 600 a drill yields 3 *
            // 4320000 / 600 = 21600 ore in three days; divided by the maximum stack this gives the
            // slots. The divisions run from left to right and round down.
            inserter(drill, b.chest({}, 3 * 4320000 / cd / maxStack), "IRON_ORE");
        }
        cycle();
        cycle();
    }

    // Two drills of coprime cooldowns feed one chest: the group's period is their product.
    void coprime() {
        const auto sink = b.chest({});
        // 389 * 401 = 155989 frames until both drills are back at the same phase. The values are
        // fixed, so the seed changes nothing but "random_state".
        b.inserter(b.drill({{"IRON_ORE", 389, 389}}), sink, 20, 20);
        b.inserter(b.drill({{"IRON_ORE", 401, 401}}), sink, 20, 20);
    }

    // Plates go round a chest, a belt path and a second chest, and back.
    void beltLoop() {
        for (int i = 0; i < 3; ++i) {
            const auto a = b.chest({{"IRON_PLATE", m_rng.uniform(10, 40)}});
            const auto c = b.chest({});
            const auto belts = b.beltPath(4, 200);
            b.inserter(a, belts.front(), 20, m_rng.uniform(1, 20));
            b.inserter(belts.back(), c, 20, 20);
            // The return inserters get cooldowns of 35, 40 and 45, so the three rings differ in
            // pace. A countdown of 35 fits each of them.
            b.inserter(c, a, 35 + 5 * static_cast<std::uint32_t>(i), 35);
        }
    }

    // A furnace works through a large stock of ore first; only once the stock is gone does it run at the
    // pace of its drill.
    void longTransient() {
        const auto drill = b.drill({{"IRON_ORE", 900, 900}});
        // 1000 ore are in stock while the drill adds one every 900 frames, so the furnace lives
        // off the stock for a long time.
        const auto ore = b.chest({{"IRON_ORE", 1000}}, 10);
        b.inserter(drill, ore, 50, 50);
        Machine furnace;
        furnace.recipe = "IRON";
        furnace.nbFrameLeft = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON)->getNbFrame(1.0f);
        const auto furnaceId = b.furnace(furnace, 0);
        // Five times as much coal as ore at the start, and the furnace's output chest has no slot
        // limit, so neither ends the run early.
        const auto coal = b.chest({{"COAL", 5000}});
        b.inserter(ore, furnaceId, 50, 50);
        b.inserter(coal, furnaceId, 50, 50, std::nullopt, std::string("COAL"));
        b.inserter(furnaceId, b.chest({}), 50, 50);
    }

    LandBuilder b;

private:
    Rng m_rng;
    Phases m_phases;
};

} // namespace

// Kept separately from the branches in generate: a new scenario needs an entry in both. The list
// is built on the first call and the reference stays valid afterwards.
const std::vector<std::string>& scenarioNames() {
    static const std::vector<std::string> names{
        "idle",      "saturating", "busy_day",         "never_filling", "size_sweep", "queues_setup",  "belt_entry",
        "logistics", "random",     "steady_then_full", "coprime",       "belt_loop",  "long_transient"};
    return names;
}

nlohmann::json generate(const ScenarioParams& params) {
    Generator gen(params.seed, params.phases);
    const auto& name = params.name;
    if (name == "idle") {
        gen.idle();
    } else if (name == "saturating") {
        gen.saturatingMix(saturatingMix);
    } else if (name == "busy_day") {
        gen.saturatingMix(busyDayMix);
    } else if (name == "never_filling") {
        gen.neverFilling();
    } else if (name == "size_sweep") {
        // A count of 0 still gives one copy of the mix. The copies share the engine, so they
        // differ from one another in their draws.
        for (std::uint32_t i = 0; i < std::max<std::uint32_t>(params.modules, 1); ++i)
            gen.saturatingMix(saturatingMix);
    } else if (name == "queues_setup") {
        gen.queuesSetup(params.modules == 0 ? 1000 : params.modules);
    } else if (name == "belt_entry") {
        gen.beltEntry();
    } else if (name == "logistics") {
        gen.logistics();
    } else if (name == "random") {
        gen.random();
    } else if (name == "steady_then_full") {
        gen.steadyThenFull();
    } else if (name == "coprime") {
        gen.coprime();
    } else if (name == "belt_loop") {
        gen.beltLoop();
    } else if (name == "long_transient") {
        gen.longTransient();
    } else {
        throw std::invalid_argument("unknown scenario: " + name);
    }
    // The save is a member of a local object, which is not moved on return by itself; without
    // std::move the whole document would be copied.
    return std::move(gen.b.save);
}

} // namespace offlineLands
