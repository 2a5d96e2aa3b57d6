/*
 * Describes how a ground kind is drawn: where the pieces of a nine-slice border lie in its
 * texture, and which texture and border thickness a handler has. The centre area is relative to
 * the nine-slice area and splits it into a centre, four sides and four corners. The internal area
 * is in texture coordinates and is cut into four equal quadrants.
 */
#include "Map/TileHandler.hpp"

#include <type_traits>
#include <utility>

Tile9Slice::Tile9Slice(std::shared_ptr<const sf::Texture> texture, sf::FloatRect nineSliceArea,
                       sf::FloatRect centerArea, sf::FloatRect internalArea)
    : m_texture(std::move(texture)), m_9sliceArea(nineSliceArea), m_centerArea(centerArea),
      m_internalArea(internalArea) {}

// What remains to the right of the centre. In an area 96 wide, a centre at 16 with width 64 leaves
// 96 - 16 - 64 = 16.
float Tile9Slice::rightWidth() const {
    return m_9sliceArea.width - m_centerArea.left - m_centerArea.width;
}

float Tile9Slice::bottomHeight() const {
    return m_9sliceArea.height - m_centerArea.top - m_centerArea.height;
}

sf::FloatRect Tile9Slice::getCenterArea() const {
    return {m_9sliceArea.left + m_centerArea.left, m_9sliceArea.top + m_centerArea.top, m_centerArea.width,
            m_centerArea.height};
}

// The space before the centre, centerArea.left, is the width of the left side; likewise
// centerArea.top is the height of the top side.
sf::FloatRect Tile9Slice::getSideLeft() const {
    return {m_9sliceArea.left, m_9sliceArea.top + m_centerArea.top, m_centerArea.left, m_centerArea.height};
}

sf::FloatRect Tile9Slice::getSideRight() const {
    return {m_9sliceArea.left + m_centerArea.left + m_centerArea.width, m_9sliceArea.top + m_centerArea.top,
            rightWidth(), m_centerArea.height};
}

sf::FloatRect Tile9Slice::getSideTop() const {
    return {m_9sliceArea.left + m_centerArea.left, m_9sliceArea.top, m_centerArea.width, m_centerArea.top};
}

sf::FloatRect Tile9Slice::getSideBottom() const {
    return {m_9sliceArea.left + m_centerArea.left, m_9sliceArea.top + m_centerArea.top + m_centerArea.height,
            m_centerArea.width, bottomHeight()};
}

sf::FloatRect Tile9Slice::getCornerUpLeft() const {
    return {m_9sliceArea.left, m_9sliceArea.top, m_centerArea.left, m_centerArea.top};
}

sf::FloatRect Tile9Slice::getCornerUpRight() const {
    return {m_9sliceArea.left + m_centerArea.left + m_centerArea.width, m_9sliceArea.top, rightWidth(),
            m_centerArea.top};
}

sf::FloatRect Tile9Slice::getCornerDownLeft() const {
    return {m_9sliceArea.left, m_9sliceArea.top + m_centerArea.top + m_centerArea.height, m_centerArea.left,
            bottomHeight()};
}

// Starts where the centre ends on both axes. For an area at (200, 100) of 96 by 96 with the centre
// (16, 16, 64, 60), this is (280, 176, 16, 20), ending at the area's own corner (296, 196).
sf::FloatRect Tile9Slice::getCornerDownRight() const {
    return {m_9sliceArea.left + m_centerArea.left + m_centerArea.width,
            m_9sliceArea.top + m_centerArea.top + m_centerArea.height, rightWidth(), bottomHeight()};
}

// The nine-slice offset is not added here, unlike in the pieces above.
sf::FloatRect Tile9Slice::getInternCornerUpLeft() const {
    return {m_internalArea.left, m_internalArea.top, m_internalArea.width / 2.f, m_internalArea.height / 2.f};
}

sf::FloatRect Tile9Slice::getInternCornerUpRight() const {
    return {m_internalArea.left + m_internalArea.width / 2.f, m_internalArea.top, m_internalArea.width / 2.f,
            m_internalArea.height / 2.f};
}

sf::FloatRect Tile9Slice::getInternCornerDownLeft() const {
    return {m_internalArea.left, m_internalArea.top + m_internalArea.height / 2.f, m_internalArea.width / 2.f,
            m_internalArea.height / 2.f};
}

sf::FloatRect Tile9Slice::getInternCornerDownRight() const {
    return {m_internalArea.left + m_internalArea.width / 2.f, m_internalArea.top + m_internalArea.height / 2.f,
            m_internalArea.width / 2.f, m_internalArea.height / 2.f};
}

// The pointer does not own the texture: it is valid only while something still holds it, and null
// when the handler has none.
const sf::Texture* getHandlerTexture(const TileHandler& handler) {
    return std::visit(
        [](const auto& h) -> const sf::Texture* {
            using H = std::decay_t<decltype(h)>;
            // Decided at compile time for each alternative, so the other branch need not compile
            // for it. A type added to the variant lands in the else branch and needs a texture
            // member with get().
            if constexpr (std::is_same_v<H, Tile9Slice>)
                return h.getTexture().get();
            else
                return h.texture.get();
        },
        handler);
}

float getBorderThickness(const TileHandler& handler) {
    if (const auto* outline = std::get_if<TileOutline>(&handler))
        return outline->outlineThickness;
    if (const auto* fade = std::get_if<TileFade>(&handler))
        return fade->fadeThickness;
    // Other handlers have no thickness of their own.
    return 0.f;
}
