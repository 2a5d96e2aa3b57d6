#pragma once

// What build mode draws while an inserter is dragged from one building to another: a blue frame on the start
// tile, a white arrow from its centre to the pointer, and a green frame on the tile under the pointer while an
// entity stands there. Map pixels; drawn through the map view.

#include "Graphics/SFML/Line.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

struct InserterDragPreview {
    sf::RectangleShape startTileRect;
    Arrow arrow;
    sf::RectangleShape endTileRect;

    InserterDragPreview();

    // `entityAtEnd`: an entity stands on the pointer's tile. Without one, the end frame keeps its last place and
    // size and only its outline turns transparent.
    void update(sf::Vector2i startTile, sf::Vector2f pointer, bool entityAtEnd);
    // The start frame, the arrow, then the end frame.
    void draw(sf::RenderTarget& target) const;
};
