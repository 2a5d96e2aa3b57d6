#pragma once

// The arithmetic of build mode's previews, apart from the scene: where a footprint lands under the pointer, how a
// chain of belt previews turns and continues, where the button bar and the arrow handle stand, and what one step
// of belt drawing does.

#include "DataEntity/GeometryInfo.hpp"
#include "Utils/Orientation.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <optional>
#include <vector>

namespace Systems::BuildModeRules {

// The reference tile that centres the footprint on the pointer's tile: the pointer's tile minus half of
// (minX + maxX, minY + maxY) over the relative tiles, each half truncated toward zero. An even width or height
// leaves the extra column or row to the right or below.
sf::Vector2i previewReferenceTile(sf::Vector2i pointerTile, const std::vector<sf::Vector2i>& relativeTiles);

// The chain's first belt q, at qTile, when the second belt is placed on tile t: its output turns toward t, and
// when t lies on its input side, its input moves to the opposite side.
Orientation turnFirstBelt(Orientation q, sf::Vector2i qTile, sf::Vector2i t);
// A belt q in the middle of a chain, after r, when the next belt is placed on tile t: it takes its input from
// r's side and turns its output toward t. Empty when t lies on r's side (no orientation links them).
std::optional<Orientation> turnMiddleBelt(Orientation r, sf::Vector2i qTile, sf::Vector2i t);
// A new belt after q: a straight continuation of q.
Orientation continueBelt(Orientation q);
// An underground preview after another: an entry after an entry becomes an exit, an exit after an exit an entry.
UndergroundType alternateUnderground(UndergroundType previous, UndergroundType next);

// A preview is drawn translucent over a green square per footprint tile where it can be built, red where not.
inline const sf::Color previewSpriteColor(255, 255, 255, 150);
inline const sf::Color previewBuildableColor(0, 255, 0, 75);
inline const sf::Color previewBlockedColor(255, 0, 0, 75);
// One 96 x 96 square per footprint tile, in the footprint's order.
std::vector<sf::RectangleShape> previewBackgrounds(sf::Vector2i referenceTile,
                                                   const std::vector<sf::Vector2i>& relativeTiles, bool buildable);
// The one square of a preview without tiles (a resource): its sprite's bounds.
sf::RectangleShape previewBackground(sf::FloatRect spriteBounds, bool buildable);

// The bar's buttons in their placing order.
enum BarButton { Rotate = 0, Swap = 1, Validate = 2 };
struct BarButtonState {
    bool visible = false;
    sf::Vector2f size;
};
inline constexpr float barGap = 30.f;

// Centres of the visible buttons, in the order rotate, swap, validate, in the group's pixels. The bar stands
// centred above `anchor` (the middle of the sprite's top edge, in pixels) and never leaves the group. The
// rotate button's size spaces them, as every button has the same size.
std::vector<sf::Vector2f> layoutButtonBar(sf::Vector2f anchor, const std::array<BarButtonState, 3>& buttons,
                                          sf::Vector2f groupSize);

// The arrow handle stands in the middle of the tile in front of the belt, pointing where the belt goes:
// E 0 degrees, S 90, W 180, N 270.
sf::Vector2f arrowHandlePosition(sf::Vector2i tileInFront);
float arrowHandleRotation(Orientation::Card to);

// One pointer move while a belt path is drawn.
enum class BeltDrawStep { AddBelt, RemoveLast, Nothing };
struct BeltDrawState {
    // The pointer's tile may take a belt (inside the map, buildable ground, free).
    bool buildable = false;
    // It is a footprint tile of a preview already.
    bool taken = false;
    // It is 4-adjacent to the last preview and outside it.
    bool adjacent = false;
    // At least two previews, and the second-last one stands on it.
    bool onSecondLast = false;
};
BeltDrawStep beltDrawStep(const BeltDrawState& state);

} // namespace Systems::BuildModeRules
