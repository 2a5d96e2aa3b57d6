#pragma once

// The catalogue, the save builder and small helpers shared by the offline tests.

#include "catalogue/CatalogueFixture.hpp"
#include "OfflineLands.hpp"
#include "offline.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace offline_test {

constexpr std::uint32_t never = std::numeric_limits<std::uint32_t>::max();

class OfflineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue_support::loadFixture(); }
    void SetUp() override { catalogue_support::loadFixture(); }
};

// The generator's lands that every differential test covers.
inline std::vector<offlineLands::ScenarioParams> scenarioLands() {
    return {{"idle"},
            {"saturating"},
            {"busy_day"},
            {"never_filling"},
            {"size_sweep", 1, 1},
            {"size_sweep", 1, 1, offlineLands::Phases::Aligned},
            {"size_sweep", 1, 10},
            {"queues_setup", 1, 200},
            {"belt_entry"},
            {"logistics"},
            {"logistics", 3},
            {"random", 7}};
}

// A land's name in a test's name: "size_sweep_modules1_aligned", "logistics_seed3", "idle".
inline std::string landName(const offlineLands::ScenarioParams& p) {
    std::string name = p.name;
    if (p.seed != 1)
        name += "_seed" + std::to_string(p.seed);
    if (p.modules != 0)
        name += "_modules" + std::to_string(p.modules);
    if (p.phases == offlineLands::Phases::Aligned)
        name += "_aligned";
    return name;
}

inline std::string label(const offlineLands::ScenarioParams& p, unsigned frames) {
    return p.name + " seed " + std::to_string(p.seed) + " modules " + std::to_string(p.modules) + " S " +
           std::to_string(frames);
}

// The entity of persistent id `id` in a save.
inline const nlohmann::json& entityOf(const nlohmann::json& save, std::uint32_t id) {
    for (const auto& entity : save.at("entities"))
        if (entity.at("c_fromPresetEntity").at("id") == id)
            return entity;
    throw std::out_of_range("no entity " + std::to_string(id));
}

// Items of one id in a chest, whatever the stacks.
inline std::uint32_t countInChest(const nlohmann::json& save, std::uint32_t id, const std::string& item) {
    std::uint32_t total = 0;
    for (const auto& stack : entityOf(save, id).at("c_item_container").at("inv").at("items"))
        if (stack.at("item_type_meta_data").at("item_enum") == item)
            total += stack.at("nb").get<std::uint32_t>();
    return total;
}

// A save given up (std::move) is advanced without a copy.
inline nlohmann::json reference(nlohmann::json save, unsigned frames) {
    offlineComp::Options options;
    options.stepEveryFrame = true;
    return offlineComp::computeWithStats(std::move(save), frames, options).save;
}

} // namespace offline_test

namespace offlineLands {

// A land as the parameter of a case prints as its name, which ends the CTest name.
inline void PrintTo(const ScenarioParams& p, std::ostream* os) {
    *os << offline_test::landName(p);
}

} // namespace offlineLands
