// The thought cloud's geometry: outline bubbles, trail, swings and the white fan, without a display.
#include "Graphics/SFML/Cloud.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the shapes that a Cloud computes, read back as circles and a vertex array. setSize lays
// out the ring of bubbles and the white fan inside it, and recomputeLine builds the trail from an
// origin towards the cloud's centre. updateRPS then moves the radii towards their targets, and the
// fan has to stay valid while they change. Tests that build a cloud seed std::srand first and
// check varying radii by range, while outerCrossing is tested alone on circles whose crossings can
// be worked out by hand.
std::vector<sf::Vector2f> centres(const std::vector<Cloud::Circle>& circles) {
    std::vector<sf::Vector2f> result;
    for (const Cloud::Circle& c : circles)
        result.push_back(c.circle.getPosition());
    return result;
}

bool finite(sf::Vector2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

float distance(sf::Vector2f a, sf::Vector2f b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Both bounds are included. NaN is refused, since it does not equal its own floor.
bool wholeIn(float r, float low, float high) {
    return r == std::floor(r) && r >= low && r <= high;
}

TEST(Cloud, OutlineBubblesGoRoundTheRectangle) {
    std::srand(3);
    Cloud cloud;
    cloud.setSize({100, 60});
    // Each side starts on its corner and continues in steps of 56 until the next corner, clockwise
    // on the screen. The top gives x = 0 and 56, the bottom runs back from 100 to 44, and the left
    // side rises from 60 to 4. The last gap of a side may be shorter, 44 on the top.
    const std::vector<sf::Vector2f> expected{{0, 0},    {56, 0},  {100, 0}, {100, 56},
                                             {100, 60}, {44, 60}, {0, 60},  {0, 4}};
    EXPECT_EQ(centres(cloud.getBubbles()), expected);
    for (const Cloud::Circle& b : cloud.getBubbles()) {
        EXPECT_TRUE(wholeIn(b.circle.getRadius(), 30, 40)) << b.circle.getRadius();
        EXPECT_TRUE(wholeIn(b.radObj, 30, 40)) << b.radObj;
        // With the origin at the radius, getPosition is the bubble's centre. An origin left behind
        // after a change of radius would shift the bubble.
        EXPECT_EQ(b.circle.getOrigin(), sf::Vector2f(b.circle.getRadius(), b.circle.getRadius()));
        EXPECT_EQ(b.circle.getFillColor(), sf::Color::White);
        EXPECT_EQ(b.circle.getOutlineColor(), sf::Color(50, 50, 50, 255));
        EXPECT_EQ(b.circle.getOutlineThickness(), 2.f);
        EXPECT_EQ(b.circle.getPointCount(), 30u);
    }
    // The fan starts at the centre.
    ASSERT_GT(cloud.getInsidePolygon().getVertexCount(), 0u);
    EXPECT_EQ(cloud.getInsidePolygon()[0].position, sf::Vector2f(50, 30));

    // A negative size counts as 0: four bubbles on the corner, nothing else.
    cloud.setSize({-5, -5});
    EXPECT_EQ(cloud.getSize(), sf::Vector2f(0, 0));
    EXPECT_EQ(centres(cloud.getBubbles()), std::vector<sf::Vector2f>(4, sf::Vector2f(0, 0)));
}

TEST(Cloud, PositionMovesTheOutlineAndTheInsideButNotTheTrail) {
    std::srand(4);
    Cloud cloud;
    cloud.setSize({100, 60});
    cloud.recomputeLine({-300, 400});
    const std::vector<sf::Vector2f> trail = centres(cloud.getLine());
    const std::vector<sf::Vector2f> before = centres(cloud.getBubbles());
    // A copy, because the same getter has to show the moved fan later.
    const sf::VertexArray insideBefore = cloud.getInsidePolygon();
    cloud.setPosition({200, 100});
    // The trail stays where recomputeLine put it, since moving the cloud does not compute it
    // again.
    EXPECT_EQ(centres(cloud.getLine()), trail);
    const std::vector<sf::Vector2f> after = centres(cloud.getBubbles());
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] + sf::Vector2f(200, 100));
    ASSERT_EQ(cloud.getInsidePolygon().getVertexCount(), insideBefore.getVertexCount());
    for (std::size_t i = 0; i < insideBefore.getVertexCount(); ++i) {
        const sf::Vector2f moved = insideBefore[i].position + sf::Vector2f(200, 100);
        // Crossings come from rounded arithmetic that differs slightly at another position, so a
        // tolerance is needed. The bubble centres above are whole numbers and compare exactly.
        EXPECT_NEAR(cloud.getInsidePolygon()[i].position.x, moved.x, 1e-3f);
        EXPECT_NEAR(cloud.getInsidePolygon()[i].position.y, moved.y, 1e-3f);
    }
}

