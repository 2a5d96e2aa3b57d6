// The concrete navigation canvases drawing a fake land and a fake world: what is shown matches the mapping,
// the border, the wrappers' sizes and the world map's glide.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"

#include <gui/BackendRenderTargetSFML.hpp>
#include <gui/Gui.hpp>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be a macro, used directly in a
// function returning void. The do/while makes it a single statement. Skipping from SetUp also
// keeps the test body from running.
#define REQUIRE_DISPLAY()                                                                                              \
    do {                                                                                                               \
        if (!std::getenv("DISPLAY"))                                                                                   \
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";                                          \
    } while (false)

const sf::Color even(230, 200, 120), odd(60, 140, 90);

// 20 x 20 tiles of 96 pixels in a checkerboard.
struct CheckerLand : I_NavigationLand {
    sf::Vector2f getNavigationLandSize() const override { return {1920, 1920}; }
    void drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) override {
        ++draws;
        target.setView(view);
        sf::VertexArray quads(sf::Quads);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                const sf::Color c = (i + j) % 2 ? odd : even;
                const float x = 96.f * i, y = 96.f * j;
                for (const sf::Vector2f p : {sf::Vector2f(x, y), sf::Vector2f(x + 96, y), sf::Vector2f(x + 96, y + 96),
                                             sf::Vector2f(x, y + 96)})
                    quads.append(sf::Vertex(p, c));
            }
        target.draw(quads);
    }
    // The colour at a map point; none near a tile edge.
    static std::optional<sf::Color> colourAt(sf::Vector2f p) {
        if (p.x < -2 || p.y < -2 || p.x > 1922 || p.y > 1922)
            return sf::Color::Black;
        // (1008, 1008) leaves a remainder of 48 both ways and falls in tile (10, 10), whose even
        // sum gives the even colour. (100, 50) leaves 4 and 50, tile (1, 0), the odd colour.
        // Negative coordinates are dealt with before these remainders count.
        const float fx = std::fmod(p.x, 96.f), fy = std::fmod(p.y, 96.f);
        // Next to an edge, rounding could pick either neighbour, so those points have no expected
        // colour and callers pass over them.
        if (p.x < 2 || p.y < 2 || p.x > 1918 || p.y > 1918 || fx < 3 || fx > 93 || fy < 3 || fy > 93)
            return std::nullopt;
        const int i = static_cast<int>(p.x / 96), j = static_cast<int>(p.y / 96);
        return (i + j) % 2 ? odd : even;
    }
    // Compared before and after an event to count the redraws it caused.
    int draws = 0;
};

struct GlidingWorld : I_NavigationWorldMap {
    bool isEnabled() const override { return enabled; }
    bool isAutoMoving() const override { return moving; }
    const sf::View& getView() const override { return view; }
    sf::FloatRect getWorldViewport() const override { return {0, 0, 10000, 10000}; }
    // Each call leaves two traces: its arguments in calls, and a shift of the centre by 100, from
    // 3000 to 3100 the first time.
    void updateRPS(sf::Time total, sf::Time elapsed) override {
        calls.push_back({total, elapsed});
        view.move(100, 0);
    }
    void drawOnTarget(sf::RenderTarget& target, const sf::View& v, bool vehicles, bool icons) override {
        // The caller's view is put back at the end, so that what it draws next is not placed in
        // world coordinates.
        const sf::View previous = target.getView();
        target.setView(v);
        flags.push_back({vehicles, icons});
        sf::VertexArray quad(sf::Quads);
        for (const sf::Vector2f p :
             {sf::Vector2f(0, 0), sf::Vector2f(10000, 0), sf::Vector2f(10000, 10000), sf::Vector2f(0, 10000)})
            quad.append(sf::Vertex(p, sf::Color(40, 90, 200)));
        target.draw(quad);
        target.setView(previous);
    }
    bool enabled = false;
    bool moving = false;
    sf::View view{{3000, 4000}, {2000, 1500}};
    std::vector<std::pair<sf::Time, sf::Time>> calls;
    std::vector<std::pair<bool, bool>> flags;
};

