/*
 * Checks PosPath, a list of points, for its scaled length and for the copies it returns when
 * scaled, moved or turned. Scaling, moving and single turns are compared exactly, so their
 * single-precision rounding is part of what is fixed. Only the four-turn test allows a tolerance,
 * because rounding adds up there.
 */
#include "Utils/PosPath.hpp"

#include <gtest/gtest.h>

namespace {
using sf::Vector2f;

struct LengthCase {
    PosPath path;
    Vector2f scale;
    float expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.path.size() << " points scale " << c.scale.x << "x" << c.scale.y;
}

class PosPathLength : public testing::TestWithParam<LengthCase> {};

TEST_P(PosPathLength, SumsScaledSegments) {
    EXPECT_FLOAT_EQ(GetParam().path.getTotalDistance(GetParam().scale), GetParam().expected);
}

// The scale applies to each axis before the length is taken: {3, 4} at {2, 1} becomes {6, 4}, of
// length sqrt(52). A repeated point adds nothing, so the last case is 5 + 0 + 4 = 9.
INSTANTIATE_TEST_SUITE_P(Paths, PosPathLength,
                         testing::Values(LengthCase{{}, {1, 1}, 0.f}, LengthCase{{{4, 4}}, {1, 1}, 0.f},
                                         LengthCase{{{0, 0}, {3, 4}}, {1, 1}, 5.f},
                                         LengthCase{{{0, 0}, {3, 4}}, {2, 1}, 7.2111025f},
                                         LengthCase{{{0, 0}, {3, 4}, {3, 4}, {3, 0}}, {1, 1}, 9.f}));

TEST(PosPath, ScaledAndMovedCopiesLeaveTheOriginal) {
    const PosPath belt{{0.5f, 1.f}, {0.5f, 0.f}};
    EXPECT_EQ(belt.getScaled(96.f), (PosPath{{48.f, 96.f}, {48.f, 0.f}}));
    EXPECT_EQ(belt.getMoved({10.f, 20.f}), (PosPath{{10.5f, 21.f}, {10.5f, 20.f}}));
    EXPECT_EQ(belt, (PosPath{{0.5f, 1.f}, {0.5f, 0.f}}));
}

// The turn is about the tile centre (0.5, 0.5) and takes (x, y) to (1 - y, x), so (1, 1) goes to
// (0, 1).
TEST(PosPath, QuarterTurnOfTheStraightBeltPath) {
    const PosPath belt{{0.5f, 1.f}, {0.5f, 0.f}};
    const PosPath turned = belt.getRotated90Clockwise();
    ASSERT_EQ(turned.size(), 2u);
    // This is the float just below 0.5, and the comparison is exact.
    EXPECT_EQ(turned[0], Vector2f(0.f, 0.49999997f));
    EXPECT_EQ(turned[1], Vector2f(1.f, 0.5f));
    EXPECT_EQ((PosPath{{0.f, 0.5f}, {1.f, 1.f}}).getRotated90Clockwise(), (PosPath{{0.5f, 0.f}, {0.f, 1.f}}));
}

TEST(PosPath, FourQuarterTurnsComeBackUpToRounding) {
    const PosPath corner{{0.5f, 1.f}, {0.5f, 0.5f}, {1.f, 0.5f}};
    const PosPath back =
        corner.getRotated90Clockwise().getRotated90Clockwise().getRotated90Clockwise().getRotated90Clockwise();
    ASSERT_EQ(back.size(), corner.size());
    for (std::size_t i = 0; i < corner.size(); ++i) {
        EXPECT_NEAR(back[i].x, corner[i].x, 1e-6f);
        EXPECT_NEAR(back[i].y, corner[i].y, 1e-6f);
    }
}
} // namespace
