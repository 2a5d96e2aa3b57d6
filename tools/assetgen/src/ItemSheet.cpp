/*
 * Paints the square sheet of item cells: resource pictures first, then ground swatches, then one
 * framed and labelled cell per item, and finally placeholders for item cells nobody claimed. Small
 * factory functions return Draw closures that hold their colours, and looks() ties each item id to
 * such a closure or to the path of an existing picture. paintItemSheet looks items up by id and
 * places them by their cell number, so the order of the table does not affect the layout.
 * paintedItemIds exposes the same table as a set of ids, which lets an item list be checked
 * against it before painting.
 */
#include "assetgen/ItemSheet.hpp"

#include "assetgen/BitmapFont.hpp"
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include "Item/CategorieType.hpp"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace assetgen {

// paintItemSheet samples pixels 0 to 63 of the returned canvas on both axes.
Canvas groundSwatch(const std::string& name); // World.cpp

namespace {

using Draw = std::function<void(Canvas&, float, float, float)>; // centre and size of the picture area

// As in the other factories, the closure copies its colours because it outlives this call, and
// shapes are placed by fractions of s around the centre so that they scale with the picture area.
Draw chunks(Color a, Color b) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.4f, y + s * 0.2f, x - s * 0.2f, y - s * 0.3f, x + s * 0.2f, y - s * 0.35f,
                        x + s * 0.42f, y + s * 0.1f, x + s * 0.1f, y + s * 0.38f}),
               linear(x - s, y - s, scaled(a, 1.3f), x + s, y + s, scaled(a, 0.6f)));
        // The specks form a 2 x 2 grid: i % 2 picks the column and the integer division i / 2 the
        // row, so i = 3 lands at +0.10 s, +0.12 s.
        for (int i = 0; i < 4; ++i)
            c.fill(circle(x - s * 0.15f + (i % 2) * s * 0.25f, y - s * 0.1f + (i / 2) * s * 0.22f, s * 0.07f), b);
    };
}
Draw gem(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        const Shape g = polygon({x - s * 0.25f, y - s * 0.3f, x + s * 0.25f, y - s * 0.3f, x + s * 0.42f, y - s * 0.1f,
                                 x, y + s * 0.4f, x - s * 0.42f, y - s * 0.1f});
        // The gradient starts from a fixed near-white at the top left, so only the lower right
        // shows the full colour passed in.
        c.fill(g, linear(x - s, y - s, rgb(240, 255, 255), x + s, y + s, a));
        c.fill(line(x - s * 0.42f, y - s * 0.1f, x + s * 0.42f, y - s * 0.1f, 1.5f), rgb(255, 255, 255));
    };
}
Draw mound(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // The rectangle ends at y + 0.3 s, the height of the ellipse's centre, so the intersection
        // keeps just the upper half and gives the mound a flat base.
        c.fill(intersect(ellipse(x, y + s * 0.3f, s * 0.45f, s * 0.5f), rect(x - s, y - s, 2 * s, s * 1.3f)),
               linear(x, y - s * 0.2f, scaled(a, 1.25f), x, y + s * 0.3f, scaled(a, 0.7f)));
    };
}
Draw barrel(Color band, Color label) {
    return [=](Canvas& c, float x, float y, float s) {
        // The shading runs only from left to right, light to dark, which makes the flat rectangle
        // read as a cylinder.
        c.fill(roundRect(x - s * 0.3f, y - s * 0.4f, s * 0.6f, s * 0.8f, s * 0.08f),
               linear(x - s * 0.3f, y, rgb(120, 124, 134), x + s * 0.3f, y, rgb(60, 62, 70)));
        for (float k : {-0.25f, 0.25f})
            c.fill(rect(x - s * 0.3f, y + k * s, s * 0.6f, s * 0.06f), band);
        c.fill(circle(x, y, s * 0.13f), label);
    };
}
Draw plate(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // A rhombus seen from above plus two side faces 0.1 s thick. The three brightness factors,
        // 1.2, 0.7 and 0.9, give the impression of depth; the faces share their edge points with
        // the top, so move them together.
        c.fill(polygon({x - s * 0.45f, y, x, y - s * 0.25f, x + s * 0.45f, y, x, y + s * 0.25f}), scaled(a, 1.2f));
        c.fill(polygon({x - s * 0.45f, y, x, y + s * 0.25f, x, y + s * 0.35f, x - s * 0.45f, y + s * 0.1f}),
               scaled(a, 0.7f));
        c.fill(polygon({x + s * 0.45f, y, x, y + s * 0.25f, x, y + s * 0.35f, x + s * 0.45f, y + s * 0.1f}),
               scaled(a, 0.9f));
    };
}
Draw ingot(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.4f, y + s * 0.25f, x - s * 0.25f, y - s * 0.15f, x + s * 0.25f, y - s * 0.15f,
                        x + s * 0.4f, y + s * 0.25f}),
               linear(x, y - s * 0.2f, scaled(a, 1.3f), x, y + s * 0.3f, scaled(a, 0.7f)));
    };
}
Draw block(Color a, Color lines) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(rect(x - s * 0.35f, y - s * 0.25f, s * 0.7f, s * 0.5f), a);
        // The brighter strip covers the top fifth of the block. The outline is stroked last so
        // that neither fill covers it.
        c.fill(rect(x - s * 0.35f, y - s * 0.25f, s * 0.7f, s * 0.1f), scaled(a, 1.25f));
        c.stroke(rect(x - s * 0.35f, y - s * 0.25f, s * 0.7f, s * 0.5f), 2, lines);
    };
}
Draw stack(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // Sheets are painted from the bottom up, each 0.05 s further right and 0.18 s higher. With
        // a height of 0.14 s this leaves gaps of 0.04 s, and the brightness rises from 0.8 to 1.1.
        for (int i = 0; i < 3; ++i)
            c.fill(roundRect(x - s * 0.4f + i * s * 0.05f, y + s * 0.2f - i * s * 0.18f, s * 0.7f, s * 0.14f, 3),
                   scaled(a, 0.8f + 0.15f * i));
    };
}
Draw tyre(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(ring(circle(x, y, s * 0.28f), s * 0.2f),
               radial(x - s * 0.1f, y - s * 0.1f, s * 0.5f, scaled(a, 2.5f), a));
        // Twelve short tread marks, one every 30 degrees, run outwards from 0.32 s to 0.38 s.
        for (int i = 0; i < 12; ++i) {
            const float t = i * 2 * kPi / 12;
            c.fill(line(x + std::cos(t) * s * 0.32f, y + std::sin(t) * s * 0.32f, x + std::cos(t) * s * 0.38f,
                        y + std::sin(t) * s * 0.38f, 2.f),
                   scaled(a, 0.5f));
        }
    };
}
Draw rod(Color a, Color glow) {
    return [=](Canvas& c, float x, float y, float s) {
        // The halo goes down first and fades to zero alpha exactly at its radius, so it has no
        // visible rim around the rod.
        c.fill(circle(x, y, s * 0.45f), radial(x, y, s * 0.45f, withAlpha(glow, 0.6f), withAlpha(glow, 0.f)));
        c.fill(roundRect(x - s * 0.12f, y - s * 0.38f, s * 0.24f, s * 0.76f, s * 0.1f), a);
        c.fill(rect(x - s * 0.12f, y - s * 0.1f, s * 0.24f, s * 0.06f), glow);
    };
}
Draw powder(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(ellipse(x, y + s * 0.25f, s * 0.42f, s * 0.14f), scaled(a, 0.8f));
        // The seed is taken from red and green, so a colour starts from the same seed on every
        // run. Blue plays no part: two colours that differ only in blue share one seed.
        Rng rng(static_cast<std::uint64_t>(a.r * 1000 + a.g * 100));
        for (int i = 0; i < 18; ++i)
            c.fill(circle(x + rng.uniform(-0.35f, 0.35f) * s, y + rng.uniform(-0.2f, 0.25f) * s, s * 0.04f), a);
    };
}
Draw bone() {
    return [](Canvas& c, float x, float y, float s) {
        const Color ivory = rgb(240, 232, 210);
        c.fill(line(x - s * 0.28f, y + s * 0.2f, x + s * 0.28f, y - s * 0.2f, s * 0.14f), ivory);
        // Two knobs at each end of the shaft: k picks the end and j the side. The minus sign
        // before k follows the shaft, which rises to the right, so k = -1 is the lower left end.
        for (float k : {-1.f, 1.f})
            for (float j : {-1.f, 1.f})
                c.fill(circle(x + k * s * 0.3f + j * s * 0.07f, y - k * s * 0.22f + j * s * 0.07f, s * 0.09f), ivory);
    };
}
Draw can(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(roundRect(x - s * 0.3f, y - s * 0.3f, s * 0.55f, s * 0.7f, s * 0.06f), a);
        c.fill(rect(x + s * 0.05f, y - s * 0.42f, s * 0.14f, s * 0.14f), rgb(40, 40, 40));
        c.fill(line(x - s * 0.2f, y - s * 0.2f, x + s * 0.15f, y + s * 0.3f, 3), scaled(a, 0.6f));
    };
}
Draw wheel() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(circle(x, y, s * 0.4f), rgb(30, 30, 32));
        c.fill(circle(x, y, s * 0.22f), rgb(170, 170, 180));
        // Five spokes, 72 degrees apart, stop at 0.2 s and so stay inside the hub disc of 0.22 s.
        for (int i = 0; i < 5; ++i) {
            const float a = i * 2 * kPi / 5;
            c.fill(line(x, y, x + std::cos(a) * s * 0.2f, y + std::sin(a) * s * 0.2f, 2.5f), rgb(90, 90, 100));
        }
    };
}
Draw coil(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // Five overlapping loops, 0.1 s apart and centred on x, get brighter to the right, from
        // 0.8 to 1.12, so the windings stay distinguishable.
        for (int i = 0; i < 5; ++i)
            c.stroke(ellipse(x - s * 0.2f + i * s * 0.1f, y, s * 0.12f, s * 0.32f), 3, scaled(a, 0.8f + 0.08f * i));
    };
}
Draw card() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(rect(x - s * 0.4f, y - s * 0.28f, s * 0.8f, s * 0.56f), rgb(30, 120, 60));
        c.fill(rect(x - s * 0.12f, y - s * 0.12f, s * 0.24f, s * 0.24f), rgb(30, 30, 30));
        // The contact lines end at x - 0.14 s, just short of the chip's left edge at x - 0.12 s.
        for (int i = 0; i < 4; ++i)
            c.fill(line(x - s * 0.35f, y - s * 0.2f + i * s * 0.13f, x - s * 0.14f, y - s * 0.2f + i * s * 0.13f, 2),
                   rgb(220, 180, 60));
    };
}
Draw gear(Color a) {
    return [=](Canvas& c, float x, float y, float s) { drawGear(c, x, y, s * 0.42f, 9, a, rgb(0, 0, 0, 0)); };
}
// Both variants share the shank and the point. A nail gets a flat head, a screw an oval head and
// five slanted thread lines across the shank.
Draw screw(bool nail) {
    return [=](Canvas& c, float x, float y, float s) {
        const Color metal = nail ? rgb(150, 150, 160) : rgb(190, 190, 200);
        c.fill(rect(x - s * 0.05f, y - s * 0.25f, s * 0.1f, s * 0.6f), metal);
        c.fill(polygon({x - s * 0.05f, y + s * 0.35f, x + s * 0.05f, y + s * 0.35f, x, y + s * 0.45f}), metal);
        if (nail)
            c.fill(rect(x - s * 0.15f, y - s * 0.32f, s * 0.3f, s * 0.07f), metal);
        else {
            c.fill(ellipse(x, y - s * 0.3f, s * 0.18f, s * 0.09f), metal);
            for (int i = 0; i < 5; ++i)
                c.fill(
                    line(x - s * 0.09f, y - s * 0.18f + i * s * 0.1f, x + s * 0.09f, y - s * 0.13f + i * s * 0.1f, 2),
                    rgb(110, 110, 120));
        }
    };
}
Draw pipe() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(
            polyline({x - s * 0.4f, y - s * 0.2f, x + s * 0.1f, y - s * 0.2f, x + s * 0.1f, y + s * 0.35f}, s * 0.2f),
            rgb(150, 156, 166));
        // Painted after the tube so that the flange covers its open left end.
        c.fill(rect(x - s * 0.44f, y - s * 0.33f, s * 0.1f, s * 0.26f), rgb(110, 116, 126));
    };
}
Draw bag(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(roundRect(x - s * 0.3f, y - s * 0.35f, s * 0.6f, s * 0.75f, s * 0.12f), a);
        c.fill(rect(x - s * 0.18f, y - s * 0.05f, s * 0.36f, s * 0.18f), rgb(240, 240, 240));
    };
}
Draw battery() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(roundRect(x - s * 0.38f, y - s * 0.2f, s * 0.7f, s * 0.4f, 4), rgb(40, 40, 46));
        // The terminal starts at x + 0.32 s, precisely where the body's right edge lies, so
        // changing the body width means moving it too.
        c.fill(rect(x + s * 0.32f, y - s * 0.08f, s * 0.08f, s * 0.16f), rgb(200, 200, 200));
        c.fill(rect(x - s * 0.34f, y - s * 0.16f, s * 0.3f, s * 0.32f), rgb(90, 200, 90));
    };
}
Draw solar() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.45f, y + s * 0.25f, x - s * 0.25f, y - s * 0.3f, x + s * 0.45f, y - s * 0.3f,
                        x + s * 0.25f, y + s * 0.25f}),
               rgb(30, 60, 140));
        // Two lines split the 0.7 s wide panel into thirds, hence the step of 0.23 s. Both ends
        // shift equally, which keeps the lines parallel to the slanted sides.
        for (int i = 1; i < 3; ++i)
            c.fill(
                line(x - s * 0.45f + i * s * 0.23f, y + s * 0.25f, x - s * 0.25f + i * s * 0.23f, y - s * 0.3f, 1.5f),
                rgb(180, 200, 240));
    };
}
Draw engine() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(roundRect(x - s * 0.35f, y - s * 0.15f, s * 0.7f, s * 0.45f, 4), rgb(90, 90, 100));
        // The three cylinders span y - 0.35 s to y - 0.15 s and so stand directly on the top edge
        // of the engine block.
        for (int i = 0; i < 3; ++i)
            c.fill(rect(x - s * 0.3f + i * s * 0.22f, y - s * 0.35f, s * 0.15f, s * 0.2f), rgb(140, 140, 150));
        drawGear(c, x + s * 0.3f, y + s * 0.2f, s * 0.15f, 8, rgb(200, 160, 40), rgb(40, 40, 40));
    };
}
Draw cloth(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.4f, y - s * 0.3f, x + s * 0.4f, y - s * 0.3f, x + s * 0.3f, y + s * 0.35f,
                        x - s * 0.35f, y + s * 0.3f}),
               a);
        for (int i = 0; i < 4; ++i)
            c.fill(line(x - s * 0.35f, y - s * 0.2f + i * s * 0.14f, x + s * 0.35f, y - s * 0.2f + i * s * 0.14f, 1.5f),
                   scaled(a, 0.8f));
    };
}
Draw shirt(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // The outline runs from the left of the neck around the sleeve, down the body and back up
        // the other side. Each point has a mirror image about x, so a change on one side needs the
        // same change on the other.
        c.fill(polygon({x - s * 0.15f, y - s * 0.35f, x - s * 0.45f, y - s * 0.15f, x - s * 0.32f,
                        y + s * 0.02f, x - s * 0.22f, y - s * 0.05f, x - s * 0.22f, y + s * 0.4f,
                        x + s * 0.22f, y + s * 0.4f,  x + s * 0.22f, y - s * 0.05f, x + s * 0.32f,
                        y + s * 0.02f, x + s * 0.45f, y - s * 0.15f, x + s * 0.15f, y - s * 0.35f}),
               a);
    };
}
Draw pants(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // The point at x, y - 0.05 s is the crotch; the outline climbs to it between the two hems
        // and so separates the legs without a second shape.
        c.fill(polygon({x - s * 0.28f, y - s * 0.38f, x + s * 0.28f, y - s * 0.38f, x + s * 0.32f, y + s * 0.42f,
                        x + s * 0.06f, y + s * 0.42f, x, y - s * 0.05f, x - s * 0.06f, y + s * 0.42f, x - s * 0.32f,
                        y + s * 0.42f}),
               a);
    };
}
Draw sneaker() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.42f, y + s * 0.2f, x - s * 0.4f, y - s * 0.2f, x - s * 0.1f, y - s * 0.2f,
                        x + s * 0.42f, y + s * 0.05f, x + s * 0.42f, y + s * 0.2f}),
               rgb(220, 60, 60));
        // The sole starts 0.02 s above the bottom of the upper and is painted over it, so no gap
        // can appear between them.
        c.fill(rect(x - s * 0.44f, y + s * 0.18f, s * 0.88f, s * 0.1f), rgb(250, 250, 250));
    };
}
Draw hat() {
    return [](Canvas& c, float x, float y, float s) {
        // The brim comes first because the crown reaches down to y + 0.2 s and has to cover the
        // middle of it.
        c.fill(ellipse(x, y + s * 0.18f, s * 0.45f, s * 0.1f), rgb(60, 50, 40));
        c.fill(roundRect(x - s * 0.25f, y - s * 0.3f, s * 0.5f, s * 0.5f, s * 0.1f), rgb(80, 66, 50));
        c.fill(rect(x - s * 0.25f, y + s * 0.05f, s * 0.5f, s * 0.08f), rgb(200, 60, 60));
    };
}
Draw dress() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.12f, y - s * 0.4f, x + s * 0.12f, y - s * 0.4f, x + s * 0.16f, y - s * 0.05f,
                        x + s * 0.42f, y + s * 0.42f, x - s * 0.42f, y + s * 0.42f, x - s * 0.16f, y - s * 0.05f}),
               linear(x, y - s * 0.4f, rgb(120, 40, 160), x, y + s * 0.42f, rgb(40, 20, 90)));
        // The stars zigzag: x advances by 0.1 s each time, while i % 2 switches the height between
        // y + 0.1 s and y + 0.25 s.
        for (int i = 0; i < 6; ++i)
            c.fill(regularStar(x - s * 0.25f + i * s * 0.1f, y + s * 0.1f + (i % 2) * s * 0.15f, 3, 1, 4),
                   rgb(255, 240, 200));
    };
}
Draw cotton() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(line(x, y + s * 0.4f, x, y, 3), rgb(90, 120, 50));
        // The step of 1.26 radians is about a fifth of a full turn, which spreads the five tufts
        // evenly around the top of the stem.
        for (int i = 0; i < 5; ++i)
            c.fill(
                circle(x + std::cos(i * 1.26f) * s * 0.15f, y - s * 0.1f + std::sin(i * 1.26f) * s * 0.15f, s * 0.14f),
                rgb(250, 250, 245));
    };
}
Draw wheat() {
    return [](Canvas& c, float x, float y, float s) {
        // The stalks fan out because the top offset is 1.5 times the bottom one: the left stalk
        // leans from -0.15 s to -0.225 s, while the middle one, with k = 0, stays upright.
        for (float k : {-0.15f, 0.f, 0.15f}) {
            c.fill(line(x + k * s, y + s * 0.4f, x + k * s * 1.5f, y - s * 0.1f, 2.5f), rgb(200, 170, 60));
            for (int i = 0; i < 4; ++i)
                c.fill(ellipse(x + k * s * 1.5f, y - s * 0.1f - i * s * 0.08f, s * 0.04f, s * 0.06f),
                       rgb(230, 190, 70));
        }
    };
}
Draw animal(Color body, Color spots, bool fluffy) {
    return [=](Canvas& c, float x, float y, float s) {
        // The legs are painted before the body, which hides their upper ends. Their 5 pixel width
        // is fixed and does not scale with s.
        for (float k : {-0.25f, -0.1f, 0.12f, 0.25f})
            c.fill(rect(x + k * s - 2, y + s * 0.1f, 5, s * 0.28f), rgb(50, 40, 36));
        // A fluffy body is a row of seven overlapping circles at alternating heights instead of
        // one ellipse, and its head is dark rather than body-coloured.
        if (fluffy)
            for (int i = 0; i < 7; ++i)
                c.fill(circle(x - s * 0.25f + i * s * 0.08f, y - s * 0.02f + (i % 2) * s * 0.08f, s * 0.14f), body);
        else
            c.fill(ellipse(x, y, s * 0.36f, s * 0.2f), body);
        c.fill(ellipse(x + s * 0.38f, y - s * 0.12f, s * 0.11f, s * 0.09f), fluffy ? rgb(60, 50, 46) : body);
        // The spots are always painted; an animal without visible spots passes the body colour for
        // them, as the SHEEP row does.
        c.fill(circle(x - s * 0.1f, y - s * 0.05f, s * 0.07f), spots);
        c.fill(circle(x + s * 0.12f, y + s * 0.04f, s * 0.06f), spots);
    };
}
Draw fish() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(ellipse(x, y, s * 0.32f, s * 0.17f),
               linear(x, y - s * 0.2f, rgb(120, 180, 230), x, y + s * 0.2f, rgb(40, 90, 160)));
        // The tail's tip lies at x - 0.28 s, inside the body's 0.32 s radius, so the two shapes
        // overlap without a gap.
        c.fill(polygon({x - s * 0.28f, y, x - s * 0.45f, y - s * 0.18f, x - s * 0.45f, y + s * 0.18f}),
               rgb(60, 110, 180));
        c.fill(circle(x + s * 0.18f, y - s * 0.04f, s * 0.04f), rgb(20, 20, 20));
    };
}
Draw fruit(Color a) {
    return [=](Canvas& c, float x, float y, float s) {
        // The centre of the radial gradient is shifted up and left of the fruit's own centre,
        // which places the highlight there and makes the disc look round.
        c.fill(circle(x, y + s * 0.05f, s * 0.33f),
               radial(x - s * 0.1f, y - s * 0.08f, s * 0.45f, scaled(a, 1.3f), scaled(a, 0.75f)));
        c.fill(line(x, y - s * 0.28f, x + s * 0.04f, y - s * 0.42f, 3), rgb(90, 60, 30));
        c.fill(ellipse(x + s * 0.13f, y - s * 0.35f, s * 0.1f, s * 0.05f), rgb(60, 150, 50));
    };
}
Draw hide() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(polygon({x - s * 0.4f, y - s * 0.3f, x - s * 0.15f, y - s * 0.22f, x + s * 0.15f, y - s * 0.22f,
                        x + s * 0.4f, y - s * 0.3f, x + s * 0.3f, y + s * 0.1f, x + s * 0.38f, y + s * 0.38f, x,
                        y + s * 0.3f, x - s * 0.38f, y + s * 0.38f, x - s * 0.3f, y + s * 0.1f}),
               rgb(150, 90, 40));
    };
}
Draw steak() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(ellipse(x, y, s * 0.4f, s * 0.28f), rgb(180, 50, 50));
        c.fill(ellipse(x - s * 0.08f, y - s * 0.02f, s * 0.2f, s * 0.12f), rgb(230, 140, 140));
        c.fill(circle(x + s * 0.22f, y + s * 0.05f, s * 0.07f), rgb(245, 235, 215));
    };
}
Draw wool() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(circle(x, y, s * 0.35f), rgb(240, 236, 226));
        // All four strands are as wide as the ball, and only their height grows, from 0.08 s to
        // 0.32 s, so they look like threads wound around it.
        for (int i = 0; i < 4; ++i)
            c.stroke(ellipse(x, y, s * 0.35f, s * (0.08f + i * 0.08f)), 2, rgb(200, 194, 180));
    };
}
Draw log() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(roundRect(x - s * 0.42f, y - s * 0.16f, s * 0.75f, s * 0.32f, s * 0.08f), rgb(130, 84, 44));
        // The cut face is centred on x + 0.33 s, the right edge of the trunk, and its height
        // equals the trunk's, so it closes the end cleanly.
        c.fill(ellipse(x + s * 0.33f, y, s * 0.1f, s * 0.16f), rgb(220, 180, 120));
        c.stroke(ellipse(x + s * 0.33f, y, s * 0.05f, s * 0.09f), 1.5f, rgb(150, 110, 60));
    };
}
Draw sand() {
    return [](Canvas& c, float x, float y, float s) {
        // Builds two other painters and runs them at once. The grains are raised by 0.1 s and
        // reduced to 0.7 of the size to gather on the mound.
        mound(rgb(230, 200, 120))(c, x, y, s);
        powder(rgb(250, 230, 160))(c, x, y - s * 0.1f, s * 0.7f);
    };
}
Draw inserterArm() {
    return [](Canvas& c, float x, float y, float s) {
        c.fill(rect(x - s * 0.3f, y + s * 0.25f, s * 0.6f, s * 0.12f), rgb(80, 80, 90));
        // The arm's last point is x + 0.25 s, y - 0.3 s, and the gripper below is placed around
        // it, so the two move together.
        c.fill(polyline({x, y + s * 0.25f, x - s * 0.15f, y - s * 0.1f, x + s * 0.25f, y - s * 0.3f}, s * 0.1f),
               rgb(240, 190, 40));
        c.fill(rect(x + s * 0.22f, y - s * 0.35f, s * 0.12f, s * 0.15f), rgb(60, 60, 70));
    };
}
Draw skinSwatch(Skin skin) {
    return [=](Canvas& c, float x, float y, float s) {
        const Shape sw = roundRect(x - s * 0.38f, y - s * 0.38f, s * 0.76f, s * 0.76f, s * 0.1f);
        Canvas layer(c.width(), c.height());
        fillSkinned(layer, sw, skin == Skin::Abandoned ? Skin::Plain : skin, rgb(120, 140, 170), 9);
        if (skin == Skin::Abandoned) {
            // The worn look is applied to a canvas just the size of the picture area. The swatch
            // is repeated there with its corner at 0.12 s, since 0.5 - 0.38 = 0.12, and then drawn
            // back at half a size left of and above the centre, which restores its position.
            Canvas small(static_cast<int>(s), static_cast<int>(s));
            fillSkinned(small, roundRect(s * 0.12f, s * 0.12f, s * 0.76f, s * 0.76f, s * 0.1f), Skin::Plain,
                        rgb(120, 140, 170), 9);
            weather(small, 4);
            layer = Canvas(c.width(), c.height());
            layer.draw(small, static_cast<int>(x - s / 2), static_cast<int>(y - s / 2));
        }
        c.draw(layer, 0, 0);
    };
}
Draw dyeDrop(int look) {
    return [=](Canvas& c, float x, float y, float s) {
        // Circle and triangle are united into one shape so that the paint runs through without a
        // seam and the outline follows the outer contour only.
        const Shape drop =
            unite(circle(x, y + s * 0.12f, s * 0.26f),
                  polygon({x - s * 0.24f, y + s * 0.02f, x, y - s * 0.42f, x + s * 0.24f, y + s * 0.02f}));
        Paint p;
        if (look == 0)
            p = radial(x - s * 0.1f, y, s * 0.5f, rgb(255, 120, 110), rgb(190, 20, 30));
        else if (look == 1)
            p = [=](float px, float py) { return hue((px - x) / s + 0.5f + (py - y) / (2 * s)); };
        else if (look == 2)
            p = [=](float px, float py) {
                // The inner sine bends the horizontal bands into waves. The expression 0.5 + 0.5 *
                // sin keeps the mixing factor between 0 and 1.
                return mix(rgb(110, 40, 170), rgb(200, 140, 255),
                           0.5f + 0.5f * std::sin((py - y) / s * 20 + std::sin((px - x) / s * 8) * 2));
            };
        else
            p = [=](float px, float py) {
                // Bands 0.15 s high are shifted sideways by -0.08 s, 0 or +0.08 s, which breaks up
                // the vertical red, green and blue stripes. Adding s keeps the values positive
                // within the drop, as truncation and % would misbehave below zero. At the centre,
                // band 6 shifts by -0.08 s and column 7 gives green.
                const int band = static_cast<int>((py - y + s) / (s * 0.15f));
                const float shift = (band % 3 - 1) * s * 0.08f;
                const int col = static_cast<int>((px - x + shift + s) / (s * 0.12f)) % 3;
                return col == 0 ? rgb(255, 40, 60) : col == 1 ? rgb(40, 255, 120) : rgb(60, 80, 255);
            };
        c.fill(drop, p);
        c.stroke(drop, 2, rgb(30, 30, 40));
    };
}