class NavigationDisplayTest : public ::testing::Test {
protected:
    // The display check comes before the render texture, which needs a graphics context. GUI and
    // target have the same size, so that one GUI unit is one image pixel.
    void SetUp() override {
        REQUIRE_DISPLAY();
        m_gui.setSize({800, 600});
        ASSERT_TRUE(m_target.create(800, 600));
    }
    sf::Image draw() {
        // Magenta is used by neither the fakes nor the border, so a pixel that no widget covered
        // can be told from a black one.
        m_target.clear(sf::Color(255, 0, 255));
        gui::BackendRenderTargetSFML backend(m_target);
        m_gui.draw(backend);
        // SFML requires display() before the texture is read; without it the copied image may be
        // incomplete.
        m_target.display();
        return m_target.getTexture().copyToImage();
    }
    // Every sampled pixel inside the border shows the tile its mapping names.
    void expectShownAsMapped(const NavigationCanvas& canvas, gui::Vector2f offset) {
        const sf::Image image = draw();
        const gui::Vector2f size = canvas.getSize();
        int checked = 0;
        // Starting 4 pixels in keeps clear of the border. A 400 x 300 canvas gives 31 columns by
        // 27 rows, 837 samples before those near tile edges are dropped.
        for (int x = 4; x < size.x - 4; x += 13)
            for (int y = 4; y < size.y - 4; y += 11) {
                // The mapping is given the canvas's own position plus the local pixel, while
                // offset finds the same pixel in the image. The caller passes both because a
                // canvas inside a wrapper need not have its position in the window.
                const ClickEvent e = canvas.toClickEvent(canvas.getPosition() + gui::Vector2f(x, y));
                const auto expected = CheckerLand::colourAt(e.cooMap);
                if (!expected)
                    continue;
                ++checked;
                ASSERT_EQ(image.getPixel(offset.x + x, offset.y + y), *expected) << x << ", " << y;
            }
        // Without this the loop could pass with nearly every sample skipped.
        EXPECT_GT(checked, 100);
        // The black border, inside the widget.
        for (const auto& p : {gui::Vector2f(1, 1), gui::Vector2f(size.x - 2, size.y / 2), gui::Vector2f(size.x / 2, 2)})
            EXPECT_EQ(image.getPixel(offset.x + p.x, offset.y + p.y), sf::Color::Black);
        // Just past the right edge the magenta must still show: the border does not spill out of
        // the widget.
        EXPECT_NE(image.getPixel(offset.x + size.x + 1, offset.y + 10), sf::Color::Black);
    }

    gui::Gui m_gui;
    sf::RenderTexture m_target;
};

sf::Event wheel(float delta, int x, int y) {
    sf::Event e;
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, x, y};
    return e;
}

// For moves, presses and releases only. sf::Event holds its details in a union, so the member
// filled must be the one that belongs to the type.
sf::Event mouse(sf::Event::EventType type, int x, int y) {
    sf::Event e;
    e.type = type;
    if (type == sf::Event::MouseMoved)
        e.mouseMove = {x, y};
    else
        e.mouseButton = {sf::Mouse::Left, x, y};
    return e;
}

TEST_F(NavigationDisplayTest, LandShownAsMappedThroughZoomDragAndShrink) {
    CheckerLand land;
    auto canvas = SceneBaseNavigationCanvas::create(std::ref(land));
    canvas->setPosition({20, 30});
    canvas->setSize({400, 300});
    m_gui.add(canvas);
    EXPECT_NEAR(canvas->getView().getSize().x, 1920, 1e-2f);
    // 1920 map pixels over 400 widget pixels is 4.8 each, and 300 x 4.8 = 1440.
    EXPECT_NEAR(canvas->getView().getSize().y, 1440, 1e-2f);
    // Centred on the land, whose full width shows.
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(960, 960));
    // Every size setting redraws, the one of the parent's layout pass included.
    const int draws = land.draws;
    EXPECT_GE(draws, 1);
    // The land's middle at the widget's pixel (200, 150), 4.8 map pixels a pixel: (1008, 1008) at (210, 160).
    EXPECT_EQ(draw().getPixel(230, 190), CheckerLand::colourAt({1008, 1008}).value());
    expectShownAsMapped(*canvas, {20, 30});

    // Window point (120, 80) is canvas pixel (100, 50), away from the centre, so the zoom is also
    // checked where it has to shift the view.
    m_gui.handleEvent(wheel(1, 120, 80));
    EXPECT_EQ(land.draws, draws + 1);
    expectShownAsMapped(*canvas, {20, 30});

    m_gui.handleEvent(mouse(sf::Event::MouseButtonPressed, 220, 180));
    m_gui.handleEvent(mouse(sf::Event::MouseMoved, 300, 230));
    m_gui.handleEvent(mouse(sf::Event::MouseButtonReleased, 300, 230));
    // One redraw for the wheel and one for the move: the press and the release add none.
    EXPECT_EQ(land.draws, draws + 2);
    expectShownAsMapped(*canvas, {20, 30});

    // The texture keeps its size after a shrink; drawing and mapping both use it.
    canvas->setSize({250, 180});
    EXPECT_EQ(canvas->getCanvas().getTextureSize(), gui::Vector2u(400, 300));
    expectShownAsMapped(*canvas, {20, 30});
}

