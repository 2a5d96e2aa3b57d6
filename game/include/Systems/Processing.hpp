#pragma once

// Items between buildings: the inserter queues walked each step, the wiring of an inserter, and what each
// kind of building accepts and gives.

#include "Components/C_Balancer.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Sprite.hpp"
#include "Map/TileMapTerrain.hpp"
#include "Systems/InfoWindowHooks.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <vector>

class LandCore;

namespace Systems::Processing {

// One delivery attempt for every inserter of the delivering queue; those that succeed go to the back.
void processingHandleInputs(ecs::registry& reg, C_Processing& c_processing);
// One pick-up attempt for every inserter of the taking queue.
void processingHandleOutputs(ecs::registry& reg, C_Processing& c_processing);
// Wires the inserter between the buildings on the two tiles; it enters both queues at the front.
void connectInserter(ecs::registry& reg, ecs::entity inserterEntt, sf::Vector2i tileFrom, sf::Vector2i tileTo,
                     const std::optional<ItemTypeMetaData>& itmdAccepted, const TileMapTerrain& tm);
// Re-links a saved inserter (its "c_inserter" member) between the buildings on its saved tiles, with the saved
// filter, a full countdown and an empty hand; the saved countdown, cooldown and item in hand are restored after
// it by the component's reader. Missing or mistyped keys raise the JSON library's error. False, with an Error
// line and nothing changed, when a tile does not hold a building with the saved persistent id.
bool loadInserter(LandCore& sc, const nlohmann::json& json, ecs::registry& reg, ecs::entity inserterEntt,
                  const TileMapTerrain& tm);
// The items the entity can hand out.
std::vector<ItemTypeMetaData> getPossibleITMDOutput(const ecs::registry& reg, ecs::entity entt);

// Hand-over by building kind; the information window is refreshed through the hooks while it shows the
// building.
bool receiveItem(C_RecipeProcessing& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks);
bool receiveItem(C_Furnace& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks);
bool receiveItem(C_QualityImprover& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks);
bool receiveItem(C_ItemContainer& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks);
bool receiveItem(C_Balancer& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks);
std::optional<ItemTypeMetaData> giveItem(C_RecipeProcessing& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks);
std::optional<ItemTypeMetaData> giveItem(C_Furnace& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks);
std::optional<ItemTypeMetaData> giveItem(C_QualityImprover& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks);
std::optional<ItemTypeMetaData> giveItem(C_ItemContainer& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks);
std::optional<ItemTypeMetaData> giveItem(C_Balancer& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks);

} // namespace Systems::Processing

namespace Systems {

// The entity's quality: its C_Quality, or none for the base quality.
std::optional<QualityEnum> qualityOf(const ecs::registry& reg, ecs::entity e);

// Gives the machine `recipe` (none when empty); the same recipe changes nothing. Otherwise the craft stops and
// the slots are emptied: a machine or furnace gets one empty slot per recipe input and output, a quality improver
// one per input, and the first craft lasts the recipe's steps at `speedFactor` (the kind's factor for the
// machine's quality). With no recipe the sprite's animation stops and the step count stays.
void setRecipe(C_RecipeProcessing& c, C_Sprite& c_sprite, const std::shared_ptr<const Recipe>& recipe,
               float speedFactor);
void setRecipe(C_Furnace& c, C_Sprite& c_sprite, const std::shared_ptr<const FurnaceRecipe>& recipe, float speedFactor);
void setRecipe(C_QualityImprover& c, C_Sprite& c_sprite, const std::shared_ptr<const QualityRecipe>& recipe,
               float speedFactor);

} // namespace Systems

class LandPictures;

namespace Systems::Utils {

// Item and cross placed along the item path for the countdown; ring colour and progress.
void updateGraphics(C_Inserter& c);
bool isMouseOn(const C_Inserter& c, sf::Vector2f mousePos);
sf::FloatRect getBounds(const C_Inserter& c);
// New filter; the item in hand is discarded and the countdown restarts.
void changeItmd(C_Inserter& c, std::optional<QualityEnum> quality, const std::optional<ItemTypeMetaData>& itmdAccepted,
                LandPictures& pictures);
// The item sheet's cell of that item on the sprite, origin at its centre, size x size pixels.
void showItem(sf::Sprite& sprite, const ItemTypeMetaData& itmd, float size);

} // namespace Systems::Utils
