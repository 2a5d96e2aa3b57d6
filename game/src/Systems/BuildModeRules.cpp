/*
 * Holds the build mode decisions that need no registry: preview squares, belt directions, button
 * bar layout, arrow handle placement and the next step when drawing belts. The functions work from
 * their arguments and constants and keep no state, so callers apply the results themselves.
 */
#include "Systems/BuildModeRules.hpp"

#include "Map/TileSize.hpp"
#include "Utils/MyMaths.hpp"

#include <algorithm>

namespace Systems::BuildModeRules {

std::vector<sf::RectangleShape> previewBackgrounds(sf::Vector2i referenceTile,
                                                   const std::vector<sf::Vector2i>& relativeTiles, bool buildable) {
    std::vector<sf::RectangleShape> squares;
    squares.reserve(relativeTiles.size());
    for (const sf::Vector2i& r : relativeTiles) {
        sf::RectangleShape& square = squares.emplace_back(sf::Vector2f(tilePx, tilePx));
        square.setPosition(tilePx * static_cast<float>(referenceTile.x + r.x),
                           tilePx * static_cast<float>(referenceTile.y + r.y));
        square.setFillColor(buildable ? previewBuildableColor : previewBlockedColor);
    }
    return squares;
}

sf::RectangleShape previewBackground(sf::FloatRect spriteBounds, bool buildable) {
    sf::RectangleShape square({spriteBounds.width, spriteBounds.height});
    square.setPosition(spriteBounds.left, spriteBounds.top);
    square.setFillColor(buildable ? previewBuildableColor : previewBlockedColor);
    return square;
}

// Shifts the reference tile by half the size so the shape sits around the pointer. Integer
// division rounds down: for a size of 3 by 2 and pointer (10, 10) the result is (9, 9).
sf::Vector2i previewReferenceTile(sf::Vector2i pointerTile, const std::vector<sf::Vector2i>& relativeTiles) {
    if (relativeTiles.empty())
        return pointerTile;
    const sf::Vector2i k = MyMaths::getTileSize(relativeTiles);
    return {pointerTile.x - k.x / 2, pointerTile.y - k.y / 2};
}

// Keeps the input side where possible: a belt from W to E with t to the north becomes W to N. If t
// lies on the input side W, the input flips and the belt runs E to W.
Orientation turnFirstBelt(Orientation q, sf::Vector2i qTile, sf::Vector2i t) {
    const Orientation::Card c = Orientation::getCardFromCoos(qTile, t);
    if (c != q.getFrom())
        return Orientation(q.getFrom(), c);
    return Orientation(Orientation::getOppositeCard(q.getFrom()), c);
}

// The input side is fixed by the output of r: if r leaves to E, this belt enters from W. No
// orientation is returned when t is also at W, as input and output would coincide.
std::optional<Orientation> turnMiddleBelt(Orientation r, sf::Vector2i qTile, sf::Vector2i t) {
    const Orientation::Card from = Orientation::getOppositeCard(r.getTo());
    const Orientation::Card c = Orientation::getCardFromCoos(qTile, t);
    if (from == c)
        return std::nullopt;
    return Orientation(from, c);
}

Orientation continueBelt(Orientation q) {
    return Orientation(Orientation::getOppositeCard(q.getTo()), q.getTo());
}

// Only two equal ends in a row are changed; an ENTRY after an EXIT, or a NONE, passes through as
// it is.
UndergroundType alternateUnderground(UndergroundType previous, UndergroundType next) {
    if (previous == UndergroundType::EXIT && next == UndergroundType::EXIT)
        return UndergroundType::ENTRY;
    if (previous == UndergroundType::ENTRY && next == UndergroundType::ENTRY)
        return UndergroundType::EXIT;
    return next;
}

// Returns one centre per visible button, in button order, so indices shift when a button is
// hidden. Spacing uses the size of Rotate and height that of Validate, even if those are hidden,
// so the buttons should share one size.
std::vector<sf::Vector2f> layoutButtonBar(sf::Vector2f anchor, const std::array<BarButtonState, 3>& buttons,
                                          sf::Vector2f groupSize) {
    float width = 0.f;
    bool any = false;
    for (const BarButtonState& b : buttons)
        if (b.visible) {
            width += b.size.x + barGap;
            any = true;
        }
    if (!any)
        return {};
    // The loop added a gap after each visible button, so the last one is taken off.
    width -= barGap;
    const float height = buttons[Validate].size.y;
    // With three buttons 40 wide, a gap of 10 and anchor.x 200, the width is 140, x0 is 130 and
    // the centres are 150, 200 and 250. The outer max wins when the bar is wider than the group,
    // pinning it to the left edge.
    const float x0 = std::max(0.f, std::min(anchor.x - width / 2.f, groupSize.x - width));
    const float y0 = std::max(0.f, std::min(anchor.y - height, groupSize.y - height));
    const sf::Vector2f step = buttons[Rotate].size;
    std::vector<sf::Vector2f> centres;
    for (const BarButtonState& b : buttons)
        if (b.visible) {
            const float k = static_cast<float>(centres.size());
            centres.emplace_back(x0 + step.x / 2.f + k * (step.x + barGap), y0 + step.y / 2.f);
        }
    return centres;
}

sf::Vector2f arrowHandlePosition(sf::Vector2i tileInFront) {
    return {(static_cast<float>(tileInFront.x) + 0.5f) * tilePx, (static_cast<float>(tileInFront.y) + 0.5f) * tilePx};
}

// Degrees grow clockwise on screen, as SFML's y axis points down, so S is 90.
float arrowHandleRotation(Orientation::Card to) {
    switch (to) {
        case Orientation::E:
            return 0.f;
        case Orientation::S:
            return 90.f;
        case Orientation::W:
            return 180.f;
        case Orientation::N:
            return 270.f;
    }
    return 0.f;
}

// Adding is tested first; going back to the second last tile removes the last belt only when
// nothing can be added.
BeltDrawStep beltDrawStep(const BeltDrawState& state) {
    if (state.buildable && !state.taken && state.adjacent)
        return BeltDrawStep::AddBelt;
    if (state.onSecondLast)
        return BeltDrawStep::RemoveLast;
    return BeltDrawStep::Nothing;
}

} // namespace Systems::BuildModeRules
