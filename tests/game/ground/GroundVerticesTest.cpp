/*
 * Checks the vertex lists that buildGroundVertices makes for one ground kind of a small grid,
 * without drawing anything. The handler passed in decides the shape of the borders: fades and
 * nine-slice pieces go into the main list after their tile, outline bands into a list of their
 * own. The first tests pin down counts, positions, colours and texture coordinates by hand-worked
 * numbers. The last two check the row and column block indices, which must cut each list into
 * consecutive ranges whose vertices stay near their tiles, because a frame draws just the ranges
 * in view.
 */
#include "Map/GroundVertices.hpp"

#include "Map/TileSize.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Grid = std::vector<std::vector<TileEnum>>;

// One letter per kind lets a grid literal be read as a map, with each inner list a row from left
// to right.
constexpr TileEnum W = TileEnum::WATER;
constexpr TileEnum G = TileEnum::GRASS;
constexpr TileEnum S = TileEnum::SAND;
constexpr TileEnum T = TileEnum::STONE;

// A null texture is enough here, since the tests look at vertices and draw nothing.
const TileFade fade30{nullptr, 30.f};

struct CountCase {
    std::string name;
    Grid grid;
    TileEnum kind;
    TileHandler handler;
    std::size_t main;
    std::size_t outline;
};

// 6 vertices per tile, 6 per border side, 27 per rounded corner.
TEST(GroundVertices, VertexCountsFollowTheBordersBetweenKinds) {
    // In the last case the grass has water to its right and below: two bands and the corner
    // between them make 2 * 6 + 27 = 39 outline vertices, and the main list keeps just the tile's
    // 6. Sides on the map's edge have no neighbour and add nothing.
    const std::vector<CountCase> cases = {
        {"one kind: tiles only", {{G, G, G}, {G, G, G}}, G, fade30, 6 * 6, 0},
        {"one kind: other layers empty", {{G, G, G}, {G, G, G}}, W, fade30, 0, 0},
        {"lone grass in water", {{W, W, W}, {W, G, W}, {W, W, W}}, G, fade30, 6 + 4 * 6 + 4 * 27, 0},
        // The four side tiles fade toward the grass; the corner tiles touch it only diagonally.
        {"water around lone grass", {{W, W, W}, {W, G, W}, {W, W, W}}, W, fade30, 8 * 6 + 4 * 6, 0},
        // The centre tile meets water only at two corners: no piece there; its four orthogonal neighbours each
        // border one water tile.
        {"diagonal neighbours", {{W, G, G}, {G, G, G}, {G, G, W}}, G, fade30, 7 * 6 + 4 * 6, 0},
        {"top row: no top piece", {{G}, {W}}, G, fade30, 6 + 6, 0},
        {"map edge: no piece", {{G}}, G, fade30, 6, 0},
        {"outline bands", {{W, G, W}}, G, TileOutline{nullptr, sf::Color::Red, 5.f}, 6, 2 * 6},
        {"outline corner", {{G, W}, {W, W}}, G, TileOutline{nullptr, sf::Color::Red, 5.f}, 6, 2 * 6 + 27},
    };
    for (const CountCase& c : cases) {
        const GroundVertices lists = buildGroundVertices(c.grid, c.kind, c.handler);
        EXPECT_EQ(lists.main.size(), c.main) << c.name;
        EXPECT_EQ(lists.outline.size(), c.outline) << c.name;
    }
}

// The list must not be empty, because the iterator found is dereferenced without a check; the same
// holds for minX.
float maxX(const std::vector<sf::Vertex>& v) {
    return std::max_element(v.begin(), v.end(),
                            [](const auto& a, const auto& b) { return a.position.x < b.position.x; })
        ->position.x;
}
float minX(const std::vector<sf::Vertex>& v) {
    return std::min_element(v.begin(), v.end(),
                            [](const auto& a, const auto& b) { return a.position.x < b.position.x; })
        ->position.x;
}

TEST(GroundVertices, SandFadesFortyPixelsOverStoneAndStoneThirtyUnderSand) {
    // The two tiles meet at x = 96, and each kind's band reaches over the other's tile. Sand
    // therefore ends at 136 and stone begins at 66, so the bands overlap between those two
    // positions.
    const Grid grid = {{S, T}};
    const GroundVertices sand = buildGroundVertices(grid, S, TileFade{nullptr, 40.f});
    const GroundVertices stone = buildGroundVertices(grid, T, fade30);
    ASSERT_EQ(sand.main.size(), 12u);
    EXPECT_FLOAT_EQ(maxX(sand.main), 96.f + 40.f);
    EXPECT_FLOAT_EQ(minX(stone.main), 96.f - 30.f);
    // The band runs from opaque at the tile's edge to transparent at its far edge, textured in map pixels.
    for (std::size_t i = 6; i < sand.main.size(); ++i) {
        const sf::Vertex& v = sand.main[i];
        EXPECT_EQ(v.color.a, v.position.x > 96.f ? 0 : 255) << i;
        EXPECT_EQ(v.texCoords, v.position) << i;
    }
}

