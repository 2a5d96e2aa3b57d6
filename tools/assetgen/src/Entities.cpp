/*
 * Builds the list of entity pictures: natural resources, buildings with their skins, chests and
 * belts. entityPictures only pairs each path with a paint function; the drawing happens when a
 * caller runs that function. Each paint works on its own canvas, and those that need randomness
 * seed their own generator, so they can run in any order. Buildings come from one constant table,
 * which the paint functions refer to: building lays body, emblem and ports over each other and
 * finally cuts the result to the footprint.
 */
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Side of one footprint tile in pixels. It is a float for the distance calculations and is cast to
// int for canvas sizes and tile lookups.
constexpr float kTile = 96.f;

// Draws count shaded lumps at random places, either angular polygons or flattened ellipses. minR
// and maxR are fractions of the shorter canvas side: 0.16 to 0.3 on a 128 px canvas gives radii
// from about 20 to 38 px. The generator belongs to the caller and moves on, so adding or removing
// a draw here changes everything painted from it afterwards.
void lumps(Canvas& c, Rng& rng, int count, Color base, Color light, bool angular, float minR, float maxR) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    for (int i = 0; i < count; ++i) {
        const float r = rng.uniform(minR, maxR) * std::min(w, h);
        // The ranges keep a lump 2 px away from the border and leave an extra tenth of the height
        // free at the top. They hold only while the diameter fits: with r = 38.4 and a side of
        // 128, cy runs from 53.2 to 87.6.
        const float cx = rng.uniform(r + 2, w - r - 2), cy = rng.uniform(r + 2 + h * 0.1f, h - r - 2);
        Shape s = circle(cx, cy, r);
        if (angular) {
            std::vector<float> xy;
            const int n = rng.integer(5, 8);
            const float turn = rng.uniform(0, 6.28f);
            // The corners are evenly spaced in angle but pulled in to between 70 and 100 percent
            // of r, so the polygon stays inside the circle that was placed above and the margins
            // still hold.
            for (int k = 0; k < n; ++k) {
                const float a = turn + k * 6.2831853f / n, rr = r * rng.uniform(0.7f, 1.f);
                xy.push_back(cx + std::cos(a) * rr);
                xy.push_back(cy + std::sin(a) * rr * 0.85f);
            }
            s = polygon(xy);
        } else {
            s = ellipse(cx, cy, r, r * rng.uniform(0.7f, 0.95f));
        }
        const Color tone = scaled(base, rng.uniform(0.85f, 1.1f));
        // The highlight sits up and to the left. The far edge of the lump is about 1.53 r from
        // that point, so a gradient radius of 1.6 r lets the dark tone arrive almost exactly at
        // the lower right rim.
        c.fill(s, radial(cx - r * 0.35f, cy - r * 0.4f, r * 1.6f, mix(tone, light, 0.55f), scaled(tone, 0.6f)));
        c.stroke(s, std::max(1.5f, r * 0.06f), scaled(tone, 0.4f));
    }
}

Canvas bush(int variant) {
    Canvas c(256, 256);
    Rng rng(1000 + variant);
    // Even variants are trees with a tall trunk and a high crown, odd ones are low, wide bushes.
    const bool tree = variant % 2 == 0;
    const float trunkH = tree ? 110.f : 50.f;
    c.fill(polygon({118, 250, 138, 250, 134, 250 - trunkH, 122, 250 - trunkH}), rgb(110, 70, 36));
    const float cy = tree ? 100.f : 160.f, spread = tree ? 80.f : 95.f;
    const int discs = 7 + variant;
    for (int i = 0; i < discs; ++i) {
        const float r = rng.uniform(30, 52) * (tree ? 1.f : 0.85f);
        // The factors keep the crown on the canvas: a tree disc reaches at most 80 * 0.75 + 52 =
        // 112 px from the centre column, and a bush disc about 115, with 128 available on either
        // side.
        const float x = 128 + rng.uniform(-spread, spread) * 0.75f, y = cy + rng.uniform(-spread, spread) * 0.45f;
        const Color g = mix(rgb(40, 120, 40), rgb(90, 170, 60), rng.uniform());
        c.fill(circle(x, y, r), radial(x - r * 0.3f, y - r * 0.4f, r * 1.5f, scaled(g, 1.25f), scaled(g, 0.7f)));
    }
    if (variant >= 3) // berries or fruit on some variants
        for (int i = 0; i < 6; ++i)
            c.fill(circle(128 + rng.uniform(-60, 60), cy + rng.uniform(-30, 40), 5),
                   variant == 3 ? rgb(200, 40, 50) : rgb(240, 200, 60));
    return c;
}

Canvas rock(int variant) {
    Canvas c(128, 128);
    Rng rng(2000 + variant);
    // Variants 0 to 4 get 2, 3, 4, 2 and 3 lumps.
    lumps(c, rng, 2 + variant % 3, rgb(128, 128, 132), rgb(220, 220, 225), true, 0.16f, 0.3f);
    return c;
}

// Paints lumps in the base colour and then scatters specks over them. w and h may differ, and the
// seed alone decides the arrangement for a given size, count and shape.
Canvas ore(int w, int h, std::uint64_t seed, Color base, Color speck, bool angular, int count) {
    Canvas c(w, h);
    Rng rng(seed);
    lumps(c, rng, count, base, rgb(230, 230, 230), angular, 0.12f, 0.24f);
    for (int i = 0; i < count * 6; ++i) {
        // Staying between 15 and 85 percent of the canvas also keeps the at call below in range,
        // since it does not check its coordinates.
        const float x = rng.uniform(0.15f, 0.85f) * w, y = rng.uniform(0.25f, 0.85f) * h;
        // Only spots on an almost opaque lump receive a speck, so none floats in the transparent
        // gaps. count * 6 is therefore the number of attempts, not of specks. The radius grows
        // with the picture: 2 to 5 px at a width of 200, 3 to 7.5 px at 300.
        if (c.at(static_cast<int>(x), static_cast<int>(y)).a > 0.9f)
            c.fill(circle(x, y, rng.uniform(2.f, 5.f) * w / 200.f), speck);
    }
    return c;
}

