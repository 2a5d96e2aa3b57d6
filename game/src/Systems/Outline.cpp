#include "Systems/Outline.hpp"

#include "Components/C_Sprite.hpp"

namespace Systems::Outline {

bool isUnderAnTiledEntt(ecs::entity entity, const ecs::registry& reg, const TileMapTerrain& tm) {
    const sf::FloatRect b = reg.get<C_Sprite>(entity).m_sprite.getGlobalBounds();
    const sf::Vector2i a = TileMapTerrain::getCooTileByCooMap({b.left, b.top});
    const sf::Vector2i c = TileMapTerrain::getCooTileByCooMap({b.left + b.width, b.top + b.height});
    for (int row = a.y; row <= c.y; ++row)
        for (int column = a.x; column <= c.x; ++column)
            if (reg.valid(tm.getEntityAt({column, row})))
                return true;
    return false;
}

} // namespace Systems::Outline
