// The land camera's limits and zoom, the pointer gestures and where they go, with synthetic events.
#include "Scenes/GestureRouter.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/PointerGestures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The window size comes in two types: pixels as integers for zoomAt and the pixel mappings, and
// floats for checkViewPos. The two constants must keep the same values.
const sf::Vector2u window(1600, 900);
const sf::Vector2f screen(1600.f, 900.f);
// 20 x 20 tiles.
const sf::Vector2f land(1920.f, 1920.f);

// One land unit per window pixel, with the centre at (800, 450). The tests below rely on these
// round numbers for their expected sizes and corners.
sf::View startView() {
    return sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f));
}

// Both size limits are checked first, then the anchoring of a single notch in each direction.
TEST(LandCamera, zoom_stops_at_the_limits_and_keeps_the_point_under_the_pointer) {
    sf::View v = startView();
    // Far more notches than needed, so the result is the limit itself: 1600 x 0.7^6 is about 188,
    // already below 240 at the sixth notch.
    for (int i = 0; i < 40; ++i)
        LandCamera::zoomAt(v, {800, 450}, LandCamera::wheelFactor(1.f), window, land);
    EXPECT_FLOAT_EQ(v.getSize().x, 240.f);
    EXPECT_FLOAT_EQ(v.getSize().y, 135.f);
    // From 240 the view passes 4266.67 at the eleventh notch of 1.3. The limit keeps the window's
    // 16:9 shape: 2400 x 16 / 9 = 4266.67.
    for (int i = 0; i < 40; ++i)
        LandCamera::zoomAt(v, {800, 450}, LandCamera::wheelFactor(-1.f), window, land);
    EXPECT_NEAR(v.getSize().x, 4266.67f, 0.01f);
    EXPECT_FLOAT_EQ(v.getSize().y, 2400.f);

    // A positive wheel delta shrinks the view to 0.7 of its size and so zooms in, a negative one
    // grows it to 1.3.
    const struct {
        float delta;
        float factor;
    } wheel[] = {{1.f, 0.7f}, {-1.f, 1.3f}};
    for (const auto& w : wheel) {
        SCOPED_TRACE(w.delta);
        sf::View z = startView();
        z.setCenter(900.f, 900.f);
        // The pointer is away from the window's middle, so the centre has to move to hold the
        // point. With the centre at (900, 900) the pixel maps to (1100, 750); after a factor of
        // 0.7 the view is 1120 x 630 and the centre must come to (960, 855).
        const sf::Vector2i pointer(1000, 300);
        const sf::Vector2f before = LandCamera::mapPixelToCoords(z, pointer, window);
        LandCamera::zoomAt(z, pointer, LandCamera::wheelFactor(w.delta), window, land);
        EXPECT_NEAR(z.getSize().x, 1600.f * w.factor, 0.01f);
        const sf::Vector2f after = LandCamera::mapPixelToCoords(z, pointer, window);
        // The centre is rounded to a whole pixel, so the point moves by less than one.
        EXPECT_NEAR(after.x, before.x, 1.f);
        EXPECT_NEAR(after.y, before.y, 1.f);
        // A whole centre is unchanged by std::round, so equality proves that zoomAt leaves no
        // fraction behind.
        EXPECT_EQ(z.getCenter().x, std::round(z.getCenter().x));
        EXPECT_EQ(z.getCenter().y, std::round(z.getCenter().y));
    }
    // The pinch factor is one minus the delta: fingers moving apart give a positive delta and a
    // smaller view.
    EXPECT_FLOAT_EQ(LandCamera::pinchFactor(0.1f), 0.9f);
}