Canvas diamond(int w, int h, int variant) {
    Canvas c(w, h);
    Rng rng(3000 + variant);
    // Odd variants show two smaller gems side by side, even ones a single large gem.
    const int gems = 1 + variant % 2;
    for (int g = 0; g < gems; ++g) {
        const float gw = w * (gems == 1 ? 0.8f : 0.5f), gh = h * (gems == 1 ? 0.85f : 0.6f);
        // A single gem is centred; of a pair, one stands at each side and the second 4 px higher.
        // On a 75 px wide picture each of the two is 37.5 px wide, at x = 2 and x = 35.5, so they
        // overlap by 4 px and the second lies in front.
        const float x = gems == 1 ? (w - gw) / 2 : (g == 0 ? 2.f : w - gw - 2.f), y = h - gh - 2 - g * 4.f;
        // Height of the widest line of the gem, 30 percent down from its flat top. The facet lines
        // below run from the top edge to the lower tip.
        const float top = y + gh * 0.3f;
        const Shape gem = polygon({x + gw * 0.2f, y, x + gw * 0.8f, y, x + gw, top, x + gw * 0.5f, y + gh, x, top});
        c.fill(gem, linear(x, y, rgb(200, 255, 255), x + gw, y + gh, rgb(20, 150, 190)));
        for (float fx : {0.2f, 0.5f, 0.8f})
            c.fill(line(x + gw * fx, y, x + gw * 0.5f, y + gh, 1.2f), rgb(240, 255, 255, 160));
        c.fill(line(x, top, x + gw, top, 1.2f), rgb(240, 255, 255, 180));
        c.stroke(gem, 1.5f, rgb(10, 90, 120));
    }
    return c;
}

Canvas clay(int w, int h, int variant) {
    Canvas c(w, h);
    Rng rng(4000 + variant);
    for (int i = 0; i < 3 + variant; ++i) {
        const float rx = rng.uniform(0.2f, 0.35f) * w, ry = rng.uniform(0.15f, 0.25f) * h;
        const float cx = rng.uniform(rx, w - rx), cy = rng.uniform(h * 0.45f, h - ry - 2);
        // The rectangle cuts each ellipse off at 60 percent of its lower half, which gives the
        // mound a flat base to stand on.
        const Shape s = intersect(ellipse(cx, cy, rx, ry), rect(0, 0, static_cast<float>(w), cy + ry * 0.6f));
        c.fill(s, linear(cx, cy - ry, rgb(226, 170, 90), cx, cy + ry, rgb(160, 100, 40)));
        c.stroke(s, 2.f, rgb(120, 76, 30));
    }
    return c;
}

Canvas petrol(int variant) {
    Canvas c(200, 150);
    Rng rng(5000 + variant);
    Shape pool = ellipse(100, 80, 80 + rng.uniform(-10, 10), 50 + rng.uniform(-8, 8));
    // Merging the ellipses into one shape before painting makes the outline drawn at the end
    // follow the outer edge of the whole pool instead of crossing it.
    for (int i = 0; i < 3; ++i)
        pool =
            unite(pool, ellipse(rng.uniform(40, 160), rng.uniform(50, 110), rng.uniform(20, 35), rng.uniform(14, 24)));
    c.fill(pool, rgb(18, 16, 22));
    const float sx = rng.uniform(70, 130), sy = rng.uniform(60, 95);
    // The coloured sheen gets a canvas of its own and reuses the pool shape, so it ends at the
    // same edge as the dark liquid.
    Canvas sheen(200, 150);
    sheen.fill(pool, [&](float x, float y) {
        // Stretching y by 1.4 turns the colour rings into flat ellipses. The alpha of 0.55 fades
        // to zero at d = 49.5, that is about 50 px sideways and 35 px up or down from the centre
        // of the sheen.
        const float d = std::hypot(x - sx, (y - sy) * 1.4f);
        return withAlpha(hue(d / 40.f + variant * 0.13f, 0.8f, 0.9f), std::max(0.f, 0.55f - d / 90.f));
    });
    c.draw(sheen, 0, 0);
    c.stroke(pool, 2.f, rgb(50, 40, 30));
    return c;
}

Canvas uranium(int variant) {
    Canvas c(160, 160);
    Rng rng(6000 + variant);
    // The glow goes down first so the crystals stand in front of it; its alpha drops to zero at
    // the rim and leaves no visible edge.
    c.fill(circle(80, 100, 70), radial(80, 100, 70, rgb(120, 255, 90, 120), rgb(120, 255, 90, 0)));
    const int n = 3 + variant;
    for (int i = 0; i < n; ++i) {
        // These ranges keep a crystal inside the 160 px picture: with the widest crystal and the
        // strongest lean, x stays between 35 - 20 - 14 = 1 and 125 + 20 + 14 = 159, and the
        // highest tip lies at 130 - 90 - 20 = 20.
        const float x = rng.uniform(35, 125), w = rng.uniform(12, 20), hgt = rng.uniform(45, 90);
        const float lean = rng.uniform(-14, 14), base = rng.uniform(130, 150);
        // A leaning column with a pointed top: two base corners, the right shoulder, the tip w
        // above the shoulders, then the left shoulder.
        const Shape crystal = polygon(
            {x - w, base, x + w, base, x + w + lean, base - hgt, x + lean, base - hgt - w, x - w + lean, base - hgt});
        c.fill(crystal, linear(x - w, base, rgb(40, 160, 40), x + w, base - hgt, rgb(190, 255, 150)));
        c.fill(line(x + lean * 0.5f, base - 4, x + lean, base - hgt - w + 4, 2.f), rgb(230, 255, 210, 200));
        c.stroke(crystal, 1.5f, rgb(20, 90, 20));
    }
    return c;
}

