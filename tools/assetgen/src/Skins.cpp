/*
 * Provides procedural material fills, an ageing effect and small icons, all drawn on a canvas. A
 * skin selects a paint that computes colour from position, and filling a shape with the bones skin
 * also scatters motifs over it. Ageing works on finished pixels, so it has to run after whatever
 * should look worn. Icons are layered from back to front, with parts placed as fractions of the
 * size they are given. Randomness comes from the seeds passed in, so equal inputs give equal
 * pictures.
 */
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

std::string skinWord(Skin skin) {
    switch (skin) {
        case Skin::Plain:
            return "";
        case Skin::Wood:
            return "wood";
        case Skin::Stone:
            return "stone";
        case Skin::Gold:
            return "gold";
        case Skin::Bones:
            return "bones";
        case Skin::Abandoned:
            return "abandoned";
    }
    return "";
}

Color hue(float h, float s, float v) {
    // Only the fraction counts, so 1.25 and -0.75 both mean 0.25.
    h = h - std::floor(h);
    // The three offsets give each channel its own phase round the colour circle, which avoids a
    // branch per sector. With h = 0, k is 5, 3, 1: the clamp yields 0, 1, 1, so red stays at v and
    // the others drop to v * (1 - s).
    const float k[3] = {std::fmod(5.f + h * 6.f, 6.f), std::fmod(3.f + h * 6.f, 6.f), std::fmod(1.f + h * 6.f, 6.f)};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = v - v * s * std::clamp(std::min(k[i], 4.f - k[i]), 0.f, 1.f);
    return {out[0], out[1], out[2], 1.f};
}

