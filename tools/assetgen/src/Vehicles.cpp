/*
 * Paints vehicles seen from the side, plain and in the skins each one lists. A static table holds
 * the size, colour and drawing closures of each vehicle; vehiclePictures turns it into pairs of
 * file name and deferred painter, so nothing is painted until a caller runs a painter. Painting
 * goes back to front: details behind the body, the skinned body, its outline, details in front,
 * and wear last for the abandoned look.
 */
#include "assetgen/Noise.hpp"
#include "assetgen/Painting.hpp"

#include <cmath>

namespace assetgen {

namespace {

// groundY is where the tyre touches the ground, so the centre sits r above it: the van's wheel at
// 135 with r 20 is centred on y 115. The discs go from largest to smallest, as each covers the
// middle of the one before.
void wheel(Canvas& c, float cx, float groundY, float r) {
    c.fill(circle(cx, groundY - r, r), rgb(28, 28, 30));
    c.fill(circle(cx, groundY - r, r * 0.55f), rgb(170, 170, 178));
    c.fill(circle(cx, groundY - r, r * 0.18f), rgb(60, 60, 64));
}

// The gradient runs between opposite corners of the shape's own box, so a small porthole gets the
// same full light-to-dark range as a windscreen.
void window(Canvas& c, const Shape& s) {
    c.fill(s, linear(s.box.x0, s.box.y0, rgb(200, 235, 255), s.box.x1, s.box.y1, rgb(90, 150, 200)));
}

// Body of a kind: the shape the skin covers, plus the details drawn on top.
struct Vehicle {
    std::string word;
    int width, height;
    Color base;
    // Skins besides Plain, which vehiclePictures adds for each vehicle by itself.
    std::vector<Skin> skins;
    std::function<Shape()> body;
    std::function<void(Canvas&)> before; // under the body (sails, rotors, wings behind)
    std::function<void(Canvas&)> after;  // over the body (wheels, windows)
};

// Built on the first call and kept for the rest of the program, so the addresses of its entries
// stay valid for the painters that hold them.
const std::vector<Vehicle>& vehicles() {
    const std::vector<Skin> all = {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Bones, Skin::Abandoned};
    static const std::vector<Vehicle> list = {
        {"van", 240, 150, rgb(230, 230, 235), all,
         [] { return unite(roundRect(10, 30, 160, 88, 10), roundRect(150, 60, 80, 58, 14)); }, [](Canvas&) {},
         [](Canvas& c) {
             window(c, roundRect(168, 66, 48, 26, 6));
             c.fill(rect(20, 70, 130, 6), rgb(40, 120, 200));
             wheel(c, 55, 135, 20);
             wheel(c, 185, 135, 20);
         }},
        {"truck", 320, 180, rgb(200, 60, 50), all,
         [] { return unite(roundRect(10, 20, 210, 118, 6), roundRect(224, 56, 86, 82, 14)); }, [](Canvas&) {},
         [](Canvas& c) {
             window(c, roundRect(248, 66, 50, 30, 6));
             c.fill(rect(218, 20, 6, 118), rgb(60, 60, 64));
             for (float x : {50.f, 100.f, 250.f})
                 wheel(c, x, 162, 22);
         }},
        {"fast_car", 320, 120, rgb(240, 200, 30), all,
         [] {
             return polygon({10, 92, 14, 62, 110, 50, 160, 24, 230, 24, 300, 58, 312, 92});
         },
         [](Canvas&) {},
         [](Canvas& c) {
             window(c, polygon({150, 52, 170, 30, 225, 30, 262, 52}));
             c.fill(polygon({10, 60, 10, 36, 40, 40, 44, 58}), rgb(30, 30, 30));
             wheel(c, 70, 116, 22);
             wheel(c, 250, 116, 22);
         }},
        {"raft",
         240,
         120,
         rgb(160, 110, 60),
         {Skin::Stone, Skin::Gold, Skin::Bones},
         [] { return roundRect(10, 88, 220, 24, 10); },
         [](Canvas& c) {
             // The mast reaches y 90, 2 pixels below the deck's top at 88; the body is painted
             // later and hides its foot.
             c.fill(rect(116, 10, 6, 80), rgb(100, 70, 40));
             c.fill(polygon({124, 14, 124, 80, 196, 80}), rgb(245, 240, 225));
         },
         [](Canvas& c) {
             for (float x = 20; x < 225; x += 30)
                 c.fill(line(x, 90, x, 110, 2), rgb(70, 45, 25));
             c.fill(rect(0, 112, 240, 8), rgb(60, 140, 220, 160));
         }},
        {"yacht", 320, 160, rgb(245, 245, 250), all,
         [] {
             return polygon({10, 96, 310, 96, 270, 140, 40, 140});
         },
         [](Canvas& c) {
             c.fill(rect(150, 8, 6, 90), rgb(120, 120, 130));
             c.fill(polygon({158, 12, 158, 88, 240, 88}), rgb(250, 250, 255));
             c.fill(polygon({148, 20, 148, 88, 90, 88}), rgb(230, 240, 250));
         },
         [](Canvas& c) {
             c.fill(roundRect(90, 74, 130, 24, 6), rgb(60, 70, 90));
             for (float x = 104; x < 210; x += 28)
                 window(c, roundRect(x, 79, 18, 12, 3));
             c.fill(rect(10, 118, 300, 5), rgb(30, 80, 160));
         }},
        {"cargo",
         480,
         160,
         rgb(70, 80, 100),
         {Skin::Stone, Skin::Gold, Skin::Abandoned},
         [] {
             return polygon({10, 96, 470, 96, 440, 150, 30, 150});
         },
         [](Canvas& c) {
             const Color colours[] = {rgb(200, 60, 50), rgb(40, 120, 200), rgb(60, 160, 80), rgb(230, 170, 40)};
             // Odd containers are taller, yet all six end on the hull's top edge at y 96: 50 + 46
             // and 62 + 34. The fifth and sixth repeat the first two colours.
             for (int i = 0; i < 6; ++i)
                 c.fill(rect(60 + i * 52.f, i % 2 ? 50.f : 62.f, 48, i % 2 ? 46.f : 34.f), colours[i % 4]);
             c.fill(rect(380, 30, 60, 66), rgb(235, 235, 240));
             c.fill(rect(398, 14, 14, 18), rgb(50, 50, 55));
         },
         [](Canvas& c) {
             for (float x = 388; x < 436; x += 16)
                 window(c, rect(x, 44, 10, 10));
             c.fill(rect(30, 130, 420, 6), rgb(170, 40, 40));
         }},
        {"drone", 160, 100, rgb(60, 60, 70), all,
         [] { return unite(roundRect(40, 40, 80, 30, 12), line(20, 40, 140, 40, 8)); },
         [](Canvas& c) {
             // Rotors sit on the ends of the body's arm, x 20 and 140. With a radius of 20 they
             // span 0 to 40 and 120 to 160, just filling the canvas width.
             for (float x : {20.f, 140.f}) {
                 c.fill(rect(x - 3, 26, 6, 16), rgb(40, 40, 44));
                 c.fill(ellipse(x, 24, 20, 4), rgb(180, 180, 190, 200));
             }
         },
         [](Canvas& c) {
             window(c, circle(100, 55, 8));
             c.fill(line(60, 70, 50, 92, 4), rgb(40, 40, 44));
             c.fill(line(100, 70, 110, 92, 4), rgb(40, 40, 44));
             c.fill(line(40, 92, 120, 92, 4), rgb(40, 40, 44));
         }},
        {"biplane",
         320,
         160,
         rgb(200, 40, 40),
         {Skin::Wood, Skin::Stone, Skin::Gold, Skin::Abandoned},
         [] {
             return polygon({20, 70, 60, 60, 260, 64, 300, 80, 260, 96, 60, 96, 20, 90});
         },
         [](Canvas& c) {
             c.fill(roundRect(100, 30, 120, 12, 6), rgb(230, 200, 60));
             // The struts run from the upper wing to the lower one; the body, painted later,
             // covers their middle, and the lower wing in the closure below covers their feet.
             c.fill(line(120, 40, 120, 110, 3), rgb(80, 60, 40));
             c.fill(line(200, 40, 200, 110, 3), rgb(80, 60, 40));
             c.fill(polygon({20, 70, 10, 36, 40, 36, 60, 66}), rgb(170, 30, 30));
         },
         [](Canvas& c) {
             c.fill(roundRect(96, 104, 130, 12, 6), rgb(230, 200, 60));
             c.fill(ellipse(304, 80, 4, 30), rgb(90, 90, 90));
             c.fill(line(170, 96, 160, 136, 4), rgb(50, 50, 50));
             wheel(c, 160, 156, 14);
         }},
        {"plane", 400, 160, rgb(235, 238, 245), all,
         [] {
             return unite(roundRect(20, 64, 360, 40, 20), polygon({20, 70, 30, 20, 70, 20, 110, 70}));
         },
         [](Canvas& c) {
             c.fill(polygon({170, 80, 230, 80, 190, 40, 170, 40}), rgb(170, 175, 190));
         },
         [](Canvas& c) {
             for (float x = 120; x < 330; x += 22)
                 window(c, roundRect(x, 74, 12, 10, 4));
             window(c, polygon({350, 72, 372, 76, 372, 86, 350, 86}));
             c.fill(polygon({160, 92, 260, 92, 200, 140, 170, 140}), rgb(150, 155, 170));
             c.fill(rect(20, 96, 360, 4), rgb(30, 80, 170));
             wheel(c, 110, 158, 10);
             wheel(c, 320, 158, 10);
             c.fill(line(110, 104, 110, 140, 4), rgb(60, 60, 60));
             c.fill(line(320, 104, 320, 140, 4), rgb(60, 60, 60));
         }},
        {"jet",
         400,
         140,
         rgb(110, 120, 130),
         {Skin::Wood, Skin::Gold},
         [] {
             return polygon({20, 60, 300, 52, 390, 70, 300, 88, 20, 84});
         },
         [](Canvas& c) {
             // Writes out the base colour from above again, darkened to 0.8, because this closure
             // can't reach the Vehicle; a new base needs the same change here.
             c.fill(polygon({30, 60, 40, 10, 80, 10, 120, 58}), scaled(rgb(110, 120, 130), 0.8f));
         },
         [](Canvas& c) {
             window(c, polygon({280, 56, 330, 60, 300, 66}));
             c.fill(polygon({150, 76, 260, 76, 170, 130, 140, 130}), rgb(90, 96, 104));
             c.fill(ellipse(16, 72, 10, 8), rgb(255, 150, 40));
         }},
    };
    return list;
}

Canvas paint(const Vehicle& v, Skin skin) {
    Canvas c(v.width, v.height);
    v.before(c);
    const Shape body = v.body();
    // Size and skin alone decide the seed, so a repaint gets the same one. The van starts from 240
    // * 7 + 150 = 1830; yacht and biplane, both 320 by 160, share 2400 before the skin is added.
    const std::uint32_t seed =
        static_cast<std::uint32_t>(v.width * 7 + v.height) + static_cast<std::uint32_t>(skin) * 13u;
    // For Abandoned the body is filled as Plain and weather ages the picture below, though the
    // seed still counts Abandoned.
    fillSkinned(c, body, skin == Skin::Abandoned ? Skin::Plain : skin, v.base, seed);
    c.stroke(body, 2.5f, scaled(v.base, 0.4f));
    v.after(c);
    // Has to come after v.after, so that wheels and windows are weathered along with the body.
    if (skin == Skin::Abandoned)
        weather(c, seed);
    return c;
}

} // namespace

std::vector<Picture> vehiclePictures() {
    std::vector<Picture> out;
    for (const Vehicle& v : vehicles()) {
        // v names an entry of the static table, so the captured reference stays valid after the
        // loop ends; skin below is a loop variable and must be copied.
        out.push_back({"vehicle/" + v.word + ".png", [&v] { return paint(v, Skin::Plain); }});
        for (Skin skin : v.skins)
            out.push_back({"vehicle/" + v.word + "_" + skinWord(skin) + ".png", [&v, skin] { return paint(v, skin); }});
    }
    return out;
}

} // namespace assetgen