// The tiles a building covers, as text rows. There must be at least one row, and the rows must be
// equally long, because the width is taken from the first row and has indexes the others with it.
struct Footprint {
    std::vector<std::string> rows; // '#' for a footprint tile, y from the top (north)
    int width() const { return static_cast<int>(rows[0].size()); }
    int height() const { return static_cast<int>(rows.size()); }
    // Positions outside the grid count as not covered, so callers may ask about neighbours beyond
    // the border.
    bool has(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height() && rows[y][x] == '#'; }
};

// Exact signed distance to the footprint's tiles, so insets and outlines have no seams.
Shape footprintShape(const Footprint& f, float inset) {
    const float W = f.width() * kTile, H = f.height() * kTile;
    // Distance from a point to a whole tile, zero when the point lies in it or on its border. In
    // each axis at most one of the two differences is positive.
    auto rectDistance = [](float x, float y, int tx, int ty) {
        const float dx = std::max({tx * kTile - x, 0.f, x - (tx + 1) * kTile});
        const float dy = std::max({ty * kTile - y, 0.f, y - (ty + 1) * kTile});
        return std::sqrt(dx * dx + dy * dy);
    };
    // The footprint is captured by value because the returned shape can outlive the reference
    // passed in.
    return {[f, W, H, inset, rectDistance](float x, float y) {
                const int tx = static_cast<int>(std::floor(x / kTile)), ty = static_cast<int>(std::floor(y / kTile));
                const bool inside = f.has(tx, ty);
                // Inside the footprint, the canvas border counts as an edge too; no uncovered tile
                // lies beyond it that the loop could measure to. Outside, the search starts from a
                // huge value.
                float d = inside ? std::min({x, y, W - x, H - y}) : 1e30f;
                // Looks only at tiles of the other kind: from a covered tile the nearest gap, from
                // a gap the nearest covered tile.
                for (int j = 0; j < f.height(); ++j)
                    for (int i = 0; i < f.width(); ++i)
                        if (f.has(i, j) != inside)
                            d = std::min(d, rectDistance(x, y, i, j));
                // Adding the inset shrinks the shape. With an inset of 7, a point 10 px inside
                // gets -10 + 7 = -3 and remains inside, while one 5 px inside gets 2 and falls
                // out.
                return (inside ? -d : d) + inset;
            },
            {0, 0, W, H}};
}

void clipToTiles(Canvas& c, const Footprint& f) {
    // Emblems are placed by the footprint's bounding box and can spill over tiles the building
    // does not cover; those pixels become fully transparent here.
    c.map([&](int x, int y, Color col) {
        return f.has(x / static_cast<int>(kTile), y / static_cast<int>(kTile)) ? col : Color{};
    });
}

// Middle footprint tile of a row, nearest the centre column.
int middleTile(const Footprint& f, int y) {
    int best = -1;
    // Compares doubled distances from the tile centre to the middle of the row, which keeps the
    // sum in integers. In a full row of 6, tiles 2 and 3 both score 1, and the strict comparison
    // keeps 2. A row without tiles returns -1.
    for (int x = 0; x < f.width(); ++x)
        if (f.has(x, y) && (best < 0 || std::abs(2 * x + 1 - f.width()) < std::abs(2 * best + 1 - f.width())))
            best = x;
    return best;
}

// Input port on the south edge, output port on the north edge, and a direction arrow.
void drawPorts(Canvas& c, const Footprint& f) {
    // Each port is centred on its own row, so the two need not line up: the ranch has its input in
    // tile 4 of the last row and its output in tile 3 of the first. Both rows need a covered tile,
    // as -1 would place the port off the canvas.
    const int south = middleTile(f, f.height() - 1), north = middleTile(f, 0);
    const float sy = (f.height() - 1) * kTile;
    const float sx = south * kTile;
    c.fill(roundRect(sx + 14, sy + 46, 68, 44, 8), rgb(40, 90, 170));
    // y grows downwards, so both arrows run from a larger to a smaller y and point north, into the
    // building here and out of it at the other port.
    drawArrow(c, sx + 48, sy + 86, sx + 48, sy + 52, 10, rgb(200, 230, 255));
    const float nx = north * kTile;
    c.fill(roundRect(nx + 14, 6, 68, 44, 8), rgb(220, 120, 30));
    drawArrow(c, nx + 48, 46, nx + 48, 10, 10, rgb(255, 240, 200));
}

// Where an emblem goes, in pixels; size is half of the shorter side of the footprint's bounding
// box.
struct Centre {
    float x, y, size;
};

// Averages the centres of the covered tiles, so the emblem shifts towards the bulk of an uneven
// footprint. For parts_ass the 49 tiles give x of about 312 px, where the middle of the box would
// be 288. The footprint needs at least one covered tile because the sums are divided by n.
Centre centreOf(const Footprint& f) {
    float sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.has(x, y)) {
                sx += x + 0.5f;
                sy += y + 0.5f;
                ++n;
            }
    return {sx / n * kTile, sy / n * kTile, std::min(f.width(), f.height()) * kTile * 0.5f};
}

// Chooses the branch in drawEmblem. That switch has no default, so a new value needs its own case
// there, or the building is left without an emblem.
enum class Kind {
    VehAss,
    BuildingAss,
    PartsAss,
    Painter,
    Farm,
    Ranch,
    Orchard,
    Aquarium,
    Furnace,
    Quality,
    Warehouse,
    MineralDrill,
    VegetalDrill,
    TerrainDrill,
    WaterPump,
    PetrolPump
};

// s is the length of the body and the unit for every other part. The wheels come last so they
// cover the lower edge of the body, and they reach down to cy + 0.37 s.
void drawCar(Canvas& c, float cx, float cy, float s, Color color) {
    c.fill(roundRect(cx - s * 0.5f, cy - s * 0.05f, s, s * 0.3f, s * 0.08f), color);
    c.fill(roundRect(cx - s * 0.28f, cy - s * 0.28f, s * 0.56f, s * 0.3f, s * 0.1f), scaled(color, 0.85f));
    c.fill(rect(cx - s * 0.2f, cy - s * 0.22f, s * 0.17f, s * 0.15f), rgb(180, 220, 250));
    c.fill(rect(cx + s * 0.03f, cy - s * 0.22f, s * 0.17f, s * 0.15f), rgb(180, 220, 250));
    for (float wx : {-0.3f, 0.3f})
        c.fill(circle(cx + wx * s, cy + s * 0.25f, s * 0.12f), rgb(30, 30, 30));
}

