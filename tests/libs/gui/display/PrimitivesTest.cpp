/*
 * Draws through the SFML backend into off-screen textures and checks the pixels that come out. One
 * test draws a widget with a fixed scene through a Gui and probes single points, another compares
 * nested clips with what their outer clip alone lets through, and the last draws textures that
 * were built on other threads. The probes are exact colours at fixed places, so moving or resizing
 * a primitive means working out its probes again.
 */
#include "DisplayTest.hpp"

#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/Font.hpp"
#include "gui/Gui.hpp"
#include "gui/Panel.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

#include <future>

namespace {
// Draws a fixed scene of primitives in its own area.
class Scene : public gui::Widget {
public:
    Scene() : gui::Widget("Scene", false) {}
    Ptr clone() const override { return std::make_shared<Scene>(*this); }

    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override {
        // Works on a copy of the states, so each offset counts from the widget's corner and does
        // not add to the previous one.
        auto at = [&](float x, float y) {
            gui::RenderStates s = states;
            s.transform.translate({x, y});
            return s;
        };
        // Covers 10 to 110 by 10 to 70. The corner's arc is centred on (30, 30) with radius 20,
        // and pixel (11, 11) is about 26 away from there, so it stays black.
        target.drawRoundedRectangle(at(10, 10), {100, 60}, gui::Color::Blue, 20, {4}, gui::Color::White);
        target.drawBorders(at(130, 10), {5, 2, 5, 2}, {80, 60}, gui::Color::Yellow);
        // Centre (260, 40), radius 30: (260, 12) lies 2 pixels inside the rim, within the 5-pixel
        // ring, while (232, 12) is about 39 from the centre and stays black.
        target.drawCircle(at(230, 10), 60, gui::Color::Red, 5, gui::Color::Green);
        // nine-sliced: 9x9 with green 3-pixel borders and a magenta middle, stretched to 120x40
        gui::Sprite sliced(nineSlice);
        // Stretched as a whole, the 3-pixel border would become 3 * 120 / 9 = 40 pixels wide and
        // the probe at (14, 110) would be green. Sliced, the left border ends at x = 13.
        sliced.setSize({120, 40});
        target.drawSprite(at(10, 90), sliced);
        // an arrow (red left half, blue right half) turned by 90, 180 and 270 degrees about its top-left
        for (int i = 1; i <= 3; ++i) {
            // The origins are x = 180, 250 and 320 at y = 130. Turned by 90, the 40 x 20 sprite
            // covers 160 to 180 by 130 to 170; by 180, 210 to 250 by 110 to 130; by 270, 320 to
            // 340 by 90 to 130. The red half stays next to the origin each time.
            gui::RenderStates s = at(180 + 70.f * static_cast<float>(i - 1), 130);
            s.transform.rotate(90.f * static_cast<float>(i));
            gui::Sprite sprite(arrow);
            sprite.setSize({40, 20});
            target.drawSprite(s, sprite);
        }
        // No font is set here: the text relies on the global font that drawScene() installs first.
        gui::Text text;
        text.setString("Quellmark \u2192");
        text.setCharacterSize(24);
        text.setColor(gui::Color::White);
        text.setPosition({10, 150});
        target.drawText(states, text);
        // nested clips: only the intersection of the two is filled
        target.addClippingLayer(states, {300, 100, 60, 60});
        target.addClippingLayer(states, {330, 130, 60, 60});
        target.drawFilledRect(at(280, 80), {200, 200}, gui::Color::Cyan);
        // One removal for each layer added, so that no clip outlives this widget's drawing.
        target.removeClippingLayer();
        target.removeClippingLayer();
    }

