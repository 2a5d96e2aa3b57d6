#pragma once

// The land of a base scene without its window: the registry, the tile map, the land's generator and the
// selection, with the creation, building and destruction of entities and the fixed simulation step.
// SceneBase derives from it and adds what needs a window.

#include "DataEntity/EntityType.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Map/TileMapTerrain.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

class LandPictures;
namespace Systems {
class InfoWindowHooks;
}

// Smoke left where an entity was destroyed: one particle per tile of a tiled entity, flying away from the middle
// of the bounds; otherwise `count` particles at random places inside the bounds.
struct SmokeRequest {
    sf::FloatRect bounds;
    std::vector<sf::Vector2i> tiles;
    std::size_t count = 0;
    sf::Time lifetime = sf::seconds(2.f);
};

// A save that cannot describe a land: the message names the entity's id (or its place) and the member.
class LandLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LandCore {
public:
    LandCore(LandPictures& pictures, Systems::InfoWindowHooks& hooks);
    LandCore(const LandCore&) = delete;
    LandCore& operator=(const LandCore&) = delete;
    virtual ~LandCore() = default;

    // An unbuilt entity of the kind, or of the kind the item places; the null entity when it places none.
    ecs::entity createEntity(const std::variant<PresetEntity, ItemTypeMetaData>& from);
    // The smallest id no entity holds.
    std::uint32_t getNewEnttId() const;
    void buildEntity(ecs::entity entity);
    void destroyEntity(ecs::entity entity);
    void destroyBeltPath(ecs::entity beltPathEntity);
    ecs::entity getEntityById(std::uint32_t id) const;
    bool canBeBuilt(ecs::entity entity) const;
    // Destroys every inserter whose belt end is no longer at the right end of a belt path.
    void removeBadInserters();
    void sortSpriteProcessing();
    // One fixed step: simulated time, the factory unless a critical request is pending, the step counter.
    void updateUPS();

    // Gives the entity its persistent id and records it (the save reader's way in).
    void setEntityId(ecs::entity entity, std::uint32_t id);

    // The land save: "entities" (built entities in ascending persistent id, previews left out), "belt_paths",
    // "tile_map" and "random_state", all four always written. Sorts the C_FromPresetEntity and C_BeltPath
    // storages by persistent id.
    void saveToJson(nlohmann::json& j);
    nlohmann::json getJsonSave();
    // Replaces the land by the save's. The save is outside input: a save that cannot describe a land raises
    // LandLoadError (after an Error log line) and leaves the ground of the save, or the old ground when the
    // ground itself is refused, with no entity; an entity that cannot stand on this land is skipped with an
    // Error log line and the rest loads.
    void loadFromJson(const nlohmann::json& save);
    // The land's place on the world map; seeds a save's generator whose state is all zeros.
    void setCooLand(sf::Vector2i cooLand) { m_cooLand = cooLand; }
    sf::Vector2i getCooLand() const { return m_cooLand; }

    virtual void deselectEntity();
    void setEntitySelected(ecs::entity entity) { m_entitySelected = entity; }
    ecs::entity getEntitySelected() const { return m_entitySelected; }

    ecs::registry& getRegistry() { return m_reg; }
    const ecs::registry& getRegistry() const { return m_reg; }
    TileMapTerrain& getTileMap() { return m_tileMap; }
    const TileMapTerrain& getTileMap() const { return m_tileMap; }
    xoroshiro128plus& getRandomGen() { return m_randomGen; }
    LandPictures& getPictures() const { return m_pictures; }
    Systems::InfoWindowHooks& getInfoWindowHooks() const { return m_hooks; }
    bool hasPendingCriticalRequest() const { return m_pendingCriticalRequest; }
    void setPendingCriticalRequest(bool pending) { m_pendingCriticalRequest = pending; }
    sf::Time getTimeUPSRelative() const { return m_timeUPSRelative; }
    std::uint32_t getFrameComputed() const { return m_frameComputed; }

    // Items of paid inserters that building a belt made useless, waiting to go back to the cloud storage.
    const Inventory& getPendingRefund() const { return m_pendingRefund; }
    Inventory takePendingRefund();
    // Puts a refund that did not reach the cloud storage back, to travel with the next save.
    void returnPendingRefund(const Inventory& refund);

protected:
    virtual void emitSmoke(const SmokeRequest& request);
    // After loadFromJson read the ground, before any entity: the scene fits the ground to its view.
    virtual void onGroundLoaded() {}

private:
    friend class LandSaveReader;

    void emitSmokeOf(ecs::entity entity);
    void clearTiles(ecs::entity entity);
    void releaseId(ecs::entity entity);
    void markResourcesUnderTiled();
    void unmarkResourcesNoLongerUnder();
    void rescanCollectors();

    LandPictures& m_pictures;
    Systems::InfoWindowHooks& m_hooks;
    bool m_pendingCriticalRequest = false;
    xoroshiro128plus m_randomGen;
    TileMapTerrain m_tileMap;
    ecs::registry m_reg;
    ecs::entity m_entitySelected = ecs::null;
    sf::Time m_timeUPSRelative;
    std::uint32_t m_frameComputed = 0;
    Inventory m_pendingRefund;
    sf::Vector2i m_cooLand;
    // Persistent id -> entity, and the smallest id below which every id is held.
    std::map<std::uint32_t, ecs::entity> m_idIndex;
    std::uint32_t m_lowestFreeId = 0;
    // (bottom, left) of each sprite by slot index, kept between sorts.
    std::vector<std::pair<float, float>> m_spriteSortKeys;
};
