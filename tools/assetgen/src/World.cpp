/*
 * Paints the world's pictures: repeating ground textures and clouds, biome icons, owner icons and
 * a sheet of smoke puffs. worldPictures pairs each file name with a painter that runs only when
 * called. Ground and clouds go pixel by pixel through tileable, which wraps nothing itself, so
 * their colour functions have to repeat at the tile's edge. The icons are stacked shapes, where
 * later fills cover earlier ones. An unlisted name falls through to the last branch, cobbles for a
 * ground and a mountain for a biome.
 */
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include <cmath>

namespace assetgen {

namespace {

// Tileable texture: every noise octave wraps at the texture size.
Canvas tileable(int size, const std::function<Color(float, float)>& colourAt) {
    Canvas c(size, size);
    c.map([&](int x, int y, Color) { return colourAt(x + 0.5f, y + 0.5f); });
    return c;
}

float periodic(std::uint32_t seed, float x, float y, int size, int cells, int octaves) {
    // Scales the tile to a whole number of noise cells: with size 256 and 8 cells, x = 256 lands
    // on 8, where the period passed as the last argument wraps it back to 0.
    const float k = static_cast<float>(cells) / size;
    return fractalNoise(seed, x * k, y * k, octaves, cells);
}

Canvas ground(const std::string& name) {
    const int S = 256;
    if (name == "water")
        return tileable(S, [](float x, float y) {
            const float n = periodic(11, x, y, S, 8, 4);
            // Six whole waves fit the height, so top and bottom rows join; a fraction would leave
            // a seam. Cubing wave below keeps the highlight to the crests: a wave of 1 blends in
            // 0.5 of it, 0.5 only about 0.06.
            const float wave = 0.5f + 0.5f * std::sin((y / S) * 2 * kPi * 6 + n * 6);
            return mix(mix(rgb(30, 90, 170), rgb(50, 130, 210), n), rgb(140, 200, 240), wave * wave * wave * 0.5f);
        });
    if (name == "polar")
        return tileable(S, [](float x, float y) {
            const float n = periodic(12, x, y, S, 4, 4), crack = periodic(13, x, y, S, 8, 3);
            Color c = mix(rgb(220, 235, 250), rgb(250, 252, 255), n);
            // A contour line of the noise: pixels where it passes close to 0.5 form thin cracks.
            if (std::abs(crack - 0.5f) < 0.015f)
                c = rgb(140, 180, 220);
            return c;
        });
    if (name == "dirt")
        return tileable(S, [](float x, float y) {
            const float n = periodic(14, x, y, S, 16, 4), m = periodic(15, x, y, S, 4, 2);
            return mix(rgb(110, 76, 44), rgb(150, 110, 70), n * 0.7f + m * 0.3f);
        });
    if (name == "grass")
        return tileable(S, [](float x, float y) {
            const float n = periodic(16, x, y, S, 8, 4);
            Color c = mix(rgb(70, 140, 50), rgb(100, 170, 70), n);
            const int ix = static_cast<int>(x) % S, iy = static_cast<int>(y) % S;
            // iy / 3 gives three rows the same hash, so a bright blade is 1 pixel wide and 3 tall;
            // row 255 forms a group by itself at the bottom edge.
            if (hashUnit(17, ix, iy / 3) > 0.93f)
                c = rgb(140, 200, 90);
            return c;
        });
    if (name == "sand")
        return tileable(S, [](float x, float y) {
            const float n = periodic(18, x, y, S, 8, 3);
            // The phase gains 5 whole turns across the tile and 10 down it, which slants the
            // ripples and still lets all edges join.
            const float ripple = 0.5f + 0.5f * std::sin((x / S + y / S * 2) * 2 * kPi * 5 + n * 4);
            return mix(rgb(220, 196, 130), rgb(240, 220, 160), ripple * 0.7f + n * 0.3f);
        });
    // stone: cobbles from a periodic cell pattern
    return tileable(S, [](float x, float y) {
        const int cells = 8;
        const float cs = static_cast<float>(S) / cells;
        const int cx = static_cast<int>(std::floor(x / cs)), cy = static_cast<int>(std::floor(y / cs));
        float best = 1e9f, second = 1e9f;
        int bestId = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int gx = cx + dx, gy = cy + dy;
                // Maps cell -1 to 7 and 8 to 0; cells is added because % keeps the minus sign. The
                // hash takes the wrapped cell and the position the unwrapped one, so a cobble cut
                // by the edge continues on the opposite side.
                const int wx = (gx % cells + cells) % cells, wy = (gy % cells + cells) % cells;
                const float px = (gx + 0.2f + 0.6f * hashUnit(19, wx, wy)) * cs;
                const float py = (gy + 0.2f + 0.6f * hashUnit(20, wx, wy)) * cs;
                const float d = std::hypot(x - px, y - py);
                if (d < best) {
                    second = best;
                    best = d;
                    bestId = wx * 31 + wy;
                } else if (d < second) {
                    second = d;
                }
            }
        const float n = periodic(21, x, y, S, 16, 2);
        // Nearly equal distances to the two closest points mean the border between two cobbles,
        // drawn as a dark joint.
        if (second - best < 3.f)
            return rgb(80, 80, 84);
        return scaled(rgb(150, 150, 155), 0.8f + 0.2f * hashUnit(22, bestId) + 0.1f * n);
    });
}

Canvas clouds() {
    const int S = 1024;
    return tileable(S, [](float x, float y) {
        const float n = periodic(23, x, y, S, 4, 5);
        // Noise up to 0.55 is clear sky, 0.7 gives an alpha of 0.45, and the cap of 0.85 is
        // reached from about 0.83.
        const float a = std::clamp((n - 0.55f) * 3.f, 0.f, 0.85f);
        return withAlpha(rgb(255, 255, 255), a);
    });
}

Canvas biome(const std::string& name) {
    Canvas c(128, 128);
    Rng rng(std::hash<std::string>{}(name)&0xFFFF);
    // x, y is the middle of the lowest tier's base, with the trunk below it. Each tier starts 0.25
    // s higher and is narrower; the tip ends 0.95 s above y, so s 70 at y 100 reaches up to 33.5.
    auto pine = [&](float x, float y, float s, Color col) {
        c.fill(rect(x - s * 0.06f, y, s * 0.12f, s * 0.25f), rgb(100, 70, 40));
        for (int k = 0; k < 3; ++k)
            c.fill(polygon({x - s * (0.4f - k * 0.08f), y - k * s * 0.25f, x, y - s * (0.45f + k * 0.25f),
                            x + s * (0.4f - k * 0.08f), y - k * s * 0.25f}),
                   col);
    };
    auto roundTree = [&](float x, float y, float s, Color col) {
        c.fill(rect(x - s * 0.07f, y - s * 0.1f, s * 0.14f, s * 0.4f), rgb(100, 70, 40));
        c.fill(circle(x, y - s * 0.3f, s * 0.3f), radial(x - s * 0.1f, y - s * 0.4f, s * 0.4f, scaled(col, 1.3f), col));
    };
    auto palm = [&](float x, float y, float s) {
        c.fill(polyline({x, y, x + s * 0.05f, y - s * 0.3f, x, y - s * 0.6f}, s * 0.08f), rgb(130, 90, 50));
        for (int k = 0; k < 5; ++k) {
            // Angles from -pi to 0 fan five fronds over the upper half, since y grows downwards;
            // the smaller vertical factor and the added 0.08 s make them flat and drooping.
            const float a = -kPi + k * kPi / 4;
            c.fill(line(x, y - s * 0.6f, x + std::cos(a) * s * 0.35f, y - s * 0.6f + std::sin(a) * s * 0.2f + s * 0.08f,
                        s * 0.09f),
                   rgb(40, 140, 50));
        }
    };
    if (name == "ocean") {
        c.fill(circle(64, 64, 58), rgb(40, 110, 200));
        for (int i = 0; i < 3; ++i) {
            std::vector<float> xy;
            for (int k = 0; k <= 16; ++k) {
                xy.push_back(20 + k * 5.5f);
                xy.push_back(44 + i * 20 + 5 * std::sin(k * 0.9f));
            }
            c.fill(polyline(xy, 5), rgb(200, 230, 255));
        }
    } else if (name == "tundra") {
        c.fill(ellipse(64, 90, 60, 28), rgb(180, 190, 160));
        for (int i = 0; i < 6; ++i)
            c.fill(ellipse(22 + i * 17.f, 84 + (i % 2) * 10.f, 9, 6), rgb(110, 130, 90));
    } else if (name == "polar") {
        c.fill(polygon({10, 96, 30, 76, 100, 74, 120, 96, 90, 110, 30, 110}), rgb(230, 240, 255));
        // Each bar runs both ways from the centre, so three bars 60 degrees apart make a six-armed
        // snowflake.
        for (int k = 0; k < 3; ++k) {
            const float a = k * kPi / 3;
            c.fill(line(64 - 26 * std::cos(a), 40 - 26 * std::sin(a), 64 + 26 * std::cos(a), 40 + 26 * std::sin(a), 5),
                   rgb(150, 200, 250));
        }
    } else if (name == "desert") {
        c.fill(ellipse(40, 110, 50, 26), rgb(230, 200, 120));
        c.fill(ellipse(96, 114, 50, 30), rgb(215, 180, 100));
        c.fill(roundRect(74, 30, 16, 70, 8), rgb(60, 150, 70));
        c.fill(roundRect(58, 48, 12, 30, 6), rgb(60, 150, 70));
        c.fill(roundRect(94, 40, 12, 28, 6), rgb(60, 150, 70));
    } else if (name == "grassland") {
        c.fill(ellipse(64, 100, 60, 22), rgb(110, 180, 70));
        for (int i = 0; i < 14; ++i) {
            const float x = 14 + i * 7.5f;
            c.fill(line(x, 100, x + rng.uniform(-6, 6), 60 + rng.uniform(0, 20), 3), rgb(70, 150, 50));
        }
    } else if (name == "shrubland") {
        c.fill(ellipse(64, 104, 60, 18), rgb(160, 150, 90));
        for (int i = 0; i < 5; ++i)
            c.fill(circle(20 + i * 22.f, 88 - (i % 2) * 8.f, 16), rgb(100, 130, 60));
    } else if (name == "coniferus_forest") {
        for (int i = 0; i < 4; ++i)
            pine(22 + i * 28.f, 100 - (i % 2) * 10.f, 70, rgb(30, 100, 60));
    } else if (name == "temperate_forest") {
        for (int i = 0; i < 3; ++i)
            roundTree(28 + i * 36.f, 100 - (i % 2) * 12.f, 70, rgb(60, 150, 60));
    } else if (name == "rain_forest") {
        for (int i = 0; i < 5; ++i)
            palm(14 + i * 25.f, 118 - (i % 2) * 14.f, 90);
        c.fill(ellipse(64, 120, 62, 8), rgb(30, 110, 40));
    } else { // mountain
        c.fill(polygon({4, 116, 46, 30, 76, 78, 92, 50, 124, 116}), rgb(120, 110, 110));
        c.fill(polygon({34, 52, 46, 30, 58, 52, 50, 48, 44, 54}), rgb(250, 250, 255));
        c.fill(polygon({84, 64, 92, 50, 100, 64, 94, 62}), rgb(250, 250, 255));
    }
    return c;
}

// 2 returns the price tag early; 0 is a red figure with a frown, and each other value a green one
// with a smile.
Canvas ownerIcon(int which) {
    Canvas c(128, 128);
    if (which == 2) { // price tag with a coin
        c.fill(polygon({20, 20, 80, 20, 116, 60, 70, 108, 20, 60}), rgb(240, 220, 170));
        c.stroke(polygon({20, 20, 80, 20, 116, 60, 70, 108, 20, 60}), 4, rgb(150, 110, 60));
        c.fill(circle(38, 38, 7), rgb(120, 90, 50));
        drawCoin(c, 70, 64, 22);
        return c;
    }
    const Color col = which == 0 ? rgb(210, 50, 50) : rgb(60, 180, 80);
    drawPerson(c, 64, 66, 110, col);
    c.fill(circle(54, 38, 4), rgb(20, 20, 20));
    c.fill(circle(74, 38, 4), rgb(20, 20, 20));
    std::vector<float> mouth;
    for (int k = 0; k <= 8; ++k) {
        const float t = k / 8.f;
        mouth.push_back(54 + 20 * t);
        // The sine is 0 at both ends and 1 in the middle. As y grows downwards, + 5 lowers the
        // middle to 57 for a smile and - 5 lifts it to 47 for a frown.
        mouth.push_back(52 + (which == 0 ? -1.f : 1.f) * 5 * std::sin(t * kPi));
    }
    c.fill(polyline(mouth, 3), rgb(20, 20, 20));
    return c;
}

Canvas smokes() {
    Canvas c(640, 256);
    for (int i = 0; i < 10; ++i) {
        const float ox = (i % 5) * 128.f, oy = (i / 5) * 128.f;
        // A seed per cell keeps a change to one puff from shifting the others.
        Rng rng(300 + i);
        const int kind = i < 5 ? 0 : (i < 8 ? 1 : 2);
        Canvas cell(128, 128);
        const int blobs = kind == 2 ? 14 : 6 + i % 3;
        for (int k = 0; k < blobs; ++k) {
            // The largest blob, 30 off centre with r 34, just touches the cell's edge: 64 + 30 +
            // 34 = 128. Larger ranges would be cut off there.
            const float x = 64 + rng.uniform(-30, 30), y = 64 + rng.uniform(-30, 30);
            const float r = kind == 2 ? rng.uniform(3, 7) : rng.uniform(18, 34);
            const Color col = kind == 0   ? rgb(170 + i * 8, 170 + i * 8, 175 + i * 8)
                              : kind == 1 ? rgb(150 + i * 6, 110 + i * 3, 70)
                                          : rgb(255, 200 - i * 8, 60);
            cell.fill(circle(x, y, r), radial(x, y, r, withAlpha(col, kind == 2 ? 1.f : 0.45f), withAlpha(col, 0.f)));
        }
        c.draw(cell, static_cast<int>(ox), static_cast<int>(oy));
    }
    return c;
}

} // namespace

std::vector<Picture> worldPictures() {
    std::vector<Picture> out;
    for (const char* name : {"water", "polar", "dirt", "grass", "sand", "stone"})
        out.push_back({std::string("map/") + name + ".png", [n = std::string(name)] { return ground(n); }});
    out.push_back({"map/clouds.png", clouds});
    for (const char* name : {"ocean", "tundra", "polar", "desert", "grassland", "shrubland", "coniferus_forest",
                             "temperate_forest", "rain_forest", "mountain"})
        out.push_back({std::string("world_map/") + name + ".png", [n = std::string(name)] { return biome(n); }});
    out.push_back({"world_map/evil_person.png", [] { return ownerIcon(0); }});
    out.push_back({"world_map/happy_person.png", [] { return ownerIcon(1); }});
    out.push_back({"world_map/money.png", [] { return ownerIcon(2); }});
    out.push_back({"particles/smokes.png", smokes});
    return out;
}

// Ground swatch for the item sheet's ground cells.
Canvas groundSwatch(const std::string& name) {
    // Paints the full 256-pixel tile and shrinks it, so the swatch shows the whole pattern at a
    // quarter of the scale.
    return ground(name).resized(64, 64);
}

} // namespace assetgen
