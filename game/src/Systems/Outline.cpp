/*
 * Builds the line segments that frame an entity on the map and adapts their width and colour to
 * the view and the highlight state. recreateOutlines empties the C_Outline, picks a shape from the
 * entity's components and fills m_lines: belt paths and tiled buildings get only their border
 * edges, inserters and sprites a plain rectangle. After a zoom, updatesOutlinesThickness resizes
 * the existing segments; geometry that moved or changed shape needs recreateOutlines again.
 */
#include "Systems/Outline.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Map/TileSize.hpp"
#include "Systems/Processing.hpp"

#include <gui/CanvasSFML.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace Systems::Outline {

namespace {

// In world units, so unlike screenConstantWidth it does not follow the zoom.
constexpr float widthOffHighlight = 5.f;

enum class Side { Left, Right, Up, Down };

// Neighbours in the order the segments are added.
const std::array<std::pair<Side, sf::Vector2i>, 4> neighbours{
    {{Side::Left, {-1, 0}}, {Side::Right, {1, 0}}, {Side::Up, {0, -1}}, {Side::Down, {0, 1}}}};

Line segment(sf::Vector2f a, sf::Vector2f b, float width, sf::Color color) {
    return Line(a, b, Line::Tip::Rect, width, color, 0.f, sf::Color::Black);
}

// Tile {2, 1} spans x from 2 * tilePx to 3 * tilePx, so its Right edge stands at x = 3 * tilePx.
Line tileEdge(sf::Vector2i tile, Side side, float width, sf::Color color) {
    const float x0 = static_cast<float>(tile.x) * tilePx;
    const float y0 = static_cast<float>(tile.y) * tilePx;
    const float x1 = x0 + tilePx;
    const float y1 = y0 + tilePx;
    switch (side) {
        case Side::Left:
            return segment({x0, y0}, {x0, y1}, width, color);
        case Side::Right:
            return segment({x1, y0}, {x1, y1}, width, color);
        case Side::Up:
            return segment({x0, y0}, {x1, y0}, width, color);
        case Side::Down:
            break;
    }
    return segment({x0, y1}, {x1, y1}, width, color);
}

// An edge is added only where the neighbouring tile holds no belt of this path, so two adjacent
// belts give six segments instead of eight.
void outlineBeltPath(const C_BeltPath& path, const ecs::registry& reg, const TileMapTerrain& tm, float width,
                     sf::Color color, std::vector<Line>& lines) {
    const auto inPath = [&path](ecs::entity e) {
        return std::any_of(path.m_path.begin(), path.m_path.end(),
                           [e](const C_BeltPath::BeltInBP& b) { return b.entity == e; });
    };
    for (const C_BeltPath::BeltInBP& b : path.m_path) {
        // try_get needs a valid entity, so a belt that no longer exists is skipped before its
        // components are read.
        const auto* tileable = reg.valid(b.entity) ? reg.try_get<C_Tileable>(b.entity) : nullptr;
        if (tileable == nullptr)
            continue;
        const sf::Vector2i tile = tileable->getPosTile();
        for (const auto& [side, offset] : neighbours)
            if (!inPath(tm.getEntityAt(tile + offset)))
                lines.push_back(tileEdge(tile, side, width, color));
    }
}

// Neighbours are looked up in the footprint itself and not on the map, so a building standing next
// to this one does not remove an edge.
void outlineFootprint(const C_Tileable& tileable, float width, sf::Color color, std::vector<Line>& lines) {
    const std::vector<sf::Vector2i>& footprint = tileable.getTileSheet().getRelativesTiles();
    const sf::Vector2i origin = tileable.getPosTile();
    for (const sf::Vector2i t : footprint)
        for (const auto& [side, offset] : neighbours)
            if (std::find(footprint.begin(), footprint.end(), t + offset) == footprint.end())
                lines.push_back(tileEdge(origin + t, side, width, color));
}

void outlineRect(const sf::FloatRect& r, float width, sf::Color color, std::vector<Line>& lines) {
    const sf::Vector2f tl(r.left, r.top);
    const sf::Vector2f tr(r.left + r.width, r.top);
    const sf::Vector2f bl(r.left, r.top + r.height);
    const sf::Vector2f br(r.left + r.width, r.top + r.height);
    lines.push_back(segment(tl, bl, width, color));
    lines.push_back(segment(tr, br, width, color));
    lines.push_back(segment(tl, tr, width, color));
    lines.push_back(segment(bl, br, width, color));
}

} // namespace

// Returns the world length of 3 target pixels. The view is first moved so that its top-left corner
// is at the origin, which makes the mapped x a length and not a position. An unrotated view 800
// wide filling a 1600 pixel target gives 3 * 800 / 1600 = 1.5.
float screenConstantWidth(sf::Vector2u targetSize, const sf::View& view) {
    sf::View atOrigin = view;
    atOrigin.setCenter(view.getSize() / 2.f);
    return gui::mapPixelToCoords(atOrigin, {3, 0}, targetSize).x;
}

// The entity must have a C_Outline. The first matching component wins, so a tiled building that
// also has a C_Sprite is framed by its footprint; with none of the four the outline stays empty.
void recreateOutlines(ecs::entity entity, sf::Color color, ecs::registry& reg, const TileMapTerrain& tm,
                      sf::Vector2u targetSize, const sf::View& view) {
    C_Outline& outline = reg.get<C_Outline>(entity);
    outline.m_lines.clear();
    const float width = screenConstantWidth(targetSize, view);
    if (const auto* path = reg.try_get<C_BeltPath>(entity))
        outlineBeltPath(*path, reg, tm, width, color, outline.m_lines);
    else if (const auto* tileable = reg.try_get<C_Tileable>(entity))
        outlineFootprint(*tileable, width, color, outline.m_lines);
    else if (const auto* inserter = reg.try_get<C_Inserter>(entity))
        outlineRect(Systems::Utils::getBounds(*inserter), width, color, outline.m_lines);
    else if (const auto* sprite = reg.try_get<C_Sprite>(entity))
        outlineRect(sprite->m_sprite.getGlobalBounds(), width, color, outline.m_lines);
}

void updatesOutlinesThickness(C_Outline& outline, const ecs::registry&, sf::Vector2u targetSize, const sf::View& view) {
    const float width = screenConstantWidth(targetSize, view);
    for (Line& line : outline.m_lines)
        line.setThickness(width);
}

// Switching the highlight on leaves the thickness as it was; only switching it off sets one.
void setHighlightedOutline(C_Outline& outline, bool highlighted, sf::Color color) {
    outline.m_highlighted = highlighted;
    for (Line& line : outline.m_lines) {
        line.setFillColor(color);
        if (!highlighted)
            line.setThickness(widthOffHighlight);
    }
}

bool isUnderAnTiledEntt(ecs::entity entity, const ecs::registry& reg, const TileMapTerrain& tm) {
    const sf::FloatRect b = reg.get<C_Sprite>(entity).m_sprite.getGlobalBounds();
    const sf::Vector2i a = TileMapTerrain::getCooTileByCooMap({b.left, b.top});
    const sf::Vector2i c = TileMapTerrain::getCooTileByCooMap({b.left + b.width, b.top + b.height});
    // Both corner tiles are included, so a sprite lying inside a single tile still has that tile
    // checked.
    for (int row = a.y; row <= c.y; ++row)
        for (int column = a.x; column <= c.x; ++column)
            if (reg.valid(tm.getEntityAt({column, row})))
                return true;
    return false;
}

} // namespace Systems::Outline
