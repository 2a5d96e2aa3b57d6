/*
 * Exercises a canvas that a test creates, fills and draws itself, with no GUI around it. The tests
 * clear and draw, call display(), then read pixels back either from the canvas's own render
 * texture or from a second target into which the canvas has been drawn. Together they pin down
 * when a clear takes effect: it may be held back, but it has to be in the pixels before they are
 * drawn over, read or shown.
 */
#include "DisplayTest.hpp"
#include "gl/DrawCallCounter.hpp"

#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/CanvasSFML.hpp"
#include "gui/Gui.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {
TEST(CanvasDisplay, DrawnByItsOwnerAndRecreatedOnlyToGrow) {
    GUI_REQUIRE_DISPLAY();
    auto canvas = gui::CanvasSFML::create({100, 60});
    canvas->clear(gui::Color::Blue);
    sf::CircleShape circle(20);
    circle.setFillColor(sf::Color::Red);
    circle.setPosition(30, 10);
    canvas->draw(circle);
    canvas->display();
    const sf::RenderTexture* first = &canvas->getRenderTexture();
    EXPECT_EQ(canvas->getRenderTexture().getSize(), sf::Vector2u(100, 60));
    canvas->setSize(50, 30);
    EXPECT_EQ(canvas->getRenderTexture().getSize(), sf::Vector2u(100, 60));
    EXPECT_EQ(&canvas->getRenderTexture(), first);
    // The texture is still 100 x 60 while the view shows 50 x 30 units from (10, 10), so pixel (7,
    // 9) maps to (10 + 7 * 50 / 100, 10 + 9 * 30 / 60) = (13.5, 14.5).
    sf::View view(sf::FloatRect(10, 10, 50, 30));
    canvas->setView(view);
    EXPECT_EQ(sf::Vector2f(canvas->mapPixelToCoords({7, 9})),
              canvas->getRenderTexture().mapPixelToCoords({7, 9}, view));
    // Back to full size before drawing: the disc's centre, probed below, is canvas point (50, 30),
    // just outside a 50 x 30 canvas.
    canvas->setSize(100, 60);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 100));
    target.clear(sf::Color::Black);
    {
        gui::BackendRenderTargetSFML backend(target);
        backend.setGuiArea({200, 100});
        gui::RenderStates states;
        states.transform.translate({50, 20});
        canvas->draw(backend, states); // not a child of any GUI: its owner draws it
    }
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    // Less the translation of (50, 20) this is canvas point (2, 2), outside the disc, which spans
    // 30 to 70 by 10 to 50.
    EXPECT_EQ(image.getPixel(52, 22), sf::Color::Blue);
    EXPECT_EQ(image.getPixel(50 + 50, 20 + 30), sf::Color::Red);
    EXPECT_EQ(image.getPixel(10, 10), sf::Color::Black);
}

// Reads through getRenderTexture(), so a clear the canvas still holds has to be carried out by
// then.
sf::Image pixelsOf(gui::CanvasSFML& canvas) {
    return canvas.getRenderTexture().getTexture().copyToImage();
}

// The canvas drawn by its owner into a target of its size.
sf::Image shownPixelsOf(gui::CanvasSFML& canvas) {
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(40, 30));
    target.clear(sf::Color::Black);
    {
        gui::BackendRenderTargetSFML backend(target);
        backend.setGuiArea({40, 30});
        canvas.draw(backend, gui::RenderStates{});
    }
    target.display();
    return target.getTexture().copyToImage();
}

// A 40 x 30 canvas: blue, a red disc at its middle, displayed.
gui::CanvasSFML::Ptr canvasWithADisc() {
    auto canvas = gui::CanvasSFML::create({40, 30});
    sf::CircleShape circle(10);
    circle.setFillColor(sf::Color::Red);
    // Radius 10 from corner (10, 5) puts the centre at (20, 15), the point the tests probe.
    circle.setPosition(10, 5);
    canvas->clear(gui::Color::Blue);
    canvas->draw(circle);
    canvas->display();
    return canvas;
}