// Each row of looks() sets either draw or picture and leaves the other as nullptr; paintItemSheet
// tests draw first and uses picture only when it is empty.
struct ItemLook {
    const char* id;
    Draw draw;           // empty: reduced picture of the kind
    const char* picture; // path of the kind's plain picture
};

const std::vector<ItemLook>& looks() {
    // Built once on the first call and constant afterwards, so paintItemSheet can keep pointers to
    // its rows. A new item needs a row here whose id equals the one in the item list.
    static const std::vector<ItemLook> table = {
        {"LOG", log(), nullptr},
        {"STONE", chunks(rgb(140, 140, 146), rgb(100, 100, 106)), nullptr},
        {"IRON_ORE", chunks(rgb(130, 100, 100), rgb(190, 60, 40)), nullptr},
        {"COPPER_ORE", chunks(rgb(200, 110, 50), rgb(60, 170, 120)), nullptr},
        {"GOLD_ORE", chunks(rgb(120, 110, 90), rgb(250, 210, 50)), nullptr},
        {"COAL", chunks(rgb(40, 40, 44), rgb(110, 110, 120)), nullptr},
        {"ALU_ORE", chunks(rgb(170, 80, 50), rgb(220, 220, 230)), nullptr},
        {"DIAMOND", gem(rgb(30, 170, 210)), nullptr},
        {"CLAY", mound(rgb(210, 150, 80)), nullptr},
        {"URANIUM_ORE", chunks(rgb(60, 120, 60), rgb(160, 255, 100)), nullptr},
        {"SAND", sand(), nullptr},
        {"WATER_BARREL", barrel(rgb(40, 120, 220), rgb(120, 190, 250)), nullptr},
        {"OIL_BARREL", barrel(rgb(30, 30, 30), rgb(240, 180, 40)), nullptr},
        {"LITHIUM_ORE", chunks(rgb(190, 180, 200), rgb(240, 120, 200)), nullptr},
        {"IRON_PLATE", plate(rgb(150, 150, 160)), nullptr},
        {"COPPER_PLATE", plate(rgb(210, 120, 60)), nullptr},
        {"GOLD_INGOT", ingot(rgb(240, 190, 40)), nullptr},
        {"ALU_SHEET", stack(rgb(200, 205, 215)), nullptr},
        {"PLASTIC", block(rgb(240, 240, 240), rgb(120, 170, 220)), nullptr},
        {"RUBBER", tyre(rgb(40, 40, 40)), nullptr},
        {"GLASS", block(rgb(180, 230, 250, 170), rgb(120, 180, 220)), nullptr},
        {"SILICONE", can(rgb(120, 200, 210)), nullptr},
        {"LITHIUM_PLATE", plate(rgb(220, 170, 220)), nullptr},
        {"STEEL", ingot(rgb(120, 130, 150)), nullptr},
        {"PLANK", stack(rgb(190, 140, 80)), nullptr},
        {"GRAVEL", powder(rgb(130, 130, 130)), nullptr},
        {"BRICK", block(rgb(180, 70, 40), rgb(110, 40, 20)), nullptr},
        {"NUCLEAR_FUEL", rod(rgb(80, 90, 80), rgb(120, 255, 80)), nullptr},
        {"SILICA", powder(rgb(240, 240, 250)), nullptr},
        {"BONE", bone(), nullptr},
        {"GASOLINE", can(rgb(220, 40, 40)), nullptr},
        {"WHEEL", wheel(), nullptr},
        {"COPPER_WIRE", coil(rgb(220, 130, 60)), nullptr},
        {"ELECTRONIC_CARD", card(), nullptr},
        {"GEAR", gear(rgb(170, 170, 180)), nullptr},
        {"SCREW", screw(false), nullptr},
        {"NAIL", screw(true), nullptr},
        {"PIPE", pipe(), nullptr},
        {"CEMENT", bag(rgb(150, 150, 150)), nullptr},
        {"CONCRETE", block(rgb(170, 170, 165), rgb(110, 110, 110)), nullptr},
        {"GRAPHITE", ingot(rgb(60, 60, 66)), nullptr},
        {"BATTERY", battery(), nullptr},
        {"SOLAR_PANEL", solar(), nullptr},
        {"ENGINE", engine(), nullptr},
        {"CHEST", nullptr, "entities/chest.png"},
        {"BELT", nullptr, "entities/belts_S_N.png"},
        {"BALANCER", nullptr, "entities/balancer.png"},
        {"UNDERGROUND_BELT", nullptr, "entities/underground_belt_entry.png"},
        {"INSERTER", inserterArm(), nullptr},
        {"VEH_ASS", nullptr, "entities/veh_ass.png"},
        {"BUILDING_ASS", nullptr, "entities/building_ass.png"},
        {"PARTS_ASS", nullptr, "entities/parts_ass.png"},
        {"MINERAL_DRILL", nullptr, "entities/mineral_drill.png"},
        {"VEGETAL_DRILL", nullptr, "entities/vegetal_drill.png"},
        {"TERRAIN_DRILL", nullptr, "entities/terrain_drill.png"},
        {"WATER_PUMP", nullptr, "entities/water_pump.png"},
        {"PETROL_PUMP", nullptr, "entities/petrol_pump.png"},
        {"QUALITY_IMPROVER", nullptr, "entities/quality_improver.png"},
        {"FURNACE", nullptr, "entities/furnace_0.png"},
        {"PAINTER", nullptr, "entities/painter.png"},
        {"WAREHOUSE", nullptr, "entities/warehouse.png"},
        {"FARM", nullptr, "entities/farm.png"},
        {"RANCH", nullptr, "entities/ranch.png"},
        {"ORCHARD", nullptr, "entities/orchard.png"},
        {"AQUARIUM", nullptr, "entities/aquarium.png"},
        {"VAN", nullptr, "vehicle/van.png"},
        {"TRUCK", nullptr, "vehicle/truck.png"},
        {"FAST_CAR", nullptr, "vehicle/fast_car.png"},
        {"RAFT", nullptr, "vehicle/raft.png"},
        {"YACHT", nullptr, "vehicle/yacht.png"},
        {"CARGO", nullptr, "vehicle/cargo.png"},
        {"DRONE", nullptr, "vehicle/drone.png"},
        {"BIPLANE", nullptr, "vehicle/biplane.png"},
        {"PLANE", nullptr, "vehicle/plane.png"},
        {"JET", nullptr, "vehicle/jet.png"},
        {"FABRIC", cloth(rgb(90, 120, 200)), nullptr},
        {"SHIRT", shirt(rgb(240, 240, 245)), nullptr},
        {"PANTS", pants(rgb(50, 80, 150)), nullptr},
        {"SNEAKERS", sneaker(), nullptr},
        {"HAT", hat(), nullptr},
        {"VESPERINE_DRESS", dress(), nullptr},
        {"COTTON", cotton(), nullptr},
        {"WHEAT", wheat(), nullptr},
        {"COW", animal(rgb(245, 245, 240), rgb(40, 30, 30), false), nullptr},
        {"SHEEP", animal(rgb(235, 232, 220), rgb(235, 232, 220), true), nullptr},
        {"FISH", fish(), nullptr},
        {"APPLE", fruit(rgb(210, 40, 40)), nullptr},
        {"ORANGE", fruit(rgb(245, 150, 30)), nullptr},
        {"LEATHER", hide(), nullptr},
        {"STEAK", steak(), nullptr},
        {"WOOL", wool(), nullptr},
        {"SKIN_WOOD", skinSwatch(Skin::Wood), nullptr},
        {"SKIN_ABANDONED", skinSwatch(Skin::Abandoned), nullptr},
        {"SKIN_BONE", skinSwatch(Skin::Bones), nullptr},
        {"SKIN_GOLD", skinSwatch(Skin::Gold), nullptr},
        {"SKIN_STONE", skinSwatch(Skin::Stone), nullptr},
        {"DYE_RED", dyeDrop(0), nullptr},
        {"DYE_MULTICOLOR", dyeDrop(1), nullptr},
        {"DYE_DISTORTION", dyeDrop(2), nullptr},
        {"DYE_GLITCHY", dyeDrop(3), nullptr},
    };
    return table;
}