namespace {

// The paints work in canvas coordinates, so a pattern is anchored to the canvas and runs on across
// neighbouring shapes. They capture by value and can outlive this call. Only the fallback at the
// end uses base.
Paint skinPaint(Skin skin, Color base, std::uint32_t seed) {
    switch (skin) {
        case Skin::Wood:
            return [seed](float x, float y) {
                const int plank = static_cast<int>(std::floor(y / 22.f));
                const float inPlank = y - plank * 22.f;
                // Dividing x by far more than y stretches the noise into long horizontal streaks.
                // The plank number in the seed makes the grain break from one plank to the next.
                const float grain = fractalNoise(seed + plank, x / 40.f, y / 3.f, 3);
                Color c = mix(rgb(150, 98, 52), rgb(118, 74, 38), hashUnit(seed, plank) * 0.6f);
                c = mix(c, rgb(84, 50, 24), std::clamp((grain - 0.55f) * 3.f, 0.f, 0.8f));
                // The first 2 units of every 22 form the dark gap: y = 45 lies in plank 2 at
                // offset 1, so it is gap.
                if (inPlank < 2.f)
                    c = rgb(60, 36, 18);
                return c;
            };
        case Skin::Stone:
            return [seed](float x, float y) {
                const int row = static_cast<int>(std::floor(y / 26.f));
                // Odd rows shift by 17, half a block, so the upright joints do not line up between
                // rows.
                const float ox = (row % 2) * 17.f;
                const int col = static_cast<int>(std::floor((x + ox) / 34.f));
                // fmod keeps the sign of its input, so this expects coordinates of zero or more,
                // as the pixel centres passed by fill are.
                const float lx = std::fmod(x + ox, 34.f), ly = y - row * 26.f;
                const float v = 0.75f + 0.25f * hashUnit(seed, col, row) + 0.1f * valueNoise(seed, x / 6.f, y / 6.f);
                if (lx < 2.5f || ly < 2.5f)
                    return rgb(70, 70, 74);
                // Within 5 units of its nearest side a block is darkened, which gives it a
                // bevelled look.
                const float edge = std::min({lx, ly, 34.f - lx, 26.f - ly});
                return scaled(rgb(150, 150, 156), v * (edge < 5.f ? 0.85f : 1.f));
            };
        case Skin::Gold:
            return [](float x, float y) {
                const float t = 0.5f + 0.5f * std::sin((x + y) / 37.f);
                Color c = mix(rgb(184, 134, 30), rgb(250, 214, 90), t);
                // The high power narrows each crest to a thin streak. Without the max, the even
                // power would turn the troughs into streaks as well.
                const float shine = std::pow(std::max(0.f, std::sin((x - y) / 23.f)), 24.f);
                return mix(c, rgb(255, 250, 220), shine);
            };
        case Skin::Bones:
            return [seed](float x, float y) {
                const float n = fractalNoise(seed, x / 30.f, y / 30.f, 3);
                return mix(rgb(238, 228, 200), rgb(206, 192, 160), n);
            };
        // Abandoned gets the same tinted base as Plain; nothing here ages it.
        case Skin::Abandoned:
        case Skin::Plain:
            break;
    }
    return [base, seed](float x, float y) {
        // Noise from 0 to 1 varies the brightness of the base between 0.85 and 1.15.
        const float n = fractalNoise(seed, x / 50.f, y / 50.f, 3);
        return scaled(base, 0.85f + 0.3f * n);
    };
}

void boneMotifs(Canvas& c, const Shape& area, std::uint32_t seed) {
    Rng rng(seed);
    const Color bone = rgb(196, 180, 146);
    const float w = area.box.x1 - area.box.x0, h = area.box.y1 - area.box.y0;
    // One motif per 6000 square units of the box, but at least three: 300 by 200 gives ten.
    const int count = std::max(3, static_cast<int>(w * h / 6000.f));
    // Motifs go on a layer of their own, so that clipping can trim those crossing the edge without
    // touching the canvas beneath.
    Canvas layer(c.width(), c.height());
    for (int i = 0; i < count; ++i) {
        // Every motif takes four draws in a fixed order; adding or reordering draws changes all
        // later motifs for the same seed.
        const float x = area.box.x0 + rng.uniform(0.1f, 0.9f) * w, y = area.box.y0 + rng.uniform(0.1f, 0.9f) * h;
        const float a = rng.uniform(0.f, 3.14159f), len = rng.uniform(14.f, 26.f);
        const float dx = std::cos(a) * len / 2, dy = std::sin(a) * len / 2;
        layer.fill(line(x - dx, y - dy, x + dx, y + dy, 5.f), bone);
        for (float s : {-1.f, 1.f}) {
            // Each end gets two knobs, set off at right angles to the shaft by an eighth of its
            // length, 2.5 units for a length of 20.
            const float ex = x + s * dx, ey = y + s * dy;
            layer.fill(circle(ex - dy * 0.25f, ey + dx * 0.25f, 3.8f), bone);
            layer.fill(circle(ex + dy * 0.25f, ey - dx * 0.25f, 3.8f), bone);
        }
    }
    layer.clip(area);
    c.draw(layer, 0, 0);
}

} // namespace

void fillSkinned(Canvas& canvas, const Shape& shape, Skin skin, Color base, std::uint32_t seed) {
    canvas.fill(shape, skinPaint(skin, base, seed));
    if (skin == Skin::Bones)
        boneMotifs(canvas, shape, seed + 7);
}