// Draws the picture that tells building kinds apart, on top of the filled body. Some kinds scale
// with the centre and size of the footprint, others spread over the full width W and height H; the
// latter can cross uncovered tiles and rely on building to clip them. The seed matters only to
// Farm and Orchard.
void drawEmblem(Canvas& c, Kind kind, const Footprint& f, std::uint32_t seed) {
    const Centre m = centreOf(f);
    const float s = m.size;
    const float W = f.width() * kTile, H = f.height() * kTile;
    Rng rng(seed);
    switch (kind) {
        // The three assemblers share the gears and the pale panel; only what is shown on the panel
        // differs.
        case Kind::VehAss:
        case Kind::BuildingAss:
        case Kind::PartsAss: {
            drawGear(c, m.x - s * 0.35f, m.y - s * 0.3f, s * 0.32f, 10, rgb(190, 190, 200), rgb(60, 60, 70));
            drawGear(c, m.x + s * 0.3f, m.y - s * 0.38f, s * 0.22f, 8, rgb(170, 170, 180), rgb(60, 60, 70));
            c.fill(roundRect(m.x - s * 0.5f, m.y + s * 0.08f, s, s * 0.6f, s * 0.1f), rgb(240, 240, 235, 230));
            if (kind == Kind::VehAss)
                drawCar(c, m.x, m.y + s * 0.38f, s * 0.8f, rgb(200, 50, 50));
            else if (kind == Kind::BuildingAss) {
                // Odd rows have one brick fewer and are shifted by 0.14 s, half of the 0.28 s
                // step, which gives the usual staggered bond.
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3 - (r % 2); ++k)
                        c.fill(roundRect(m.x - s * 0.4f + k * s * 0.28f + (r % 2) * s * 0.14f,
                                         m.y + s * 0.14f + r * s * 0.17f, s * 0.25f, s * 0.14f, 2),
                               rgb(180, 70, 40));
            } else
                drawGear(c, m.x, m.y + s * 0.38f, s * 0.25f, 12, rgb(40, 140, 160), rgb(240, 240, 235));
            break;
        }
        case Kind::Painter:
            for (int i = 0; i < 5; ++i)
                c.fill(roundRect(m.x - s * 0.7f + i * s * 0.28f, m.y - s * 0.6f, s * 0.22f, s * 1.2f, s * 0.05f),
                       hue(i / 5.f, 0.8f, 0.95f));
            break;
        case Kind::Farm:
            // Each plant's colour is hashed from its position and the seed, so it does not depend
            // on the order in which the plants are drawn.
            for (float y = 30; y < H - 20; y += 40)
                for (float x = 30; x < W - 20; x += 22)
                    c.fill(ellipse(x, y, 6, 12),
                           mix(rgb(200, 180, 60), rgb(80, 160, 50), hashUnit(seed, (int)x, (int)y)));
            break;
        case Kind::Ranch: {
            for (float x = 20; x < W - 10; x += 40) {
                c.fill(rect(x, 20, 8, 40), rgb(120, 80, 40));
                c.fill(rect(x, H * 0.55f, 8, 40), rgb(120, 80, 40));
            }
            c.fill(rect(10, 30, W - 20, 6), rgb(150, 100, 50));
            c.fill(rect(10, H * 0.55f + 12, W - 20, 6), rgb(150, 100, 50));
            drawHouse(c, m.x, m.y - s * 0.05f, s * 0.9f, rgb(180, 40, 40), rgb(90, 50, 40));
            for (int i = 0; i < 3; ++i)
                c.fill(ellipse(W * 0.2f + i * W * 0.25f, H * 0.75f, 22, 13),
                       i % 2 ? rgb(250, 250, 250) : rgb(90, 60, 40));
            break;
        }
        case Kind::Orchard:
            // i counts through a 3 x 3 grid, column i % 3 and row i / 3. Neighbouring trees
            // alternate in parity, so the fruit colours form a checkerboard.
            for (int i = 0; i < 9; ++i) {
                const float x = m.x + ((i % 3) - 1) * s * 0.6f, y = m.y + ((i / 3) - 1) * s * 0.6f;
                c.fill(rect(x - 5, y, 10, 30), rgb(100, 66, 34));
                c.fill(circle(x, y - 6, 30), radial(x - 10, y - 16, 40, rgb(110, 190, 70), rgb(40, 110, 40)));
                for (int k = 0; k < 4; ++k)
                    c.fill(circle(x + rng.uniform(-18, 18), y - 6 + rng.uniform(-18, 18), 5),
                           i % 2 ? rgb(230, 140, 20) : rgb(210, 30, 40));
            }
            break;
        case Kind::Aquarium:
            for (int i = 0; i < 3; ++i) {
                // Three tanks share the width minus 40 px at either side, with 20 px between them.
                // At 8 x 5 tiles they span y from 60 to 390, clear of the output port, which ends
                // at 50, and of the input port, which starts at 430.
                const float x = 40 + i * (W - 80) / 3.f, w = (W - 80) / 3.f - 20;
                c.fill(roundRect(x, 60, w, H - 150, 12),
                       linear(x, 60, rgb(120, 200, 250), x, H - 90, rgb(20, 80, 160)));
                c.stroke(roundRect(x, 60, w, H - 150, 12), 5, rgb(200, 230, 250));
                c.fill(ellipse(x + w * 0.5f, H * 0.45f, 20, 10), rgb(250, 150, 40));
                c.fill(polygon({x + w * 0.5f + 18, H * 0.45f, x + w * 0.5f + 32, H * 0.45f - 10, x + w * 0.5f + 32,
                                H * 0.45f + 10}),
                       rgb(250, 150, 40));
            }
            break;
        case Kind::Furnace: {
            // Four courses of 24 px fill a tile, every second one shifted by half a 32 px brick.
            // The bricks stick out up to 8 px at the sides of a tile, and over uncovered tiles the
            // final clip removes that.
            for (int y = 0; y < f.height(); ++y)
                for (int x = 0; x < f.width(); ++x)
                    if (f.has(x, y))
                        for (int r = 0; r < 4; ++r)
                            for (int k = 0; k < 3; ++k)
                                c.stroke(rect(x * kTile + k * 32 + (r % 2) * 16 - 8, y * kTile + r * 24, 32, 24), 2,
                                         rgb(90, 40, 30));
            // These positions belong to the 4 x 8 furnace footprint: x = 192 is the middle of its
            // full rows at the bottom, and the fire opening, from y of about 535 to 675, ends
            // above the input port at 718. A different footprint needs new numbers.
            const float cx = 2 * kTile, cy = 6.3f * kTile;
            c.fill(roundRect(cx - 110, cy - 70, 220, 140, 60), rgb(30, 20, 20));
            c.fill(ellipse(cx, cy + 20, 80, 45), radial(cx, cy + 30, 80, rgb(255, 240, 120), rgb(240, 80, 20)));
            c.fill(polygon({cx - 50, cy + 30, cx - 20, cy - 40, cx, cy + 10, cx + 25, cy - 50, cx + 50, cy + 30}),
                   rgb(255, 180, 40));
            break;
        }
        case Kind::Quality:
            c.fill(regularStar(m.x, m.y, s * 0.7f, s * 0.3f, 5),
                   radial(m.x, m.y, s * 0.7f, rgb(255, 250, 200), rgb(240, 180, 20)));
            c.stroke(regularStar(m.x, m.y, s * 0.7f, s * 0.3f, 5), 4, rgb(140, 90, 10));
            break;
        case Kind::Warehouse:
            c.fill(polygon({10, H * 0.35f, W / 2, 10, W - 10, H * 0.35f}), rgb(140, 40, 40));
            // Two rows of three crates below the roof. On the 480 px canvas they run from x = 50
            // to 420, and y starts at about 202, where the roof has already ended at 168.
            for (int i = 0; i < 6; ++i) {
                const float x = 50 + (i % 3) * 130.f, y = H * 0.42f + (i / 3) * 120.f;
                c.fill(rect(x, y, 110, 100), rgb(190, 140, 80));
                c.stroke(rect(x, y, 110, 100), 4, rgb(110, 70, 30));
                c.fill(line(x, y, x + 110, y + 100, 4), rgb(110, 70, 30));
            }
            break;
        case Kind::MineralDrill:
        case Kind::VegetalDrill:
        case Kind::TerrainDrill: {
            const Color head = kind == Kind::MineralDrill   ? rgb(150, 150, 160)
                               : kind == Kind::VegetalDrill ? rgb(60, 160, 60)
                                                            : rgb(150, 100, 50);
            c.fill(circle(m.x, m.y, s * 0.75f), rgb(60, 60, 66));
            c.fill(polygon({m.x - s * 0.35f, m.y - s * 0.5f, m.x + s * 0.35f, m.y - s * 0.5f, m.x, m.y + s * 0.6f}),
                   linear(m.x - s * 0.35f, m.y, scaled(head, 1.3f), m.x + s * 0.35f, m.y, scaled(head, 0.6f)));
            // Four slanted grooves going down the bit. Each is shorter than the one above, from
            // 0.3 s to 0.09 s on either side of the centre, to follow the taper.
            for (int i = 0; i < 4; ++i)
                c.fill(line(m.x - s * (0.3f - i * 0.07f), m.y - s * (0.4f - i * 0.25f), m.x + s * (0.3f - i * 0.07f),
                            m.y - s * (0.3f - i * 0.25f), 5),
                       scaled(head, 0.5f));
            // Two of the drills get an extra tool beside the bit: a toothed disc at the lower
            // right, or a scoop with a handle at the lower left. MineralDrill shows the bit alone.
            if (kind == Kind::VegetalDrill) {
                const float sx = m.x + s * 0.6f, sy = m.y + s * 0.45f;
                c.fill(regularStar(sx, sy, s * 0.3f, s * 0.22f, 14), rgb(210, 210, 220));
                c.fill(circle(sx, sy, s * 0.08f), rgb(60, 60, 60));
            } else if (kind == Kind::TerrainDrill) {
                const float sx = m.x - s * 0.55f, sy = m.y + s * 0.5f;
                c.fill(intersect(circle(sx, sy, s * 0.3f), rect(sx - s, sy, 2 * s, s)), rgb(190, 140, 70));
                c.fill(line(sx, sy, sx + s * 0.3f, sy - s * 0.5f, 8), rgb(100, 70, 40));
            }
            break;
        }
        case Kind::WaterPump:
        case Kind::PetrolPump: {
            const bool water = kind == Kind::WaterPump;
            const Color liquid = water ? rgb(40, 120, 220) : rgb(20, 20, 24);
            // The water tank stands at a fixed share of the canvas, right of the middle, which
            // leaves room for a long pipe; the other tank sits on the footprint's centre.
            const float tx = water ? W * 0.62f : m.x, ty = water ? H * 0.5f : m.y;
            const float r = water ? H * 0.32f : s * 0.5f;
            // The pipe is painted before the tank, which hides its right end. On petrol_pump it
            // lies at y of about 314, in a row whose first tile is not covered, so the clip trims
            // its left part back to x = 96.
            c.fill(line(30, ty, tx, ty, 26), rgb(120, 124, 130));
            c.fill(line(30, ty, tx, ty, 12), scaled(liquid, 1.2f));
            c.fill(circle(tx, ty, r), linear(tx - r, ty, rgb(200, 200, 210), tx + r, ty, rgb(110, 110, 120)));
            c.fill(circle(tx, ty, r * 0.75f), radial(tx - r * 0.2f, ty - r * 0.2f, r, scaled(liquid, 1.5f), liquid));
            c.fill(ellipse(tx - r * 0.25f, ty - r * 0.3f, r * 0.2f, r * 0.1f), rgb(255, 255, 255, 120));
            break;
        }
    }
}

