#pragma once

// Worlds as code, each the body of "/world_map/get_world_map", and their loading as the loading screen
// runs it.

#include "WorldMap/WorldMap.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace world_support {

// The signed-in player of the fixture worlds' own lands.
inline constexpr std::uint64_t kFixturePlayerId = 4242;
inline constexpr const char kFixturePlayerPseudo[] = "fixture";
// Another player, owning a few lands of the gallery.
inline constexpr std::uint64_t kMerchantId = 7;
inline constexpr const char kMerchantPseudo[] = "Merchant";

// One land of a world reply.
nlohmann::json land(int q, int r, const std::string& biome, std::optional<std::uint64_t> owner = {},
                    std::optional<std::string> ownerPseudo = {}, std::uint64_t basePrice = 1000,
                    nlohmann::json resources = nlohmann::json::object(), std::uint32_t buildingArea = 60);
// The fill colour the fixtures give a biome.
nlohmann::json biomeColor(const std::string& biome);

// 58 lands, q from -6 to 5 and r from -2 to 2: an Ocean strip along r = 2, an inner lake (two missing lands
// at (0, 0) and (1, 0) of the land rows), kFixturePlayerId's lands at (-4, -1), (-3, 1) and (3, -1), the
// Merchant's at (-1, 1), (2, 1) and (4, 0), the rest for sale; (-2, 0) holds every resource kind.
nlohmann::json galleryWorld();
// Lands of the gallery, named for the tests.
inline const sf::Vector2i kGalleryOwn[] = {{-4, -1}, {-3, 1}, {3, -1}};
inline const sf::Vector2i kGalleryMerchant[] = {{-1, 1}, {2, 1}, {4, 0}};
inline const sf::Vector2i kGalleryLake[] = {{0, 0}, {1, 0}};
inline const sf::Vector2i kGalleryAllResources{-2, 0};

// A disc of radius 7: Ocean on the outer ring and a small inner sea, the rest Grassland, Desert or forest
// linked by land, building area 60 % and base price 500.
nlohmann::json e2eWorld();

// The benchmark world: a hexagon of that radius with an Ocean ring, seeded seas of about 15 % and an
// island cut off by sea; the rest Grassland.
nlohmann::json generatedWorld(int radius, std::uint64_t seed);

// The three loading tasks of the world map, run one after the other as the loading screen runs them.
// False when one did not finish (the host then recorded the failure).
bool loadWorldMap(WorldMap& worldMap, const nlohmann::json& world);

} // namespace world_support
