// Map views in windows: a land canvas at its first view, after a wheel notch and after a drag, and a world
// map canvas, over fake sources.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"

#include <gui/Group.hpp>

#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/Event.hpp>

#include <memory>
#include <string>

namespace {

// Feeds two made-up maps, a checkerboard and a grid of coloured cells, to navigation canvases that
// receive them by reference and have them drawn under a view. Three canvases share the
// checkerboard; a wheel event and a drag sent through the GUI then act on the second and the
// third, leaving the first for comparison. The widgets have to be placed in the group before those
// events, whose coordinates are the page's and not the widgets'.
const sf::Color even(214, 190, 130, 255), odd(96, 150, 92, 255);

// The corners go round the rectangle in order, as sf::Quads makes one shape of every four
// vertices.
void appendQuad(sf::VertexArray& quads, sf::FloatRect r, sf::Color c) {
    quads.append(sf::Vertex({r.left, r.top}, c));
    quads.append(sf::Vertex({r.left + r.width, r.top}, c));
    quads.append(sf::Vertex({r.left + r.width, r.top + r.height}, c));
    quads.append(sf::Vertex({r.left, r.top + r.height}, c));
}

// 20 x 20 tiles of 96 pixels in a checkerboard, with the coordinates of every fifth tile.
class CheckerLand : public I_NavigationLand {
public:
    explicit CheckerLand(const sf::Font& font) : m_font(font) {}
    // Has to match what drawMapOnTarget covers: 20 tiles x 96 pixels = 1920 each way.
    sf::Vector2f getNavigationLandSize() const override { return {1920, 1920}; }
    void drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) override {
        target.setView(view);
        sf::VertexArray quads(sf::Quads);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                appendQuad(quads, {96.f * i, 96.f * j, 96, 96}, (i + j) % 2 ? odd : even);
        target.draw(quads);
        // Drawn after the quads so that the text lies on top; steps of 5 give 16 labels, at 0, 5,
        // 10 and 15 each way.
        for (int i = 0; i < 20; i += 5)
            for (int j = 0; j < 20; j += 5) {
                sf::Text label(std::to_string(i) + "," + std::to_string(j), m_font, 40);
                label.setFillColor(sf::Color(20, 20, 20));
                label.setPosition(96.f * i + 6, 96.f * j + 4);
                target.draw(label);
            }
    }

private:
    // Only a reference: the font has to outlive this object, which buildNavigation keeps as a
    // static.
    const sf::Font& m_font;
};

// Coloured cells over a 6000 x 4000 world.
class CellWorld : public I_NavigationWorldMap {
public:
    bool isEnabled() const override { return false; }
    bool isAutoMoving() const override { return false; }
    const sf::View& getView() const override { return m_view; }
    sf::FloatRect getWorldViewport() const override { return {0, 0, 6000, 4000}; }
    void updateRPS(sf::Time, sf::Time) override {}
    void drawOnTarget(sf::RenderTarget& target, const sf::View& view, bool, bool) override {
        const sf::View previous = target.getView();
        target.setView(view);
        sf::VertexArray quads(sf::Quads);
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j) {
                // The result stays within 60 to 229, so it fits a byte: cell (0, 0) passes k = 0,
                // 2 and 4 and gets the colour (60, 166, 102).
                const auto shade = [&](int k) { return static_cast<sf::Uint8>(60 + (k * 53) % 170); };
                // A square of 184 inset by 8 in a step of 200 leaves a gap of 16 between
                // neighbours.
                appendQuad(quads, {200.f * i + 8, 200.f * j + 8, 184, 184},
                           sf::Color(shade(i * 3 + j), shade(j * 5 + 2), shade(i + j * 7 + 4)));
            }
        target.draw(quads);
        // The caller's view is put back, so that its later drawing on this target is not moved.
        target.setView(previous);
    }

private:
    sf::View m_view{{3000, 2000}, {2560, 1920}};
};

sf::Event wheel(float delta, int x, int y) {
    sf::Event e{};
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, x, y};
    return e;
}

void buildNavigation(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    // The sources outlive every page's widgets.
    static CheckerLand land(*manager.getFontSFML(FontEnum::DEJA_VU));
    static CellWorld world;
    auto group = gui::Group::create();
    manager.addLayer(group, false, false, false);

    const gui::Vector2f size(400, 300);
    const char* captions[] = {"land, first view", "after one wheel notch in at the cross", "after a drag to the left"};
    for (int i = 0; i < 3; ++i) {
        const gui::Vector2f position(20.f + 420.f * static_cast<float>(i), 50);
        gallery::addCaption(context, captions[i], {position.x, 20});
        auto wrapper = SceneBaseNavigationCanvasWrapper::create(std::ref(land));
        wrapper->setPosition(position);
        wrapper->setSize(size);
        group->add(wrapper);
    }
    // Map (540, 560), in tile (5, 5), under the first view at the widget's pixel (208, 162).
    context.probes.push_back({20 + 208, 50 + 162, even});
    context.probes.push_back({21, 51, sf::Color::Black, 0});

    // Pixel (300, 100) of the second canvas, whose left edge is at 20 + 420 = 440: off its centre
    // (200, 150).
    const sf::Vector2i cross(440 + 300, 50 + 100);
    gallery::send(context, wheel(1, cross.x, cross.y));
    // On the third canvas, whose left edge is at 860: pressed at its pixel (300, 150), moved in
    // two steps and released 200 pixels further left and 20 lower.
    gallery::send(context, gallery::mouseButton(true, 860 + 300, 200));
    gallery::send(context, gallery::mouseMove(860 + 200, 210));
    gallery::send(context, gallery::mouseMove(860 + 100, 220));
    gallery::send(context, gallery::mouseButton(false, 860 + 100, 220));

    gallery::addCaption(context, "world map", {20, 380});
    auto worldWrapper = WorldMapNavigationCanvasWrapper::create(std::ref(world));
    worldWrapper->setPosition({20, 410});
    worldWrapper->setSize(size);
    group->add(worldWrapper);
    context.probes.push_back({21, 411, sf::Color::Black, 0});

    // The cross is captured by value, as the lambda is kept in the context beyond this function's
    // locals.
    context.drawAfterGui = [cross](sf::RenderTarget& target) {
        sf::VertexArray mark(sf::Lines);
        for (const auto& [a, b] :
             {std::pair{sf::Vector2f(-8, 0), sf::Vector2f(8, 0)}, std::pair{sf::Vector2f(0, -8), sf::Vector2f(0, 8)}}) {
            mark.append(sf::Vertex(sf::Vector2f(cross) + a, sf::Color::Red));
            mark.append(sf::Vertex(sf::Vector2f(cross) + b, sf::Color::Red));
        }
        target.draw(mark);
    };
}

} // namespace

QM_GALLERY_PAGE("navigation", buildNavigation);