TEST(Cloud, TrailGrowsFromFifteenPercentTowardsTheCentre) {
    std::srand(5);
    Cloud cloud;
    cloud.setPosition({400, 100});
    cloud.setSize({300, 160});
    // The centre is position plus half the size: 400 + 150 and 100 + 80.
    const sf::Vector2f c(550, 180);
    // The last origin is only about 22.4 pixels from the centre. The spacing checked below would
    // be 2.6 x 18 / (0.85 x 22.4), about 2.5 times the whole way, so just one bubble fits.
    for (const sf::Vector2f origin : {sf::Vector2f(550, 700), sf::Vector2f(0, 0), sf::Vector2f(560, 200)}) {
        cloud.recomputeLine(origin);
        const std::vector<Cloud::Circle>& line = cloud.getLine();
        ASSERT_FALSE(line.empty());
        const float len = distance(origin, c);
        // Below any possible fraction, so the first bubble passes the check for growth.
        float previousFraction = -1.f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Cloud::Circle& bubble = line[i];
            const sf::Vector2f pos = bubble.circle.getPosition();
            const float fraction = distance(origin, pos) / len;
            // On the segment, in order, before the centre.
            EXPECT_NEAR(distance(origin, pos) + distance(pos, c), len, 1e-2f);
            EXPECT_GT(fraction, previousFraction);
            EXPECT_LT(fraction, 1.f);
            // The radius grows along the way: 40 x (0.15 + 0.3) = 18 for the first bubble, and
            // less than 40 x 1.3 = 52 near the centre.
            EXPECT_NEAR(bubble.rad, 40.f * (fraction + 0.3f), 1e-2f);
            EXPECT_EQ(bubble.circle.getRadius(), bubble.rad);
            // The target lies within 20 per cent of the base radius, 14.4 to 21.6 for a base of
            // 18.
            EXPECT_GE(bubble.radObj, 0.8f * bubble.rad - 1e-4f);
            EXPECT_LE(bubble.radObj, 1.2f * bubble.rad + 1e-4f);
            if (i > 0) {
                const float step = fraction - previousFraction;
                // The gap depends on the radius of the bubble before it, so gaps widen towards the
                // centre. For a length of 520 the first is 2.6 x 18 / 442, about 0.106, which puts
                // the second bubble near 0.256.
                EXPECT_NEAR(step, 2.6f * line[i - 1].rad / (0.85f * len), 1e-3f);
            }
            previousFraction = fraction;
        }
        EXPECT_NEAR(line.front().rad, 18.f, 1e-4f);
        EXPECT_NEAR(distance(origin, line.front().circle.getPosition()), 0.15f * len, 1e-2f);
    }
    // From the centre itself: one bubble of radius 18 there.
    cloud.recomputeLine(c);
    ASSERT_EQ(cloud.getLine().size(), 1u);
    EXPECT_EQ(cloud.getLine()[0].circle.getPosition(), c);
    EXPECT_NEAR(cloud.getLine()[0].rad, 18.f, 1e-4f);
}

