// Thick lines, arrows and progress rings: geometry and colours as tables, no display needed.
#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Graphics/SFML/Line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Comparing the sides one at a time makes a failure name the side that is off, and lets each
// caller choose how much rounding it accepts.
void expectRect(const sf::FloatRect& r, const sf::FloatRect& expected, float tol) {
    EXPECT_NEAR(r.left, expected.left, tol);
    EXPECT_NEAR(r.top, expected.top, tol);
    EXPECT_NEAR(r.width, expected.width, tol);
    EXPECT_NEAR(r.height, expected.height, tol);
}

void expectNear(sf::Vector2f actual, sf::Vector2f expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// The four body corners P0..P3 of a layer (triangles P0 P1 P2 and P1 P2 P3).
std::vector<sf::Vector2f> corners(const sf::VertexArray& va) {
    // Needs at least six vertices, because indexing an sf::VertexArray is not range checked; the
    // table test asserts the counts first. Vertices 3 and 4 repeat P1 and P2 for the second
    // triangle, so P3 is read from index 5.
    return {va[0].position, va[1].position, va[2].position, va[5].position};
}

struct LineRow {
    std::string name;
    sf::Vector2f a, b;
    Line::Tip tip;
    float thickness, outline;
    // Two body triangles make 6 vertices. Round tips add 40 fan triangles, 20 at each end, so 6 +
    // 40 * 3 = 126. Rows with an outline of 0 expect no outline vertices at all.
    std::size_t fillCount, outlineCount;
    std::vector<sf::Vector2f> fillCorners;
    // Left empty when a row checks only the outline's vertex count. The outline body reaches
    // outline / 2 beyond the fill: thickness 4 and outline 2 put its long edges at y = 3 and y =
    // -3.
    std::vector<sf::Vector2f> outlineCorners;
    sf::FloatRect bounds;
    float boundsTolerance;
    // A point is on when it lies within thickness / 2 + outline of the segment, limit included and
    // whatever the tip. With thickness 4 and outline 1 the limit is 3: (12.5, 1.5) is about 2.92
    // from the end (10, 0) and is on, (13.1, 0) is off.
    std::vector<sf::Vector2f> on, off;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LineRow.
void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

class LineTableTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(LineTableTest, GeometryAndHits) {
    const LineRow& row = GetParam();
    const Line line(row.a, row.b, row.tip, row.thickness, sf::Color::Green, row.outline, sf::Color::Red);
    // The counts are asserted, not just expected, since corners() reads up to index 5 and must not
    // run on a shorter array.
    ASSERT_EQ(line.getVertices().getVertexCount(), row.fillCount);
    ASSERT_EQ(line.getOutlineVertices().getVertexCount(), row.outlineCount);
    const std::vector<sf::Vector2f> fill = corners(line.getVertices());
    for (std::size_t i = 0; i < 4; ++i)
        expectNear(fill[i], row.fillCorners[i]);
    if (!row.outlineCorners.empty()) {
        const std::vector<sf::Vector2f> outline = corners(line.getOutlineVertices());
        for (std::size_t i = 0; i < 4; ++i)
            expectNear(outline[i], row.outlineCorners[i]);
    }
    for (std::size_t i = 0; i < line.getVertices().getVertexCount(); ++i) {
        EXPECT_EQ(line.getVertices()[i].color, sf::Color::Green);
        // Rows with a equal to b have no direction, and dividing by their zero length would give
        // NaN or infinity. The check runs over the fan vertices too, which the corner comparison
        // does not reach.
        EXPECT_TRUE(std::isfinite(line.getVertices()[i].position.x) && std::isfinite(line.getVertices()[i].position.y));
    }
    for (std::size_t i = 0; i < line.getOutlineVertices().getVertexCount(); ++i)
        EXPECT_EQ(line.getOutlineVertices()[i].color, sf::Color::Red);
    expectRect(line.getBounds(), row.bounds, row.boundsTolerance);
    for (const sf::Vector2f p : row.on)
        EXPECT_TRUE(line.isMouseOn(p)) << p.x << ", " << p.y;
    for (const sf::Vector2f p : row.off)
        EXPECT_FALSE(line.isMouseOn(p)) << p.x << ", " << p.y;
}

// The diagonal row uses a thickness of 2 * r2, so half of it is the square root of 2 and its
// corners lie 1 away from the ends on each axis. The table reads this value while it is being
// initialised, so the definition has to come first.
const float r2 = std::sqrt(2.f);

// Corners are P0..P3 of the body; bounds with their tolerance; points on and off the hit zone.
const std::vector<LineRow> lineRows{
    // clang-format off
    {"None", {0, 0}, {10, 0}, Line::Tip::None, 4, 0, 6, 0,
     {{0, 2}, {0, -2}, {10, 2}, {10, -2}}, {},
     {0, -2, 10, 4}, 1e-4f, {{5, 2}, {-2, 0}, {12, 0}}, {{5, 2.01f}, {-2.1f, 0}}},
    {"Rect", {0, 0}, {10, 0}, Line::Tip::Rect, 4, 0, 6, 0,
     {{-2, 2}, {-2, -2}, {12, 2}, {12, -2}}, {},
     {-2, -2, 14, 4}, 1e-4f, {{5, -2}}, {{5, -2.1f}}},
    {"Round", {0, 0}, {10, 0}, Line::Tip::Round, 4, 0, 126, 0,
     {{0, 2}, {0, -2}, {10, 2}, {10, -2}}, {},
     {-2, -2, 14, 4}, 0.05f, {}, {}},
    {"NoneOutline", {0, 0}, {10, 0}, Line::Tip::None, 4, 2, 6, 6,
     {{0, 2}, {0, -2}, {10, 2}, {10, -2}}, {{-1, 3}, {-1, -3}, {11, 3}, {11, -3}},
     {-1, -3, 12, 6}, 1e-4f, {{5, 4}, {13.9f, 0}}, {{5, 4.1f}}},
    {"RectOutline", {0, 0}, {10, 0}, Line::Tip::Rect, 4, 2, 6, 6,
     {{-2, 2}, {-2, -2}, {12, 2}, {12, -2}}, {{-3, 3}, {-3, -3}, {13, 3}, {13, -3}},
     {-3, -3, 16, 6}, 1e-4f, {}, {}},
    {"RoundOutline", {0, 0}, {10, 0}, Line::Tip::Round, 4, 2, 126, 126,
     {{0, 2}, {0, -2}, {10, 2}, {10, -2}}, {{0, 3}, {0, -3}, {10, 3}, {10, -3}},
     {-3, -3, 16, 6}, 0.05f, {}, {}},
    {"HitCountsWholeOutline", {0, 0}, {10, 0}, Line::Tip::None, 4, 1, 6, 6,
     {{0, 2}, {0, -2}, {10, 2}, {10, -2}}, {},
     {-0.5f, -2.5f, 11, 5}, 1e-4f, {{5, 2.5f}, {5, -3}, {12.5f, 1.5f}}, {{5, 3.1f}, {13.1f, 0}}},
    {"VerticalNormal", {0, 0}, {0, 10}, Line::Tip::None, 4, 0, 6, 0,
     {{2, 0}, {-2, 0}, {2, 10}, {-2, 10}}, {},
     {-2, 0, 4, 10}, 1e-4f, {{1.9f, 5}}, {{2.1f, 5}}},
    {"Diagonal", {0, 0}, {10, 10}, Line::Tip::None, 2 * r2, 0, 6, 0,
     {{1, -1}, {-1, 1}, {11, 9}, {9, 11}}, {},
     {-1, -1, 12, 12}, 1e-4f, {{5, 5}}, {{6.1f, 3.9f}}},
    {"PointNone", {5, 5}, {5, 5}, Line::Tip::None, 4, 0, 6, 0,
     {{5, 7}, {5, 3}, {5, 7}, {5, 3}}, {},
     {5, 3, 0, 4}, 1e-4f, {{7, 5}}, {{7.1f, 5}}},
    {"PointRoundIsADisc", {5, 5}, {5, 5}, Line::Tip::Round, 4, 1, 126, 126,
     {{5, 7}, {5, 3}, {5, 7}, {5, 3}}, {},
     {2.5f, 2.5f, 5, 5}, 0.05f, {{5, 8}, {3, 3}}, {{5, 8.1f}, {8.1f, 5}}},
    // clang-format on
};

// Without a name generator the tests are numbered by row, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Line, LineTableTest, ::testing::ValuesIn(lineRows));

TEST(Line, RoundTipFansSweepTheHalvesBeyondTheEnds) {
    const Line line({0, 0}, {10, 0}, Line::Tip::Round, 4, sf::Color::White);
    const sf::VertexArray& va = line.getVertices();
    // The disc at a comes first, then the one at b; every fan point lies on its circle, on its own side.
    for (std::size_t t = 0; t < 40; ++t) {
        const sf::Vector2f centre = t < 20 ? sf::Vector2f(0, 0) : sf::Vector2f(10, 0);
        // Skips the six body vertices, then three per triangle: t = 20 gives 66, the first vertex
        // of the disc at b, and t = 39 ends at vertex 125.
        const std::size_t v = 6 + 3 * t;
        EXPECT_EQ(va[v].position, centre);
        for (std::size_t k = 1; k < 3; ++k) {
            const sf::Vector2f off = va[v + k].position - centre;
            EXPECT_NEAR(std::hypot(off.x, off.y), 2.f, 1e-4f);
            // The outermost fan points sit at x = 0 relative to the centre, where rounding may put
            // them just on the other side; the small tolerance allows for that.
            if (t < 20) {
                EXPECT_LE(off.x, 1e-4f);
            } else {
                EXPECT_GE(off.x, -1e-4f);
            }
        }
    }
}

TEST(Line, SettersRebuildTheArraysWhole) {
    Line line({0, 0}, {10, 0}, Line::Tip::Round, 4, sf::Color::White, 2, sf::Color::Black);
    line.setThickness(6);
    // Still 126 and not 252: a setter replaces the old triangles instead of adding to them.
    EXPECT_EQ(line.getVertices().getVertexCount(), 126u);
    EXPECT_EQ(line.getOutlineVertices().getVertexCount(), 126u);
    // The drawn reach is now 6 / 2 + 2 / 2 = 4 around the segment, so x runs from -4 to 14 and y
    // from -4 to 4.
    expectRect(line.getBounds(), {-4, -4, 18, 8}, 0.05f);
    line.setFillColor(sf::Color::Cyan);
    EXPECT_EQ(line.getFillColor(), sf::Color::Cyan);
    for (std::size_t i = 0; i < 126; ++i) {
        EXPECT_EQ(line.getVertices()[i].color, sf::Color::Cyan);
        EXPECT_EQ(line.getOutlineVertices()[i].color, sf::Color::Black);
    }
    const Line placeholder;
    EXPECT_EQ(placeholder.getVertices().getVertexCount(), 0u);
    EXPECT_EQ(placeholder.getBounds(), sf::FloatRect());
}

// Callers that join many segments append them without building lines: the same triangles, after what was there.
TEST(Line, AppendFillAddsTheLinesFillTrianglesAfterTheArray) {
    for (const Line::Tip tip : {Line::Tip::None, Line::Tip::Round, Line::Tip::Rect}) {
        SCOPED_TRACE(static_cast<int>(tip));
        // The slanted segment gives every corner a normal with two non-zero parts. The outline is
        // there to show that appendFill matches the fill alone.
        const Line line({3, 4}, {-7, 12}, tip, 5, sf::Color::Magenta, 2, sf::Color::Black);
        sf::VertexArray joined(sf::Triangles);
        // A marker vertex: it must keep its place and colour, and it shifts the appended vertices
        // by one, hence the 1 + i below.
        joined.append(sf::Vertex({1, 1}, sf::Color::Red));
        Line::appendFill(joined, {3, 4}, {-7, 12}, tip, 5, sf::Color::Magenta);
        const sf::VertexArray& fill = line.getVertices();
        ASSERT_EQ(joined.getVertexCount(), 1 + fill.getVertexCount());
        EXPECT_EQ(joined[0].color, sf::Color::Red);
        for (std::size_t i = 0; i < fill.getVertexCount(); ++i) {
            // Exact equality is intended, so both ways have to compute the positions with the same
            // arithmetic.
            EXPECT_EQ(joined[1 + i].position, fill[i].position) << i;
            EXPECT_EQ(joined[1 + i].color, fill[i].color) << i;
        }
    }
}

TEST(Arrow, HeadEndsAtTheirAnglesAndBoundsCoverEveryStroke) {
    // Hairline strokes: the bounds are the head ends themselves.
    const Arrow thin({0, 0}, {100, 0}, 30, 10.f, 0.02f, sf::Color::White, 0.f, sf::Color::Black);
    // With 30 degrees and a head length of 10 the ends lie at x = 100 - 10 * cos 30 = 91.34 and y
    // = 5 or -5. The stroke reaches only 0.01 further, which the tolerance covers.
    expectRect(thin.getBounds(), {0, -5, 100, 10}, 0.05f);
    EXPECT_TRUE(thin.isMouseOn({91.34f, 5.f}));
    EXPECT_TRUE(thin.isMouseOn({91.34f, -5.f}));
    EXPECT_FALSE(thin.isMouseOn({91.34f, 5.1f}));
    EXPECT_FALSE(thin.isMouseOn({91.2f, 5.f}));

    // Going left the head opens to the right; the outline widens every stroke.
    const Arrow left({100, 0}, {0, 0}, 45, 10.f, 2.f, sf::Color::White, 2.f, sf::Color::Black);
    // At 45 degrees both head ends are h, about 7.07, from the tip at (0, 0) along x and along y.
    const float h = 10.f * std::sqrt(0.5f);
    // The strokes reach (2 + 2) / 2 = 2 on each side, so x runs from -2 to 102. The hits below
    // stop at the same 2, whereas the line table counts the whole outline.
    expectRect(left.getBounds(), {-2, -h - 2, 104, 2 * h + 4}, 0.05f);
    EXPECT_TRUE(left.isMouseOn({h, h + 1.9f}));
    EXPECT_FALSE(left.isMouseOn({h, h + 2.1f}));

    const Arrow placeholder;
    EXPECT_FALSE(placeholder.isMouseOn({1, 1}));
}

// Ring of 4 segments; per segment, how many of its 6 ring vertices carry the progress colour.
struct RingRow {
    float progress;
    // What getProgress returns afterwards: the input limited to 0 to 1, with NaN stored as 0.
    float stored;
    // The 24 ring vertices are coloured in order and a started one counts in full: 0.3 * 24 = 7.2
    // gives 8, so 6 and 2; 0.76 * 24 = 18.24 gives 19, so 6, 6, 6 and 1.
    std::vector<int> progressVertices;
};

// Besides counting, it checks the layout of each segment: nine vertices, of which the first six
// belong to the ring and the last three to the inner triangle, which progress must leave alone.
std::vector<int> progressPrefix(const CircleProgressBar& ring, sf::Color progressColor, sf::Color bg,
                                sf::Color inside) {
    std::vector<int> counts;
    const sf::VertexArray& va = ring.getVertices();
    for (std::size_t s = 0; s * 9 < va.getVertexCount(); ++s) {
        int count = 0;
        // Turns false at the first background vertex, so a progress colour after a gap fails even
        // when the count happens to be right.
        bool prefix = true;
        for (std::size_t j = 0; j < 6; ++j) {
            const sf::Color c = va[9 * s + j].color;
            EXPECT_TRUE(c == progressColor || c == bg);
            if (c == progressColor) {
                EXPECT_TRUE(prefix) << "segment " << s << " vertex " << j;
                ++count;
            } else {
                prefix = false;
            }
        }
        for (std::size_t j = 6; j < 9; ++j)
            EXPECT_EQ(va[9 * s + j].color, inside);
        counts.push_back(count);
    }
    return counts;
}

TEST(CircleProgressBar, ProgressColoursVertexByVertex) {
    const sf::Color bg = sf::Color::Black, green = sf::Color::Green, inside = sf::Color::Blue;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters for the reused ring: progress goes up, falls from 2 to 0.3, drops below 0,
    // and passes through NaN, so vertices must be coloured and also set back.
    const RingRow rows[] = {
        {0.f, 0.f, {0, 0, 0, 0}},   {0.25f, 0.25f, {6, 0, 0, 0}}, {0.3f, 0.3f, {6, 2, 0, 0}},
        {0.5f, 0.5f, {6, 6, 0, 0}}, {1.f, 1.f, {6, 6, 6, 6}},     {2.f, 1.f, {6, 6, 6, 6}},
        {0.3f, 0.3f, {6, 2, 0, 0}}, {-1.f, 0.f, {0, 0, 0, 0}},    {0.76f, 0.76f, {6, 6, 6, 1}},
        {nan, 0.f, {0, 0, 0, 0}},   {0.75f, 0.75f, {6, 6, 6, 0}}, {0.02f, 0.02f, {1, 0, 0, 0}},
    };
    // The same ring through the whole sequence, and a fresh ring per row, give the same colours.
    CircleProgressBar ring({0, 0}, 12.f, 14.f, bg, green, inside, 4);
    ASSERT_EQ(ring.getVertices().getVertexCount(), 36u);
    for (const RingRow& row : rows) {
        ring.setProgress(row.progress);
        EXPECT_EQ(ring.getProgress(), row.stored) << row.progress;
        EXPECT_EQ(progressPrefix(ring, green, bg, inside), row.progressVertices) << row.progress;
        CircleProgressBar fresh({0, 0}, 12.f, 14.f, bg, green, inside, 4);
        fresh.setProgress(row.progress);
        EXPECT_EQ(progressPrefix(fresh, green, bg, inside), row.progressVertices) << row.progress;
    }
}

TEST(CircleProgressBar, ColourChangeWaitsForTheNextProgress) {
    CircleProgressBar ring({0, 0}, 12.f, 14.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 4);
    ring.setProgress(0.5f);
    ring.setProgressColor(sf::Color::Red);
    // The setter only stores the colour, so vertices keep the old one until setProgress runs. An
    // early return for an unchanged progress value would therefore leave the ring in the old
    // colour.
    EXPECT_EQ(ring.getVertices()[0].color, sf::Color::Green);
    // The same progress again recolours every progress vertex.
    ring.setProgress(0.5f);
    EXPECT_EQ(progressPrefix(ring, sf::Color::Red, sf::Color::Black, sf::Color::Blue), (std::vector<int>{6, 6, 0, 0}));
}

TEST(CircleProgressBar, RandomProgressMatchesAFreshRing) {
    std::srand(7);
    CircleProgressBar ring({3, 4}, 10.f, 15.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 20);
    for (int step = 0; step < 300; ++step) {
        // Gives -0.2 to 1.199 in steps of 0.001, so values beyond both ends of the range occur as
        // well. The fixed seed makes a failing step repeatable with the same C library.
        const float p = static_cast<float>(std::rand() % 1400 - 200) / 1000.f;
        ring.setProgress(p);
        CircleProgressBar fresh({3, 4}, 10.f, 15.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 20);
        fresh.setProgress(p);
        for (std::size_t v = 0; v < ring.getVertices().getVertexCount(); ++v)
            ASSERT_EQ(ring.getVertices()[v].color, fresh.getVertices()[v].color) << "step " << step << " v " << v;
    }
}

TEST(CircleProgressBar, RadiiSwapHitsAndEmptyRing) {
    // Radii given the wrong way round.
    CircleProgressBar ring({0, 0}, 14.f, 12.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 4);
    // Vertices 0 and 1 share the angle 0 at the smaller and larger radius, and vertex 2 is the
    // inner point one segment on, here a quarter turn. The radii have therefore been put in order.
    expectNear(ring.getVertices()[0].position, {12, 0});
    expectNear(ring.getVertices()[1].position, {14, 0});
    expectNear(ring.getVertices()[2].position, {0, 12});
    expectRect(ring.getBounds(), {-14, -14, 28, 28}, 1e-4f);
    EXPECT_TRUE(ring.isMouseOn({14.f, 0.f}));
    // The hole counts as part of the ring: the hit zone is the whole disc up to the outer radius,
    // edge included.
    EXPECT_TRUE(ring.isMouseOn({1.f, 1.f}));
    EXPECT_FALSE(ring.isMouseOn({14.1f, 0.f}));

    // Zero segments is accepted: nothing is drawn and the bounds are an empty rectangle at the
    // origin rather than at the centre (5, 5), yet the progress is still kept.
    CircleProgressBar empty({5, 5}, 1.f, 2.f, sf::Color::Black, sf::Color::Green, sf::Color::Blue, 0);
    EXPECT_EQ(empty.getVertices().getVertexCount(), 0u);
    empty.setProgress(0.5f);
    EXPECT_EQ(empty.getProgress(), 0.5f);
    EXPECT_EQ(empty.getBounds(), sf::FloatRect());
}

} // namespace