TEST(GroundVertices, CornerFansRoundTheFadeAroundTheTileCorner) {
    const GroundVertices lists = buildGroundVertices({{W, W, W}, {W, G, W}, {W, W, W}}, G, fade30);
    // Strips for the four sides come after the tile, then the top-left fan around (96, 96).
    const std::size_t fanStart = 6 + 4 * 6;
    // The 27 vertices are nine separate triangles, each starting with the tile's corner and
    // followed by two points on the rim. The corner is opaque and the rim transparent, so the fade
    // runs outward along the radius.
    for (std::size_t i = 0; i < 27; i += 3) {
        const sf::Vertex& corner = lists.main[fanStart + i];
        EXPECT_EQ(corner.position, sf::Vector2f(96.f, 96.f));
        EXPECT_EQ(corner.color.a, 255);
        for (std::size_t k = 1; k < 3; ++k) {
            const sf::Vector2f d = lists.main[fanStart + i + k].position - corner.position;
            EXPECT_NEAR(d.x * d.x + d.y * d.y, 30.f * 30.f, 0.01f);
            // Both offsets at or below zero keep the fan in the quarter up and left of the corner;
            // the small tolerance absorbs rounding at the quarter's ends.
            EXPECT_LE(d.x, 0.001f);
            EXPECT_LE(d.y, 0.001f);
            EXPECT_EQ(lists.main[fanStart + i + k].color.a, 0);
        }
    }
    // The rim starts straight above the corner at (96, 66) and ends straight to its left at (66,
    // 96). Those are the outer ends of the top and left strips, so the fan closes the gap between
    // them.
    EXPECT_NEAR(lists.main[fanStart + 1].position.x, 96.f, 0.001f);
    EXPECT_NEAR(lists.main[fanStart + 1].position.y, 66.f, 0.001f);
    EXPECT_NEAR(lists.main[fanStart + 26].position.x, 66.f, 0.001f);
    EXPECT_NEAR(lists.main[fanStart + 26].position.y, 96.f, 0.001f);
}

TEST(GroundVertices, OutlineBandsAreSolidAndUntextured) {
    const GroundVertices lists = buildGroundVertices({{G, W}}, G, TileOutline{nullptr, sf::Color(10, 20, 30), 5.f});
    ASSERT_EQ(lists.outline.size(), 6u);
    for (const sf::Vertex& v : lists.outline) {
        EXPECT_EQ(v.color, sf::Color(10, 20, 30));
        EXPECT_EQ(v.texCoords, sf::Vector2f(0.f, 0.f));
    }
    // The tile ends at x = 96 and the band is 5 thick, hence 101.
    EXPECT_FLOAT_EQ(maxX(lists.outline), 101.f);
}

struct RectCase {
    const char* name;
    // A pointer to the getter lets one loop check the whole table.
    sf::FloatRect (Tile9Slice::*getter)() const;
    sf::FloatRect expected;
};

// A = (10, 20, 30, 40), B = (8, 6, 12, 20), I = (100, 200, 16, 24).
const Tile9Slice sample(nullptr, {10.f, 20.f, 30.f, 40.f}, {8.f, 6.f, 12.f, 20.f}, {100.f, 200.f, 16.f, 24.f});

