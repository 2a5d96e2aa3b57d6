#pragma once

// The geometry of one ground layer, built from the kind grid alone so that it can be checked without a display.
// Both lists hold independent triangles in map pixels. Where a tile of the layer's kind borders another kind
// inside the map, its handler adds border pieces reaching past the tile's edge: fading strips with rounded
// corners, solid outline bands, or 9-slice pieces. The map's outer edge never gets one.

#include "Map/TileHandler.hpp"
#include "Map/TileType.hpp"

#include <SFML/Graphics/Vertex.hpp>

#include <cstddef>
#include <vector>

struct GroundVertices {
    // Drawn first and untextured for a TileOutline; empty for the other handlers.
    std::vector<sf::Vertex> outline;
    std::vector<sf::Vertex> main;
    // The tiles are written row by row: the first vertex of each row in each list, then the list's size, so that
    // the rows in view are one range.
    std::vector<std::size_t> outlineRowStarts;
    std::vector<std::size_t> mainRowStarts;
    // The same inside each row, every columnBlock columns: blocksPerRow entries a row, row after row, the first
    // vertex of the row's tiles from column k * columnBlock on and last the row's end, so that the columns in
    // view of a row are one range too.
    static constexpr std::size_t columnBlock = 16;
    std::size_t blocksPerRow = 1;
    std::vector<std::size_t> outlineBlockStarts;
    std::vector<std::size_t> mainBlockStarts;
};

// tiles is indexed [row][column].
GroundVertices buildGroundVertices(const std::vector<std::vector<TileEnum>>& tiles, TileEnum kind,
                                   const TileHandler& handler);