// Fades and rusts the existing pixels, then adds cracks, then cuts a corner. Alpha is kept by the
// first step, so clear areas stay clear.
void weather(Canvas& canvas, std::uint32_t seed) {
    const int w = canvas.width(), h = canvas.height();
    canvas.map([&](int x, int y, Color c) {
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        Color d = mix(c, {grey, grey, grey, c.a}, 0.7f);
        const float rust = fractalNoise(seed, x / 24.f, y / 24.f, 4);
        // Rust begins at noise 0.6 and reaches full strength at 0.85, which leaves separate
        // patches with soft borders.
        if (rust > 0.6f)
            d = mix(d, withAlpha(rgb(140, 70, 30), c.a), std::min(1.f, (rust - 0.6f) * 4.f));
        return d;
    });
    Rng rng(seed);
    for (int i = 0; i < 4; ++i) {
        std::vector<float> xy;
        float x = rng.uniform(0.2f, 0.8f) * w, y = rng.uniform(0.2f, 0.8f) * h;
        // A random walk of six points makes five segments, each step moving at most 8% of the
        // canvas size along either axis.
        for (int k = 0; k < 6; ++k) {
            xy.push_back(x);
            xy.push_back(y);
            x += rng.uniform(-0.08f, 0.08f) * w;
            y += rng.uniform(-0.08f, 0.08f) * h;
        }
        Canvas crack(w, h);
        crack.fill(polyline(xy, 2.5f), rgb(30, 26, 22));
        // Cracks only where there is already something opaque.
        crack.map([&](int px, int py, Color c) { return withAlpha(c, c.a * canvas.at(px, py).a); });
        canvas.draw(crack, 0, 0);
    }
    // Broken corner at the top right.
    const float s = std::min(w, h) * 0.22f;
    // On a 100 by 100 canvas s is 22, so the cut runs from (78, 0) along the top to the corner and
    // down to (100, 19.8), then back along a jagged edge.
    const Shape notch = polygon({w - s, 0.f, static_cast<float>(w), 0.f, static_cast<float>(w), s * 0.9f, w - s * 0.45f,
                                 s * 0.55f, w - s * 0.7f, s * 0.3f});
    // Cutting last removes any crack that crosses the corner too.
    canvas.map([&](int x, int y, Color c) {
        if (notch.distance(x + 0.5f, y + 0.5f) < 0)
            return Color{};
        return c;
    });
}

void drawGear(Canvas& c, float cx, float cy, float r, int teeth, Color color, Color hole) {
    // The teeth are joined to the disc before filling, so one gradient spans the gear and no seams
    // show. They start at 0.7 r, inside the disc's 0.78 r, which leaves no gap at their roots.
    Shape g = circle(cx, cy, r * 0.78f);
    for (int i = 0; i < teeth; ++i) {
        const float a = i * 6.2831853f / teeth;
        const float ca = std::cos(a), sa = std::sin(a), t = r * 0.16f;
        const float px = -sa * t, py = ca * t;
        const float ix = cx + ca * r * 0.7f, iy = cy + sa * r * 0.7f, ox = cx + ca * r, oy = cy + sa * r;
        g = unite(g, polygon({ix + px, iy + py, ox + px * 0.7f, oy + py * 0.7f, ox - px * 0.7f, oy - py * 0.7f, ix - px,
                              iy - py}));
    }
    c.fill(g, linear(cx - r, cy - r, scaled(color, 1.2f), cx + r, cy + r, scaled(color, 0.75f)));
    // The hole is painted on, not cut out; a fully transparent hole colour would leave the gear
    // solid.
    c.fill(circle(cx, cy, r * 0.3f), hole);
}

void drawArrow(Canvas& c, float x0, float y0, float x1, float y1, float width, Color color) {
    // The two ends must differ, since the direction is divided by the length.
    const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // The head is capped at 45% of the length so that short arrows keep a shaft: length 20 and
    // width 8 give 9, not 17.6.
    const float ux = dx / len, uy = dy / len, head = std::min(len * 0.45f, width * 2.2f);
    const float bx = x1 - ux * head, by = y1 - uy * head;
    // The shaft runs 2 units into the head to hide the join.
    c.fill(line(x0, y0, bx + ux * 2, by + uy * 2, width), color);
    c.fill(polygon({x1, y1, bx - uy * width * 1.2f, by + ux * width * 1.2f, bx + uy * width * 1.2f,
                    by - ux * width * 1.2f}),
           color);
}

void drawTick(Canvas& c, float cx, float cy, float s, Color color, float progress) {
    const float ax = cx - s * 0.4f, ay = cy, bx = cx - s * 0.1f, by = cy + s * 0.3f, ex = cx + s * 0.45f,
                ey = cy - s * 0.35f;
    // The first half of progress draws the short stroke and the second half the long one; 0.75
    // gives p1 = 1 and p2 = 0.5.
    const float p1 = std::clamp(progress * 2.f, 0.f, 1.f), p2 = std::clamp(progress * 2.f - 1.f, 0.f, 1.f);
    // A zero-length line would still leave a round dot, so a stroke not yet begun is skipped.
    if (p1 > 0)
        c.fill(line(ax, ay, ax + (bx - ax) * p1, ay + (by - ay) * p1, s * 0.16f), color);
    if (p2 > 0)
        c.fill(line(bx, by, bx + (ex - bx) * p2, by + (ey - by) * p2, s * 0.16f), color);
}