// The centre, not the view's edges, is what stays inside the land, so at a limit half of the view
// lies beyond the border.
TEST(LandCamera, the_centre_is_clamped_into_the_land_and_whole) {
    sf::View v = startView();
    v.setCenter(100.3f, 200.6f);
    // A pan far past the right edge, then past the top-left corner.
    v.move(5000.f, -0.25f);
    // The centre arrives at (5100.3, 200.35): x is cut to the land's width of 1920, y is inside
    // and only rounded to 200.
    LandCamera::checkViewPos(v, land, screen);
    EXPECT_EQ(v.getCenter(), sf::Vector2f(1920.f, 200.f));
    // From (1920, 200) this leads to (-3080, -4800), and both axes stop at 0.
    v.move(-5000.f, -5000.f);
    LandCamera::checkViewPos(v, land, screen);
    EXPECT_EQ(v.getCenter(), sf::Vector2f(0.f, 0.f));
    // Halves round away from zero, so 10.5 becomes 11, while -0.5 must end at 0 and not at -1.
    v.setCenter(10.5f, -0.5f);
    LandCamera::checkViewPos(v, land, screen);
    EXPECT_EQ(v.getCenter(), sf::Vector2f(11.f, 0.f));
    // An empty window leaves the size alone and divides by nothing.
    v.setSize(100.f, 50.f);
    LandCamera::checkViewPos(v, land, {0.f, 0.f});
    EXPECT_EQ(v.getSize(), sf::Vector2f(100.f, 50.f));
}

// Pixel to land and land to pixel must be exact inverses on whole pixels, otherwise a point would
// drift when converted back and forth.
TEST(LandCamera, pixel_mappings_match_each_other_and_the_view) {
    sf::View v = startView();
    // The view is now 800 x 450 about (500, 400), which puts its top-left corner at (500 - 400,
    // 400 - 225) = (100, 175).
    v.zoom(0.5f);
    v.setCenter(500.f, 400.f);
    EXPECT_EQ(LandCamera::mapPixelToCoords(v, {0, 0}, window), sf::Vector2f(100.f, 175.f));
    EXPECT_EQ(LandCamera::mapCoordsToPixel(v, {100.f, 175.f}, window), sf::Vector2i(0, 0));
    // At this zoom a pixel is half a land unit, so (801, 333) maps to (500.5, 341.5). The odd
    // pixel catches a mapping that drops the half on the way.
    EXPECT_EQ(LandCamera::mapCoordsToPixel(v, LandCamera::mapPixelToCoords(v, {801, 333}, window), window),
              sf::Vector2i(801, 333));
}

// Records the gestures it gets and answers with `used`.
class Recorder : public GestureHandler {
public:
    std::vector<std::string> log;
    // The answer given for each gesture. The routing test sets it to false to see which gestures a
    // declining handler passes on.
    bool used = true;
    bool onClick(const ClickEvent& c) override { return note("click " + str(c.cooScreen)); }
    bool onDragStart(const ClickEvent& c) override { return note("start " + str(c.cooScreen)); }
    bool onDragMoved(const DragEvent& d) override {
        return note("move " + str(d.cooStart.cooScreen) + ">" + str(d.cooCurrent.cooScreen));
    }
    bool onDragEnd(const ClickEvent& c) override { return note("end " + str(c.cooScreen)); }
    bool onZoomMoved(const ZoomFingerEvent& z) override {
        // The delta is logged in rounded hundredths, so 0.1 reads "zoom 10" and float noise cannot
        // break the string comparison.
        return note("zoom " + std::to_string(static_cast<int>(std::lround(z.delta * 100))) + " " + str(z.center));
    }

private:
    static std::string str(sf::Vector2i v) { return std::to_string(v.x) + "," + std::to_string(v.y); }
    // The entry is written before the answer is returned, so a declined gesture still shows up in
    // the log.
    bool note(const std::string& s) {
        log.push_back(s);
        return used;
    }
};

sf::Event::MouseButtonEvent button(int x, int y) {
    return {sf::Mouse::Left, x, y};
}
sf::Event::MouseMoveEvent mouseAt(int x, int y) {
    return {x, y};
}
sf::Event::TouchEvent finger(unsigned id, int x, int y) {
    return {id, x, y};
}