// One building type. word becomes the file name, kind selects the emblem, and the canvas size
// follows from the footprint.
struct BuildingDesign {
    std::string word;
    Kind kind;
    Footprint footprint;
    // True when the picture shows an input and an output port.
    bool oriented;
    Color base;
    // Extra looks besides the plain one, which is listed for each building; an empty list yields a
    // single picture.
    std::vector<Skin> skins;
};

// The table is static, so references to its entries remain valid until the program ends, and the
// paint functions in entityPictures depend on that. In an entry, the braces around the rows
// initialise Footprint, whose only data member is that vector. The order of the entries is the
// order of the resulting pictures.
const std::vector<BuildingDesign>& buildings() {
    const std::vector<std::string> full66(6, "######");
    const std::vector<std::string> cross66 = {".####.", "######", "######", "######", "######", ".####."};
    static const std::vector<BuildingDesign> designs = {
        {"veh_ass",
         Kind::VehAss,
         {cross66},
         false,
         rgb(70, 110, 170),
         {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Bones, Skin::Abandoned}},
        {"building_ass",
         Kind::BuildingAss,
         {std::vector<std::string>(6, "#####")},
         true,
         rgb(200, 120, 50),
         {Skin::Wood, Skin::Stone, Skin::Abandoned}},
        {"parts_ass",
         Kind::PartsAss,
         {{".#####", ".#####", ".#####", "######", "######", "######", "######", ".#####", ".#####"}},
         true,
         rgb(50, 150, 140),
         {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Abandoned}},
        {"painter",
         Kind::Painter,
         {{"####.", "#####", "#####", "#####", "#####", "#####"}},
         true,
         rgb(130, 80, 160),
         {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Abandoned}},
        {"farm", Kind::Farm, {full66}, false, rgb(130, 90, 50), {}},
        {"ranch",
         Kind::Ranch,
         {{".######.", "########", "########", "########", "########", "########", "...#####", "....###."}},
         true,
         rgb(90, 150, 60),
         {}},
        {"orchard", Kind::Orchard, {cross66}, false, rgb(120, 170, 80), {}},
        {"aquarium", Kind::Aquarium, {std::vector<std::string>(5, "########")}, true, rgb(90, 110, 130), {}},
        {"furnace",
         Kind::Furnace,
         {{"..##", "...#", "...#", "..##", "###.", "####", "####", "####"}},
         true,
         rgb(170, 70, 50),
         {}},
        {"quality_improver",
         Kind::Quality,
         {{"...#####.", "##.######", "#########", "#########", "###.#####", ".....####"}},
         true,
         rgb(110, 70, 150),
         {}},
        {"warehouse", Kind::Warehouse, {std::vector<std::string>(5, "#####")}, false, rgb(170, 150, 110), {}},
        {"mineral_drill", Kind::MineralDrill, {std::vector<std::string>(7, "#######")}, false, rgb(110, 110, 120), {}},
        {"vegetal_drill",
         Kind::VegetalDrill,
         {{".####..", ".####..", "#######", "#######", "#######", "######.", "######."}},
         true,
         rgb(70, 130, 70),
         {}},
        {"terrain_drill",
         Kind::TerrainDrill,
         {{"..##...", "..##...", "..#####", "#######", "#######", "...#...", "...#..."}},
         true,
         rgb(140, 100, 60),
         {}},
        {"water_pump",
         Kind::WaterPump,
         {std::vector<std::string>(4, "########")},
         true,
         rgb(80, 130, 190),
         {Skin::Wood}},
        {"petrol_pump",
         Kind::PetrolPump,
         {{".####.", ".####.", ".#####", ".#####", "######", "######"}},
         true,
         rgb(60, 60, 64),
         {}},
    };
    return designs;
}

