/*
 * Exercises a canvas with no window open: the size of the texture behind it, the mapping from
 * pixels to view coordinates, and a subclass that opts out of mouse hits.
 */
#include "gui/CanvasSFML.hpp"
#include "gui/Panel.hpp"

#include <gtest/gtest.h>

namespace {
TEST(Canvas, TextureSizeGrowsOnlyAndNeedsNoDisplay) {
    auto panel = gui::Panel::create({300, 200});
    auto canvas = gui::CanvasSFML::create({0, 0});
    EXPECT_EQ(canvas->getTextureSize(), gui::Vector2u(0, 0));
    panel->add(canvas);
    canvas->setSize("50%", "50%");
    EXPECT_EQ(canvas->getTextureSize(), gui::Vector2u(150, 100));
    canvas->setSize(100.5f, 40);
    EXPECT_EQ(canvas->getTextureSize(), gui::Vector2u(150, 100)); // a smaller widget keeps its texture
    // Each axis grows by itself: the width goes from 150 to 201 while the height stays at 100,
    // although the widget is now only 40 high.
    canvas->setSize(200.2f, 40);
    EXPECT_EQ(canvas->getTextureSize(), gui::Vector2u(201, 100)); // rounded up
}

TEST(Canvas, MapsPixelsThroughItsView) {
    auto canvas = gui::CanvasSFML::create({200, 100});
    EXPECT_NEAR(canvas->mapPixelToCoords({50, 20}).x, 50, 1e-3);
    EXPECT_NEAR(canvas->mapPixelToCoords({50, 20}).y, 20, 1e-3);
    sf::View view(sf::FloatRect(1000, 2000, 400, 200)); // zoomed out by two
    canvas->setView(view);
    // The view spreads 400 x 200 units over 200 x 100 pixels, so x is 1000 + 50 * 2 and y is 2000
    // + 20 * 2.
    const gui::Vector2f p = canvas->mapPixelToCoords({50, 20});
    EXPECT_NEAR(p.x, 1100, 1e-3);
    EXPECT_NEAR(p.y, 2040, 1e-3);
    view.setViewport(sf::FloatRect(0.5f, 0, 0.5f, 1));
    canvas->setView(view);
    // The viewport covers pixels 100 to 200, so pixel 150 is half way across the view: 1000 + 0.5
    // * 400.
    const gui::Vector2f q = canvas->mapPixelToCoords({150, 50});
    EXPECT_NEAR(q.x, 1200, 1e-3);
    EXPECT_NEAR(q.y, 2100, 1e-3);
}

// A canvas that never takes the mouse, as an animated icon over other widgets does.
class UnfocusableCanvas : public gui::CanvasSFML {
public:
    bool isMouseOnWidget(gui::Vector2f) const override { return false; }
};

TEST(Canvas, SubclassCanLetTheMouseThrough) {
    auto panel = gui::Panel::create({300, 200});
    auto canvas = std::make_shared<UnfocusableCanvas>();
    canvas->setSize(300, 200);
    panel->add(canvas);
    // The canvas covers the whole panel, so the null result comes from the override alone.
    EXPECT_EQ(panel->getWidgetAtPosition({10, 10}), nullptr);
}
} // namespace
