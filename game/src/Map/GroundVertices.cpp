/*
 * Turns the tiles of one kind in a map into triangle lists for drawing. The map is walked row by
 * row; each matching tile adds its surface to the main list, then border pieces on the sides where
 * another kind touches it. Fading borders and nine-slice pieces join the main list, while plain
 * outlines go to a list of their own. Along the way the current size of both lists is recorded at
 * the start of each row and column block, so a part of the map can be found as a contiguous range
 * of vertices.
 */
#include "Map/GroundVertices.hpp"

#include "Map/TileSize.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr std::size_t nbArcPoints = 10;

using Arc = std::array<sf::Vector2f, nbArcPoints>;

// The four rounded corners of radius t, as offsets from a tile's top-left corner.
struct Arcs {
    Arc topRight;
    Arc topLeft;
    Arc bottomLeft;
    Arc bottomRight;
};

// Y grows downwards, hence the minus before each sine. Each arc runs a quarter turn anticlockwise
// on screen: topRight goes from (T + t, 0) to (T, -t), topLeft from (0, -t) to (-t, 0). These ends
// are also the outer ends of the adjoining strips, so strip and fan meet along a shared edge.
Arcs makeArcs(float t) {
    Arcs arcs;
    const double pi = std::numbers::pi;
    const double T = tilePx;
    for (std::size_t i = 0; i < nbArcPoints; ++i) {
        // Dividing by the number of steps, not of points, puts the last point exactly at the
        // quarter turn: ten points make nine steps of 10 degrees.
        const double a = (pi / 2.0) / static_cast<double>(nbArcPoints - 1) * static_cast<double>(i);
        const auto point = [](double x, double y) {
            return sf::Vector2f(static_cast<float>(x), static_cast<float>(y));
        };
        arcs.topRight[i] = point(T + t * std::cos(a), -t * std::sin(a));
        arcs.topLeft[i] = point(t * std::cos(a + pi / 2.0), -t * std::sin(a + pi / 2.0));
        arcs.bottomLeft[i] = point(t * std::cos(a + pi), T - t * std::sin(a + pi));
        arcs.bottomRight[i] = point(T + t * std::cos(a + 3.0 * pi / 2.0), T - t * std::sin(a + 3.0 * pi / 2.0));
    }
    return arcs;
}

// Texture coordinates equal the position, so the repeating texture lies over the whole map.
sf::Vertex textured(sf::Vector2f p, sf::Color color = sf::Color::White) {
    return {p, color, p};
}

// White with zero alpha rather than sf::Color::Transparent, which is black: colours are
// interpolated across a triangle, and a black end would darken the fade.
const sf::Color transparentWhite(255, 255, 255, 0);

// Adds border strips and corner fans around one tile: the tile's edge in innerColor, the band's far edge in
// outerColor; untextured vertices keep texture coordinates (0, 0).
class BorderWriter {
public:
    BorderWriter(std::vector<sf::Vertex>& out, const Arcs& arcs, float t, sf::Color innerColor, sf::Color outerColor,
                 bool isTextured)
        : m_out(out), m_arcs(arcs), m_t(t), m_innerColor(innerColor), m_outerColor(outerColor),
          m_isTextured(isTextured) {}

    // tl is the tile's top-left corner in map pixels. Strips and fans lie outside the tile, over
    // its neighbours. A corner is rounded only when both sides that meet there have a border; with
    // one side alone, the strip ends square at the tile's corner.
    void write(sf::Vector2f tl, bool top, bool bottom, bool left, bool right) {
        const sf::Vector2f tr = tl + sf::Vector2f(tilePx, 0.f);
        const sf::Vector2f bl = tl + sf::Vector2f(0.f, tilePx);
        const sf::Vector2f br = tl + sf::Vector2f(tilePx, tilePx);
        if (top)
            strip(tl + sf::Vector2f(0.f, -m_t), tl, tr + sf::Vector2f(0.f, -m_t), tr);
        if (bottom)
            strip(bl + sf::Vector2f(0.f, m_t), bl, br + sf::Vector2f(0.f, m_t), br);
        if (left)
            strip(tl + sf::Vector2f(-m_t, 0.f), tl, bl + sf::Vector2f(-m_t, 0.f), bl);
        if (right)
            strip(tr + sf::Vector2f(m_t, 0.f), tr, br + sf::Vector2f(m_t, 0.f), br);
        if (top && left)
            fan(tl, tl, m_arcs.topLeft);
        if (top && right)
            fan(tr, tl, m_arcs.topRight);
        if (bottom && left)
            fan(bl, tl, m_arcs.bottomLeft);
        if (bottom && right)
            fan(br, tl, m_arcs.bottomRight);
    }

private:
    sf::Vertex inner(sf::Vector2f p) const {
        return m_isTextured ? textured(p, m_innerColor) : sf::Vertex(p, m_innerColor);
    }
    sf::Vertex outer(sf::Vector2f p) const {
        return m_isTextured ? textured(p, m_outerColor) : sf::Vertex(p, m_outerColor);
    }