Canvas building(const BuildingDesign& design, Skin skin) {
    const Footprint& f = design.footprint;
    Canvas c(f.width() * static_cast<int>(kTile), f.height() * static_cast<int>(kTile));
    // The skin is part of the seed, so the looks of one building differ in their random details:
    // each step in the Skin enum adds 31.
    const std::uint32_t seed = static_cast<std::uint32_t>(std::hash<std::string>{}(design.word) & 0xFFFF) +
                               static_cast<std::uint32_t>(skin) * 31u;
    // outer is the full footprint in a dark tone and body starts 7 px further in, so a dark rim of
    // that width remains around the building, including its inner corners.
    const Shape outer = footprintShape(f, 0), body = footprintShape(f, 7);
    c.fill(outer, scaled(design.base, 0.35f));
    // Abandoned is not a fill of its own here: the building is painted plain and weathered further
    // down.
    fillSkinned(c, body, skin == Skin::Abandoned ? Skin::Plain : skin, design.base, seed);
    // The stroke is centred 12 px inside the edge and 4 px wide, so it darkens the band from 10 to
    // 14 px.
    c.stroke(footprintShape(f, 12), 4, rgb(0, 0, 0, 70));
    drawEmblem(c, design.kind, f, seed);
    if (design.oriented)
        drawPorts(c, f);
    // Runs after the emblem and the ports, so stains and cracks cover them as well as the body.
    if (skin == Skin::Abandoned)
        weather(c, seed);
    // Has to be the last step, since the emblem and the ports may have painted on tiles that do
    // not belong to the building.
    clipToTiles(c, f);
    return c;
}