TEST_F(NavigationDisplayTest, WrappersSizeTheirCanvas) {
    CheckerLand land;
    GlidingWorld world;
    auto wrapper = SceneBaseNavigationCanvasWrapper::create(std::ref(land));
    wrapper->setSize({400, 300});
    m_gui.add(wrapper);
    const auto canvas = wrapper->getCanvasNavigation();
    EXPECT_EQ(canvas->getSize(), gui::Vector2f(400, 300));
    EXPECT_EQ(canvas->getCanvas().getTextureSize(), gui::Vector2u(400, 300));
    wrapper->setSize({500, 300});
    EXPECT_EQ(canvas->getCanvas().getTextureSize(), gui::Vector2u(500, 300));
    // Grown: reset to the land's width with the new proportions.
    EXPECT_NEAR(canvas->getView().getSize().x, 1920, 1e-2f);
    // 1920 / 500 = 3.84 map pixels a pixel, and 300 x 3.84 = 1152.
    EXPECT_NEAR(canvas->getView().getSize().y, 1152, 1e-2f);
    // The wrapper was never moved from the origin, so canvas pixels and image pixels coincide.
    expectShownAsMapped(*canvas, {0, 0});

    auto worldWrapper = WorldMapNavigationCanvasWrapper::create(std::ref(world));
    // The first wrapper ends at y = 300, so the two do not overlap and the wheel events below
    // reach only the world canvas.
    worldWrapper->setPosition({0, 320});
    worldWrapper->setSize({400, 240});
    m_gui.add(worldWrapper);
    const auto worldCanvas = worldWrapper->getCanvasNavigation();
    EXPECT_NEAR(worldCanvas->getView().getSize().x, 2560, 1e-2f);
    ASSERT_FALSE(world.flags.empty());
    // The canvas asks for the map with neither vehicles nor icons.
    EXPECT_EQ(world.flags.back(), std::make_pair(false, false));
    const sf::Image image = draw();
    // The middle of the world canvas: 320 + 240 / 2 = 440. The next check reads its pixel (1, 1),
    // which lies in the border.
    EXPECT_EQ(image.getPixel(200, 440), sf::Color(40, 90, 200));
    EXPECT_EQ(image.getPixel(1, 321), sf::Color::Black);
    for (int notch = 0; notch < 20; ++notch)
        m_gui.handleEvent(wheel(1, 200, 440));
    // Twenty notches in bring the width from 2560 down to 384, or 0.96 map units a pixel.
    EXPECT_NEAR(worldCanvas->getView().getSize().x, 384, 1e-2f);
}

TEST_F(NavigationDisplayTest, WorldCanvasFollowsTheGlide) {
    GlidingWorld world;
    auto canvas = WorldMapNavigationCanvas::create(std::ref(world));
    canvas->setSize({400, 300});
    m_gui.add(canvas);
    // A copy, so that later changes to the canvas's view cannot alter what it is compared with.
    const sf::View start = canvas->getView();

    // No glide: the toolkit's answer, nothing followed.
    EXPECT_FALSE(canvas->updateTime(gui::Duration(sf::milliseconds(20))));
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(canvas->getView().getCenter(), start.getCenter());

    // Gliding with the world-map screen closed: the canvas advances the glide itself.
    world.moving = true;
    EXPECT_TRUE(canvas->updateTime(gui::Duration(sf::milliseconds(20))));
    ASSERT_EQ(world.calls.size(), 1u);
    // The canvas passes zero as the total time and the frame's 20 ms as the elapsed time.
    EXPECT_EQ(world.calls[0].first, sf::Time::Zero);
    EXPECT_EQ(world.calls[0].second, sf::milliseconds(20));
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(3100, 4000));
    // The canvas takes over the world view's size as well as its centre, dropping its own zoom.
    EXPECT_EQ(canvas->getView().getSize(), sf::Vector2f(2000, 1500));

    // Open: the world map glides on its own; the canvas only follows.
    world.enabled = true;
    // Stands in for the world map's own step: 3100 + 50 = 3150. The call count staying at 1 shows
    // that the canvas did not advance the glide a second time.
    world.view.move(50, 0);
    EXPECT_TRUE(canvas->updateTime(gui::Duration(sf::milliseconds(20))));
    EXPECT_EQ(world.calls.size(), 1u);
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(3150, 4000));

    // Through the GUI's time: a hidden canvas is left behind until shown.
    world.enabled = false;
    canvas->setVisible(false);
    m_gui.updateTime(gui::Duration(sf::milliseconds(20)));
    EXPECT_EQ(world.calls.size(), 1u);
    canvas->setVisible(true);
    m_gui.updateTime(gui::Duration(sf::milliseconds(20)));
    EXPECT_EQ(world.calls.size(), 2u);
    // 3150 + 100: one step for the visible update, and the time spent hidden is not made up.
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(3250, 4000));
}

} // namespace