    // Triangles (outerA, innerA, outerB) and (outerB, innerA, innerB).
    void strip(sf::Vector2f outerA, sf::Vector2f innerA, sf::Vector2f outerB, sf::Vector2f innerB) {
        m_out.push_back(outer(outerA));
        m_out.push_back(inner(innerA));
        m_out.push_back(outer(outerB));
        m_out.push_back(outer(outerB));
        m_out.push_back(inner(innerA));
        m_out.push_back(inner(innerB));
    }

    // The fan turns around corner, but the arc's points are offsets from tl, so both are needed.
    // Ten points give nine triangles, 27 vertices.
    void fan(sf::Vector2f corner, sf::Vector2f tl, const Arc& arc) {
        for (std::size_t i = 0; i + 1 < arc.size(); ++i) {
            m_out.push_back(inner(corner));
            m_out.push_back(outer(tl + arc[i]));
            m_out.push_back(outer(tl + arc[i + 1]));
        }
    }

    // Both references must outlive the writer. The list itself is held, not a position in it, so
    // it may grow between writes.
    std::vector<sf::Vertex>& m_out;
    const Arcs& m_arcs;
    float m_t;
    sf::Color m_innerColor;
    sf::Color m_outerColor;
    bool m_isTextured;
};

// Six white vertices: (top-left, top-right, bottom-right) and (bottom-left, top-left, bottom-right).
void quad(std::vector<sf::Vertex>& out, sf::FloatRect map, sf::FloatRect tex) {
    const sf::Vertex tl({map.left, map.top}, sf::Color::White, {tex.left, tex.top});
    const sf::Vertex tr({map.left + map.width, map.top}, sf::Color::White, {tex.left + tex.width, tex.top});
    const sf::Vertex br({map.left + map.width, map.top + map.height}, sf::Color::White,
                        {tex.left + tex.width, tex.top + tex.height});
    const sf::Vertex bl({map.left, map.top + map.height}, sf::Color::White, {tex.left, tex.top + tex.height});
    out.insert(out.end(), {tl, tr, br, bl, tl, br});
}

void nineSliceBorders(std::vector<sf::Vertex>& out, const Tile9Slice& h, sf::Vector2f tl, bool top, bool bottom,
                      bool left, bool right, const std::array<bool, 4>& diagonalOther) {
    // Sides are stretched to the tile's length but keep the thickness they have in the texture: a
    // top side 16 high covers y - 16 to y. Corners come after the sides, so an inner corner is
    // drawn over the end of the side it overlaps.
    const float T = tilePx;
    const float x = tl.x;
    const float y = tl.y;
    const auto piece = [&](sf::FloatRect tex, float px, float py, float w, float h2) {
        quad(out, {px, py, w, h2}, tex);
    };
    if (top) {
        const sf::FloatRect r = h.getSideTop();
        piece(r, x, y - r.height, T, r.height);
    }
    if (bottom) {
        const sf::FloatRect r = h.getSideBottom();
        piece(r, x, y + T, T, r.height);
    }
    if (left) {
        const sf::FloatRect r = h.getSideLeft();
        piece(r, x - r.width, y, r.width, T);
    }
    if (right) {
        const sf::FloatRect r = h.getSideRight();
        piece(r, x + T, y, r.width, T);
    }
    // Outer corners where the diagonal tile has another kind, inner ones where it has the layer's kind.
    enum { UpLeft, UpRight, DownLeft, DownRight };
    // The inner corner is named from the neighbour it is drawn in. The tile above has the layer's
    // kind to its left and below it, so the piece fills that tile's down-left corner. The matching
    // piece in the tile to the left is added by the diagonal tile, through its own bottom-right
    // case.
    if (top && left) {
        const sf::FloatRect r = diagonalOther[UpLeft] ? h.getCornerUpLeft() : h.getInternCornerDownLeft();
        if (diagonalOther[UpLeft])
            piece(r, x - r.width, y - r.height, r.width, r.height);
        else
            piece(r, x, y - r.height, r.width, r.height);
    }
    if (top && right) {
        const sf::FloatRect r = diagonalOther[UpRight] ? h.getCornerUpRight() : h.getInternCornerDownRight();
        if (diagonalOther[UpRight])
            piece(r, x + T, y - r.height, r.width, r.height);
        else
            piece(r, x + T - r.width, y - r.height, r.width, r.height);
    }
    if (bottom && left) {
        const sf::FloatRect r = diagonalOther[DownLeft] ? h.getCornerDownLeft() : h.getInternCornerUpLeft();
        if (diagonalOther[DownLeft])
            piece(r, x - r.width, y + T, r.width, r.height);
        else
            piece(r, x, y + T, r.width, r.height);
    }
    if (bottom && right) {
        const sf::FloatRect r = diagonalOther[DownRight] ? h.getCornerDownRight() : h.getInternCornerUpRight();
        if (diagonalOther[DownRight])
            piece(r, x + T, y + T, r.width, r.height);
        else
            piece(r, x + T - r.width, y + T, r.width, r.height);
    }
}

} // namespace

