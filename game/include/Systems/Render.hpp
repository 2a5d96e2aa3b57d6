#pragma once

// Drawing a land's entities onto a render target in their fixed layers: belts, the items they carry, the other
// sprites by their bottom edge, what belongs to the selection, quality stars, no-recipe signs, highlights,
// balancer rings and inserters on top. Only reads the registry.

#include "Components/C_Balancer.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Outline.hpp"
#include "Item/MetaDataItem.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

namespace Systems::Render {

// `target`'s view is already set; `entitySelected` may be null or stale; `timeClock` is the scene clock's time.
void renderOnTarget(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entitySelected, sf::Time timeClock,
                    bool detailedIO, bool debugMode);

// The entity's sprite, through its dye's shader when it has one and the machine runs shaders.
void drawSprite(const ecs::registry& reg, sf::RenderTarget& target, sf::Time timeClock, ecs::entity entity);
void drawOutlines(const C_Outline& outline, sf::RenderTarget& target);
// Circles on both ends and a line between them, when the belt's partner still exists.
void drawConnectedUnderground(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entity);

void draw(const C_Inserter& inserter, sf::RenderTarget& target, bool detailed);
// Items not underground; in debug mode every item gets a blue circle.
void drawItems(const C_BeltPath& path, sf::RenderTarget& target, bool debugMode);
void drawCDVisu(const C_Balancer& balancer, sf::RenderTarget& target);
// The machine's no-recipe sign while it has no recipe.
template <class Machine> void drawVisuNoRecipe(const Machine& machine, sf::RenderTarget& target) {
    if (!machine.m_recipe)
        target.draw(machine.m_visuNoRecipe);
}
void setShaderUniforms(sf::Shader& shader, DyeEnum dye, sf::Time timeClock);

} // namespace Systems::Render
