/*
 * Paints the interface pictures in code: icons, button backgrounds, a loading screen and animated
 * sprite sheets. uiPictures() returns names paired with paint functions, and nothing is drawn
 * until one of these is called. An icon goes through icon(), which supplies a 128 by 128 canvas;
 * other sizes create their own, and animations go through sheet(), which calls a frame painter for
 * one 96 by 96 cell after another. Later fills cover earlier ones, so the order of calls within a
 * picture is its layering. animatedSheets() repeats the sheet layouts by hand and has to stay in
 * step with them.
 */
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include <cmath>

namespace assetgen {

namespace {

const Color kWhite = rgb(250, 250, 250);
const Color kGreen = rgb(60, 180, 80);
const Color kRed = rgb(210, 50, 50);
const Color kDark = rgb(50, 54, 64);

Canvas icon(const std::function<void(Canvas&)>& draw) {
    Canvas c(128, 128);
    draw(c);
    return c;
}

void star(Canvas& c, float cx, float cy, float r, Color light, Color dark) {
    const Shape s = regularStar(cx, cy, r, r * 0.45f, 5);
    // The gradient's centre sits up and to the left of the star's own, so the light seems to fall
    // from that side. Sizes are fractions of r, so the star scales as a whole.
    c.fill(s, radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.5f, light, dark));
    c.stroke(s, r * 0.06f, scaled(dark, 0.6f));
}

void funnel(Canvas& c, Color color) {
    c.fill(polygon({14, 20, 114, 20, 74, 66, 74, 108, 54, 96, 54, 66}), color);
    c.stroke(polygon({14, 20, 114, 20, 74, 66, 74, 108, 54, 96, 54, 66}), 3, scaled(color, 0.5f));
}

void giftBox(Canvas& c, Color box, Color ribbon) {
    c.fill(rect(22, 56, 84, 60), box);
    // The lid is drawn over the box and sticks out 6 pixels on each side. Its colour is derived
    // from the box colour, so callers pass just one. The ribbon comes afterwards because it has to
    // run over both.
    c.fill(rect(16, 40, 96, 20), scaled(box, 1.15f));
    c.fill(rect(56, 40, 16, 76), ribbon);
    c.fill(ellipse(48, 32, 16, 10), ribbon);
    c.fill(ellipse(80, 32, 16, 10), ribbon);
}

void book(Canvas& c, bool open) {
    if (open) {
        // The encyclopedia's background, stretched over its whole window: the pages fill the
        // frame and stay plain, so that the dark text of the pages and the breadcrumb reads on them.
        c.fill(roundRect(1, 1, 126, 126, 6), rgb(100, 60, 30));
        c.fill(rect(5, 5, 58, 118), rgb(245, 240, 225));
        c.fill(rect(65, 5, 58, 118), rgb(235, 230, 215));
        // The spine goes last: it covers the gap between the pages, x 63 to 65, and one pixel of
        // each page.
        c.fill(rect(62, 3, 4, 122), rgb(150, 120, 85));
    } else {
        c.fill(roundRect(26, 14, 76, 100, 6), rgb(150, 40, 40));
        // The page edges lie inside the cover, which stays visible as a 2 pixel rim at x 100 to
        // 102.
        c.fill(rect(92, 18, 8, 92), rgb(240, 235, 220));
        c.fill(rect(26, 14, 12, 100), rgb(110, 25, 25));
        c.fill(rect(48, 40, 36, 8), rgb(240, 200, 80));
    }
}

void circularArrow(Canvas& c, float cx, float cy, float r, float turn, Color color) {
    std::vector<float> arc;
    // 25 points cover three quarters of a turn, starting at the angle turn. Since y grows
    // downward, a growing angle runs clockwise on screen.
    for (int i = 0; i <= 24; ++i) {
        const float a = turn + i / 24.f * kPi * 1.5f;
        arc.push_back(cx + std::cos(a) * r);
        arc.push_back(cy + std::sin(a) * r);
    }
    c.fill(polyline(arc, r * 0.22f), color);
    // The angle of the arc's last point. (tx, ty) is the tangent there in the direction of travel,
    // so the head points onward along the circle.
    const float a = turn + kPi * 1.5f, tx = -std::sin(a), ty = std::cos(a);
    const float ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r, w = r * 0.3f;
    // The tip lies 1.3 w ahead along the tangent and the base spans w to either side along the
    // radius. With centre (48, 48), r = 32 and turn = 0, the arc ends at (48, 16), w is 9.6, and
    // the tip points right to about (60.5, 16).
    c.fill(polygon({ex + tx * w * 1.3f, ey + ty * w * 1.3f, ex + std::cos(a) * w, ey + std::sin(a) * w,
                    ex - std::cos(a) * w, ey - std::sin(a) * w}),
           color);
}

void hexagon(Canvas& c, float cx, float cy, float r, Color fill, Color edge) {
    std::vector<float> xy;
    // The first corner is at angle 0, so the hexagon has points at left and right and flat sides
    // at top and bottom. It is 2 r wide but just about 1.73 r high, which matters when several are
    // placed side by side.
    for (int i = 0; i < 6; ++i) {
        xy.push_back(cx + r * std::cos(i * kPi / 3));
        xy.push_back(cy + r * std::sin(i * kPi / 3));
    }
    c.fill(polygon(xy), fill);
    c.stroke(polygon(xy), 3, edge);
}

// Draws a bin around (cx, cy) with all measures as fractions of s, so the still icon and the
// animation can share it at different sizes. The body tapers towards the bottom, and the three
// grooves are placed by their offset k from the middle.
void bin(Canvas& c, float lidAngle, float cx, float cy, float s) {
    c.fill(polygon({cx - s * 0.3f, cy - s * 0.2f, cx + s * 0.3f, cy - s * 0.2f, cx + s * 0.24f, cy + s * 0.42f,
                    cx - s * 0.24f, cy + s * 0.42f}),
           rgb(120, 130, 140));
    for (float k : {-0.12f, 0.f, 0.12f})
        c.fill(line(cx + k * s, cy - s * 0.1f, cx + k * s, cy + s * 0.34f, s * 0.04f), rgb(80, 86, 96));
    // Lid hinged at the right end, opened by lidAngle radians.
    const float hx = cx + s * 0.34f, hy = cy - s * 0.24f, len = s * 0.68f;
    // At angle 0 the free end is level with the hinge, 0.68 s to its left. A positive angle lifts
    // it, because subtracting from y moves up, while the lid keeps its length.
    const float ex = hx - std::cos(lidAngle) * len, ey = hy - std::sin(lidAngle) * len;
    c.fill(line(hx, hy, ex, ey, s * 0.08f), rgb(90, 100, 110));
    const float mx = (hx + ex) / 2, my = (hy + ey) / 2;
    // The handle starts at the middle of the lid. It stands straight up at angle 0, and the sine
    // term shifts its end to the left as the lid opens.
    c.fill(line(mx, my, mx - std::sin(lidAngle) * s * 0.06f, my - s * 0.08f, s * 0.05f), rgb(90, 100, 110));
}

// Lays the frames out row by row, from left to right. The painter receives the frame index and the
// share of the cycle done, i / frames. That share starts at 0 and never reaches 1, so a painter
// that repeats after t = 1 loops without showing its first pose twice. columns * rows must be at
// least frames for all of them to fit.
Canvas sheet(int columns, int rows, int frames, const std::function<void(Canvas&, int, float)>& frame) {
    Canvas out(columns * 96, rows * 96);
    for (int i = 0; i < frames; ++i) {
        // A fresh canvas for each frame lets painters use coordinates from 0 to 96 and keeps a
        // shape that runs over the edge out of the neighbouring cells.
        Canvas cell(96, 96);
        frame(cell, i, static_cast<float>(i) / frames);
        // With 5 columns, frame 7 lands in column 2 of row 1, at (192, 96).
        out.draw(cell, (i % columns) * 96, (i / columns) * 96);
    }
    return out;
}

Canvas loadingBackground() {
    Canvas c(1920, 1080);
    c.fill(rect(0, 0, 1920, 1080), linear(0, 0, rgb(40, 90, 170), 0, 700, rgb(250, 190, 130)));
    c.fill(circle(1500, 300, 90), rgb(255, 240, 190, 220));
    for (int layer = 0; layer < 3; ++layer) {
        // Each ridge is a closed polygon: it starts in the bottom left corner, follows 49 noise
        // heights 40 pixels apart, and ends in the bottom right corner.
        std::vector<float> xy = {0, 1080};
        for (int x = 0; x <= 1920; x += 40) {
            xy.push_back(static_cast<float>(x));
            // Each layer starts 110 pixels lower and uses its own noise seed, so the ridges do not
            // run parallel. Dividing x by 400 stretches the noise into broad hills.
            xy.push_back(620 + layer * 110 - 120 * fractalNoise(90 + layer, x / 400.f, 0, 3));
        }
        xy.push_back(1920);
        xy.push_back(1080);
        // The layers go from back to front, each lower and darker than the one before: the mix
        // factor is 0, 0.5 and then 1.
        c.fill(polygon(xy), mix(rgb(90, 140, 90), rgb(30, 70, 40), layer / 2.f));
    }
    // The fixed seed gives the same skyline on each run. The numbers come from one stream in the
    // order x, base, w, h, so an added or moved draw changes all the buildings after it.
    Rng rng(42);
    for (int i = 0; i < 7; ++i) {
        const float x = 150 + i * 250 + rng.uniform(-40, 40), base = 900 + rng.uniform(-20, 30);
        const float w = rng.uniform(120, 200), h = rng.uniform(90, 160);
        const Color sil = rgb(25, 30, 40);
        c.fill(rect(x, base - h, w, h), sil);
        // A saw-tooth roof of three teeth, each a third of the width and 40 pixels high, sloping
        // up to the right and dropping straight down.
        c.fill(polygon({x, base - h, x + w / 3, base - h - 40, x + w / 3, base - h, x + 2 * w / 3, base - h - 40,
                        x + 2 * w / 3, base - h, x + w, base - h - 40, x + w, base - h}),
               sil);
        c.fill(rect(x + w * 0.8f, base - h - 150, 20, 150), sil);
        // Each puff of smoke is 18 pixels further right, 30 higher and 8 larger in radius than the
        // one before. The alpha of 120 lets the sky show through.
        for (int k = 0; k < 3; ++k)
            c.fill(circle(x + w * 0.8f + 10 + k * 18, base - h - 170 - k * 30, 16 + k * 8), rgb(200, 200, 210, 120));
    }
    return c;
}

} // namespace

