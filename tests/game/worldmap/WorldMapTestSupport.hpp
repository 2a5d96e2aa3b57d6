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
#include "Utils/MyMaths.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gtest/gtest.h>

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

// How many of the triangles hold the point (on a side counts).
inline int trianglesContaining(const sf::VertexArray& triangles, sf::Vector2f p) {
    const auto cross = [](sf::Vector2f o, sf::Vector2f a, sf::Vector2f q) {
        return (a.x - o.x) * (q.y - o.y) - (a.y - o.y) * (q.x - o.x);
    };
    int count = 0;
    for (std::size_t t = 0; t + 2 < triangles.getVertexCount(); t += 3) {
        const float c0 = cross(triangles[t].position, triangles[t + 1].position, p);
        const float c1 = cross(triangles[t + 1].position, triangles[t + 2].position, p);
        const float c2 = cross(triangles[t + 2].position, triangles[t].position, p);
        if ((c0 >= 0.f && c1 >= 0.f && c2 >= 0.f) || (c0 <= 0.f && c1 <= 0.f && c2 <= 0.f))
            ++count;
    }
    return count;
}

// Whether the triangles cover each of these lands' hexagons exactly once and nothing else: every point of a
// fine grid over the lands' boxes, away from the triangles' and the hexagons' sides, lies in exactly as many
// triangles as hexagons.
inline testing::AssertionResult coversHexagonsOnce(const sf::VertexArray& triangles, const std::vector<Tile>& lands) {
    if (triangles.getPrimitiveType() != sf::Triangles || triangles.getVertexCount() % 3 != 0)
        return testing::AssertionFailure() << triangles.getVertexCount() << " vertices are no triangle list";
    const auto cross = [](sf::Vector2f o, sf::Vector2f a, sf::Vector2f p) {
        return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
    };
    const auto nearSide = [](sf::Vector2f a, sf::Vector2f b, sf::Vector2f p) {
        return MyMaths::getDistance(p, MyMaths::Line{a, b}) < 0.05f;
    };
    // -1 on a side, else whether p is inside the convex polygon.
    const auto inside = [&](const std::vector<sf::Vector2f>& polygon, sf::Vector2f p) {
        int positive = 0, negative = 0;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const sf::Vector2f a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (nearSide(a, b, p))
                return -1;
            (cross(a, b, p) > 0.f ? positive : negative) += 1;
        }
        return positive == 0 || negative == 0 ? 1 : 0;
    };
    for (const Tile& land : lands) {
        const sf::Vector2f c = land.getCenterPos();
        for (int i = 0; i <= 80; ++i)
            for (int j = 0; j <= 80; ++j) {
                const sf::Vector2f p =
                    c + sf::Vector2f(-60.f + 1.5f * i, -68.f + 1.7f * j) + sf::Vector2f(0.013f, 0.029f);
                int expected = 0;
                bool skip = false;
                for (const Tile& other : lands) {
                    const int in = inside(other.getCornersPos(), p);
                    skip |= in < 0;
                    expected += in > 0 ? 1 : 0;
                }
                int covered = 0;
                for (std::size_t t = 0; t < triangles.getVertexCount() && !skip; t += 3) {
                    const int in =
                        inside({triangles[t].position, triangles[t + 1].position, triangles[t + 2].position}, p);
                    skip |= in < 0;
                    covered += in > 0 ? 1 : 0;
                }
                if (!skip && covered != expected)
                    return testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") lies in " << covered
                                                       << " triangles and " << expected << " hexagons";
            }
    }
    return testing::AssertionSuccess();
}

} // namespace worldmap_test
