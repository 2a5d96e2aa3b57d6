/*
 * Keeps the ground of a map as a grid of tile kinds and, beside it, a grid of the same shape that
 * tells which entity stands on each tile. loadFromJson reads the first, resets the second to null
 * entities and then has the visuals rebuilt; saveToJson writes the same keys back. Both grids are
 * indexed row first, while positions travel as vectors whose x is the column. getEntityAt and
 * canBuildOnIt answer a tile outside the map with null or false, whereas getTileEnum and
 * setEnttInTileMap assert on it.
 */
#include "Map/TileMapTerrain.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Map/TileSize.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <SFML/System/Clock.hpp>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

// Both 0 and maxNbTilePerSide are accepted. A missing key throws from at(), and a number written
// as 12.0 is refused because it isn't stored as an integer.
std::int32_t readCount(const nlohmann::json& j, const char* key) {
    const nlohmann::json& v = j.at(key);
    if (!v.is_number_integer())
        throw nlohmann::json::type_error::create(302, std::string("type must be an integer, but is ") + v.type_name(),
                                                 &v);
    // Read as 64 bits so the range check sees the real value: 4294967297 narrowed to 32 bits first
    // would pass as 1.
    const auto count = v.get<std::int64_t>();
    if (count < 0 || count > TileMapTerrain::maxNbTilePerSide)
        throw std::runtime_error(std::string("tile_map: ") + key + " out of range: " + std::to_string(count));
    return static_cast<std::int32_t>(count);
}

} // namespace

sf::Vector2f TileMapTerrain::getFullSize() const {
    return {static_cast<float>(m_nbTile.x) * tilePx, static_cast<float>(m_nbTile.y) * tilePx};
}

sf::Vector2i TileMapTerrain::getCooTileByCooMap(sf::Vector2f cooMap) {
    return {static_cast<int>(cooMap.x / tilePx), static_cast<int>(cooMap.y / tilePx)};
}

// Bounds come from the entity grid itself, not from m_nbTile, so a grid that was never filled
// gives null for any tile.
ecs::entity TileMapTerrain::getEntityAt(sf::Vector2i tile) const {
    if (tile.y < 0 || static_cast<std::size_t>(tile.y) >= m_listEntityTileable.size())
        return ecs::null;
    const auto& row = m_listEntityTileable[static_cast<std::size_t>(tile.y)];
    if (tile.x < 0 || static_cast<std::size_t>(tile.x) >= row.size())
        return ecs::null;
    return row[static_cast<std::size_t>(tile.x)];
}

// The range test must come first, since getTileType asserts on a tile outside the grid.
bool TileMapTerrain::canBuildOnIt(sf::Vector2i tile) const {
    if (tile.y < 0 || tile.y >= m_nbTile.y || tile.x < 0 || tile.x >= m_nbTile.x)
        return false;
    if (!getTileType(static_cast<std::uint32_t>(tile.y), static_cast<std::uint32_t>(tile.x))->isBuildable())
        return false;
    return getEntityAt(tile) == ecs::null;
}

TileEnum TileMapTerrain::getTileEnum(std::uint32_t row, std::uint32_t column) const {
    QM_ASSERT(row < m_tiles.size() && column < m_tiles[row].size());
    return m_tiles[row][column];
}

std::shared_ptr<const TileType> TileMapTerrain::getTileType(std::uint32_t row, std::uint32_t column) const {
    return DataLoader::getTileType(getTileEnum(row, column));
}

// Forgets every entity placed before. m_nbTile must already hold the new size.
void TileMapTerrain::initEntityTileable() {
    m_listEntityTileable.assign(static_cast<std::size_t>(m_nbTile.y),
                                std::vector<ecs::entity>(static_cast<std::size_t>(m_nbTile.x), ecs::null));
}

// Each relative tile is an offset from the reference: reference (4, 7) with offset (1, -1) writes
// row 6, column 5. An entity already there is overwritten, and passing ecs::null makes the tiles
// read as empty again.
void TileMapTerrain::setEnttInTileMap(const std::vector<sf::Vector2i>& relativeTiles, sf::Vector2i referenceTile,
                                      ecs::entity entity) {
    for (const sf::Vector2i& r : relativeTiles) {
        const sf::Vector2i t = referenceTile + r;
        QM_ASSERT(t.y >= 0 && static_cast<std::size_t>(t.y) < m_listEntityTileable.size() && t.x >= 0 &&
                  static_cast<std::size_t>(t.x) < m_listEntityTileable[static_cast<std::size_t>(t.y)].size());
        m_listEntityTileable[static_cast<std::size_t>(t.y)][static_cast<std::size_t>(t.x)] = entity;
    }
}

void TileMapTerrain::loadFromJson(const nlohmann::json& j) {
    sf::Clock clock;
    const std::int32_t columns = readCount(j, "nb_col");
    const std::int32_t rows = readCount(j, "nb_row");
    const nlohmann::json& tiles = j.at("tiles");
    if (!tiles.is_array())
        throw nlohmann::json::type_error::create(302, std::string("type must be array, but is ") + tiles.type_name(),
                                                 &tiles);
    LOG_DEBUG(logger, "m_nbTile: {}, {}", columns, rows);
    // Read whole before anything changes: a refused "tile_map" leaves the ground as it was, and a second load
    // replaces the first.
    std::vector<std::vector<TileEnum>> grid;
    grid.reserve(static_cast<std::size_t>(rows));
    for (std::int32_t r = 0; r < rows; ++r) {
        auto& row = grid.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        // The tiles lie row after row in one flat array: with 5 columns, row 2 and column 3 read
        // index 13. An array that is too short throws from at(); extra entries are ignored.
        for (std::int32_t c = 0; c < columns; ++c)
            row.push_back(
                tiles.at(static_cast<std::size_t>(columns) * static_cast<std::size_t>(r) + static_cast<std::size_t>(c))
                    .get<TileEnum>());
    }
    // The size is set first because both init calls below read it.
    m_nbTile = {columns, rows};
    m_tiles = std::move(grid);
    initEntityTileable();
    initGroundVisuals();
    LOG_INFO(logger, "time to init tilemap: {} us", clock.getElapsedTime().asMicroseconds());
}

void TileMapTerrain::saveToJson(nlohmann::json& j) const {
    j["nb_col"] = m_nbTile.x;
    j["nb_row"] = m_nbTile.y;
    // Starting from an empty array replaces older content and lets a map without tiles load again,
    // as loadFromJson refuses anything but an array.
    j["tiles"] = nlohmann::json::array();
    for (const auto& row : m_tiles)
        for (const TileEnum t : row)
            j["tiles"].push_back(t);
}
