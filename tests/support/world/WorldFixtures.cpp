/*
 * Builds world descriptions as JSON and loads them into a WorldMap for tests. Each of the three
 * world builders picks coordinates, biomes and owners, passes them through land(), which fixes the
 * shape of one entry and takes its colour from biomeColor(), and gathers the entries under
 * "lands". loadWorldMap() hands such a description to the map and runs the resulting loading tasks
 * at once. Nothing but the constant colour table outlives a call, so the same arguments give the
 * same world.
 */
#include "world/WorldFixtures.hpp"

#include "Utils/xoroshiro128plus.hpp"
#include "WorldMap/Hex.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace world_support {

namespace {

// Steps between two hexes in axial coordinates, where the third cube axis is -(q + r). From {2,
// -1} to {0, 0}: (2 + 1 + 1) / 2 = 2. The sum is always even, so the division loses nothing.
int hexDistance(sf::Vector2i a, sf::Vector2i b) {
    const int dq = a.x - b.x;
    const int dr = a.y - b.y;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

} // namespace

// A biome missing from the table gets black rather than an error.
nlohmann::json biomeColor(const std::string& biome) {
    static const std::map<std::string, nlohmann::json> colors{
        {"Ocean", {30, 80, 170}},           {"Tundra", {150, 160, 140}},        {"Polar", {230, 235, 240}},
        {"Desert", {220, 200, 120}},        {"Grassland", {110, 170, 70}},      {"Shrubland", {150, 150, 80}},
        {"ConiferusForest", {40, 100, 60}}, {"TemperateForest", {70, 130, 50}}, {"RainForest", {20, 120, 40}},
        {"Mountain", {130, 120, 110}},
    };
    const auto it = colors.find(biome);
    return it == colors.end() ? nlohmann::json{0, 0, 0} : it->second;
}

// An absent owner or pseudo is written as an explicit null, so both keys are always present. For
// "Ocean" the given resources and building area are ignored, which lets callers pass the same
// values for every land.
nlohmann::json land(int q, int r, const std::string& biome, std::optional<std::uint64_t> owner,
                    std::optional<std::string> ownerPseudo, std::uint64_t basePrice, nlohmann::json resources,
                    std::uint32_t buildingArea) {
    return {{"coo", {q, r}},
            {"owner", owner ? nlohmann::json(*owner) : nlohmann::json(nullptr)},
            {"owner_pseudo", ownerPseudo ? nlohmann::json(*ownerPseudo) : nlohmann::json(nullptr)},
            {"stats",
             {{"size_tile", {16, 16}},
              // A sea has no ground to hold resources.
              {"resources", biome == "Ocean" ? nlohmann::json::object() : std::move(resources)},
              {"building_area", biome == "Ocean" ? 0u : buildingArea},
              {"biome", biome},
              {"color", biomeColor(biome)},
              {"base_price", basePrice}}}};
}

nlohmann::json galleryWorld() {
    // One biome per column, indexed by q + 6: the 12 names must match the q range of -6 to 5.
    const char* columns[] = {"Grassland", "Desert",          "Tundra",     "Shrubland", "ConiferusForest", "Mountain",
                             "Grassland", "TemperateForest", "RainForest", "Polar",     "Desert",          "Grassland"};
    nlohmann::json lands = nlohmann::json::array();
    for (int r = -2; r <= 2; ++r)
        for (int q = -6; q <= 5; ++q) {
            const sf::Vector2i coo{q, r};
            // Lake coordinates get no entry at all, unlike the sea row r = 2, whose lands exist
            // with the biome "Ocean".
            if (std::find(std::begin(kGalleryLake), std::end(kGalleryLake), coo) != std::end(kGalleryLake))
                continue;
            const std::string biome = r == 2 ? "Ocean" : columns[q + 6];
            std::optional<std::uint64_t> owner;
            std::optional<std::string> pseudo;
            if (std::find(std::begin(kGalleryOwn), std::end(kGalleryOwn), coo) != std::end(kGalleryOwn)) {
                owner = kFixturePlayerId;
                pseudo = kFixturePlayerPseudo;
            } else if (std::find(std::begin(kGalleryMerchant), std::end(kGalleryMerchant), coo) !=
                       std::end(kGalleryMerchant)) {
                owner = kMerchantId;
                pseudo = kMerchantPseudo;
            }
            nlohmann::json resources = nlohmann::json::object();
            if (coo == kGalleryAllResources)
                for (const char* kind : {"TREE", "ROCK", "IRON", "COPPER", "GOLD", "COAL", "BAUXITE", "DIAMOND", "CLAY",
                                         "PETROL", "URANIUM"})
                    resources[kind] = 3;
            else if (biome != "Ocean")
                resources["TREE"] = 5 + (q + 6);
            lands.push_back(
                land(q, r, biome, owner, pseudo, 1000 + 10 * static_cast<std::uint64_t>(q + 6), std::move(resources)));
        }
    return {{"lands", std::move(lands)}};
}

nlohmann::json e2eWorld() {
    const char* inland[] = {"Grassland", "Desert", "TemperateForest", "ConiferusForest"};
    const std::set<sf::Vector2i> innerSea{{2, -1}, {3, -1}, {2, 0}};
    nlohmann::json lands = nlohmann::json::array();
    for (int q = -7; q <= 7; ++q)
        for (int r = -7; r <= 7; ++r) {
            const sf::Vector2i coo{q, r};
            const int d = hexDistance(coo, {0, 0});
            if (d > 7)
                continue;
            const bool ocean = d == 7 || innerSea.contains(coo);
            // abs() keeps the index from going negative: {1, -2} gives |-3| % 4 = 3, a
            // ConiferusForest.
            const std::string biome = ocean ? "Ocean" : inland[std::abs(q + 2 * r) % 4];
            lands.push_back(land(q, r, biome, {}, {}, 500, nlohmann::json{{"TREE", 4}, {"ROCK", 2}}, 60));
        }
    return {{"lands", std::move(lands)}};
}

nlohmann::json generatedWorld(int radius, std::uint64_t seed) {
    xoroshiro128plus gen;
    // The two state words cannot both be zero, a state this generator would never leave.
    gen.seed({seed ^ 0x9E3779B97F4A7C15ull, (seed + 1) * 0xBF58476D1CE4E5B9ull});
    std::set<sf::Vector2i> ocean;
    // Filled in a fixed order, since the draws below index into it: another order would give
    // another world for the same seed.
    std::vector<sf::Vector2i> all;
    for (int q = -radius; q <= radius; ++q)
        for (int r = -radius; r <= radius; ++r)
            if (hexDistance({q, r}, {0, 0}) <= radius)
                all.push_back({q, r});
    for (const sf::Vector2i coo : all)
        if (hexDistance(coo, {0, 0}) == radius)
            ocean.insert(coo);
    // The island: a disc of radius 2 ringed by sea, half-way to the east corner.
    const sf::Vector2i island{radius / 2, 0};
    for (const sf::Vector2i coo : all)
        if (hexDistance(coo, island) == 3)
            ocean.insert(coo);
    // Seas of radius 1 or 2, away from the island, until about 15 % of the world is sea.
    while (ocean.size() * 100 < all.size() * 15) {
        const sf::Vector2i centre = all[gen.next() % all.size()];
        // A centre at least 6 away with a sea of radius 2 comes no nearer than 4, so the island
        // and its ring stay as they are.
        if (hexDistance(centre, island) <= 5)
            continue;
        const int size = 1 + static_cast<int>(gen.next() % 2);
        for (const sf::Vector2i coo : all)
            if (hexDistance(coo, centre) <= size)
                ocean.insert(coo);
    }
    nlohmann::json lands = nlohmann::json::array();
    for (const sf::Vector2i coo : all)
        lands.push_back(
            land(coo.x, coo.y, ocean.contains(coo) ? "Ocean" : "Grassland", {}, {}, 1000, nlohmann::json{{"TREE", 3}}));
    return {{"lands", std::move(lands)}};
}

// Runs each task once, in order, on the calling thread. A task not finished after its single call
// ends the loading with false, and those after it are not run.
bool loadWorldMap(WorldMap& worldMap, const nlohmann::json& world) {
    StableVector<LoadingTask> tasks;
    worldMap.initLoading(tasks, world);
    // The size is read again on each pass, so tasks appended by a running task are run too.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        LoadingTask& task = tasks[i];
        task.fn(task);
        task.fnExecuted = true;
        if (!task.fnFinished)
            return false;
    }
    return true;
}

} // namespace world_support
