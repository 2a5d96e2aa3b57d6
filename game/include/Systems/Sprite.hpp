#pragma once

// Choosing, placing and animating the sprites of a land's entities.

#include "Components/C_Furnace.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Sprite.hpp"
#include "Map/TileSize.hpp"

#include <ecs/registry.hpp>

#include <optional>

namespace Systems::Sprite {

// The sheet that fits the entity's skin, orientation, underground type and variant, scaled to its footprint.
// A skin the kind has no picture for falls back to the plain picture (the skin stays on the entity).
void updateSprites(ecs::entity entity, ecs::registry& reg);
// Places the sprite on its tiles, or at its resource position.
void updatePos(ecs::entity entity, ecs::registry& reg);
// Starts, replaces or stops the procedural animation; the transform saved at its start comes back first.
void setAnimation(C_Sprite& c_sprite, const std::optional<C_Sprite::Animation>& animation);
void setProcessing(C_Sprite& c_sprite, bool processing);

template <class Machine> void setPosVisuNoRecipe_t(Machine& machine, const C_Sprite& c_sprite) {
    const sf::FloatRect b = c_sprite.m_sprite.getGlobalBounds();
    sf::Sprite& sign = machine.m_visuNoRecipe;
    const sf::FloatRect l = sign.getLocalBounds();
    sign.setPosition(b.left + b.width / 2.f, b.top + b.height / 2.f);
    sign.setOrigin(l.width / 2.f, l.height / 2.f);
    if (l.width > 0.f && l.height > 0.f)
        sign.setScale(tilePx / l.width, tilePx / l.height);
}
void setPosVisuNoRecipe(C_RecipeProcessing& machine, const C_Sprite& c_sprite);
void setPosVisuNoRecipe(C_Furnace& machine, const C_Sprite& c_sprite);
void setPosVisuNoRecipe(C_QualityImprover& machine, const C_Sprite& c_sprite);

} // namespace Systems::Sprite
