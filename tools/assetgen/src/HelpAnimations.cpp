/*
 * Paints the looping help animations frame by frame as full canvases, with positions computed from
 * the frame number alone. Each painter starts every frame from a fresh background, so no state
 * passes from one frame to the next and drawing order decides what hides what. helpAnimations only
 * pairs output paths with the painter functions; it does not run them.
 */
#include "assetgen/Painting.hpp"

#include <cmath>

namespace assetgen {

namespace {

// Changing kFrames is not enough to alter the length: buildMode has its turning point at frame 12,
// and customization divides by 24 and by 6.
constexpr int kW = 480, kH = 270, kFrames = 24;

Canvas backdrop() {
    Canvas c(kW, kH, rgb(46, 92, 52));
    for (int x = 0; x <= kW; x += 40)
        c.fill(rect(static_cast<float>(x), 0, 1.5f, kH), rgb(70, 120, 74));
    for (int y = 0; y <= kH; y += 40)
        c.fill(rect(0, static_cast<float>(y), kW, 1.5f), rgb(70, 120, 74));
    return c;
}

void building(Canvas& c, float x, float y, Color body) {
    c.fill(roundRect(x, y, 120, 120, 10), rgb(30, 30, 36));
    c.fill(roundRect(x + 6, y + 6, 108, 108, 8), body);
    drawGear(c, x + 60, y + 60, 34, 9, rgb(210, 210, 220), rgb(50, 50, 60));
}

std::vector<Canvas> buildMode() {
    std::vector<Canvas> frames;
    for (int i = 0; i < kFrames; ++i) {
        Canvas c = backdrop();
        // The building slides in during the first half: x runs from -120, fully off the left edge,
        // through 0 at frame 6 to 120 at frame 12, where it fills the outline.
        const float t = std::min(1.f, i / 12.f);
        const float x = -120 + t * 240;
        if (i >= 12) {
            // The strip is anchored at x = 360 and grows left, from about 17 pixels at frame 12 to
            // 200 at frame 23. Its far end then lies under the building, which is why the building
            // is painted afterwards.
            const float len = (i - 11) / 12.f * 200;
            c.fill(rect(360 - len, 120, len, 40), rgb(90, 90, 98));
            for (float k = 360 - len + 10; k < 360; k += 20)
                c.fill(polyline({k, 128, k - 10, 140, k, 152}, 4), rgb(240, 200, 40));
        }
        building(c, x, 80, rgb(70, 110, 170));
        c.stroke(rect(120, 80, 120, 120), 3, i >= 12 ? rgb(120, 255, 120) : rgb(255, 255, 255, 120));
        frames.push_back(std::move(c));
    }
    return frames;
}

std::vector<Canvas> inserter() {
    std::vector<Canvas> frames;
    for (int i = 0; i < kFrames; ++i) {
        Canvas c = backdrop();
        drawChestBox(c, 40, 150, 100, 90, rgb(170, 110, 60), rgb(90, 90, 100));
        drawChestBox(c, 340, 150, 100, 90, rgb(140, 140, 150), rgb(90, 90, 100));
        // The cosine eases t from 0 to 1 at frame 12 and back, so the arm slows at both ends and
        // the loop closes smoothly. The hand swings from x = 90 to x = 390, the centres of the two
        // boxes.
        const float t = 0.5f - 0.5f * std::cos(i * 2 * 3.14159265f / kFrames);
        const float a = 3.14159265f * (1 - t); // from the left box to the right one
        const float px = 240, py = 200, hx = px + std::cos(a) * 150, hy = py - std::sin(a) * 150 + 20;
        c.fill(circle(px, py, 16), rgb(200, 200, 210));
        c.fill(line(px, py, hx, hy, 12), rgb(240, 240, 240));
        c.fill(rect(hx - 14, hy, 28, 10), rgb(90, 90, 100));
        // The item follows the hand on the way over, then stays at the right box while the arm
        // returns empty.
        if (i < kFrames / 2)
            c.fill(roundRect(hx - 12, hy + 10, 24, 24, 4), rgb(220, 70, 60));
        else
            c.fill(roundRect(378, 130, 24, 24, 4), rgb(220, 70, 60));
        frames.push_back(std::move(c));
    }
    return frames;
}

std::vector<Canvas> customization() {
    std::vector<Canvas> frames;
    const Skin skins[] = {Skin::Plain, Skin::Wood, Skin::Stone, Skin::Gold};
    for (int i = 0; i < kFrames; ++i) {
        Canvas c = backdrop();
        const Shape body = roundRect(170, 60, 140, 150, 12);
        c.fill(roundRect(164, 54, 152, 162, 14), rgb(30, 30, 36));
        // Each skin lasts six frames, while the hue makes one full turn over the 24.
        fillSkinned(c, body, skins[(i / 6) % 4], hue(i / 24.f, 0.6f, 0.8f), 5);
        c.fill(body, hue(i / 24.f, 0.9f, 1.f), 0.25f);
        drawGear(c, 240, 135, 40, 9, rgb(220, 220, 230), rgb(50, 50, 60));
        c.fill(line(360, 60 + (i % 6) * 10.f, 420, 30 + (i % 6) * 10.f, 10), rgb(130, 80, 40));
        frames.push_back(std::move(c));
    }
    return frames;
}

std::vector<Canvas> moveItems() {
    std::vector<Canvas> frames;
    for (int i = 0; i < kFrames; ++i) {
        Canvas c(kW, kH);
        c.fill(rect(0, 0, kW, kH), linear(0, 0, rgb(110, 170, 230), 0, kH, rgb(200, 230, 250)));
        c.fill(rect(0, 220, kW, 50), rgb(70, 130, 70));
        drawChestBox(c, 60, 140, 100, 90, rgb(170, 110, 60), rgb(90, 90, 100));
        drawCloud(c, 370, 70, 150, rgb(255, 255, 255));
        for (int k = 0; k < 3; ++k) {
            // The three items are a third of a cycle apart, and fmod restarts each at the box when
            // it reaches the cloud. Halfway, t = 0.5 puts an item at x = 240, y = 70.
            const float t = std::fmod(i / static_cast<float>(kFrames) + k / 3.f, 1.f);
            const float x = 110 + t * 260, y = 150 - t * 80 - std::sin(t * 3.14159f) * 40;
            c.fill(roundRect(x - 12, y - 12, 24, 24, 4), hue(k / 3.f, 0.7f, 0.9f));
        }
        frames.push_back(std::move(c));
    }
    return frames;
}

} // namespace

std::vector<Animation> helpAnimations() {
    return {{"ui/build_mode.gif", buildMode},
            {"ui/inserter.gif", inserter},
            {"ui/custo.gif", customization},
            {"ui/move_items_tuto_help.gif", moveItems}};
}

} // namespace assetgen