void drawChestBox(Canvas& c, float x, float y, float w, float h, Color body, Color band) {
    c.fill(roundRect(x, y + h * 0.3f, w, h * 0.7f, w * 0.06f),
           linear(x, y, scaled(body, 1.1f), x, y + h, scaled(body, 0.7f)));
    c.fill(roundRect(x - w * 0.03f, y, w * 1.06f, h * 0.36f, w * 0.1f), scaled(body, 1.2f));
    // Drawn after body and lid, the band covers the strip where the two overlap.
    c.fill(rect(x - w * 0.03f, y + h * 0.3f, w * 1.06f, h * 0.07f), band);
    c.fill(rect(x + w * 0.44f, y + h * 0.22f, w * 0.12f, h * 0.24f), band);
    c.stroke(roundRect(x, y + h * 0.3f, w, h * 0.7f, w * 0.06f), 2.f, scaled(body, 0.45f));
}

void drawCloud(Canvas& c, float cx, float cy, float s, Color color) {
    // Joining the parts first means a translucent colour is blended once, without darker patches
    // where they overlap.
    Shape cloud =
        unite(unite(circle(cx - s * 0.25f, cy + s * 0.05f, s * 0.22f), circle(cx + s * 0.05f, cy - s * 0.1f, s * 0.3f)),
              unite(circle(cx + s * 0.3f, cy + s * 0.08f, s * 0.2f),
                    roundRect(cx - s * 0.45f, cy, s * 0.9f, s * 0.25f, s * 0.12f)));
    c.fill(cloud, linear(cx, cy - s * 0.4f, color, cx, cy + s * 0.3f, scaled(color, 0.8f)));
}

void drawCoin(Canvas& c, float cx, float cy, float r) {
    // The gradient centre sits up and to the left, and its radius of 1.4 r lets the dark end reach
    // the far rim.
    c.fill(circle(cx, cy, r), radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.4f, rgb(255, 230, 120), rgb(200, 140, 20)));
    c.stroke(circle(cx, cy, r * 0.72f), r * 0.1f, rgb(170, 110, 10));
}

void drawPadlock(Canvas& c, float cx, float cy, float s, Color body) {
    // The shackle comes first so that the body hides its lower part; a corner radius of half its
    // width makes the top a half circle.
    c.stroke(roundRect(cx - s * 0.25f, cy - s * 0.45f, s * 0.5f, s * 0.6f, s * 0.25f), s * 0.1f, rgb(150, 150, 160));
    c.fill(roundRect(cx - s * 0.38f, cy - s * 0.1f, s * 0.76f, s * 0.56f, s * 0.08f), body);
    c.fill(circle(cx, cy + s * 0.12f, s * 0.08f), rgb(30, 30, 30));
    c.fill(rect(cx - s * 0.03f, cy + s * 0.12f, s * 0.06f, s * 0.18f), rgb(30, 30, 30));
}

void drawHouse(Canvas& c, float cx, float cy, float s, Color wall, Color roof) {
    c.fill(rect(cx - s * 0.35f, cy - s * 0.05f, s * 0.7f, s * 0.5f), wall);
    // The roof's base lies slightly below the top of the wall, so drawing it second leaves no gap.
    c.fill(polygon({cx - s * 0.48f, cy, cx, cy - s * 0.45f, cx + s * 0.48f, cy}), roof);
    c.fill(rect(cx - s * 0.08f, cy + s * 0.18f, s * 0.16f, s * 0.27f), scaled(roof, 0.6f));
}

void drawPerson(Canvas& c, float cx, float cy, float s, Color color) {
    c.fill(circle(cx, cy - s * 0.22f, s * 0.18f), color);
    // The rectangle cuts the ellipse at about its widest part, leaving shoulders with a flat base
    // and a small gap below the head.
    c.fill(intersect(ellipse(cx, cy + s * 0.42f, s * 0.36f, s * 0.42f), rect(cx - s, cy + s * 0.02f, 2 * s, s * 0.44f)),
           color);
}

} // namespace assetgen
