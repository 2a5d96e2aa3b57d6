/*
 * Shows an inserter being dragged as a blue frame on the start tile, an arrow to the pointer and,
 * if an entity is there, a green frame on the pointer's tile. update() works out the shapes and
 * draw() paints them as last updated.
 */
#include "Systems/InserterDragPreview.hpp"

#include "Map/TileMapTerrain.hpp"
#include "Map/TileSize.hpp"
#include "Utils/MyMaths.hpp"

#include <algorithm>

namespace {

constexpr float frameThickness = 2.f;

void frame(sf::RectangleShape& rect, sf::Vector2i tile, sf::Color outline) {
    rect.setSize({tilePx, tilePx});
    rect.setPosition(tilePx * static_cast<float>(tile.x), tilePx * static_cast<float>(tile.y));
    rect.setFillColor(sf::Color::Transparent);
    rect.setOutlineColor(outline);
    rect.setOutlineThickness(frameThickness);
}

} // namespace

InserterDragPreview::InserterDragPreview() : startTileRect({0.f, 0.f}), endTileRect({0.f, 0.f}) {}

void InserterDragPreview::update(sf::Vector2i startTile, sf::Vector2f pointer, bool entityAtEnd) {
    frame(startTileRect, startTile, sf::Color::Blue);
    // Read back from the rectangle, so frame() must run first.
    const sf::Vector2f start = MyMaths::getMiddle(sf::FloatRect(startTileRect.getPosition(), startTileRect.getSize()));
    // A length of 100 gives a head of 30; from 150 on it stays at 45.
    const float headLength = std::min(0.3f * MyMaths::getDistance(start, pointer), 45.f);
    arrow = Arrow(start, pointer, 45, headLength, 8.f, sf::Color::White, 4.f, sf::Color::Black);
    // draw() paints the end rectangle in both cases, so without an entity its outline is made
    // transparent.
    if (entityAtEnd)
        frame(endTileRect, TileMapTerrain::getCooTileByCooMap(pointer), sf::Color::Green);
    else
        endTileRect.setOutlineColor(sf::Color::Transparent);
}

void InserterDragPreview::draw(sf::RenderTarget& target) const {
    target.draw(startTileRect);
    arrow.draw(target);
    target.draw(endTileRect);
}
