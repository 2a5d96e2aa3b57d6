// Thick lines with their three tips, arrows and progress rings, drawn after the GUI.
#include "../Gallery.hpp"

#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Graphics/SFML/Line.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Builds a page of thick lines, arrows and progress rings that are drawn straight to the render
// target instead of being widgets. The page function fills one shared set of shapes and leaves a
// callback that draws them after the GUI. The callback shares ownership of the set, so the shapes
// outlive the function that made them. Probes check one line and two segments of one ring, at
// points worked out from the same layout numbers.
const sf::Color fill(250, 190, 60, 255), outline(245, 245, 245, 255);
const sf::Color ringBg(70, 70, 80, 255), ringProgress(80, 200, 255, 255), ringInside(20, 22, 28, 255);

struct Drawn {
    std::vector<Line> lines;
    std::vector<Arrow> arrows;
    std::vector<CircleProgressBar> rings;
};

// Screen y grows downwards, so positive angles turn clockwise: 0 degrees is to the right of the
// centre and 45 is below right.
sf::Vector2f onCircle(sf::Vector2f centre, float radius, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.f;
    return centre + sf::Vector2f(std::cos(a), std::sin(a)) * radius;
}

void buildDrawables(gallery::PageContext& context) {
    auto drawn = std::make_shared<Drawn>();

    // Per tip: horizontal, vertical and diagonal, without and with a 6-pixel outline (3 pixels shown).
    const Line::Tip tips[] = {Line::Tip::None, Line::Tip::Round, Line::Tip::Rect};
    const char* names[] = {"tip None", "tip Round", "tip Rect"};
    for (int k = 0; k < 3; ++k) {
        const float x0 = 40.f + 330.f * static_cast<float>(k), y0 = 40.f;
        gallery::addCaption(context, names[k], {x0, y0 - 30});
        for (int withOutline = 0; withOutline < 2; ++withOutline) {
            const float o = withOutline ? 6.f : 0.f;
            // The outlined copies stand 150 pixels to the right within the same column. For k = 1
            // the outlined horizontal line runs from x = 530 to x = 640.
            const float dx = 150.f * static_cast<float>(withOutline);
            const auto add = [&](sf::Vector2f a, sf::Vector2f b) {
                drawn->lines.emplace_back(a, b, tips[k], 12.f, fill, o, outline);
            };
            add({x0 + dx + 10, y0 + 20}, {x0 + dx + 120, y0 + 20});
            add({x0 + dx + 20, y0 + 60}, {x0 + dx + 20, y0 + 170});
            add({x0 + dx + 55, y0 + 60}, {x0 + dx + 125, y0 + 170});
        }
    }
    gallery::addCaption(context, "round, start = finish", {1030, 10});
    // A line of length zero has no direction, which makes this the edge case for the tips; it is
    // shown without and with an outline.
    drawn->lines.emplace_back(sf::Vector2f(1100, 80), sf::Vector2f(1100, 80), Line::Tip::Round, 12.f, fill);
    drawn->lines.emplace_back(sf::Vector2f(1180, 80), sf::Vector2f(1180, 80), Line::Tip::Round, 12.f, fill, 6.f,
                              outline);
    // The middle of the first horizontal line (tip None, no outline).
    context.probes.push_back({105, 60, fill});

    // Arrows towards 0, 45 and 180 degrees.
    gallery::addCaption(context, "arrows at 0, 45 and 180 degrees", {40, 240});
    const float angles[] = {0.f, 45.f, 180.f};
    for (int i = 0; i < 3; ++i) {
        // The third arrow points left, so it starts at its right end: from x = 1120 to a tip at x
        // = 1000.
        const sf::Vector2f start(i == 2 ? 460.f + 330.f * 2 : 100.f + 330.f * static_cast<float>(i), 320.f);
        drawn->arrows.emplace_back(start, onCircle(start, 120.f, angles[i]), 30, 30.f, 6.f, fill, 4.f, outline);
    }

    // Rings of 4, 20 and 50 segments at five progresses.
    gallery::addCaption(context, "rings of 4, 20 and 50 segments at 0, 0.25, 0.3, 0.5 and 1", {40, 440});
    const unsigned int segments[] = {4, 20, 50};
    const float progress[] = {0.f, 0.25f, 0.3f, 0.5f, 1.f};
    for (int s = 0; s < 3; ++s)
        for (int p = 0; p < 5; ++p) {
            // Each row moves 70 pixels right and 75 down, so the larger rings of neighbouring rows
            // do not cover each other.
            const sf::Vector2f centre(100.f + 230.f * static_cast<float>(p) + 70.f * static_cast<float>(s),
                                      530.f + 75.f * static_cast<float>(s));
            CircleProgressBar ring(centre, 22.f, 34.f, ringBg, ringProgress, ringInside, segments[s]);
            ring.setProgress(progress[p]);
            drawn->rings.push_back(ring);
        }
    // 20 segments at 0.5 (s = 1, p = 3): segment 0 filled, the last one not.
    const sf::Vector2f centre(100.f + 230.f * 3 + 70.f, 605.f);
    // A segment spans 18 degrees, so 9 and 351 are the middles of the first and last one. Radius
    // 28 lies halfway between 22 and 34, away from both edges of the band.
    const sf::Vector2f first = onCircle(centre, 28.f, 9.f), last = onCircle(centre, 28.f, 351.f);
    context.probes.push_back({static_cast<int>(first.x), static_cast<int>(first.y), ringProgress});
    context.probes.push_back({static_cast<int>(last.x), static_cast<int>(last.y), ringBg});

    context.drawAfterGui = [drawn](sf::RenderTarget& target) {
        for (const Line& l : drawn->lines)
            l.draw(target);
        for (const Arrow& a : drawn->arrows)
            a.draw(target);
        for (const CircleProgressBar& r : drawn->rings)
            r.draw(target);
    };
}

} // namespace

QM_GALLERY_PAGE("drawables", buildDrawables);
