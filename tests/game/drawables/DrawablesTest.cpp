/*
 * Checks the vertices, bounds, colours and hit tests of lines, an arrow and a progress ring.
 * Nothing is drawn: shapes are built from literal coordinates and their state is read back. The
 * ring test depends on its order, as each check reads what the setters before it left.
 */
#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Graphics/SFML/Line.hpp"

#include <gtest/gtest.h>

namespace {

void expectRect(const sf::FloatRect& r, float l, float t, float w, float h, float tol = 1e-3f) {
    EXPECT_NEAR(r.left, l, tol);
    EXPECT_NEAR(r.top, t, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

TEST(Line, TipsAndOutlineGiveTheirBounds) {
    const Line none({0, 0}, {10, 0}, Line::Tip::None, 4.f, sf::Color::White);
    ASSERT_EQ(none.getVertices().getVertexCount(), 6u);
    EXPECT_EQ(none.getVertices()[0].position, sf::Vector2f(0, 2));
    EXPECT_EQ(none.getVertices()[1].position, sf::Vector2f(0, -2));
    expectRect(none.getBounds(), 0, -2, 10, 4);
    // A square tip adds half the thickness at each end: from -2, 10 + 2 + 2 = 14 long.
    expectRect(Line({0, 0}, {10, 0}, Line::Tip::Rect, 4.f, sf::Color::White).getBounds(), -2, -2, 14, 4);
    const Line round({0, 0}, {10, 0}, Line::Tip::Round, 4.f, sf::Color::White);
    EXPECT_EQ(round.getVertices().getVertexCount(), 126u);
    // The round ends are made of a finite number of vertices, hence the looser tolerance.
    expectRect(round.getBounds(), -2, -2, 14, 4, 0.05f);
    // An outline of 2 widens the bounds by 1 on each side: 12 x 6 instead of 10 x 4.
    expectRect(Line({0, 0}, {10, 0}, Line::Tip::None, 4.f, sf::Color::White, 2.f).getBounds(), -1, -3, 12, 6);
    EXPECT_EQ(Line({0, 0}, {10, 0}, Line::Tip::None, 4.f, sf::Color::White).getOutlineVertices().getVertexCount(), 0u);
}

TEST(Line, HitTestCountsTheWholeOutline) {
    const Line l({0, 0}, {10, 0}, Line::Tip::None, 4.f, sf::Color::White, 1.f);
    EXPECT_TRUE(l.isMouseOn({5.f, 2.5f}));
    // Hits reach 2 + 1 = 3 from the axis, half the thickness plus the full outline.
    EXPECT_FALSE(l.isMouseOn({5.f, 3.1f}));
}

TEST(Arrow, HeadEnds) {
    const Arrow a({0, 0}, {100, 0}, 30, 10.f, 2.f, sf::Color::White, 0.f, sf::Color::Black);
    // The head's sides are 10 long at 30 degrees: 100 - 10 cos 30° = 91.34, and 10 sin 30° = 5.
    EXPECT_TRUE(a.isMouseOn({91.34f, 5.f}));
    EXPECT_TRUE(a.isMouseOn({91.34f, -5.f}));
}

TEST(CircleProgressBar, SegmentsFollowTheVertexThreshold) {
    CircleProgressBar ring({0, 0}, 14.f, 12.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 4);
    ASSERT_EQ(ring.getVertices().getVertexCount(), 36u);
    const auto colourOf = [&](std::size_t v) { return ring.getVertices()[v].color; };
    ring.setProgress(0.3f);
    for (std::size_t v = 0; v < 6; ++v)
        EXPECT_EQ(colourOf(v), sf::Color::Green);
    // 36 vertices over 4 segments is 9 each, so vertex 9 opens the second segment, at 0.25. That
    // is below 0.3 and green, while vertex 11, further round, stays black.
    EXPECT_EQ(colourOf(9), sf::Color::Green);
    EXPECT_EQ(colourOf(10), sf::Color::Green);
    EXPECT_EQ(colourOf(11), sf::Color::Black);
    EXPECT_EQ(colourOf(6), sf::Color::Blue);
    ring.setProgress(2.f);
    EXPECT_EQ(ring.getProgress(), 1.f);
    EXPECT_EQ(colourOf(27), sf::Color::Green);
    ring.setProgressColor(sf::Color::Red);
    // A new colour shows only after the next setProgress, even one with an unchanged value.
    EXPECT_EQ(colourOf(27), sf::Color::Green);
    ring.setProgress(1.f);
    EXPECT_EQ(colourOf(27), sf::Color::Red);
    EXPECT_TRUE(ring.isMouseOn({14.f, 0.f}));
    // The hole counts as part of the ring.
    EXPECT_TRUE(ring.isMouseOn({1.f, 1.f}));
    EXPECT_FALSE(ring.isMouseOn({14.1f, 0.f}));
    CircleProgressBar empty({0, 0}, 1.f, 2.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 0);
    empty.setProgress(0.5f);
    EXPECT_EQ(empty.getBounds(), sf::FloatRect());
}

} // namespace
