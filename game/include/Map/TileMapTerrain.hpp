#pragma once

// The ground of one land: a grid of ground kinds with the entity occupying each tile, and the "tile_map"
// object of the land save. Tile (x, y) = (column, row) covers the map pixels [96x, 96x + 96) x [96y, 96y + 96).

#include "Map/TileType.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class TileMapTerrain : public sf::Drawable, public sf::Transformable {
public:
    // Largest column or row count a "tile_map" may hold.
    static constexpr std::int32_t maxNbTilePerSide = 1024;

    TileMapTerrain() = default;
    ~TileMapTerrain() override = default;

    // (columns, rows).
    sf::Vector2i getNbTile() const { return m_nbTile; }
    sf::Vector2f getFullSize() const;
    // Each coordinate divided by 96 and truncated toward zero; no bounds check.
    static sf::Vector2i getCooTileByCooMap(sf::Vector2f cooMap);
    // The null entity outside the grid or on a free tile.
    ecs::entity getEntityAt(sf::Vector2i tile) const;
    // Inside the map, buildable ground and free.
    bool canBuildOnIt(sf::Vector2i tile) const;
    // Row first. The tile must lie inside the map (checked).
    std::shared_ptr<const TileType> getTileType(std::uint32_t row, std::uint32_t column) const;
    TileEnum getTileEnum(std::uint32_t row, std::uint32_t column) const;
    void initEntityTileable();
    // Every tile reference + relative must lie inside the map (checked).
    void setEnttInTileMap(const std::vector<sf::Vector2i>& relativeTiles, sf::Vector2i referenceTile,
                          ecs::entity entity);

    // Reads "nb_col", "nb_row" and "tiles". A count outside [0, 1024] raises std::runtime_error before anything
    // is allocated; a missing key, a count that is no integer or a short "tiles" raises the JSON library's error.
    void loadFromJson(const nlohmann::json& j);
    void saveToJson(nlohmann::json& j) const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
    // The ground's textures, layers and border lines; filled in by the ground drawing.
    virtual void initGroundVisuals() {}

private:
    sf::Vector2f m_maxSizeBackground;
    sf::Vector2i m_nbTile;
    std::vector<std::vector<ecs::entity>> m_listEntityTileable;
    std::vector<std::vector<TileEnum>> m_tiles;
};