TEST(Cloud, BubblesSwingBetweenTheirTargets) {
    std::srand(6);
    Cloud cloud;
    cloud.setSize({300, 160});
    cloud.recomputeLine({150, 500});
    const std::size_t nbTrail = cloud.getLine().size();
    // The frames below allow 3000 x 0.1 = 300 pixels of change. The widest swing, 0.4 of a base
    // radius under 52, is less than 21 pixels, so there is ample time for each trail bubble to
    // reach both ends.
    std::vector<bool> reachedLow(nbTrail), reachedHigh(nbTrail);
    std::vector<float> previous;
    for (const Cloud::Circle& b : cloud.getLine())
        previous.push_back(b.circle.getRadius());
    // 60 s of 20 ms frames: 0.1 pixel per frame.
    for (int frame = 0; frame < 3000; ++frame) {
        cloud.updateRPS(sf::Time::Zero, sf::milliseconds(20));
        for (std::size_t i = 0; i < nbTrail; ++i) {
            const Cloud::Circle& b = cloud.getLine()[i];
            const float r = b.circle.getRadius();
            EXPECT_LE(std::abs(r - previous[i]), 0.1f + 1e-4f);
            EXPECT_EQ(b.circle.getOrigin(), sf::Vector2f(r, r));
            // The tolerance is far below the 0.1 pixel step, so the radius has to stop on the end
            // of its swing and not step over it.
            const bool low = std::abs(r - 0.8f * b.rad) < 1e-4f, high = std::abs(r - 1.2f * b.rad) < 1e-4f;
            // On reaching a swing's end, the target is the other end.
            if (low) {
                EXPECT_FLOAT_EQ(b.radObj, 1.2f * b.rad);
            }
            if (high) {
                EXPECT_FLOAT_EQ(b.radObj, 0.8f * b.rad);
            }
            reachedLow[i] = reachedLow[i] || low;
            reachedHigh[i] = reachedHigh[i] || high;
            previous[i] = r;
        }
        // Outline bubbles do not swing around a base radius: their targets are whole numbers from
        // 30 to 40, which keeps the radius in that range too.
        for (const Cloud::Circle& b : cloud.getBubbles()) {
            EXPECT_GE(b.circle.getRadius(), 30.f);
            EXPECT_LE(b.circle.getRadius(), 40.f);
            EXPECT_TRUE(wholeIn(b.radObj, 30, 40));
        }
        // Checked in every frame, because changing radii move the crossings and can make
        // neighbours stop crossing.
        for (std::size_t v = 0; v < cloud.getInsidePolygon().getVertexCount(); ++v)
            ASSERT_TRUE(finite(cloud.getInsidePolygon()[v].position));
    }
    for (std::size_t i = 0; i < nbTrail; ++i) {
        EXPECT_TRUE(reachedLow[i]) << i;
        EXPECT_TRUE(reachedHigh[i]) << i;
    }
}

struct CrossingRow {
    std::string name;
    sf::Vector2f c1;
    float r1;
    sf::Vector2f c2;
    float r2;
    std::optional<sf::Vector2f> expected;
};