    gui::Texture nineSlice;
    gui::Texture arrow;
};

// Builds the two textures, lets a Gui draw the scene into a w x h target and returns the pixels.
// The global font is set for the duration and replaced by an empty one at the end, so that other
// tests don't inherit it.
sf::Image drawScene(unsigned int w, unsigned int h) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    auto scene = std::make_shared<Scene>();
    std::vector<std::uint8_t> px(9 * 9 * 4);
    for (unsigned int y = 0; y < 9; ++y)
        for (unsigned int x = 0; x < 9; ++x) {
            const bool middle = x >= 3 && x < 6 && y >= 3 && y < 6;
            const sf::Color c = middle ? sf::Color::Magenta : sf::Color::Green;
            // Four bytes a pixel, row after row: pixel (3, 3) starts at (3 * 9 + 3) * 4 = 120 and
            // is the first magenta one.
            std::uint8_t* p = &px[(y * 9 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    scene->nineSlice.loadFromPixelData({9, 9}, px.data(), {}, {3, 3, 3, 3}, false);
    std::vector<std::uint8_t> ar(4 * 2 * 4);
    for (unsigned int y = 0; y < 2; ++y)
        for (unsigned int x = 0; x < 4; ++x) {
            std::uint8_t* p = &ar[(y * 4 + x) * 4];
            p[0] = x < 2 ? 255 : 0, p[1] = 0, p[2] = x < 2 ? 0 : 255, p[3] = 255;
        }
    scene->arrow.loadFromPixelData({4, 2}, ar.data(), {}, {}, false);
    // As large as the target, so the scene's coordinates are the pixel coordinates of the probes.
    scene->setSize(static_cast<float>(w), static_cast<float>(h));

    gui::Gui gui;
    gui.setSize({static_cast<float>(w), static_cast<float>(h)});
    gui.add(scene);
    sf::RenderTexture texture;
    EXPECT_TRUE(texture.create(w, h));
    texture.clear(sf::Color::Black);
    {
        gui::BackendRenderTargetSFML target(texture);
        gui.draw(target);
    }
    texture.display();
    gui::Font::setGlobalFont(gui::Font());
    return texture.getTexture().copyToImage();
}

TEST(Primitives, PixelsOfEveryPrimitive) {
    GUI_REQUIRE_DISPLAY();
    const sf::Image image = drawScene(400, 200);
    // Saved before the probes run, so that the picture is there to look at when one of them fails.
    ASSERT_TRUE(image.saveToFile("gui_primitives.png"));
    struct Probe {
        const char* what;
        unsigned int x, y;
        sf::Color expected;
    };
    const std::vector<Probe> probes{
        {"rounded background", 60, 40, sf::Color::Blue},
        {"rounded border", 60, 11, sf::Color::White},
        {"rounded corner cut off", 11, 11, sf::Color::Black},
        {"border band", 131, 40, sf::Color::Yellow},
        {"inside borders", 170, 40, sf::Color::Black},
        {"circle centre", 260, 40, sf::Color::Red},
        {"circle ring", 260, 12, sf::Color::Green},
        {"outside circle", 232, 12, sf::Color::Black},
        {"nine-slice corner", 11, 91, sf::Color::Green},
        {"nine-slice middle", 70, 110, sf::Color::Magenta},
        {"nine-slice left edge keeps 3 px", 12, 110, sf::Color::Green},
        {"nine-slice middle starts after 3 px", 14, 110, sf::Color::Magenta},
        // turned by 90: the arrow points down, red on top
        {"rot90 red part", 170, 135, sf::Color::Red},
        {"rot90 blue part", 170, 165, sf::Color::Blue},
        // turned by 180: lies left and above, blue nearer the origin's left
        {"rot180 red part", 240, 125, sf::Color::Red},
        {"rot180 blue part", 215, 125, sf::Color::Blue},
        // turned by 270: points up, red below the origin
        {"rot270 red part", 325, 125, sf::Color::Red},
        {"rot270 blue part", 325, 95, sf::Color::Blue},
        {"clip intersection", 345, 145, sf::Color::Cyan},
        {"first clip only", 310, 110, sf::Color::Black},
        {"second clip only", 380, 180, sf::Color::Black},
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.getPixel(p.x, p.y), p.expected) << p.what;
    // Glyph shapes are not compared, only that something bright in both red and green shows up
    // where the text goes. No other primitive reaches this area.
    bool textDrawn = false;
    for (unsigned int y = 150; y < 185 && !textDrawn; ++y)
        for (unsigned int x = 10; x < 150 && !textDrawn; ++x)
            textDrawn = image.getPixel(x, y).r > 200 && image.getPixel(x, y).g > 200;
    EXPECT_TRUE(textDrawn);
}

// Clips whose edges fall inside pixels: whatever is drawn in a nested clip lands on pixels the outer clip's own
// fill covers, so a child never shows past its parent's background.
TEST(Primitives, ANestedClipNeverReachesPastItsOuterClipsPixels) {
    GUI_REQUIRE_DISPLAY();
    struct Case {
        gui::FloatRect outer;
        gui::FloatRect inner;
    };
    // In exact numbers the first inner clip ends at 10.8 + 19.6 = 30.4, inside the outer one's
    // 30.6, so a row too many can come from rounding alone. The second case nests a clip in its
    // equal, and the last two have inner clips that run past the outer one.
    const std::vector<Case> cases{
        // The outer corner rounds down and its size up, the inner one the other way round: SFML alone gives the
        // inner clip the row below the outer one's.
        {{10.4f, 10.4f, 30.2f, 20.2f}, {10.8f, 10.8f, 29.6f, 19.6f}},
        {{5.6f, 5.6f, 20.3f, 20.3f}, {5.6f, 5.6f, 20.3f, 20.3f}},
        {{0.5f, 0.5f, 40.f, 40.f}, {20.f, 20.f, 30.f, 30.f}},
        {{3.3f, 7.7f, 33.9f, 12.4f}, {3.4f, 7.6f, 40.f, 40.f}},
    };
    // The outer clip filled red, then, when asked, the nested one blue.
    const auto draw = [](const Case& c, bool nested) {
        sf::RenderTexture texture;
        EXPECT_TRUE(texture.create(64, 64));
        texture.clear(sf::Color::Black);
        {
            gui::BackendRenderTargetSFML target(texture);
            target.setGuiArea({64, 64});
            const gui::RenderStates states;
            target.addClippingLayer(states, c.outer);
            // The fill covers the whole target, so the clip alone decides which pixels change.
            target.drawFilledRect(states, {64, 64}, gui::Color::Red);
            if (nested) {
                target.addClippingLayer(states, c.inner);
                target.drawFilledRect(states, {64, 64}, gui::Color::Blue);
                target.removeClippingLayer();
            }
            target.removeClippingLayer();
        }
        texture.display();
        return texture.getTexture().copyToImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer.left << "," << c.outer.top << " " << c.outer.width << "x"
                                        << c.outer.height);
        // The outer clip drawn alone is the reference: its red pixels show which ones it lets
        // through, however its edges are rounded.
        const sf::Image outer = draw(c, false);
        const sf::Image both = draw(c, true);
        int blue = 0;
        for (unsigned int y = 0; y < 64; ++y)
            for (unsigned int x = 0; x < 64; ++x)
                if (both.getPixel(x, y) == sf::Color::Blue) {
                    ++blue;
                    EXPECT_EQ(outer.getPixel(x, y), sf::Color::Red) << "at " << x << "," << y;
                }
        // Without any blue pixel the check above would never have run.
        EXPECT_GT(blue, 0);
    }
}

// Four workers each build 25 textures of one colour, and this thread draws them as four rows. The
// pixel buffers are gone by then, so the textures have to keep what they need from them.
TEST(Primitives, TexturesBuiltOnWorkersDrawOnTheMainThread) {
    GUI_REQUIRE_DISPLAY();
    std::vector<std::future<std::vector<gui::Texture>>> workers;
    for (int w = 0; w < 4; ++w)
        workers.push_back(std::async(std::launch::async, [w] {
            std::vector<gui::Texture> frames;
            for (int i = 0; i < 25; ++i) {
                std::vector<std::uint8_t> px(4 * 4 * 4, 0);
                // Worker w fills channel w % 3: red, green, blue, and red again for worker 3.
                for (std::size_t k = 0; k < px.size(); k += 4)
                    px[k + static_cast<std::size_t>(w % 3)] = 255, px[k + 3] = 255;
                gui::Texture t;
                t.loadFromPixelData({4, 4}, px.data());
                frames.push_back(t);
            }
            return frames;
        }));
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(100, 40));
    texture.clear();
    {
        gui::BackendRenderTargetSFML target(texture);
        target.setGuiArea({100, 40});
        for (int w = 0; w < 4; ++w) {
            // get() waits for the worker and passes on an exception it threw. It may be called
            // once per future, hence outside the inner loop.
            const auto frames = workers[static_cast<std::size_t>(w)].get();
            for (int i = 0; i < 25; ++i) {
                gui::RenderStates s;
                // Texture i of worker w lands at (4 * i, 10 * w), so pixel (98, 11) belongs to
                // texture 24 of worker 1 and is green.
                s.transform.translate({static_cast<float>(i * 4), static_cast<float>(w * 10)});
                target.drawSprite(s, gui::Sprite(frames[static_cast<std::size_t>(i)]));
            }
        }
    }
    texture.display();
    const sf::Image image = texture.getTexture().copyToImage();
    EXPECT_EQ(image.getPixel(50, 1), sf::Color::Red);
    EXPECT_EQ(image.getPixel(98, 11), sf::Color::Green);
    EXPECT_EQ(image.getPixel(2, 21), sf::Color::Blue);
    EXPECT_EQ(image.getPixel(60, 31), sf::Color::Red);
}
} // namespace