TEST(CanvasDisplay, AClearReachesTheRendererOnlyWhenThePixelsAreUsed) {
    GUI_REQUIRE_DISPLAY();
    auto canvas = canvasWithADisc();
    // Read before the counter is sampled, so that nothing pending from the helper is counted
    // below.
    ASSERT_EQ(pixelsOf(*canvas).getPixel(20, 15), sf::Color::Red);

    // Cleared and displayed twice with nothing drawn: no pass of the renderer yet.
    const std::uint64_t before = gl_support::clears();
    canvas->clear(gui::Color::Transparent);
    canvas->display();
    canvas->clear(gui::Color::Transparent);
    canvas->display();
    EXPECT_EQ(gl_support::clears(), before);

    // Read, the texture holds the clear, made once.
    const sf::Image image = pixelsOf(*canvas);
    // Two clears were asked for, but the second replaces the first, so the count goes up by one
    // only.
    EXPECT_EQ(gl_support::clears(), before + 1);
    for (unsigned y = 0; y < image.getSize().y; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
            ASSERT_EQ(image.getPixel(x, y), sf::Color::Transparent) << x << ", " << y;
}

TEST(CanvasDisplay, WhatIsDrawnAfterAClearLiesOverIt) {
    GUI_REQUIRE_DISPLAY();
    sf::RectangleShape left({20, 30});
    left.setFillColor(sf::Color::Red);
    const std::vector<std::pair<std::string, std::function<void(gui::CanvasSFML&)>>> ways = {
        {"the canvas's draw", [&](gui::CanvasSFML& c) { c.draw(left); }},
        {"the canvas's vertices",
         [&](gui::CanvasSFML& c) {
             // The same 20 x 30 rectangle as left, with its corners in order around the edge as
             // sf::Quads needs.
             const sf::Vertex quad[] = {{{0, 0}, sf::Color::Red},
                                        {{20, 0}, sf::Color::Red},
                                        {{20, 30}, sf::Color::Red},
                                        {{0, 30}, sf::Color::Red}};
             c.draw(quad, 4, sf::Quads);
         }},
        {"its render texture", [&](gui::CanvasSFML& c) { c.getRenderTexture().draw(left); }},
    };
    for (const auto& [way, drawLeft] : ways) {
        auto canvas = gui::CanvasSFML::create({40, 30});
        // A stale picture first: the clear must hide it.
        canvas->clear(gui::Color::Blue);
        canvas->display();
        // Reading here also settles the blue in the texture, so the green below cannot pass by
        // merely replacing a pending clear.
        ASSERT_EQ(pixelsOf(*canvas).getPixel(30, 15), sf::Color::Blue);
        canvas->clear(gui::Color::Green);
        // The held green has to be carried out before this drawing. Carried out later, it would
        // wipe the red half.
        drawLeft(*canvas);
        canvas->display();
        const sf::Image image = pixelsOf(*canvas);
        EXPECT_EQ(image.getPixel(5, 15), sf::Color::Red) << way;
        EXPECT_EQ(image.getPixel(30, 15), sf::Color::Green) << way;
        EXPECT_EQ(shownPixelsOf(*canvas).getPixel(30, 15), sf::Color::Green) << way;
    }
}

TEST(CanvasDisplay, AShownCanvasShowsTheClearItHolds) {
    GUI_REQUIRE_DISPLAY();
    auto canvas = canvasWithADisc();
    ASSERT_EQ(shownPixelsOf(*canvas).getPixel(20, 15), sf::Color::Red);
    // No pixels are read from the canvas's texture after this clear, so drawing the canvas is what
    // has to bring it out.
    canvas->clear(gui::Color::Blue);
    canvas->display();
    EXPECT_EQ(shownPixelsOf(*canvas).getPixel(20, 15), sf::Color::Blue);
}
} // namespace
