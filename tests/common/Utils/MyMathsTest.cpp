/*
 * Pins the geometry, tile footprint and random helpers of MyMaths with cases small enough to check
 * by hand. Distances and angles are mostly compared with a float tolerance, while vectors and
 * rectangles are mostly compared exactly, so a reordered calculation may fail there through
 * rounding alone. Segment, circle and footprint cases are tables run by one TEST_P body each. The
 * random tests seed std::rand first, which makes their draws repeatable.
 */
#include "Utils/MyMaths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace {
using sf::Vector2f;
using sf::Vector2i;

TEST(MyMathsDistance, EuclideanForFloatAndIntegerPoints) {
    EXPECT_FLOAT_EQ(MyMaths::getDistance(Vector2f(0, 0), Vector2f(3, 4)), 5.f);
    EXPECT_FLOAT_EQ(MyMaths::getDistance(Vector2i(0, 0), Vector2i(3, 4)), 5.f);
    // The difference is (3, 4), so the negative start still gives 5.
    EXPECT_FLOAT_EQ(MyMaths::getDistance(Vector2i(-1, -1), Vector2i(2, 3)), 5.f);
    EXPECT_FLOAT_EQ(MyMaths::getDistance(MyMaths::Line{{1, 1}, {4, 5}}), 5.f);
    EXPECT_FLOAT_EQ(MyMaths::getNorm(Vector2f(-3, 4)), 5.f);
}

struct PointSegmentCase {
    Vector2f pos;
    MyMaths::Line line;
    float expected;
};

void PrintTo(const PointSegmentCase& c, std::ostream* os) {
    *os << "(" << c.pos.x << "," << c.pos.y << ") to (" << c.line.a.x << "," << c.line.a.y << ")-(" << c.line.b.x << ","
        << c.line.b.y << ")";
}

class MyMathsPointToSegment : public testing::TestWithParam<PointSegmentCase> {};

TEST_P(MyMathsPointToSegment, NearestPointOfTheSegment) {
    EXPECT_FLOAT_EQ(MyMaths::getDistance(GetParam().pos, GetParam().line), GetParam().expected);
}

// Beside the segment the perpendicular distance counts. Past an end the distance to that end
// counts: (14, 3) is (4, 3) away from (10, 0), which gives 5. A segment of zero length acts as a
// single point, so (3, 4) to (1, 1) gives the root of 4 + 9.
INSTANTIATE_TEST_SUITE_P(Points, MyMathsPointToSegment,
                         testing::Values(PointSegmentCase{{5, 5}, {{0, 0}, {10, 0}}, 5.f},
                                         PointSegmentCase{{-3, 4}, {{0, 0}, {10, 0}}, 5.f},
                                         PointSegmentCase{{14, 3}, {{0, 0}, {10, 0}}, 5.f},
                                         PointSegmentCase{{3, 4}, {{1, 1}, {1, 1}}, std::sqrt(13.f)},
                                         PointSegmentCase{{0, 0}, {{-1, 1}, {1, -1}}, 0.f}));

TEST(MyMathsDistance, ManhattanAndChebyshevOfTiles) {
    // The differences are 3 and 4: Manhattan adds them to 7, Chebyshev takes the larger, 4. The
    // results are unsigned, so swapping the points must not wrap around.
    EXPECT_EQ(MyMaths::manhattanDist({1, 2}, {4, -2}), 7u);
    EXPECT_EQ(MyMaths::chebyshevDist({1, 2}, {4, -2}), 4u);
    EXPECT_EQ(MyMaths::manhattanDist({4, -2}, {1, 2}), 7u);
    EXPECT_EQ(MyMaths::chebyshevDist({0, 0}, {0, 0}), 0u);
}

TEST(MyMathsVector, NormalDirectorAndNormalise) {
    // The normal is perpendicular but not scaled to length 1, as (1, -1) shows. Its side isn't
    // fixed either: these two results turn in opposite directions from their lines.
    EXPECT_EQ(MyMaths::getNormal({{0, 0}, {2, 0}}), Vector2f(0, 1));
    EXPECT_EQ(MyMaths::getNormal({{0, 0}, {2, 2}}), Vector2f(1, -1));
    EXPECT_EQ(MyMaths::getDirector({{1, 2}, {4, 0}}), Vector2f(3, -2));
    // A zero vector has no direction and comes back as zero instead of being divided by its
    // length.
    EXPECT_EQ(MyMaths::normalise({0, 0}), Vector2f(0, 0));
    const Vector2f n = MyMaths::normalise({3, 4});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_FLOAT_EQ(MyMaths::dot({1, 2}, {3, -4}), -5.f);
}

