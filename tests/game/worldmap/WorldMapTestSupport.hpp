#pragma once

// Helpers of the world map's headless tests: a headless process, small worlds, vehicle items.

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/ItemStack.hpp"
#include "Network/GameClient.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/WorldMap.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace worldmap_test {

struct LandRow {
    int q;
    int r;
    const char* biome;
};

inline nlohmann::json worldOf(std::initializer_list<LandRow> rows) {
    nlohmann::json lands = nlohmann::json::array();
    for (const LandRow& row : rows)
        lands.push_back(world_support::land(row.q, row.r, row.biome));
    return {{"lands", std::move(lands)}};
}

// A Grassland hexagon of radius 12 around (0, 0): wide enough for glides of more than 1000 map pixels.
inline nlohmann::json wideWorld() {
    nlohmann::json lands = nlohmann::json::array();
    for (int q = -12; q <= 12; ++q)
        for (int r = -12; r <= 12; ++r)
            if (std::abs(q) + std::abs(r) + std::abs(q + r) <= 24)
                lands.push_back(world_support::land(q, r, "Grassland"));
    return {{"lands", std::move(lands)}};
}

// Lands (0, 0), (1, 0), (2, 0) and (1, -2), all Grassland.
inline nlohmann::json rowWorld() {
    return worldOf({{0, 0, "Grassland"}, {1, 0, "Grassland"}, {2, 0, "Grassland"}, {1, -2, "Grassland"}});
}

inline bool finite(const sf::View& v) {
    return std::isfinite(v.getCenter().x) && std::isfinite(v.getCenter().y) && std::isfinite(v.getSize().x) &&
           std::isfinite(v.getSize().y) && v.getSize().x > 0.f && v.getSize().y > 0.f;
}

inline ItemTypeMetaData vehicleItem(VehicleEnum kind, std::optional<QualityEnum> quality = {},
                                    std::optional<DyeEnum> dye = {}) {
    MetaDataItem meta;
    if (quality)
        meta.m_quality = MetaDataItem::Quality{*quality};
    if (dye)
        meta.m_dyeInside = MetaDataItem::DyeInside{*dye};
    return ItemTypeMetaData(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(kind)), meta);
}

// A headless process whose GUI manager has its theme and pictures without a display: the world map's loading makes
// the land search window.
inline void prepareHeadlessGui() {
    static const bool done = [] {
        land_support::prepareProcess();
        GuiManager::get().loadEssentials();
        GuiManager::get().loadTextures(false);
        return true;
    }();
    (void)done;
}

// A loaded world map over its own host, in a headless process.
struct LoadedMap {
    explicit LoadedMap(const nlohmann::json& world) {
        prepareHeadlessGui();
        loaded = world_support::loadWorldMap(map, world);
    }
    world_support::FakeWorldMapHost host;
    WorldMap map{host};
    bool loaded = false;
};

// The player's lands fetched through a chain of their own, answered with `body`; false when the chain stopped.
inline bool fetchLands(WorldMap& map, client_support::ScriptedClient& client, const std::string& body) {
    client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, body));
    bool stopped = false;
    LinkedRequests lr;
    map.fetchAvailableLands(lr, [&] { stopped = true; });
    GameClient::get()->request(lr);
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    return !stopped;
}

} // namespace worldmap_test
