/*
 * Exercises the small gui value types alone, with no window or widget: the cases build values,
 * apply an operation or two and compare the results with literals. They share no state, so they
 * can run in any order. Transform results are compared within 1e-4 because a rotation leaves
 * rounding errors.
 */
#include "gui/Color.hpp"
#include "gui/Duration.hpp"
#include "gui/Outline.hpp"
#include "gui/Rect.hpp"
#include "gui/TextStyle.hpp"
#include "gui/Transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {
TEST(Color, UnsetDrawsTransparentAndOpacityScalesAlpha) {
    const gui::Color unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(sf::Color(unset), sf::Color(0, 0, 0, 0));
    EXPECT_NE(unset, gui::Color::Transparent); // same bytes, but one is set
    EXPECT_EQ(gui::Color(10, 20, 30, 200).applyOpacity(0.5f).getAlpha(), 100);
    // Doubling 255 would give 510; alpha stops at 255 instead of wrapping.
    EXPECT_EQ(gui::Color(10, 20, 30).applyOpacity(2.f).getAlpha(), 255);
    EXPECT_EQ(gui::Color(sf::Color(1, 2, 3, 4)), gui::Color(1, 2, 3, 4));
}

TEST(Rect, RightAndBottomEdgesAreOutside) {
    const gui::FloatRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.contains({10, 20}));
    // The far edges lie at 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_TRUE(r.contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));
    EXPECT_TRUE(r.intersects({39, 59, 5, 5}));
    EXPECT_FALSE(r.intersects({40, 20, 5, 5}));
}

TEST(Outline, ConstructorsAndArithmetic) {
    EXPECT_EQ(gui::Outline(1, 2), gui::Outline(1, 2, 1, 2));
    EXPECT_EQ(gui::Outline(3) + gui::Outline(1, 2, 3, 4), gui::Outline(4, 5, 6, 7));
    EXPECT_EQ(gui::Outline(3) - gui::Outline(1), gui::Outline(2));
}

TEST(Duration, ConvertsAndCompares) {
    gui::Duration d = std::chrono::milliseconds(2000);
    d += std::chrono::milliseconds(500);
    EXPECT_FLOAT_EQ(d.asSeconds(), 2.5f);
    EXPECT_EQ(sf::Time(d).asMilliseconds(), 2500);
    EXPECT_EQ(gui::Duration(sf::milliseconds(3)), gui::Duration(std::chrono::milliseconds(3)));
    EXPECT_LT(gui::Duration(std::chrono::seconds(1)), d);
    EXPECT_EQ(d / 2, gui::Duration(std::chrono::milliseconds(1250)));
    EXPECT_EQ(std::chrono::nanoseconds(d * 2).count(), 5'000'000'000);
}

TEST(TextStyles, CombineWithOr) {
    const gui::TextStyles s = gui::TextStyle::Bold | gui::TextStyle::Underlined;
    EXPECT_EQ(static_cast<unsigned int>(s), 5u);
    EXPECT_TRUE(s.has(gui::TextStyle::Underlined));
    EXPECT_FALSE(s.has(gui::TextStyle::Italic));
}

TEST(Transform, RotationIsClockwiseAndInverseUndoesIt) {
    gui::Transform t;
    // The rotation applies to the point first: (20, 0) is 10 right of the centre (10, 0), turns to
    // (10, 10), and is then moved to (110, 10).
    t.translate({100, 0}).rotate(90, {10, 0});
    const gui::Vector2f p = t.transformPoint({20, 0});
    EXPECT_NEAR(p.x, 110, 1e-4);
    EXPECT_NEAR(p.y, 10, 1e-4); // +x turns to +y (down on screen)
    const gui::Vector2f back = t.getInverse().transformPoint(p);
    EXPECT_NEAR(back.x, 20, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // A quarter turn maps (x, y) to (-y, x), so x spans -20 to 0 and y spans 0 to 10.
    const gui::FloatRect bounds = gui::Transform().rotate(90).transformRect({0, 0, 10, 20});
    EXPECT_NEAR(bounds.left, -20, 1e-4);
    EXPECT_NEAR(bounds.width, 20, 1e-4);
    EXPECT_NEAR(bounds.height, 10, 1e-4);
}
} // namespace