Canvas chest(Skin skin) {
    Canvas c(96, 96);
    Color body = rgb(150, 100, 50), band = rgb(80, 80, 90);
    if (skin == Skin::Stone)
        body = rgb(140, 140, 146);
    if (skin == Skin::Gold)
        body = rgb(230, 180, 50), band = rgb(150, 90, 20);
    if (skin == Skin::Bones)
        body = rgb(230, 220, 190), band = rgb(160, 140, 110);
    if (skin == Skin::Wood)
        body = rgb(170, 110, 60), band = rgb(110, 70, 30);
    if (skin == Skin::Plain)
        band = rgb(200, 200, 210);
    c.fill(rect(0, 0, 96, 96), rgb(70, 70, 76));
    drawChestBox(c, 12, 14, 72, 70, body, band);
    if (skin != Skin::Plain) {
        // The skin goes onto a separate canvas first, so it can be laid over the box at 60 percent
        // as a whole and let the box's own shading show through.
        Canvas look(96, 96);
        fillSkinned(look, roundRect(14, 42, 68, 40, 4), skin, body, 77);
        c.draw(look, 0, 0, 0.6f);
        // The overlay starts at y = 42 and tints the lower part of the clasp, which spans 36 to
        // 54, so the clasp is painted again on top.
        c.fill(rect(44, 36, 8, 18), band);
    }
    return c;
}

Canvas balancer() {
    Canvas c(96, 96);
    c.fill(rect(0, 0, 96, 96), rgb(60, 60, 66));
    c.fill(rect(38, 60, 20, 36), rgb(40, 40, 44));
    c.fill(rect(10, 0, 20, 40), rgb(40, 40, 44));
    c.fill(rect(66, 0, 20, 40), rgb(40, 40, 44));
    // The plate spans y from 34 to 64 and covers the inner ends of the three dark stubs, which
    // reach 4 px into it from below and 6 px from above.
    c.fill(roundRect(14, 34, 68, 30, 8), rgb(230, 190, 40));
    drawArrow(c, 48, 90, 48, 52, 8, rgb(255, 255, 255));
    drawArrow(c, 40, 46, 20, 6, 8, rgb(255, 255, 255));
    drawArrow(c, 56, 46, 76, 6, 8, rgb(255, 255, 255));
    return c;
}

// Draws a belt along a path given as alternating x and y values, in the direction of travel. The
// path needs at least two points. phase moves the chevrons forward by that fraction of their
// spacing, so 0 and 1 look the same and the animation can loop.
void beltTrack(Canvas& c, const std::vector<float>& path, float phase) {
    c.fill(polyline(path, 64), rgb(50, 50, 56));
    // Ten pixels narrower than the track beneath, which leaves a dark rim of 5 px along each side.
    c.fill(polyline(path, 54), rgb(90, 90, 98));
    // Chevrons along the path, pointing along it, spaced 32 px and advanced by phase.
    std::vector<float> lengths = {0};
    // lengths receives one entry per point: the distance travelled from the start of the path to
    // that point.
    for (size_t i = 2; i + 1 < path.size(); i += 2)
        lengths.push_back(lengths.back() + std::hypot(path[i] - path[i - 2], path[i + 1] - path[i - 1]));
    const float total = lengths.back(), spacing = 32.f;
    // Starts one spacing early and skips what falls off the path. On a straight tile of 96 px,
    // phase 0.5 tries -16, 16, 48, 80 and 112 and draws the three in the middle.
    for (float d = std::fmod(phase * spacing, spacing) - spacing; d < total + spacing; d += spacing) {
        if (d < 0 || d > total)
            continue;
        size_t seg = 0;
        // Finds the segment that contains d. The first condition stops at the last segment, so the
        // point at seg + 1 exists.
        while (seg + 2 < lengths.size() && lengths[seg + 1] < d)
            ++seg;
        // The lower limit avoids a division by zero when two neighbouring points coincide.
        const float t = (d - lengths[seg]) / std::max(1e-3f, lengths[seg + 1] - lengths[seg]);
        const float ax = path[2 * seg], ay = path[2 * seg + 1], bx = path[2 * seg + 2], by = path[2 * seg + 3];
        const float x = ax + (bx - ax) * t, y = ay + (by - ay) * t, len = std::hypot(bx - ax, by - ay);
        const float ux = (bx - ax) / len, uy = (by - ay) / len;
        // Two arms, each starting 8 px behind and 16 px beside the point, meet in a tip 6 px
        // ahead. Heading north, with u = (0, -1), they run from (x + 16, y + 8) over (x, y - 6) to
        // (x - 16, y + 8).
        c.fill(polyline({x - ux * 8 - uy * 16, y - uy * 8 + ux * 16, x + ux * 6, y + uy * 6, x - ux * 8 + uy * 16,
                         y - uy * 8 - ux * 16},
                        6),
               rgb(240, 200, 40));
    }
}

// Centre line of a belt that enters at the middle of the bottom edge. Zero goes straight to the
// top, a positive turn leaves at the right edge, a negative one at the left.
std::vector<float> beltPath(int turn) {
    if (turn == 0)
        return {48, 96, 48, 0};
    std::vector<float> path = {48, 96};
    // A quarter circle of radius 48 around the lower corner on the side of the turn, in 12 steps.
    // For a right turn the angle 0 gives (48, 96), the entry point, and 90 degrees gives (96, 48).
    for (int i = 1; i <= 12; ++i) {
        const float a = i / 12.f * kPi / 2;
        path.push_back(turn > 0 ? 96 - 48 * std::cos(a) : 48 * std::cos(a));
        path.push_back(96 - 48 * std::sin(a));
    }
    // The last step of the arc gets here only up to rounding; this point ends the path exactly on
    // the tile edge. It can make a segment of no length, which beltTrack tolerates.
    path.push_back(turn > 0 ? 96.f : 0.f);
    path.push_back(48);
    return path;
}

Canvas belts(int turn) {
    Canvas sheet(15 * 96, 96);
    for (int frame = 0; frame < 15; ++frame) {
        // Each frame has a canvas of its own, so track that reaches past the tile edge is cut off
        // and does not run into the neighbouring frame.
        Canvas cell(96, 96);
        cell.fill(rect(0, 0, 96, 96), rgb(70, 74, 70));
        // The phase goes from 0 to 14/15. A sixteenth frame would repeat the first, so playing the
        // 15 in a loop shows no jump.
        beltTrack(cell, beltPath(turn), frame / 15.f);
        sheet.draw(cell, frame * 96, 0);
    }
    return sheet;
}