TEST(Cloud, OuterCrossingOfTwoBubbles) {
    // The crossing farther from this point is wanted: (3, -4) is about 104 away and (3, 4) about
    // 96.
    const sf::Vector2f from(0, 100);
    // Radii 5 at distance 6 cross at x = 3, with a height of sqrt(25 - 9) = 4. Circles that only
    // touch still count: 30 + 40 = 70 touches from outside at x = 30, and 40 - 30 = 10 from inside
    // at x = 40. Circles with one centre have no crossing to offer, whatever their radii.
    const CrossingRow rows[] = {
        // Crossings at (3, ±4): the one away from `from`.
        {"intersecting", {0, 0}, 5, {6, 0}, 5, sf::Vector2f(3, -4)},
        {"intersectingSwapped", {6, 0}, 5, {0, 0}, 5, sf::Vector2f(3, -4)},
        {"distant", {0, 0}, 5, {20, 0}, 5, std::nullopt},
        {"nested", {0, 0}, 10, {2, 0}, 3, std::nullopt},
        {"coincident", {4, 4}, 35, {4, 4}, 35, std::nullopt},
        {"coincidentOtherRadius", {4, 4}, 35, {4, 4}, 30, std::nullopt},
        {"outerTangent", {0, 0}, 30, {70, 0}, 40, sf::Vector2f(30, 0)},
        {"innerTangent", {0, 0}, 40, {10, 0}, 30, sf::Vector2f(40, 0)},
    };
    for (const CrossingRow& row : rows) {
        const auto got = Cloud::outerCrossing(row.c1, row.r1, row.c2, row.r2, from);
        // Fatal, because row.expected is dereferenced whenever got holds a point.
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.name;
        if (got) {
            EXPECT_TRUE(finite(*got)) << row.name;
            EXPECT_NEAR(got->x, row.expected->x, 1e-3f) << row.name;
            EXPECT_NEAR(got->y, row.expected->y, 1e-3f) << row.name;
        }
    }
    // Tangent circles whose rounding takes r1² - a² below 0 still give a point.
    for (float d = 59.99f; d < 60.01f; d += 0.001f) {
        // The distances run across 30 + 30 = 60, where circles stop touching. No result is
        // accepted as well as a point, but a point must not contain NaN.
        const auto got = Cloud::outerCrossing({0.1f, 0.3f}, 30.f, {0.1f + d, 0.3f}, 30.f, from);
        if (got) {
            EXPECT_TRUE(finite(*got)) << d;
        }
    }
}

TEST(Cloud, FanSkipsBubblesAtOnePoint) {
    std::srand(8);
    // Sides that are whole multiples of 56: four corner pairs share their centre.
    Cloud cloud;
    cloud.setSize({112, 56});
    // The long sides give 3 bubbles each, at 0, 56 and 112, and the short sides 2 each. The last
    // of a side falls on the first of the next.
    ASSERT_EQ(cloud.getBubbles().size(), 10u);
    const sf::VertexArray& fan = cloud.getInsidePolygon();
    // The centre, the crossings and the closing vertex. Ten neighbouring pairs less the four at
    // the corners leave 6 crossings.
    EXPECT_EQ(fan.getVertexCount(), 1u + 6u + 1u);
    for (std::size_t v = 0; v < fan.getVertexCount(); ++v)
        EXPECT_TRUE(finite(fan[v].position));
    // Repeating the first crossing closes the fan, as the wedge between the last and the first
    // crossing would otherwise stay open.
    EXPECT_EQ(fan[fan.getVertexCount() - 1].position, fan[1].position);
    EXPECT_EQ(fan.getPrimitiveType(), sf::TriangleFan);

    // Each crossing lies on both bubbles of a neighbouring pair, outside the rectangle's centre side.
    const std::vector<Cloud::Circle>& bubbles = cloud.getBubbles();
    // Starts after the centre and stops before the closing vertex, which only repeats vertex 1.
    for (std::size_t v = 1; v + 1 < fan.getVertexCount(); ++v) {
        bool onAPair = false;
        for (std::size_t i = 0; i < bubbles.size(); ++i) {
            const sf::CircleShape& a = bubbles[i].circle;
            // The modulo pairs the last bubble with the first, since the ring is closed.
            const sf::CircleShape& b = bubbles[(i + 1) % bubbles.size()].circle;
            onAPair = onAPair || (std::abs(distance(fan[v].position, a.getPosition()) - a.getRadius()) < 1e-2f &&
                                  std::abs(distance(fan[v].position, b.getPosition()) - b.getRadius()) < 1e-2f);
        }
        EXPECT_TRUE(onAPair) << v;
    }

    // A cloud of size 0: the centre alone, no closing vertex.
    Cloud empty;
    empty.setSize({0, 0});
    EXPECT_EQ(empty.getInsidePolygon().getVertexCount(), 1u);
    // New radii do not help: the four bubbles still share one centre, so no crossing may appear
    // after an update either.
    empty.updateRPS(sf::Time::Zero, sf::seconds(1));
    EXPECT_EQ(empty.getInsidePolygon().getVertexCount(), 1u);
}

} // namespace
