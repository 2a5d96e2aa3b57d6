#pragma once

// The saved forms of a land's components: one JSON member per component under its key of the entity object.
// Each writer fills the member it is handed; each reader receives that member, reads every value it needs into
// locals and only then changes the component, so a reader that raises leaves the component as it was.
//
// Readers raise the JSON library's errors for a missing key or a value of the wrong type (a count that is no
// integer or does not fit its unsigned 32-bit field, a tile that is not two integers) and std::invalid_argument
// for names that name nothing (an orientation text); the land loader turns both into a refusal of the land.
// References between entities are persistent ids, never registry handles.

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace Systems::Serde {

void saveToJson(const C_FromPresetEntity& c, nlohmann::json& j);
// Reads "id" only: the entity is created from "itmd_built_from" or "preset_entity" by the land loader.
void loadFromJson(C_FromPresetEntity& c, const nlohmann::json& j);

void saveToJson(const C_Resource& c, nlohmann::json& j);
void loadFromJson(C_Resource& c, const nlohmann::json& j);

// Null when the entity holds neither skin nor dye.
void saveToJson(const C_Customizable& c, nlohmann::json& j);
void loadFromJson(C_Customizable& c, const nlohmann::json& j);

void saveToJson(const C_ItemContainer& c, nlohmann::json& j);
void loadFromJson(C_ItemContainer& c, const nlohmann::json& j);

// The cooldown stays the one of the kind at the balancer's quality; the countdown is cut to it.
void saveToJson(const C_Balancer& c, nlohmann::json& j);
void loadFromJson(C_Balancer& c, const nlohmann::json& j);

// Machines, with speedFactor the kind's factor at the entity's quality. With a recipe, the stacks are rebuilt
// from the recipe (one per merged entry, in recipe order) and take the saved counts of their items, inputs capped
// at the recipe's count; saved stacks of other items are dropped with a Warning. A recipe name that names no
// recipe is logged at Error level and the machine stays without one.
void saveToJson(const C_RecipeProcessing& c, nlohmann::json& j);
void loadFromJson(C_RecipeProcessing& c, float speedFactor, const nlohmann::json& j);
void saveToJson(const C_Furnace& c, nlohmann::json& j);
void loadFromJson(C_Furnace& c, float speedFactor, const nlohmann::json& j);
void saveToJson(const C_QualityImprover& c, nlohmann::json& j);
void loadFromJson(C_QualityImprover& c, float speedFactor, const nlohmann::json& j);

// The registry gives the persistent ids of the two ends. An inserter whose ends hold no persistent id cannot be
// described: it gets no member (hasSaveForm says so beforehand).
bool hasSaveForm(const C_Inserter& c, const ecs::registry& reg);
void saveToJson(const C_Inserter& c, nlohmann::json& j, const ecs::registry& reg);
// After the inserter was linked: the saved countdown (cut to the saved cooldown), the cooldown and the item in
// hand with its picture; stuck exactly when it holds an item with a countdown of 0.
void loadFromJson(C_Inserter& c, const nlohmann::json& j);

// {"underground_type": 0, 1 or 2}; any other number, or a name, is refused.
void saveToJson(const C_Belt& c, nlohmann::json& j);
void loadFromJson(C_Belt& c, const nlohmann::json& j);

// Strict readers of the members above, shared with the components' own members and the land loader.
// A count: an integer that fits an unsigned 32-bit number.
std::uint32_t readU32(const nlohmann::json& j, const char* key);
bool readBool(const nlohmann::json& j, const char* key);
// [x, y] of two integers that fit a signed 32-bit number.
sf::Vector2i readTile(const nlohmann::json& j, const char* key);
// [x, y] of two finite numbers.
sf::Vector2f readPos(const nlohmann::json& j, const char* key);
void writeTile(nlohmann::json& j, sf::Vector2i tile);

} // namespace Systems::Serde