std::vector<Picture> uiPictures() {
    std::vector<Picture> out;
    // Puts the "ui/" prefix on the name, so entries below give just the file name. The paint
    // function is moved into the list and must not refer to locals of uiPictures(), because it can
    // run after this function has returned.
    auto add = [&](std::string name, std::function<Canvas()> paint) {
        out.push_back({"ui/" + name, std::move(paint)});
    };
    auto addIcon = [&](std::string name, std::function<void(Canvas&)> draw) {
        // draw is captured by copy for the same reason: the parameter is gone once addIcon
        // returns.
        add(std::move(name), [draw] { return icon(draw); });
    };

    add("arrow.png", [] {
        // Tail in x 0-20, shaft in x 20-71 (every column alike, so it stretches), head in x 71-120.
        Canvas c(120, 120);
        const Color face = rgb(230, 230, 235), edge = rgb(90, 94, 110);
        // Cutting the rounded rectangle at x = 20 leaves its left corners round and gives a
        // straight edge where the shaft begins.
        const Shape tail = intersect(roundRect(0, 38, 40, 44, 10), rect(0, 0, 20, 120));
        c.fill(tail, face);
        // The outline is cut at x = 20 as well, so no part of it reaches into the columns that get
        // stretched.
        c.fill(intersect(ring(roundRect(0, 38, 40, 44, 10), 3), rect(-5, 0, 25, 120)), edge);
        c.fill(rect(20, 38, 51, 44), face);
        // Both edge lines are 3 pixels thick and centred on the shaft's borders at y = 38 and y =
        // 82.
        c.fill(rect(20, 36.5f, 51, 3), edge);
        c.fill(rect(20, 80.5f, 51, 3), edge);
        c.fill(rect(8, 48, 63, 6), rgb(255, 255, 255));
        const Shape head = polygon({71, 8, 120, 60, 71, 112});
        c.fill(head, face);
        // Cut at x = 71, so the head's outline stays out of the shaft columns.
        c.fill(intersect(ring(head, 3), rect(71, 0, 60, 120)), edge);
        return c;
    });
    addIcon("double_arrow.png", [](Canvas& c) {
        for (float x : {14.f, 60.f})
            c.fill(polyline({x, 24, x + 40, 64, x, 104}, 18), kWhite);
    });
    addIcon("noRecipe.png", [](Canvas& c) {
        drawGear(c, 64, 64, 50, 10, rgb(160, 160, 170), rgb(60, 60, 70));
        c.fill(line(24, 24, 104, 104, 14), kRed);
    });
    addIcon("lock.png", [](Canvas& c) { drawPadlock(c, 64, 64, 110, rgb(220, 170, 40)); });
    addIcon("minus.png", [](Canvas& c) {
        c.fill(roundRect(10, 10, 108, 108, 20), kDark);
        c.fill(rect(30, 56, 68, 16), kWhite);
    });
    addIcon("plus.png", [](Canvas& c) {
        c.fill(roundRect(10, 10, 108, 108, 20), kDark);
        c.fill(rect(30, 56, 68, 16), kWhite);
        c.fill(rect(56, 30, 16, 68), kWhite);
    });
    add("bg_button.png", [] {
        Canvas c(198, 198);
        // The gradient runs from the light top left corner to the dark bottom right one. The flat
        // face covers all but a 5 pixel border, which therefore looks like a raised bevel.
        c.fill(roundRect(0, 0, 198, 198, 5), linear(0, 0, rgb(150, 160, 190), 198, 198, rgb(20, 24, 34)));
        c.fill(rect(5, 5, 188, 188), rgb(70, 80, 104));
        return c;
    });
    add("bg_button_unchecked.png", [] {
        Canvas c(198, 198);
        // Same measures as bg_button.png with grey colours, so one can replace the other without
        // the button seeming to move.
        c.fill(roundRect(0, 0, 198, 198, 5), linear(0, 0, rgb(170, 170, 172), 198, 198, rgb(50, 50, 52)));
        c.fill(rect(5, 5, 188, 188), rgb(110, 110, 114));
        return c;
    });
    addIcon("close_btn.png", [](Canvas& c) {
        c.fill(circle(64, 64, 54), radial(50, 50, 80, rgb(240, 90, 80), rgb(170, 20, 20)));
        c.fill(line(40, 40, 88, 88, 14), kWhite);
        c.fill(line(88, 40, 40, 88, 14), kWhite);
    });
    addIcon("money.png", [](Canvas& c) {
        // The discs are painted from the bottom up, each 16 pixels higher and covering part of the
        // one below. The two alternating colours keep them apart.
        for (int i = 0; i < 4; ++i)
            c.fill(ellipse(64, 100 - i * 16.f, 40, 13), i % 2 ? rgb(230, 180, 40) : rgb(250, 210, 70));
        drawCoin(c, 88, 40, 26);
    });
    addIcon("houseSign.png", [](Canvas& c) {
        c.fill(rect(58, 60, 12, 64), rgb(110, 70, 40));
        c.fill(roundRect(14, 14, 100, 56, 8), rgb(230, 200, 140));
        drawHouse(c, 64, 46, 40, rgb(200, 80, 60), rgb(90, 50, 40));
    });
    addIcon("flag.png", [](Canvas& c) {
        c.fill(rect(24, 10, 8, 112), rgb(120, 120, 130));
        c.fill(polygon({32, 14, 112, 30, 32, 66}), kRed);
    });
    add("selector.png", [] {
        Canvas c(100, 100);
        // One gradient around the picture's centre serves all four brackets, so their shading
        // matches at each corner.
        const Paint color = radial(50, 50, 72, rgb(255, 250, 150), rgb(230, 150, 20));
        for (int cx : {0, 1})
            for (int cy : {0, 1}) {
                const float x = cx ? 100.f - 8 : 0.f, y = cy ? 100.f - 8 : 0.f;
                // cx and cy choose the corner. For cx = 1 and cy = 0 the horizontal arm covers x
                // 70 to 100 at the top, and the vertical arm x 92 to 100. Uniting them before the
                // stroke keeps the outline from crossing the corner where they overlap.
                const Shape bracket = unite(rect(cx ? 70.f : 0.f, y, 30, 8), rect(x, cy ? 70.f : 0.f, 8, 30));
                c.fill(bracket, color);
                c.stroke(bracket, 1.5f, rgb(120, 70, 10));
            }
        return c;
    });
    addIcon("low_poly_world.png", [](Canvas& c) {
        Rng rng(11);
        std::vector<float> pts;
        for (int i = 0; i < 8; ++i) {
            pts.push_back(64 + std::cos(i * kPi / 4) * 56);
            pts.push_back(64 + std::sin(i * kPi / 4) * 56);
        }
        for (int i = 0; i < 8; ++i) {
            // The modulo closes the circle: wedge 7 uses points 7 and 0.
            const int j = (i + 1) % 8;
            // Wedges 0, 3 and 6 are green. The others are blue with a green part that grows with
            // i, from 130 at i = 1 to 190 at i = 7, so neighbouring facets differ.
            const Color col = (i % 3 == 0) ? rgb(70, 170, 80) : rgb(50, 120 + 10 * i, 210);
            c.fill(polygon({64, 64, pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]}), col);
        }
        // The spokes need a loop of their own after the wedges, since a later wedge would
        // otherwise cover half of the line before it.
        for (int i = 0; i < 8; ++i)
            c.fill(line(64, 64, pts[2 * i], pts[2 * i + 1], 2), rgb(255, 255, 255, 150));
    });
    addIcon("redCross.png", [](Canvas& c) {
        c.fill(line(24, 24, 104, 104, 26), kRed);
        c.fill(line(104, 24, 24, 104, 26), kRed);
    });
    addIcon("parameter.png", [](Canvas& c) { drawGear(c, 64, 64, 56, 8, rgb(180, 184, 196), rgb(0, 0, 0, 0)); });
    addIcon("build_mode.png", [](Canvas& c) {
        c.fill(line(30, 110, 84, 46, 14), rgb(140, 90, 50));
        c.fill(polygon({60, 30, 100, 10, 118, 40, 96, 52, 84, 46, 70, 56}), rgb(140, 144, 156));
    });
    addIcon("new_product.png", [](Canvas& c) {
        drawChestBox(c, 16, 40, 80, 76, rgb(190, 140, 80), rgb(110, 70, 30));
        c.fill(regularStar(100, 28, 24, 7, 4), rgb(255, 240, 120));
    });
    addIcon("shopping_cart.png", [](Canvas& c) {
        c.fill(polyline({8, 20, 28, 20, 44, 84, 104, 84}, 8), rgb(200, 204, 214));
        c.fill(polygon({30, 30, 118, 30, 106, 72, 40, 72}), rgb(60, 140, 220));
        c.fill(circle(50, 104, 10), rgb(60, 60, 64));
        c.fill(circle(96, 104, 10), rgb(60, 60, 64));
    });
    addIcon("help.png", [](Canvas& c) {
        c.fill(circle(64, 64, 56), rgb(60, 130, 220));
        c.fill(polyline({44, 46, 50, 30, 64, 26, 80, 32, 84, 46, 76, 58, 64, 64, 64, 80}, 13), kWhite);
        c.fill(circle(64, 98, 8), kWhite);
    });
    addIcon("all_itmd.png", [](Canvas& c) {
        const Color cols[] = {rgb(200, 70, 60), rgb(60, 150, 210), rgb(240, 190, 40), rgb(70, 170, 90)};
        // i % 2 gives the column and i / 2 the row. The step of 54 is a 46 pixel tile plus a gap
        // of 8.
        for (int i = 0; i < 4; ++i)
            c.fill(roundRect(14 + (i % 2) * 54.f, 14 + (i / 2) * 54.f, 46, 46, 8), cols[i]);
    });
    add("back_arrow.png", [] {
        // Half as high as an icon, so it creates its own canvas instead of using addIcon.
        Canvas c(128, 64);
        c.fill(polygon({4, 32, 44, 4, 44, 20, 124, 20, 124, 44, 44, 44, 44, 60}), rgb(235, 235, 240));
        c.stroke(polygon({4, 32, 44, 4, 44, 20, 124, 20, 124, 44, 44, 44, 44, 60}), 3, rgb(80, 84, 100));
        return c;
    });
    addIcon("gold_star.png", [](Canvas& c) { star(c, 64, 68, 58, rgb(255, 240, 140), rgb(210, 150, 20)); });
    addIcon("silver_star.png", [](Canvas& c) { star(c, 64, 68, 58, rgb(250, 250, 255), rgb(140, 146, 160)); });
    addIcon("bronze_star.png", [](Canvas& c) { star(c, 64, 68, 58, rgb(240, 180, 120), rgb(150, 80, 30)); });
    addIcon("unsalable.png", [](Canvas& c) {
        drawCoin(c, 64, 64, 50);
        c.fill(line(20, 108, 108, 20, 14), kRed);
    });
    addIcon("filter.png", [](Canvas& c) { funnel(c, rgb(90, 150, 220)); });
    addIcon("filter_set.png", [](Canvas& c) {
        funnel(c, rgb(90, 150, 220));
        // The white disc separates the green tick from the funnel behind it.
        c.fill(circle(96, 96, 28), rgb(255, 255, 255));
        drawTick(c, 96, 96, 40, kGreen);
    });
    addIcon("flat_home.png", [](Canvas& c) {
        c.fill(rect(16, 54, 96, 60), linear(16, 54, rgb(240, 232, 214), 112, 114, rgb(190, 176, 150)));
        c.fill(rect(8, 44, 112, 14), rgb(90, 90, 100));
        c.fill(rect(54, 78, 20, 36), rgb(120, 80, 50));
        c.fill(rect(24, 66, 20, 16), rgb(150, 200, 240));
        c.fill(rect(84, 66, 20, 16), rgb(150, 200, 240));
    });
    addIcon("open_book.png", [](Canvas& c) { book(c, true); });
    addIcon("closed_book.png", [](Canvas& c) { book(c, false); });
    addIcon("profit_cup.png", [](Canvas& c) {
        const Color gold = rgb(240, 190, 40);
        // The circle spans x 20 to 108, just like the rectangle, which keeps its lower half as the
        // bowl. The bowl ends at y = 74, so the stem starting at 72 joins it without a gap.
        c.fill(intersect(circle(64, 30, 44), rect(20, 30, 88, 50)), gold);
        c.fill(rect(20, 14, 88, 18), gold);
        c.stroke(circle(22, 44, 14), 6, gold);
        c.stroke(circle(106, 44, 14), 6, gold);
        c.fill(rect(56, 72, 16, 26), gold);
        c.fill(roundRect(34, 96, 60, 18, 4), rgb(130, 80, 30));
    });
    addIcon("customize.png", [](Canvas& c) {
        c.fill(ellipse(60, 72, 52, 42), rgb(220, 190, 140));
        c.fill(circle(40, 80, 14), rgb(255, 255, 255, 0));
        // Five blobs of paint in evenly spaced hues, with every second one 14 pixels lower.
        for (int i = 0; i < 5; ++i)
            c.fill(circle(30 + i * 16.f, 60 + (i % 2) * 14.f, 8), hue(i / 5.f, 0.9f, 0.9f));
        c.fill(line(70, 100, 118, 20, 10), rgb(130, 80, 40));
        c.fill(polygon({66, 96, 76, 104, 62, 120, 56, 112}), rgb(60, 60, 200));
    });
    addIcon("configure.png", [](Canvas& c) {
        c.fill(line(30, 98, 80, 48, 16), rgb(160, 166, 180));
        // Taking a wedge out of the disc opens the jaw of the spanner. Head and handle share one
        // colour, so they read as one piece.
        c.fill(subtract(circle(88, 40, 28), polygon({88, 40, 130, 10, 130, 40})), rgb(160, 166, 180));
    });
    addIcon("suggest_trade.png", [](Canvas& c) {
        drawArrow(c, 14, 40, 110, 40, 12, rgb(60, 150, 220));
        drawArrow(c, 114, 88, 18, 88, 12, rgb(230, 130, 40));
        drawCoin(c, 64, 64, 20);
    });
    add("loading_bg.png", loadingBackground);
    addIcon("medal.png", [](Canvas& c) {
        c.fill(polygon({40, 4, 60, 4, 70, 60, 50, 60}), rgb(40, 90, 200));
        c.fill(polygon({88, 4, 68, 4, 58, 60, 78, 60}), rgb(200, 50, 50));
        // The disc comes after the two ribbons and hides their lower ends.
        c.fill(circle(64, 84, 38), radial(54, 74, 50, rgb(255, 230, 120), rgb(200, 140, 20)));
        c.fill(regularStar(64, 86, 20, 9, 5), rgb(255, 250, 210));
    });
    addIcon("empty_medal.png", [](Canvas& c) {
        // The same shapes and positions as in medal.png, drawn as outlines, so the two line up
        // when one takes the other's place. A change to one has to be made in both.
        c.stroke(polygon({40, 4, 60, 4, 70, 60, 50, 60}), 3, rgb(150, 150, 150));
        c.stroke(polygon({88, 4, 68, 4, 58, 60, 78, 60}), 3, rgb(150, 150, 150));
        c.stroke(circle(64, 84, 38), 5, rgb(150, 150, 150));
        c.stroke(regularStar(64, 86, 20, 9, 5), 3, rgb(120, 120, 120));
    });
    auto chestIcon = [](Canvas& c, float x, float y, float s) {
        drawChestBox(c, x, y, s, s * 0.9f, rgb(170, 110, 60), rgb(90, 90, 100));
    };
    // chestIcon is copied into the lambda because the local variable no longer exists when the
    // icon is painted.
    addIcon("chest_to_cloud.png", [chestIcon](Canvas& c) {
        chestIcon(c, 6, 70, 50);
        drawCloud(c, 92, 36, 64, rgb(230, 240, 255));
        drawArrow(c, 40, 66, 80, 40, 8, kGreen);
    });
    addIcon("cloud_to_chest.png", [chestIcon](Canvas& c) {
        drawCloud(c, 36, 36, 64, rgb(230, 240, 255));
        chestIcon(c, 72, 70, 50);
        drawArrow(c, 48, 46, 88, 72, 8, rgb(60, 140, 230));
    });
    addIcon("chest_to_chest.png", [chestIcon](Canvas& c) {
        chestIcon(c, 4, 60, 48);
        chestIcon(c, 76, 60, 48);
        drawArrow(c, 40, 40, 88, 40, 8, rgb(230, 150, 40));
    });
    addIcon("destroy_items.png", [](Canvas& c) {
        // The flames come first, so the bin stands in front of them. The middle tip is 10 pixels
        // lower than the outer two, and the colour goes from red at the left to yellow at the
        // right.
        for (int i = 0; i < 3; ++i)
            c.fill(polygon({30 + i * 24.f, 52, 42 + i * 24.f, 10 + (i % 2) * 10.f, 54 + i * 24.f, 52}),
                   mix(rgb(255, 80, 20), rgb(255, 210, 60), i / 2.f));
        bin(c, 0, 64, 80, 88);
    });
    addIcon("sell_items.png", [](Canvas& c) {
        drawChestBox(c, 10, 40, 76, 70, rgb(170, 110, 60), rgb(90, 90, 100));
        drawCoin(c, 96, 40, 26);
    });
    addIcon("transfer_items.png", [](Canvas& c) {
        c.fill(rect(6, 70, 36, 36), rgb(190, 140, 80));
        c.fill(rect(86, 22, 36, 36), rgb(190, 140, 80));
        drawArrow(c, 44, 74, 84, 46, 8, rgb(60, 150, 220));
        drawArrow(c, 84, 62, 44, 90, 8, rgb(230, 130, 40));
    });
    addIcon("chat.png", [](Canvas& c) {
        c.fill(unite(roundRect(8, 14, 112, 76, 20), polygon({30, 80, 26, 118, 62, 86})), rgb(240, 240, 245));
        for (int i = 0; i < 3; ++i)
            c.fill(circle(38 + i * 26.f, 52, 8), rgb(90, 110, 140));
    });
    addIcon("reward_locked.png", [](Canvas& c) {
        giftBox(c, rgb(140, 120, 160), rgb(100, 90, 110));
        drawPadlock(c, 92, 90, 56, rgb(200, 160, 40));
    });
    addIcon("reward_unlocked.png", [](Canvas& c) {
        // The glow is painted before the box so that it stays behind it. Just the alpha changes,
        // from 200 in the centre to 0 at the rim, so it fades out without a visible edge.
        c.fill(circle(64, 72, 62), radial(64, 72, 62, rgb(255, 240, 150, 200), rgb(255, 240, 150, 0)));
        giftBox(c, rgb(220, 60, 80), rgb(250, 210, 60));
    });
    addIcon("reward_rewarded.png", [](Canvas& c) {
        giftBox(c, rgb(70, 130, 200), rgb(240, 240, 240));
        c.fill(circle(96, 96, 28), kWhite);
        drawTick(c, 96, 96, 40, kGreen);
    });
    addIcon("search_world_map.png", [](Canvas& c) {
        hexagon(c, 36, 40, 26, rgb(90, 170, 90), rgb(40, 90, 40));
        hexagon(c, 76, 40, 26, rgb(220, 200, 120), rgb(120, 100, 40));
        hexagon(c, 56, 76, 26, rgb(80, 140, 220), rgb(30, 70, 140));
        c.stroke(circle(70, 62, 26), 8, rgb(60, 60, 70));
        // The glass is mostly transparent, so the hexagons remain visible through the lens. The
        // handle starts about 25 pixels from the lens centre, right on its rim.
        c.fill(circle(70, 62, 22), rgb(255, 255, 255, 80));
        c.fill(line(88, 80, 118, 112, 12), rgb(60, 60, 70));
    });
    addIcon("tick.png", [](Canvas& c) { drawTick(c, 64, 64, 120, kGreen); });
    addIcon("add_btn.png", [](Canvas& c) {
        c.fill(circle(64, 64, 56), kGreen);
        c.fill(rect(30, 56, 68, 16), kWhite);
        c.fill(rect(56, 30, 16, 68), kWhite);
    });
    addIcon("remove_btn.png", [](Canvas& c) {
        c.fill(circle(64, 64, 56), kRed);
        c.fill(rect(30, 56, 68, 16), kWhite);
    });
    addIcon("person.png", [](Canvas& c) { drawPerson(c, 64, 60, 110, rgb(220, 224, 232)); });
    addIcon("hexa_coo.png", [](Canvas& c) {
        hexagon(c, 64, 64, 50, rgb(80, 120, 180), rgb(220, 230, 250));
        drawArrow(c, 64, 64, 118, 64, 5, rgb(240, 90, 80));
        drawArrow(c, 64, 64, 64, 8, 5, rgb(90, 220, 110));
        // Painted last to cover the tails of both arrows, which start at this point.
        c.fill(circle(64, 64, 9), kWhite);
    });
    addIcon("edit_item.png", [](Canvas& c) {
        c.fill(rect(10, 50, 66, 66), rgb(190, 140, 80));
        c.stroke(rect(10, 50, 66, 66), 4, rgb(110, 70, 30));
        c.fill(line(50, 96, 110, 30, 16), rgb(240, 200, 60));
        c.fill(polygon({42, 104, 46, 88, 58, 100}), rgb(60, 50, 40));
        c.fill(line(104, 36, 114, 24, 16), rgb(230, 120, 130));
    });
    addIcon("send.png", [](Canvas& c) {
        c.fill(polygon({8, 58, 120, 14, 84, 116, 62, 74}), rgb(240, 245, 255));
        // The darker polygon shares the edge from (62, 74) to (120, 14) with the lighter one, so
        // it looks like a fold in the paper.
        c.fill(polygon({62, 74, 120, 14, 72, 96}), rgb(180, 200, 230));
    });
    addIcon("back_home.png", [](Canvas& c) {
        drawHouse(c, 74, 62, 90, rgb(230, 220, 200), rgb(200, 70, 50));
        circularArrow(c, 34, 92, 20, kPi * 0.2f, rgb(60, 150, 230));
    });
    addIcon("discord.png", [](Canvas& c) {
        c.fill(unite(roundRect(6, 10, 116, 86, 22), polygon({90, 90, 106, 122, 70, 94})), rgb(90, 140, 110));
        drawPerson(c, 64, 46, 44, rgb(250, 250, 250));
        drawPerson(c, 34, 54, 34, rgb(220, 235, 225));
        drawPerson(c, 94, 54, 34, rgb(220, 235, 225));
    });
    addIcon("twitter.png", [](Canvas& c) {
        c.fill(polygon({20, 50, 50, 50, 96, 20, 96, 108, 50, 78, 20, 78}), rgb(230, 140, 40));
        c.fill(rect(40, 78, 16, 34), rgb(200, 110, 30));
        // The lines start 20 pixels apart and end 28 apart, so they fan out while the middle one
        // stays level at y = 64.
        for (int i = 0; i < 3; ++i)
            c.fill(line(106, 44 + i * 20.f, 122, 36 + i * 28.f, 5), rgb(250, 200, 90));
    });

    // Animated sheets, one cycle per second.
    add("ss_trash.png",
        [] { return sheet(5, 8, 40, [](Canvas& c, int, float t) { bin(c, std::sin(t * kPi) * 1.1f, 48, 52, 80); }); });
    add("rotate_anim.png", [] {
        // One full turn over 121 frames, just under 3 degrees a frame.
        return sheet(11, 11, 121, [](Canvas& c, int, float t) { circularArrow(c, 48, 48, 32, t * 2 * kPi, kWhite); });
    });
    add("ok_anim.png", [] {
        return sheet(3, 13, 39, [](Canvas& c, int i, float) {
            // The tick is drawn over the first 15 frames and is complete from frame 15 on. The
            // index is used instead of t because the two stages have fixed lengths in frames.
            const float progress = std::min(1.f, i / 15.f);
            // The remaining 24 frames, 15 to 38, hold exactly one period of the pulse, which
            // changes the size by up to 8 percent.
            const float pulse = i < 15 ? 1.f : 1.f + 0.08f * std::sin((i - 15) * 2 * kPi / 24.f + 0.5f);
            c.fill(circle(48, 48, 40 * pulse), rgb(60, 180, 80, 60 + (i % 2) * 4));
            drawTick(c, 48, 48, 70 * pulse, kGreen, progress);
        });
    });
    add("swap_anim.png", [] {
        return sheet(8, 6, 48, [](Canvas& c, int, float t) {
            // The two arrows circle round each other and meet again in each other's place.
            const float a = t * 2 * kPi;
            // Both centres lie on one ellipse, always opposite each other. At t = 0 they are at
            // (48, 28) and (48, 68); at frame 24 they have changed places.
            const float x1 = 48 - 16 * std::sin(a), x2 = 48 + 16 * std::sin(a);
            const float y1 = 48 - 20 * std::cos(a), y2 = 48 + 20 * std::cos(a);
            drawArrow(c, x1 - 20, y1, x1 + 20, y1, 8, rgb(60, 150, 220));
            drawArrow(c, x2 + 20, y2, x2 - 20, y2, 8, rgb(230, 130, 40));
        });
    });
    add("loading.png", [] {
        return sheet(6, 7, 42, [](Canvas& c, int, float t) {
            for (int k = 0; k < 8; ++k) {
                // The dots sit 45 degrees apart and all turn together, once per cycle.
                const float a = k * kPi / 4 + t * 2 * kPi;
                // Size and alpha grow with k, from radius 4 and alpha 60 to radius 10.3 and alpha
                // 228. As the ring turns towards growing k, the largest dot leads and the others
                // trail behind it.
                c.fill(circle(48 + 32 * std::cos(a), 48 + 32 * std::sin(a), 4 + k * 0.9f),
                       rgb(230, 230, 240, 60 + k * 24));
            }
        });
    });
    return out;
}

// Each entry gives a sheet's path, columns, rows and frame count. For the "ui/" sheets these must
// equal the arguments passed to sheet() above, or a reader would cut the cells in the wrong
// places. In each entry columns times rows equals the frame count, so no cell is left empty. The
// table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SheetGrid>& animatedSheets() {
    static const std::vector<SheetGrid> grids = {
        {"ui/ss_trash.png", 5, 8, 40},         {"ui/rotate_anim.png", 11, 11, 121},
        {"ui/ok_anim.png", 3, 13, 39},         {"ui/swap_anim.png", 8, 6, 48},
        {"ui/loading.png", 6, 7, 42},          {"entities/belts_S_N.png", 15, 1, 15},
        {"entities/belts_S_E.png", 15, 1, 15}, {"entities/belts_S_W.png", 15, 1, 15},
    };
    return grids;
}

} // namespace assetgen