TEST(GroundVertices, NineSliceGettersCutTheImage) {
    // B is placed relative to A's corner, so the centre starts at (10 + 8, 20 + 6). What A has
    // left over goes to the far sides: 30 - 8 - 12 = 10 pixels on the right, starting at x = 30,
    // and 40 - 6 - 20 = 14 at the bottom, starting at y = 46. The inner corners are the four 8 x
    // 12 quarters of I.
    const std::vector<RectCase> cases = {
        {"center", &Tile9Slice::getCenterArea, {18.f, 26.f, 12.f, 20.f}},
        {"left", &Tile9Slice::getSideLeft, {10.f, 26.f, 8.f, 20.f}},
        {"right", &Tile9Slice::getSideRight, {30.f, 26.f, 10.f, 20.f}},
        {"top", &Tile9Slice::getSideTop, {18.f, 20.f, 12.f, 6.f}},
        {"bottom", &Tile9Slice::getSideBottom, {18.f, 46.f, 12.f, 14.f}},
        {"up left", &Tile9Slice::getCornerUpLeft, {10.f, 20.f, 8.f, 6.f}},
        {"up right", &Tile9Slice::getCornerUpRight, {30.f, 20.f, 10.f, 6.f}},
        {"down left", &Tile9Slice::getCornerDownLeft, {10.f, 46.f, 8.f, 14.f}},
        {"down right", &Tile9Slice::getCornerDownRight, {30.f, 46.f, 10.f, 14.f}},
        {"intern up left", &Tile9Slice::getInternCornerUpLeft, {100.f, 200.f, 8.f, 12.f}},
        {"intern up right", &Tile9Slice::getInternCornerUpRight, {108.f, 200.f, 8.f, 12.f}},
        {"intern down left", &Tile9Slice::getInternCornerDownLeft, {100.f, 212.f, 8.f, 12.f}},
        {"intern down right", &Tile9Slice::getInternCornerDownRight, {108.f, 212.f, 8.f, 12.f}},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ((sample.*c.getter)(), c.expected) << c.name;
}

// The first vertex of each quad is its map rectangle's top-left corner, the third its bottom-right.
sf::FloatRect quadAt(const std::vector<sf::Vertex>& v, std::size_t quad) {
    // Six vertices make a quad, so quad 3 reads vertices 18 and 20, and the list must reach at
    // least that far.
    const sf::Vector2f a = v[6 * quad].position;
    const sf::Vector2f b = v[6 * quad + 2].position;
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

TEST(GroundVertices, NineSlicePiecesStandOnePixelPerTexturePixelAcrossTheBorder) {
    // Grass at (0, 0) needs right and bottom pieces; the diagonal tile decides outer or inner corner.
    const GroundVertices outer = buildGroundVertices({{G, W}, {W, W}}, G, sample);
    // Four quads in a fixed order: the tile, its bottom piece, its right piece and the corner. The
    // borders are as thick as their texture areas, 14 below and 10 to the right, while the centre
    // area is stretched over the 96 x 96 tile.
    ASSERT_EQ(outer.main.size(), 4u * 6u);
    EXPECT_EQ(quadAt(outer.main, 0), sf::FloatRect(0.f, 0.f, 96.f, 96.f));
    EXPECT_EQ(outer.main[0].texCoords, sf::Vector2f(18.f, 26.f));
    EXPECT_EQ(quadAt(outer.main, 1), sf::FloatRect(0.f, 96.f, 96.f, 14.f));
    EXPECT_EQ(quadAt(outer.main, 2), sf::FloatRect(96.f, 0.f, 10.f, 96.f));
    EXPECT_EQ(quadAt(outer.main, 3), sf::FloatRect(96.f, 96.f, 10.f, 14.f));
    EXPECT_EQ(outer.main[18].texCoords, sf::Vector2f(30.f, 46.f));

    const GroundVertices inner = buildGroundVertices({{G, W}, {W, G}}, G, sample);
    ASSERT_EQ(inner.main.size(), 8u * 6u);
    // With grass on the diagonal the corner becomes an inner one. It lies in the water tile below,
    // against that tile's top right corner, so its 8 pixels of width end at x = 96 and it uses the
    // upper right quarter of I. The second grass tile mirrors this with four quads of its own.
    EXPECT_EQ(quadAt(inner.main, 3), sf::FloatRect(96.f - 8.f, 96.f, 8.f, 12.f));
    EXPECT_EQ(inner.main[18].texCoords, sf::Vector2f(108.f, 200.f));
    EXPECT_TRUE(outer.outline.empty());
}

// The handlers whose pieces reach past their tile, with how far.
struct Reach {
    const char* name;
    TileEnum kind;
    TileHandler handler;
    // Must equal the thickness inside the handler, since the tests widen rows and columns by this
    // number.
    float thickness;
};
const Reach reaches[] = {
    {"fades", G, fade30, 30.f},
    {"wide fades", W, TileFade{nullptr, 90.f}, 90.f},
    {"outline bands", S, TileOutline{nullptr, sf::Color::Red, 5.f}, 5.f},
};

// A frame draws the rows in view with a margin of the border thickness: every row's vertices must lie in its row
// widened by that thickness, and the row starts must cover each list in order.
TEST(GroundVertices, EachRowsVerticesStayWithinTheirRowWidenedByTheBorder) {
    const Grid grid = {{W, G, G, W}, {G, W, S, G}, {T, S, W, G}, {W, G, G, G}, {S, S, W, T}};
    for (const Reach& c : reaches) {
        SCOPED_TRACE(c.name);
        const GroundVertices lists = buildGroundVertices(grid, c.kind, c.handler);
        // The same checks run on both lists. Fades leave the outline list empty, and its row
        // starts must still be there, each of them zero.
        for (const auto& [vertices, starts] :
             {std::pair{&lists.main, &lists.mainRowStarts}, std::pair{&lists.outline, &lists.outlineRowStarts}}) {
            // One start per row plus a closing entry, so that row r is the range from entry r up
            // to entry r + 1, for the last row too.
            ASSERT_EQ(starts->size(), grid.size() + 1);
            EXPECT_EQ(starts->front(), 0u);
            EXPECT_EQ(starts->back(), vertices->size());
            for (std::size_t r = 0; r < grid.size(); ++r) {
                ASSERT_LE((*starts)[r], (*starts)[r + 1]);
                // For the 30 pixel fade, row 1 covers 96 to 192 and may reach from 66 to 222.
                const float top = static_cast<float>(r) * tilePx - c.thickness;
                const float bottom = static_cast<float>(r + 1) * tilePx + c.thickness;
                for (std::size_t i = (*starts)[r]; i < (*starts)[r + 1]; ++i) {
                    EXPECT_GE((*vertices)[i].position.y, top - 0.01f) << "row " << r;
                    EXPECT_LE((*vertices)[i].position.y, bottom + 0.01f) << "row " << r;
                }
            }
        }
    }
}

// Inside each row the same with the column blocks: a block's vertices lie in its columns widened by the border,
// each row's entries run from its start to its end in order, and a shorter row's missing blocks are empty.
TEST(GroundVertices, EachColumnBlocksVerticesStayWithinItsColumnsWidenedByTheBorder) {
    constexpr std::size_t block = GroundVertices::columnBlock;
    Grid grid(4);
    // Three full blocks and two more columns, so the last block is only partly filled. Row 2 gets
    // just five tiles below, to test rows of unequal length.
    for (std::size_t c = 0; c < 3 * block + 2; ++c) {
        grid[0].push_back(c % 3 == 0 ? W : G);
        grid[1].push_back(c % 4 == 1 ? S : G);
        grid[3].push_back((c / 2) % 2 == 0 ? G : T);
    }
    grid[2] = {G, W, G, G, W};
    for (const Reach& c : reaches) {
        SCOPED_TRACE(c.name);
        const GroundVertices lists = buildGroundVertices(grid, c.kind, c.handler);
        // Four blocks are needed for the longest row, and a fifth entry closes the row. The short
        // row gets the same number, which keeps the table's stride constant.
        ASSERT_EQ(lists.blocksPerRow, 5u);
        for (const auto& [vertices, rowStarts, blockStarts] :
             {std::tuple{&lists.main, &lists.mainRowStarts, &lists.mainBlockStarts},
              std::tuple{&lists.outline, &lists.outlineRowStarts, &lists.outlineBlockStarts}}) {
            ASSERT_EQ(blockStarts->size(), grid.size() * lists.blocksPerRow);
            for (std::size_t r = 0; r < grid.size(); ++r) {
                // The table is flat, row after row: block 1 of row 2 is entry 2 * 5 + 1 = 11.
                const auto entry = [&](std::size_t k) { return (*blockStarts)[r * lists.blocksPerRow + k]; };
                EXPECT_EQ(entry(0), (*rowStarts)[r]) << "row " << r;
                // The closing entry equals the next row's start, so a row's blocks together cover
                // exactly that row's vertices.
                EXPECT_EQ(entry(lists.blocksPerRow - 1), (*rowStarts)[r + 1]) << "row " << r;
                for (std::size_t k = 0; k + 1 < lists.blocksPerRow; ++k) {
                    ASSERT_LE(entry(k), entry(k + 1)) << "row " << r << " block " << k;
                    // A block that starts at or beyond the row's end has no tiles, so its range
                    // must be empty.
                    if (k * block >= grid[r].size()) {
                        EXPECT_EQ(entry(k), entry(k + 1)) << "row " << r << " block " << k;
                    }
                    const float left = static_cast<float>(k * block) * tilePx - c.thickness;
                    const float right = static_cast<float>((k + 1) * block) * tilePx + c.thickness;
                    for (std::size_t i = entry(k); i < entry(k + 1); ++i) {
                        EXPECT_GE((*vertices)[i].position.x, left - 0.01f) << "row " << r << " block " << k;
                        EXPECT_LE((*vertices)[i].position.x, right + 0.01f) << "row " << r << " block " << k;
                    }
                }
            }
        }
    }
}

} // namespace