class Gestures : public ::testing::Test {
protected:
    // Must stay declared before g, whose constructor receives it: members are built in the order
    // of their declaration.
    Recorder handler;
    // The converter doubles the pixel, keeping land coordinates distinct from screen ones. The
    // recorder logs screen coordinates only, so this factor never appears in the expected strings.
    PointerGestures g{handler, [](sf::Vector2i p) { return sf::Vector2f(p) * 2.f; }};
};

// A press alone reports nothing to the handler. The distance moved from it decides between a click
// at the release and a drag.
TEST_F(Gestures, mouse_clicks_and_drags) {
    // 1 pixel away: a click at the release.
    EXPECT_TRUE(g.clickHandler(true, button(10, 10)));
    // One pixel is still within the tolerance: the move is not used, and the click is then
    // reported at the release pixel, not at the press.
    EXPECT_FALSE(g.moveHandler(mouseAt(11, 10)));
    EXPECT_TRUE(g.clickHandler(false, button(11, 10)));
    EXPECT_EQ(handler.log, std::vector<std::string>{"click 11,10"});

    // 2 pixels away: start, move, end and no click.
    handler.log.clear();
    g.clickHandler(true, button(10, 10));
    // Crossing the tolerance yields two entries from this one event: the start at the press pixel,
    // then the move from there to the current pixel.
    EXPECT_TRUE(g.moveHandler(mouseAt(12, 10)));
    EXPECT_TRUE(g.isDragging());
    g.moveHandler(mouseAt(30, 40));
    g.clickHandler(false, button(30, 40));
    EXPECT_EQ(handler.log,
              (std::vector<std::string>{"start 10,10", "move 10,10>12,10", "move 10,10>30,40", "end 30,40"}));
    EXPECT_FALSE(g.isDragging());

    // A release without a press and a move without a press change nothing.
    handler.log.clear();
    EXPECT_FALSE(g.clickHandler(false, button(5, 5)));
    EXPECT_FALSE(g.moveHandler(mouseAt(50, 50)));
    EXPECT_TRUE(handler.log.empty());
}

// Touches share the log format with the mouse, but a second finger turns the gesture into a pinch,
// with no click or drag entry for the presses.
TEST_F(Gestures, touch_taps_drags_and_pinches) {
    g.clickHandler(true, finger(0, 100, 100));
    EXPECT_TRUE(g.clickHandler(false, finger(0, 100, 100)));
    EXPECT_EQ(handler.log, std::vector<std::string>{"click 100,100"});

    // Two fingers spreading 10 pixels per step, a third finger ignored, then a drag from the remaining one.
    handler.log.clear();
    g.clickHandler(true, finger(0, 100, 100));
    g.clickHandler(true, finger(1, 200, 100));
    // With two fingers down a third is refused and not stored, which is why its later move is
    // refused too.
    EXPECT_FALSE(g.clickHandler(true, finger(2, 300, 300)));
    EXPECT_EQ(g.getActiveFingers().size(), 2u);
    // A move without displacement, which reports a delta of 0 at the midpoint (150, 100).
    g.moveHandler(finger(1, 200, 100));
    g.moveHandler(finger(1, 210, 100));
    // Each step of 10 pixels reports 0.1. The second is therefore not measured against the 110
    // pixels just reached, which would round to 9.
    g.moveHandler(finger(1, 220, 100));
    EXPECT_FALSE(g.moveHandler(finger(2, 310, 300)));
    EXPECT_TRUE(g.isZooming());
    // Lifting one finger ends the pinch without a log entry. The finger left behind goes on as a
    // drag.
    g.clickHandler(false, finger(1, 220, 100));
    // The drag is anchored at this first position, (120, 100), and not at the finger's press at
    // (100, 100), so the map does not jump by 20 pixels. No "start" is logged for it.
    g.moveHandler(finger(0, 120, 100));
    EXPECT_TRUE(g.isDragging());
    EXPECT_FALSE(g.isZooming());
    g.moveHandler(finger(0, 130, 100));
    g.clickHandler(false, finger(0, 130, 100));
    EXPECT_EQ(handler.log, (std::vector<std::string>{"zoom 0 150,100", "zoom 10 155,100", "zoom 10 160,100",
                                                     "move 120,100>120,100", "move 120,100>130,100", "end 130,100"}));
    EXPECT_EQ(g.getActiveFingers().size(), 0u);
    EXPECT_FALSE(g.getFirstClick());
}

