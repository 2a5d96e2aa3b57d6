/*
 * Feeds the drag preview a start tile, a pointer position in map pixels and a flag saying whether
 * a building is under the pointer, then reads back its shapes. One preview object goes through
 * both updates, because the second checks what survives from the first.
 */
#include "Systems/InserterDragPreview.hpp"

#include <gtest/gtest.h>

namespace {

TEST(InserterDragPreview, FramesTheStartAndTheBuildingUnderThePointer) {
    InserterDragPreview p;
    EXPECT_EQ(p.startTileRect.getSize(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(p.endTileRect.getSize(), sf::Vector2f(0.f, 0.f));

    // With tiles of 96 pixels, the pointer (490, 338) falls in tile (5, 3), whose corner is (480,
    // 288); the start tile (2, 3) has its corner at (192, 288).
    p.update({2, 3}, {5 * 96.f + 10.f, 3 * 96.f + 50.f}, true);
    EXPECT_EQ(p.startTileRect.getPosition(), sf::Vector2f(192.f, 288.f));
    EXPECT_EQ(p.startTileRect.getSize(), sf::Vector2f(96.f, 96.f));
    EXPECT_EQ(p.startTileRect.getOutlineColor(), sf::Color::Blue);
    EXPECT_FLOAT_EQ(p.startTileRect.getOutlineThickness(), 2.f);
    EXPECT_EQ(p.startTileRect.getFillColor(), sf::Color::Transparent);
    EXPECT_EQ(p.endTileRect.getPosition(), sf::Vector2f(480.f, 288.f));
    EXPECT_EQ(p.endTileRect.getOutlineColor(), sf::Color::Green);
    // The arrow runs from the start tile's centre to the pointer.
    EXPECT_TRUE(p.arrow.isMouseOn({240.f, 336.f}));
    EXPECT_TRUE(p.arrow.isMouseOn({490.f, 338.f}));
    EXPECT_FALSE(p.arrow.isMouseOn({360.f, 200.f}));

    // Over nothing: the end frame stays where it was, its outline gone.
    p.update({2, 3}, {9 * 96.f, 9 * 96.f}, false);
    EXPECT_EQ(p.endTileRect.getPosition(), sf::Vector2f(480.f, 288.f));
    EXPECT_EQ(p.endTileRect.getSize(), sf::Vector2f(96.f, 96.f));
    EXPECT_EQ(p.endTileRect.getOutlineColor(), sf::Color::Transparent);
    EXPECT_TRUE(p.arrow.isMouseOn({9 * 96.f, 9 * 96.f}));
}

} // namespace