struct Frame {
    Color colour;
    int shape; // 0 rounded square, 1 circle-cornered, 2 octagon, 3 square with notch
};

Frame frameOf(const std::string& category) {
    // Matched by position with itemCategoryNames: the entry at index i belongs to the category
    // name at index i, so both lists must keep the same order and this one needs an entry for
    // every name. An unknown category falls through to a plain grey frame.
    static const std::vector<Frame> frames = {
        {rgb(150, 110, 70), 0}, {rgb(90, 110, 140), 3}, {rgb(210, 170, 40), 2},
        {rgb(210, 110, 40), 0}, {rgb(60, 150, 90), 1},  {rgb(210, 100, 160), 1},
        {rgb(120, 170, 60), 2}, {rgb(140, 90, 180), 3}, {rgb(60, 170, 190), 0},
    };
    const auto& cats = itemCategoryNames;
    for (size_t i = 0; i < cats.size(); ++i)
        if (cats[i] == category)
            return frames[i];
    return {rgb(128, 128, 128), 0};
}

void drawFrame(Canvas& c, float ox, float oy, const Frame& f) {
    const float s = static_cast<float>(itemCell);
    Shape outer;
    switch (f.shape) {
        case 1:
            outer = roundRect(ox + 2, oy + 2, s - 4, s - 4, 26);
            break;
        case 2:
            // The octagon cuts 18 pixels off each corner, from the inset of 2 to 20, independent
            // of the cell size.
            outer = polygon({ox + 20, oy + 2, ox + s - 20, oy + 2, ox + s - 2, oy + 20, ox + s - 2, oy + s - 20,
                             ox + s - 20, oy + s - 2, ox + 20, oy + s - 2, ox + 2, oy + s - 20, ox + 2, oy + 20});
            break;
        case 3:
            // The notch is a circle of radius 12 taken out around the top right corner of the
            // square.
            outer = subtract(rect(ox + 2, oy + 2, s - 4, s - 4), circle(ox + s - 2, oy + 2, 12));
            break;
        default:
            outer = roundRect(ox + 2, oy + 2, s - 4, s - 4, 10);
            break;
    }
    // The inside is a darkened version of the frame colour, from 0.55 at the top to 0.3 at the
    // bottom, while the border keeps the full colour.
    c.fill(outer, linear(ox, oy, scaled(f.colour, 0.55f), ox, oy + s, scaled(f.colour, 0.3f)));
    c.stroke(outer, 4, f.colour);
}