TEST(MyMathsVector, AnglesPointFromFirstToSecond) {
    // The angle is that of second minus first: here (0, 4), a quarter turn. Swapping the points
    // would flip the sign.
    EXPECT_FLOAT_EQ(MyMaths::getAngle(Vector2f(1, 1), Vector2f(1, 5)), 1.5707964f);
    EXPECT_FLOAT_EQ(MyMaths::getAngle(Vector2f(1, 1), Vector2f(-1, 1)), 3.1415927f);
    EXPECT_FLOAT_EQ(MyMaths::getAngle(MyMaths::Line{{0, 0}, {1, -1}}), -0.7853982f);
}

TEST(MyMathsInterpolation, DeltaIsClampedToTheSegment) {
    EXPECT_EQ(MyMaths::linInterpolate({0, 0}, {10, 20}, 0.25f), Vector2f(2.5f, 5));
    // A delta of -1 acts as 0 and a delta of 2 as 1, so the result never leaves the segment.
    EXPECT_EQ(MyMaths::linInterpolate({0, 0}, {10, 20}, -1.f), Vector2f(0, 0));
    EXPECT_EQ(MyMaths::linInterpolate({0, 0}, {10, 20}, 2.f), Vector2f(10, 20));
}

TEST(MyMathsRotation, QuarterTurnClockwiseOnScreenInSinglePrecision) {
    const Vector2f c(0.5f, 0.5f);
    // With y growing downwards, the top middle goes to the right middle, which looks clockwise on
    // screen.
    EXPECT_EQ(MyMaths::rotatePointFromCenter({0.5f, 0.f}, c, 1.5707964f), Vector2f(1.f, 0.5f));
    // 1.5707964f lies slightly above a quarter turn, so its cosine is about -4.4e-8. Half of that
    // is enough to pull y down to the float just below 0.5.
    EXPECT_EQ(MyMaths::rotatePointFromCenter({0.5f, 1.f}, c, 1.5707964f), Vector2f(0.f, 0.49999997f));
    const Vector2f half = MyMaths::rotatePointFromCenter({3.f, 1.f}, {1.f, 1.f}, 3.1415927f);
    EXPECT_NEAR(half.x, -1.f, 1e-6f);
    EXPECT_NEAR(half.y, 1.f, 1e-6f);
}

TEST(MyMathsMiddle, OfTwoPointsAndOfARectangle) {
    EXPECT_EQ(MyMaths::getMiddle(Vector2f(-2, 4), Vector2f(6, 5)), Vector2f(2, 4.5f));
    // The rectangle is left, top, width, height: 10 + 4 / 2 = 12 and 20 + 6 / 2 = 23.
    EXPECT_EQ(MyMaths::getMiddle(sf::FloatRect(10, 20, 4, 6)), Vector2f(12, 23));
}

struct CircleCase {
    Vector2f start;
    Vector2f end;
    std::vector<Vector2f> expected;
};

void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << "(" << c.start.x << "," << c.start.y << ")-(" << c.end.x << "," << c.end.y << ")";
}

class MyMathsLineCircle : public testing::TestWithParam<CircleCase> {};

TEST_P(MyMathsLineCircle, CrossingsOfUnitCircleInSegmentOrder) {
    EXPECT_EQ(MyMaths::getIntersectionLineCircle(GetParam().start, GetParam().end, {0, 0}, 1.f), GetParam().expected);
}

