#pragma once

// What build mode asks of the cloud storage and reads back, apart from its GUI: the strip's content, the items a
// validation takes, the warehouse slots it adds, and where the next preview goes after a building. The replies
// that carry the storage are read by MapService::readStorage.

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Scenes/LandCore.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>

#include <cstdint>
#include <vector>

namespace Systems::BuildModeStorage {

// The stacks available at serverTime (reserved and later ones left out) whose item places an entity kind, merged.
Inventory buildableContent(const CloudStorage& storage, sf::Time serverTime);

// One item per preview, in order, merged into stacks of up to their maximum stack; no slot limit.
Inventory itemsToTake(const std::vector<ItemTypeMetaData>& builtFrom);

// The cloud-storage slots a building made from that item adds: its warehouse count at the item's quality, or 0.
std::uint32_t slotsAdded(const ItemTypeMetaData& builtFrom);

// The reference tile whose centred footprint stands right of the footprint at `referenceTile`, top edges aligned.
sf::Vector2i tileBeside(sf::Vector2i referenceTile, const std::vector<sf::Vector2i>& relativeTiles);

// The map point for the next preview after `built` (just built from the last preview): for a belt the first free
// tile in front, else behind, else its own; for another tiled kind the tile beside it; for a resource the point
// right of its sprite's top-right corner.
sf::Vector2f nextPlacementPoint(const LandCore& land, ecs::entity built);

} // namespace Systems::BuildModeStorage
