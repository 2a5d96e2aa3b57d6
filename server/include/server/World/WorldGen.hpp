#pragma once

#include "server/World/Hex.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace server::world {

struct LandStats {
    Coo coo;
    std::string biome;
    uint32_t width = 16;
    uint32_t height = 16;
    uint32_t buildingArea = 0; // percent
    std::array<uint8_t, 3> color{};
    uint64_t basePrice = 0;
    std::map<std::string, uint32_t> resources; // kind name -> count, counts above 0 only
};

// A generated land: its stats, its ground ("tile_map") and its save text.
struct LandContent {
    LandStats stats;
    nlohmann::json tileMap;
    std::string save; // Base64 of one gzip member of the compact save document
};

// The hex disc of the radius around (0, 0), biomes and stats; deterministic for a seed.
std::vector<LandStats> generateStats(uint64_t seed, int radius);

// Ground and save of one land, drawn from the seed and the land's coordinates.
LandContent makeContent(uint64_t seed, const LandStats& stats);

// The save document of a land (before compression), for tests.
nlohmann::json makeSaveDocument(uint64_t seed, const LandStats& stats, const nlohmann::json& tileMap);

// Reads a fixed world in the world map's land form (without owners); throws std::runtime_error.
std::vector<LandStats> statsFromWorldFile(const nlohmann::json& doc);

nlohmann::json statsJson(const LandStats& s);

// The non-Ocean lands linked to each other through non-Ocean neighbours, largest first.
std::vector<std::vector<Coo>> landGroups(const std::vector<LandStats>& lands);

uint64_t landPrice(const LandStats& s, uint32_t buildableTiles);

} // namespace server::world
