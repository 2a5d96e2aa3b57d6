#pragma once

// Land saves for exercising the offline computation: a builder that writes the records the live game writes
// for chests, inserters, balancers, collectors, belt paths and machines, and seeded scenario lands.
// The saves hold no tiles or positions: "tile_map" is a placeholder the computation never reads.
//
// Scenarios and their fixed seeds (the benchmark uses seed 1 unless a case says otherwise):
//   idle           about 300 entities, nothing can move: full sinks, empty sources, unconnected buildings,
//                  empty belt paths.
//   saturating     about 200 entities, 60-80 inserters of no quality, BRONZE and GOLD: drills feed chests,
//                  furnaces burn coal, assembling machines use their plates, one quality improver, two
//                  balancers, 4-6 belt paths of 5-20 belts; coal stocks sized so the land blocks after
//                  2 to 8 hours of game time.
//   busy_day       the saturating mix with stocks that last about two days.
//   never_filling  chest cycles and drills feeding chests without a slot limit: never blocks.
//   size_sweep     `modules` copies of the saturating mix (random or aligned phases).
//   queues_setup   `modules` inserters between chests, with saved queues.
//   belt_entry     20 lines: chest, inserter of cooldown 10, 150-frame belt path, inserter, chest.
//   logistics      chests, inserters, balancers and belt paths in chains and cycles; nothing is made or used.
//   random         random module mixes, qualities, filters and phases.
//   steady_then_full  drills fill slot-limited chests after about three days; two chest pairs go round.
//   coprime        two drills of cooldowns 389 and 401 feeding one chest (a long period).
//   belt_loop      plates going round chest, belt path, chest and back.
//   long_transient a furnace works through a large ore stock before it runs at its drill's pace.

#include "Item/ItemTypeMetaData.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

enum class PresetEntity : std::int32_t;

namespace offlineLands {

// "IRON_PLATE" with an optional quality.
ItemTypeMetaData item(const std::string& id, std::optional<QualityEnum> quality = std::nullopt);
nlohmann::json stackJson(const std::string& id, std::uint32_t nb, std::optional<QualityEnum> quality = std::nullopt);

struct Prod {
    std::string item;
    std::uint32_t cdFrame;
    std::uint32_t nbFrameLeft;
};

struct BeltItem {
    std::uint32_t frameToForwardItem;
    std::string item;
};

struct Machine {
    std::optional<std::string> recipe;
    bool producing = false;
    std::uint32_t nbFrameLeft = 1;
    // (item id, count)
    std::vector<std::pair<std::string, std::uint32_t>> inputs;
    std::vector<std::pair<std::string, std::uint32_t>> outputs;
    std::optional<QualityEnum> quality;
};

// Entities get ascending persistent ids from 1. Inserters are added to the "c_processing" queues of the
// entities they connect (belts excepted), in the order they are added.
class LandBuilder {
public:
    LandBuilder();

    std::uint32_t chest(const std::vector<std::pair<std::string, std::uint32_t>>& items,
                        std::optional<std::uint32_t> maxSlot = std::nullopt);
    std::uint32_t inserter(std::uint32_t from, std::uint32_t to, std::uint32_t cdFrame, std::uint32_t nbFrameLeft,
                           std::optional<std::string> inside = std::nullopt,
                           std::optional<std::string> accepted = std::nullopt,
                           std::optional<QualityEnum> quality = std::nullopt);
    std::uint32_t drill(const std::vector<Prod>& prods);
    std::uint32_t balancer(std::uint32_t cdFrame, std::uint32_t nbFrameLeft,
                           std::optional<std::string> inside = std::nullopt);
    std::uint32_t assembler(const Machine& machine, const char* kindItem = "PARTS_ASS");
    std::uint32_t furnace(const Machine& machine, std::uint32_t energy);
    std::uint32_t improver(const Machine& machine, std::optional<nlohmann::json> output = std::nullopt,
                           std::optional<nlohmann::json> saveItmdToImprove = std::nullopt,
                           std::optional<nlohmann::json> inputToImprove = std::nullopt);
    std::uint32_t warehouse();
    std::uint32_t belt();
    // count belts and their path; items front first.
    std::vector<std::uint32_t> beltPath(std::uint32_t nbBelt, std::uint32_t frameFullTransition,
                                        const std::vector<BeltItem>& items = {});

    // The entity's object in the save.
    nlohmann::json& entity(std::uint32_t id);

    nlohmann::json save;

private:
    std::uint32_t add(nlohmann::json components, const char* kindItem, std::optional<QualityEnum> quality);
    void enqueue(std::uint32_t id, const char* key, std::uint32_t inserterId);
    std::uint32_t m_nextId = 1;
};

enum class Phases { Random, Aligned };

struct ScenarioParams {
    std::string name;
    std::uint64_t seed = 1;
    // Copies of the mix for size_sweep, inserters for queues_setup; 0 for the scenario's default.
    std::uint32_t modules = 0;
    Phases phases = Phases::Random;
};

// The names offered by generate.
const std::vector<std::string>& scenarioNames();

// Throws std::invalid_argument for an unknown name.
nlohmann::json generate(const ScenarioParams& params);

// FNV-1a 64 of the compact dump, as 16 hexadecimal digits.
std::string outputHash(const nlohmann::json& save);

} // namespace offlineLands