GroundVertices buildGroundVertices(const std::vector<std::vector<TileEnum>>& tiles, TileEnum kind,
                                   const TileHandler& handler) {
    GroundVertices lists;
    // Zero for a nine-slice handler, which takes its border sizes from its texture areas and uses
    // neither the arcs nor the writers.
    const float t = getBorderThickness(handler);
    const Arcs arcs = makeArcs(t);
    const auto* fade = std::get_if<TileFade>(&handler);
    const auto* outline = std::get_if<TileOutline>(&handler);
    const auto* nineSlice = std::get_if<Tile9Slice>(&handler);

    BorderWriter fadeBorders(lists.main, arcs, t, sf::Color::White, transparentWhite, true);
    const sf::Color solid = outline ? outline->outlineColor : sf::Color::Black;
    BorderWriter outlineBorders(lists.outline, arcs, t, solid, solid, false);

    const std::size_t rows = tiles.size();
    std::size_t columns = 0;
    for (const auto& row : tiles)
        columns = std::max(columns, row.size());
    // Rounded up, plus one entry for the end of the row. If a block had 16 columns, a map 40 wide
    // would give (40 + 15) / 16 + 1 = 4 entries: three starts and an end. Block b of row r then
    // runs from entry r * blocksPerRow + b to the entry after it.
    lists.blocksPerRow = (columns + GroundVertices::columnBlock - 1) / GroundVertices::columnBlock + 1;
    const auto blockStart = [&lists] {
        lists.outlineBlockStarts.push_back(lists.outline.size());
        lists.mainBlockStarts.push_back(lists.main.size());
    };
    for (std::size_t r = 0; r < rows; ++r) {
        // Borders are filed under the row and block of the tile that owns them, even where they
        // reach into the next one.
        lists.outlineRowStarts.push_back(lists.outline.size());
        lists.mainRowStarts.push_back(lists.main.size());
        const auto& row = tiles[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Recorded before the kind is tested, so a block without any matching tile still has
            // its entry, with an empty range.
            if (c % GroundVertices::columnBlock == 0)
                blockStart();
            if (row[c] != kind)
                continue;
            // A missing neighbour (a shorter row) counts as the layer's kind: no border piece is drawn there.
            const auto kindAt = [&](std::size_t rr, std::size_t cc) {
                return cc < tiles[rr].size() ? tiles[rr][cc] : kind;
            };
            // At the map's edge there is no neighbour and so no border. The range test comes
            // first, which keeps r - 1 and r + 1 inside the map.
            const bool top = r >= 1 && kindAt(r - 1, c) != kind;
            const bool bottom = r + 1 < rows && kindAt(r + 1, c) != kind;
            const bool left = c >= 1 && row[c - 1] != kind;
            const bool right = c + 1 < row.size() && row[c + 1] != kind;
            const sf::Vector2f tl(static_cast<float>(c) * tilePx, static_cast<float>(r) * tilePx);
            const sf::FloatRect tileRect(tl.x, tl.y, tilePx, tilePx);

            if (nineSlice) {
                quad(lists.main, tileRect, nineSlice->getCenterArea());
                // The order must match the enum in nineSliceBorders. Testing the two sides first
                // also guards the indices: top means r >= 1 and left means c >= 1, so r - 1 and c
                // - 1 cannot wrap around.
                const std::array<bool, 4> diagonalOther{
                    top && left && kindAt(r - 1, c - 1) != kind, top && right && kindAt(r - 1, c + 1) != kind,
                    bottom && left && kindAt(r + 1, c - 1) != kind, bottom && right && kindAt(r + 1, c + 1) != kind};
                nineSliceBorders(lists.main, *nineSlice, tl, top, bottom, left, right, diagonalOther);
                continue;
            }
            const sf::Vector2f tr = tl + sf::Vector2f(tilePx, 0.f);
            const sf::Vector2f bl = tl + sf::Vector2f(0.f, tilePx);
            const sf::Vector2f br = tl + sf::Vector2f(tilePx, tilePx);
            lists.main.insert(lists.main.end(),
                              {textured(tl), textured(tr), textured(bl), textured(bl), textured(tr), textured(br)});
            if (fade)
                fadeBorders.write(tl, top, bottom, left, right);
            else
                outlineBorders.write(tl, top, bottom, left, right);
        }
        // A shorter row's missing blocks, then its end.
        while (lists.mainBlockStarts.size() < (r + 1) * lists.blocksPerRow)
            blockStart();
    }
    // One more entry than there are rows, so the last row has an end too. An empty map gets the
    // single entry 0.
    lists.outlineRowStarts.push_back(lists.outline.size());
    lists.mainRowStarts.push_back(lists.main.size());
    return lists;
}