Canvas undergroundBelt(bool entry) {
    Canvas c(96, 96);
    c.fill(rect(0, 0, 96, 96), rgb(70, 74, 70));
    if (entry) {
        // Here the belt is drawn before the hood and disappears beneath it. At the exit the order
        // is reversed, so the belt comes out on top of the opening.
        beltTrack(c, {48, 96, 48, 40}, 0.3f);
        c.fill(roundRect(10, 4, 76, 46, 10), rgb(110, 90, 60));
        // Half an ellipse, cut at the lower edge region of the hood, forms the dark opening; the
        // exit uses the lower half in the same way.
        c.fill(intersect(ellipse(48, 46, 30, 30), rect(0, 0, 96, 46)), rgb(15, 15, 18));
    } else {
        c.fill(roundRect(10, 46, 76, 46, 10), rgb(110, 90, 60));
        c.fill(intersect(ellipse(48, 50, 30, 30), rect(0, 50, 96, 46)), rgb(15, 15, 18));
        beltTrack(c, {48, 56, 48, 0}, 0.3f);
    }
    return c;
}

} // namespace

std::vector<Picture> entityPictures() {
    std::vector<Picture> out;
    // Adds the folder and the extension to a name. The paint functions run after this function has
    // returned, so they capture loop variables by value.
    auto add = [&](std::string name, std::function<Canvas()> paint) {
        out.push_back({"entities/" + name + ".png", std::move(paint)});
    };
    for (int i = 0; i < 5; ++i) {
        add("bush_" + std::to_string(i), [i] { return bush(i); });
        add("rock_" + std::to_string(i), [i] { return rock(i); });
        add("gold_" + std::to_string(i), [i] {
            Canvas c(128, 128);
            Rng rng(7000 + i);
            lumps(c, rng, 2 + i % 3, rgb(230, 180, 30), rgb(255, 250, 200), false, 0.12f, 0.22f);
            for (int k = 0; k < 5; ++k) {
                const float x = rng.uniform(30, 100), y = rng.uniform(40, 110);
                // As in ore, sparkles appear only on gold and not on the transparent background;
                // the ranges keep the lookup inside the 128 px canvas.
                if (c.at((int)x, (int)y).a > 0.9f)
                    c.fill(regularStar(x, y, 6, 2, 4), rgb(255, 255, 240));
            }
            return c;
        });
        add("petrol_" + std::to_string(i), [i] { return petrol(i); });
    }
    // Width and height of each variant. The four tables of this form give the pictures of one
    // resource different sizes, and their row counts must match the loops that follow them.
    const int bauxite[5][2] = {{294, 304}, {289, 297}, {285, 298}, {267, 258}, {296, 296}};
    for (int i = 0; i < 5; ++i)
        add("bauxite_" + std::to_string(i), [i, w = bauxite[i][0], h = bauxite[i][1]] {
            return ore(w, h, 8000 + i, rgb(160, 70, 40), rgb(210, 120, 70), false, 4 + i % 2);
        });
    add("iron_0", [] { return ore(256, 256, 9000, rgb(130, 100, 100), rgb(190, 60, 40), true, 5); });
    for (int i = 0; i < 3; ++i)
        add("copper_" + std::to_string(i),
            [i] { return ore(220, 220, 9100 + i, rgb(200, 110, 50), rgb(60, 170, 120), true, 3 + i); });
    const int coal[4][2] = {{272, 262}, {260, 243}, {159, 154}, {157, 159}};
    for (int i = 0; i < 4; ++i)
        add("coal_" + std::to_string(i), [i, w = coal[i][0], h = coal[i][1]] {
            // Even variants are angular and odd ones rounded, with 3, 4, 5 and 3 lumps.
            return ore(w, h, 9200 + i, rgb(34, 34, 38), rgb(120, 120, 130), i % 2 == 0, 3 + i % 3);
        });
    const int diamonds[3][2] = {{84, 74}, {75, 56}, {78, 64}};
    for (int i = 0; i < 3; ++i)
        add("diamond_" + std::to_string(i), [i, w = diamonds[i][0], h = diamonds[i][1]] { return diamond(w, h, i); });
    const int clays[4][2] = {{264, 275}, {253, 238}, {271, 285}, {256, 276}};
    for (int i = 0; i < 4; ++i)
        add("clay_" + std::to_string(i), [i, w = clays[i][0], h = clays[i][1]] { return clay(w, h, i); });
    for (int i = 0; i < 4; ++i)
        add("uranium_" + std::to_string(i), [i] { return uranium(i); });

    // The loop variable has to be a reference into the static table: the lambdas capture it by
    // reference, and a copy would be gone by the time they run.
    for (const BuildingDesign& design : buildings()) {
        // The furnace file carries a number, "furnace_0.png", while the other buildings use their
        // word unchanged.
        const std::string word = design.kind == Kind::Furnace ? "furnace_0" : design.word;
        add(word, [&design] { return building(design, Skin::Plain); });
        for (Skin skin : design.skins)
            add(word + "_" + skinWord(skin), [&design, skin] { return building(design, skin); });
    }
    add("chest", [] { return chest(Skin::Plain); });
    // Chests are listed here and not in the building table because they fill a single tile and
    // have neither emblem nor ports.
    for (Skin skin : {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Bones})
        add("chest_" + skinWord(skin), [skin] { return chest(skin); });
    add("balancer", balancer);
    add("underground_belt_entry", [] { return undergroundBelt(true); });
    add("underground_belt_exit", [] { return undergroundBelt(false); });
    // The letters name the side where the belt enters and the side where it leaves, with north at
    // the top. Each of these three files is a strip of 15 frames, 1440 x 96 px.
    add("belts_S_N", [] { return belts(0); });
    add("belts_S_E", [] { return belts(1); });
    add("belts_S_W", [] { return belts(-1); });
    return out;
}

} // namespace assetgen
