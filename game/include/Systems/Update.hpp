/*
 * Advances a land's entities at two rates: the updateUPS functions move the simulation on by one
 * fixed step, while the updateRPS functions change only what a frame shows. For each rate there
 * are registry-wide entry points and overloads for single components, which receive the other data
 * they need as arguments.
 */
#pragma once

// The simulation step of a land (50 per second) and the per-frame visual pulses.

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Systems/InfoWindowHooks.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

#include <optional>

class LandPictures;

namespace Systems::Update {

// One step, the information window left alone.
void updateUPS(ecs::registry& reg, sf::Time timeUPSRelative, xoroshiro128plus& randomGen);
// One step, the machines' window refreshed through the hooks.
void updateUPS(ecs::registry& reg, sf::Time timeUPSRelative, xoroshiro128plus& randomGen, InfoWindowHooks& hooks);
// Carries both clocks because the overloads below differ: the pulses take the running time,
// C_Quality the elapsed time.
void updateRPS(ecs::registry& reg, sf::Time onlyIncreasingTime, sf::Time elaspedTime, LandPictures& pictures);

// The belt comes by pointer, so a sprite without one can be stepped too.
void updateUPS(C_Sprite& c_sprite, C_Belt* c_belt, sf::Time timeUPSRelative);
void updateUPS(C_ResourceCollector& c, C_Sprite& c_sprite);
void updateUPS(C_RecipeProcessing& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality, InfoWindowHooks& hooks);
void updateUPS(C_Furnace& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality, InfoWindowHooks& hooks);
// The generator is shared by reference: a draw here shifts the numbers later users get, so
// stepping order matters.
void updateUPS(C_QualityImprover& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality,
               xoroshiro128plus& randomGen, InfoWindowHooks& hooks);
// Receives no time: one call stands for one step, 20 ms at 50 per second.
void updateUPS(C_Balancer& c);
void updateUPS(C_Inserter& c);

void updateRPS(C_Outline& c, sf::Time onlyIncreasingTime);
void updateRPS(C_RecipeProcessing& c, sf::Time onlyIncreasingTime);
void updateRPS(C_Furnace& c, sf::Time onlyIncreasingTime);
void updateRPS(C_QualityImprover& c, sf::Time onlyIncreasingTime);
void updateRPS(C_Quality& c, const C_Sprite& c_sprite, sf::Time elaspedTime, LandPictures& pictures);

} // namespace Systems::Update