// The land side of the router, recording.
class LandRecorder : public LandGestures {
public:
    // Only the three actions the land can take are logged. A drag's start and end have no
    // counterpart here, so they show up in the results alone.
    std::vector<std::string> log;
    void selectAt(sf::Vector2f) override { log.push_back("select"); }
    void pan(const DragEvent&) override { log.push_back("pan"); }
    void zoomAt(sf::Vector2i, float factor) override {
        log.push_back("zoom " + std::to_string(static_cast<int>(std::lround(factor * 100))));
    }
};

// The order is world map, then build mode, then the land. The world map wins even with build mode
// on and a critical request pending.
TEST(GestureRouting, each_gesture_goes_to_the_first_owner_that_applies) {
    const struct {
        const char* name;
        bool worldMap;
        bool buildMode;
        bool buildModeUses;
        bool critical;
        std::vector<std::string> worldLog;
        std::vector<std::string> buildLog;
        std::vector<std::string> landLog;
        // The router's answers in calling order: click, drag start, drag move, drag end, zoom.
        // With build mode declining, the click is lost to the land as well, while the declined
        // move still pans it.
        std::vector<bool> results;
    } cases[] = {
        {"the land", false, false, false, false, {}, {}, {"select", "pan", "zoom 90"}, {true, true, true, false, true}},
        {"world map shown",
         true,
         true,
         true,
         true,
         {"click 0,0", "start 0,0", "move 0,0>0,0", "end 0,0", "zoom 10 0,0"},
         {},
         {},
         {true, true, true, true, true}},
        {"build mode declining drags",
         false,
         true,
         false,
         false,
         {},
         {"click 0,0", "start 0,0", "move 0,0>0,0", "end 0,0"},
         {"pan", "zoom 90"},
         {false, true, true, false, true}},
        {"build mode using drags",
         false,
         true,
         true,
         false,
         {},
         {"click 0,0", "start 0,0", "move 0,0>0,0", "end 0,0"},
         {"zoom 90"},
         {true, true, true, true, true}},
        {"a critical request pending",
         false,
         false,
         false,
         true,
         {},
         {},
         {"zoom 90"},
         {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder world;
        Recorder build;
        // Only the build handler can decline. The world recorder keeps its default answer of true.
        build.used = c.buildModeUses;
        LandRecorder landSide;
        // The owners are given as callbacks, a null pointer meaning that this owner is not active.
        GestureRouter router([&]() -> GestureHandler* { return c.worldMap ? &world : nullptr; },
                             [&]() -> GestureHandler* { return c.buildMode ? &build : nullptr; },
                             [&] { return c.critical; }, landSide);
        const ClickEvent at{{0, 0}, {0.f, 0.f}};
        // Braced initialisers are evaluated from left to right, so the calls reach the router in
        // the order of a real drag. The zoom delta of 0.1 becomes the factor 0.9 on the land side,
        // logged as "zoom 90".
        const std::vector<bool> results{router.onClick(at), router.onDragStart(at), router.onDragMoved({at, at}),
                                        router.onDragEnd(at), router.onZoomMoved({0.1f, {0, 0}})};
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(world.log, c.worldLog);
        EXPECT_EQ(build.log, c.buildLog);
        EXPECT_EQ(landSide.log, c.landLog);
    }
}

} // namespace