// Splits an id at "_" into at most three lines (the last line keeps the rest).
std::vector<std::string> labelLines(const std::string& id) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t p = id.find('_', start);
        // With two parts already stored, the remainder is taken whole, underscores included:
        // "A_B_C_D" becomes "A", "B" and "C_D". An id without an underscore yields a single line.
        if (p == std::string::npos || parts.size() == 2) {
            parts.push_back(id.substr(start));
            break;
        }
        parts.push_back(id.substr(start, p - start));
        start = p + 1;
    }
    return parts;
}

void drawReduced(Canvas& c, const sf::Image& picture, float ox, float oy, int w, int h) {
    Canvas full = Canvas::fromImage(picture);
    // A picture more than four times as wide as it is high is taken as a strip of square frames:
    // from 640 x 64 only the left 64 x 64 is kept. Without this the whole strip would be squeezed
    // into the cell.
    if (full.width() > full.height() * 4) { // animated belt sheet: first frame only
        Canvas first(full.height(), full.height());
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.height(); ++x)
                first.set(x, y, full.at(x, y));
        full = first;
    }
    c.draw(fitted(full, w, h), static_cast<int>(ox), static_cast<int>(oy));
}

} // namespace

std::set<std::string> paintedItemIds() {
    std::set<std::string> ids;
    for (const ItemLook& l : looks())
        ids.insert(l.id);
    return ids;
}

