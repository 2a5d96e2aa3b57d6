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

#include <cstddef>
#include <memory>

namespace Systems::Render {

// What each layer may show about a view, kept from frame to frame: a frame goes through the entities near its
// view, not through every entity of the land. The walk over the whole land is made again when the land changes
// structurally (a component added or removed, a storage sorted, the registry cleared: see registry::changes), when
// the view leaves the region walked, or when it has become far smaller than that region. Entities reach at most two
// tiles past the pictures they show when walked (animations, items moving along belts and inserters); previews,
// which follow the pointer, are always kept. A few regions are held at once, for the canvases that show the land
// through views of their own. Main thread only.
class InViewCache {
public:
    InViewCache();
    ~InViewCache();
    InViewCache(const InViewCache&) = delete;
    InViewCache& operator=(const InViewCache&) = delete;

    // Walks over the whole land made so far.
    std::size_t walks() const { return m_walks; }

    struct Region;

private:
    friend void renderOnTarget(const ecs::registry&, sf::RenderTarget&, InViewCache&, ecs::entity, sf::Time, bool,
                               bool);
    Region& regionFor(const ecs::registry& reg, const sf::FloatRect& area);

    std::unique_ptr<Region[]> m_regions;
    std::size_t m_walks = 0;
    std::size_t m_uses = 0;
};

// `target`'s view is already set; `entitySelected` may be null or stale; `timeClock` is the scene clock's time.
void renderOnTarget(const ecs::registry& reg, sf::RenderTarget& target, InViewCache& cache, ecs::entity entitySelected,
                    sf::Time timeClock, bool detailedIO, bool debugMode);
// One frame with nothing kept: the whole land is walked.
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
