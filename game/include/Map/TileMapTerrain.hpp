#pragma once

// The ground of one land: a grid of ground kinds with the entity occupying each tile, and the "tile_map"
// object of the land save. Tile (x, y) = (column, row) covers tilePx x tilePx map pixels from (tilePx x, tilePx y).
//
// Drawn as one layer of textured triangles per ground kind, built once at load into static vertex buffers, over
// a grass background with drifting clouds, framed by four dark green lines. A frame draws of each layer only the
// rows of tiles its view shows, with a margin for the border pieces reaching past their tiles, and draws the
// background only where its view reaches past the map (the ground's opaque tiles hide it everywhere else). In the
// texture cache's headless mode the same geometry is built into vertex arrays and no texture is loaded.

#include "Graphics/SFML/Line.hpp"
#include "Map/TileHandler.hpp"
#include "Map/TileSize.hpp"
#include "Map/TileType.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TileMapTerrain : public sf::Drawable, public sf::Transformable {
public:
    // Largest column or row count a "tile_map" may hold.
    static constexpr std::int32_t maxNbTilePerSide = 1024;

    // One ground kind's geometry, drawn in list order so that later kinds' fades lie over earlier kinds.
    struct Layer {
        std::uint32_t numLayer = 0;
        TileEnum tileEnum = TileEnum::WATER;
        // Graphics resources need a display: the buffers exist only where the ground is built on a graphics
        // card that has vertex buffers.
        std::optional<sf::VertexBuffer> vertexBuffer;
        // Drawn before vertexBuffer; holds vertices only for a TileOutline.
        std::optional<sf::VertexBuffer> vertexBufferOutline;
        // Stays empty: drawing uses the handler's texture.
        std::shared_ptr<const sf::Texture> texture;
        TileHandler tileHandler;
        // Filled instead of the buffers in headless processes and where the graphics card has no vertex buffers.
        sf::VertexArray vertexArray{sf::Triangles};
        sf::VertexArray vertexArrayOutline{sf::Triangles};
        // GroundVertices' row and column block starts of both geometries: a frame draws the tiles its view shows.
        std::vector<std::size_t> rowStarts;
        std::vector<std::size_t> outlineRowStarts;
        std::size_t blocksPerRow = 1;
        std::vector<std::size_t> blockStarts;
        std::vector<std::size_t> outlineBlockStarts;
    };

    TileMapTerrain() = default;
    ~TileMapTerrain() override = default;

    // (columns, rows).
    sf::Vector2i getNbTile() const { return m_nbTile; }
    sf::Vector2f getFullSize() const;
    // Each coordinate divided by tilePx and truncated toward zero; no bounds check.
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

    // Rebuilds both geometries of the layer from the kind grid.
    void updateVertices(Layer& layer) const;
    // Fits the background to the map view: 2.5 times the map's limiting side, with the view's aspect ratio,
    // centred on the map.
    void resizedEventHandler(const sf::View& view);
    // Moves the clouds 30 map pixels per second to the left, wrapping by one texture width.
    void updateRPS(sf::Time sceneTime, sf::Time elapsed);

    const std::vector<Layer>& getLayers() const { return m_listLayer; }
    const std::vector<Line>& getBorderLines() const { return m_lines; }
    sf::Vector2f getMaxSizeBackground() const { return m_maxSizeBackground; }
    const sf::Sprite& getCloudsSprite() const { return m_outTerrainCloudsSprite; }
    const sf::Sprite& getGrassSprite() const { return m_outTerrainGrassSprite; }
    // The clouds picture's size, known also in headless processes.
    sf::Vector2u getCloudsTextureSize() const { return m_cloudsTextureSize; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    // Textures, sprites, border lines and layers; raises std::runtime_error when a picture cannot be loaded.
    void initGroundVisuals();

    sf::Vector2f m_maxSizeBackground;
    sf::Vector2i m_nbTile;
    std::vector<std::vector<ecs::entity>> m_listEntityTileable;
    std::vector<Layer> m_listLayer;
    std::vector<std::vector<TileEnum>> m_tiles;
    // Made only where textures can be: not in headless processes. Shared, like the ground textures, so that a
    // copy's sprites keep a living texture.
    std::shared_ptr<sf::Texture> m_outTerrainCloudsTexture;
    sf::Sprite m_outTerrainCloudsSprite;
    sf::Sprite m_outTerrainGrassSprite;
    std::vector<Line> m_lines;
    sf::Vector2u m_cloudsTextureSize;
    // Every ground picture loaded without a transparent texel.
    bool m_groundOpaque = false;
};