// Only crossings within the segment count, listed from start to end, so swapping the ends swaps
// the results. Starting inside the circle leaves one. A line that just touches gives the same
// point twice, so two results don't prove two different crossings. A segment wholly inside, or of
// zero length, gives none.
INSTANTIATE_TEST_SUITE_P(Segments, MyMathsLineCircle,
                         testing::Values(CircleCase{{-2, 0}, {2, 0}, {{-1, 0}, {1, 0}}},
                                         CircleCase{{2, 0}, {-2, 0}, {{1, 0}, {-1, 0}}},
                                         CircleCase{{0, 0}, {2, 0}, {{1, 0}}},
                                         CircleCase{{-2, 1}, {2, 1}, {{0, 1}, {0, 1}}}, CircleCase{{-2, 2}, {2, 2}, {}},
                                         CircleCase{{-0.5f, 0}, {0.5f, 0}, {}}, CircleCase{{1, 1}, {1, 1}, {}}));

TEST(MyMathsRect, OutBoundsHoldsBoth) {
    // The right edges are 2 and 6 and the bottoms 2 and 0, so from left 0 and top -1 the size is 6
    // by 3.
    EXPECT_EQ(MyMaths::getOutBounds({0, 0, 2, 2}, {5, -1, 1, 1}), sf::FloatRect(0, -1, 6, 3));
    EXPECT_EQ(MyMaths::getOutBounds({1, 1, 10, 10}, {2, 2, 1, 1}), sf::FloatRect(1, 1, 10, 10));
}

struct FootprintCase {
    std::vector<Vector2i> tiles;
    Vector2i topLeft;
    Vector2i bottomRight;
    sf::Vector2u sizeAbs;
    Vector2i size;
};

void PrintTo(const FootprintCase& c, std::ostream* os) {
    *os << c.tiles.size() << " tiles";
    for (const Vector2i& t : c.tiles)
        *os << " " << t.x << "," << t.y;
}

class MyMathsFootprint : public testing::TestWithParam<FootprintCase> {};

TEST_P(MyMathsFootprint, BoundsOfTheTiles) {
    const FootprintCase& c = GetParam();
    EXPECT_EQ(MyMaths::getTopLeftCoo(c.tiles), c.topLeft);
    EXPECT_EQ(MyMaths::getBottomRightCoo(c.tiles), c.bottomRight);
    EXPECT_EQ(MyMaths::getTileSizeAbs(c.tiles), c.sizeAbs);
    EXPECT_EQ(MyMaths::getTileSize(c.tiles), c.size);
}

// The corners take each axis on its own, so they need not be tiles of the footprint: (2, 5) and
// (-3, 7) give (-3, 5) and (2, 7). sizeAbs counts tiles, 2 + 3 + 1 = 6 by 7 - 5 + 1 = 3. size is
// the sum of the two corners, (-1, 12), and can be negative. An empty list gives zero throughout,
// not one tile.
INSTANTIATE_TEST_SUITE_P(
    Footprints, MyMathsFootprint,
    testing::Values(FootprintCase{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 0}, {1, 1}, {2, 2}, {1, 1}},
                    FootprintCase{{{-1, 0}, {0, 0}, {1, 0}}, {-1, 0}, {1, 0}, {3, 1}, {0, 0}},
                    FootprintCase{{{2, 5}, {-3, 7}}, {-3, 5}, {2, 7}, {6, 3}, {-1, 12}},
                    FootprintCase{{}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));

TEST(MyMathsRandom, IntegerDrawsCoverHalfOpenRange) {
    std::srand(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = MyMaths::rand_a_b(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The upper bound is excluded, so the values are -2 to 2, and 2000 draws have to hit all five.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(MyMathsRandom, FloatDrawsFollowRandScaledToTheRange) {
    std::srand(11);
    for (int i = 0; i < 1000; ++i) {
        const float v = MyMaths::rand_a_b_float(-1.f, 3.f);
        ASSERT_GE(v, -1.f);
        // The upper bound is allowed here, unlike for integers: a draw close to RAND_MAX can round
        // up when it becomes a float.
        ASSERT_LE(v, 3.f);
    }
    std::srand(5);
    const int r = std::rand();
    // Seeding again with 5 makes the function draw the same number as r, so it must take its value
    // from the first std::rand() call. The expected value scales r to the width 4 - 2 = 2 and then
    // adds the lower bound 2.
    std::srand(5);
    EXPECT_EQ(MyMaths::rand_a_b_float(2.f, 4.f), static_cast<float>(r) / (2147483648.f / 2.f) + 2.f);
}
} // namespace