Canvas paintItemSheet(const std::vector<ItemType>& items, const std::map<std::string, sf::Image>& pictures) {
    const int S = itemCell;
    Canvas sheet(itemColumns * S, itemColumns * S);
    // Cells are numbered row by row from the top left: the remainder gives the column and the
    // integer division the row.
    auto origin = [&](int cell) { return std::pair<float, float>((cell % itemColumns) * S, (cell / itemColumns) * S); };

    // The order is the layout: these take cells 0 to 10 and the grounds below take 11 to 16, so
    // inserting an entry moves everything after it. A picture missing from the map makes at()
    // throw std::out_of_range.
    const char* resources[] = {"entities/bush_0.png",    "entities/rock_0.png",    "entities/iron_0.png",
                               "entities/copper_0.png",  "entities/gold_0.png",    "entities/coal_0.png",
                               "entities/bauxite_0.png", "entities/diamond_0.png", "entities/clay_0.png",
                               "entities/petrol_0.png",  "entities/uranium_0.png"};
    for (int i = 0; i < 11; ++i) {
        const auto [x, y] = origin(i);
        sheet.fill(roundRect(x + 3, y + 3, S - 6, S - 6, 14), rgb(40, 60, 40, 200));
        drawReduced(sheet, pictures.at(resources[i]), x + 8, y + 8, S - 16, S - 16);
    }
    const char* grounds[] = {"water", "polar", "dirt", "grass", "sand", "stone"};
    for (int i = 0; i < 6; ++i) {
        const auto [x, y] = origin(11 + i);
        Canvas swatch = groundSwatch(grounds[i]);
        Canvas framed(S, S);
        framed.fill(roundRect(8, 8, S - 16, S - 16, 12), rgb(255, 255, 255));
        // The white rounded square serves as a mask: wherever it has alpha, the swatch colour
        // replaces the white but keeps that alpha, so the soft edges survive.
        framed.map([&](int px, int py, Color col) {
            if (col.a <= 0)
                return col;
            // Scales the inner area to the 64 pixel swatch by nearest pixel. px = 8 reads column
            // 0, and px = S - 8 would give 64, which the clamp brings back to 63.
            const Color g =
                swatch.at(std::clamp((px - 8) * 64 / (S - 16), 0, 63), std::clamp((py - 8) * 64 / (S - 16), 0, 63));
            return withAlpha(g, col.a);
        });
        framed.stroke(roundRect(8, 8, S - 16, S - 16, 12), 3, rgb(30, 30, 30));
        sheet.draw(framed, static_cast<int>(x), static_cast<int>(y));
    }

    std::map<std::string, const ItemLook*> byId;
    for (const ItemLook& l : looks())
        byId[l.id] = &l;
    std::set<int> used;
    for (const ItemType& item : items) {
        // An item without a look stops the whole sheet with an exception. A list checked against
        // paintedItemIds cannot get here.
        const auto it = byId.find(item.id);
        if (it == byId.end())
            throw std::invalid_argument("no painter for item " + item.id);
        const auto [x, y] = origin(item.cell);
        used.insert(item.cell);
        drawFrame(sheet, x, y, frameOf(item.category));
        // The picture gets the upper 70 percent of the cell, and the label lines go below it.
        const float pictureH = S * 0.7f;
        if (it->second->draw) {
            // The painter works on a canvas of one cell, so strokes that run past the edge are cut
            // off there instead of spilling into neighbouring cells.
            Canvas cell(S, S);
            it->second->draw(cell, S / 2.f, pictureH / 2.f + 3, pictureH - 8);
            sheet.draw(cell, static_cast<int>(x), static_cast<int>(y));
        } else {
            drawReduced(sheet, pictures.at(it->second->picture), x + 10, y + 6, S - 20, static_cast<int>(pictureH) - 8);
        }
        const std::vector<std::string> lines = labelLines(item.id);
        const int lineH = 8;
        // The label grows upwards from 4 pixels above the cell's bottom edge: one line starts 12
        // pixels above that edge, three lines start 28 above it.
        const int top = static_cast<int>(y + S - 4) - lineH * static_cast<int>(lines.size());
        for (size_t k = 0; k < lines.size(); ++k)
            font::drawTextCentred(sheet, lines[k], static_cast<int>(x + S / 2), top + static_cast<int>(k) * lineH,
                                  rgb(255, 255, 255));
    }
    // Both ends of the range are included. Item cells that no item claimed get a grey tile with a
    // question mark, so a gap is visible on the sheet.
    for (int cell = firstItemCell; cell <= lastCell; ++cell) {
        if (used.count(cell))
            continue;
        const auto [x, y] = origin(cell);
        sheet.fill(roundRect(x + 4, y + 4, S - 8, S - 8, 12), rgb(110, 110, 116));
        font::drawTextCentred(sheet, "?", static_cast<int>(x + S / 2), static_cast<int>(y + 20), rgb(220, 220, 225), 8);
    }
    return sheet;
}

} // namespace assetgen
