// Navigation canvases without a display: pointer states, wheel zoom and size rules through a test canvas
// that only counts its redraws, the land and world view rules as tables, and clones.
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"
#include "Graphics/TGUI/Widget/NavigationView.hpp"

#include <gui/Gui.hpp>

#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A map of one unit per texture pixel around (500, 500), or a land's rules when one is given.
class TestCanvas : public NavigationCanvas {
public:
    // The land size picks the rules for the canvas's whole life: without one the view is not
    // clamped at all, which lets the pointer and wheel tests expect exact map numbers.
    explicit TestCanvas(std::optional<sf::Vector2f> land = std::nullopt)
        : NavigationCanvas("TestCanvas", false), m_land(land) {}
    // Passes on the land size alone; the counters, the view and the signal handlers start fresh.
    gui::Widget::Ptr clone() const override { return std::make_shared<TestCanvas>(m_land); }

    // Sets the size and leaves the centre alone, which is why a first view sits around (500, 500),
    // the default centre of sf::View.
    void resetView() override {
        ++resets;
        const gui::Vector2u t = m_canvas->getTextureSize();
        if (m_land)
            NavigationView::resetToWidth(m_view, {t.x, t.y}, m_land->x);
        else
            m_view.setSize(static_cast<float>(t.x), static_cast<float>(t.y));
    }
    void updateCanvas() override { ++updates; }
    // Counts even when there is no land to clamp to, so a test can tell how often the base class
    // asks for a check.
    void checkViewPos() override {
        ++checks;
        if (m_land)
            NavigationView::clampToLand(m_view, *m_land);
    }

    // Opens the inherited pointer state to the tests, which check that a sequence ends idle as
    // well as which signals it sent.
    bool dragging() const { return m_dragging; }
    bool pressed() const { return m_saveFirstClick.has_value(); }

    // Running totals that are not set back; a test either compares them with a value read
    // beforehand or lists the cumulative counts.
    int resets = 0;
    int updates = 0;
    int checks = 0;

private:
    std::optional<sf::Vector2f> m_land;
};

// Writes the widget pixel, a slash and the map point: "10,10/410,460" is pixel (10, 10) over map
// point (410, 460). With one string per signal, a whole sequence can be compared in one check.
std::string text(const ClickEvent& e) {
    std::ostringstream out;
    out << e.cooScreen.x << ',' << e.cooScreen.y << '/' << e.cooMap.x << ',' << e.cooMap.y;
    return out.str();
}

// sf::Event is a union, so each of these helpers sets the type together with the member that
// belongs to it. Positions are in gui coordinates, not relative to the canvas.
sf::Event press(int x, int y, sf::Mouse::Button button = sf::Mouse::Left) {
    sf::Event e;
    e.type = sf::Event::MouseButtonPressed;
    e.mouseButton = {button, x, y};
    return e;
}
sf::Event release(int x, int y) {
    sf::Event e;
    e.type = sf::Event::MouseButtonReleased;
    e.mouseButton = {sf::Mouse::Left, x, y};
    return e;
}
sf::Event move(int x, int y) {
    sf::Event e;
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {x, y};
    return e;
}
sf::Event wheel(float delta, int x, int y) {
    sf::Event e;
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, x, y};
    return e;
}
sf::Event lostFocus() {
    sf::Event e;
    e.type = sf::Event::LostFocus;
    return e;
}

class NavigationCanvasTest : public ::testing::Test {
protected:
    // With the canvas at (50, 40), gui point (60, 50) is widget pixel (10, 10). The first setSize
    // also creates the texture and resets the view to 200 x 100.
    void SetUp() override {
        m_gui.setSize({800, 600});
        m_canvas->setPosition({50, 40});
        m_canvas->setSize({200, 100});
        m_gui.add(m_canvas);
        // All four signals write to one log, so the order between different signals is checked
        // too.
        m_canvas->onClick.connect([this](const ClickEvent& e) { m_log.push_back("click " + text(e)); });
        m_canvas->onDragStart.connect([this](const ClickEvent& e) { m_log.push_back("start " + text(e)); });
        m_canvas->onDragMoved.connect(
            [this](const DragEvent& e) { m_log.push_back("moved " + text(e.cooStart) + " " + text(e.cooCurrent)); });
        m_canvas->onDragEnd.connect([this](const ClickEvent& e) { m_log.push_back("end " + text(e)); });
    }

    gui::Gui m_gui;
    std::shared_ptr<TestCanvas> m_canvas = std::make_shared<TestCanvas>();
    std::vector<std::string> m_log;
};

// A move of a single pixel already starts a drag, and a release clicks only on the pressed pixel.
// A drag released outside the canvas stops without an end signal, and losing the focus drops the
// press silently.
TEST_F(NavigationCanvasTest, PointerSequencesEmitExactlyTheirSignals) {
    // The first view: 200 x 100 around (500, 500), so widget pixel (x, y) is map (400 + x, 450 + y).
    struct Row {
        std::string name;
        std::vector<sf::Event> events;
        std::vector<std::string> signals;
    };
    // A moved signal maps the cursor before the view pans. In twoSteps the first move pans the
    // view by (-3, -2), so pixel (20, 20) then lies at 400 - 3 + 20 = 417 and 450 - 2 + 20 = 468.
    // After the pan the grabbed point is back under the cursor, hence 410,460 in the end signal.
    const std::vector<Row> rows{
        {"click", {press(60, 50), release(60, 50)}, {"click 10,10/410,460"}},
        {"onePixelDrag",
         {press(60, 50), move(61, 50), release(61, 50)},
         {"start 10,10/410,460", "moved 10,10/410,460 11,10/411,460", "end 11,10/410,460"}},
        {"twoSteps",
         {press(60, 50), move(63, 52), move(70, 60), release(70, 60)},
         {"start 10,10/410,460", "moved 10,10/410,460 13,12/413,462", "moved 10,10/410,460 20,20/417,468",
          "end 20,20/410,460"}},
        {"releaseOnAnotherPixel", {press(60, 50), release(70, 50), release(60, 50)}, {}},
        {"dragLeavesTheCanvas",
         {press(60, 50), move(20, 20), release(20, 20), move(60, 50)},
         {"start 10,10/410,460", "moved 10,10/410,460 -30,-20/370,430"}},
        {"focusLost", {press(60, 50), lostFocus(), move(61, 50), release(61, 50)}, {}},
        {"moveWithoutPress", {move(60, 50), move(70, 60)}, {}},
        {"pressOutside", {press(10, 10), move(60, 50), release(60, 50)}, {}},
        {"secondPressReplacesTheFirst", {press(60, 50), press(80, 70), release(80, 70)}, {"click 30,30/430,480"}},
        {"rightButton", {press(60, 50, sf::Mouse::Right), release(60, 50)}, {}},
    };
    for (const Row& row : rows) {
        m_log.clear();
        // Drags of the previous row have panned the view; putting it back keeps each row's map
        // numbers independent of the order.
        m_canvas->setView(sf::View({500, 500}, {200, 100}));
        for (const sf::Event& e : row.events)
            m_gui.handleEvent(e);
        EXPECT_EQ(m_log, row.signals) << row.name;
        // The canvas must be idle after every row, or a left-over press would leak into the next
        // one.
        EXPECT_FALSE(m_canvas->pressed()) << row.name;
        EXPECT_FALSE(m_canvas->dragging()) << row.name;
        EXPECT_FALSE(m_canvas->isMouseDown()) << row.name;
    }
}

TEST_F(NavigationCanvasTest, PressedStaysPressedAfterAReleaseElsewhere) {
    // Straight to the widget, without the toolkit's "no longer down" notice that follows every release.
    const gui::Vector2f at(60, 50);
    EXPECT_TRUE(m_canvas->leftMousePressed(at));
    EXPECT_TRUE(m_canvas->isMouseDown());
    // One pixel off the press: no click, and the button counts as up, yet the saved press stays.
    // That is why the later release on the first pixel still clicks.
    m_canvas->leftMouseReleased({61, 50});
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_canvas->pressed());
    EXPECT_FALSE(m_canvas->isMouseDown());
    m_canvas->leftMouseReleased(at);
    EXPECT_EQ(m_log, std::vector<std::string>{"click 10,10/410,460"});
    EXPECT_FALSE(m_canvas->pressed());

    // The notice returns to idle from a drag, without a signal.
    m_log.clear();
    m_canvas->leftMousePressed(at);
    m_canvas->mouseMoved({65, 50});
    EXPECT_TRUE(m_canvas->dragging());
    m_canvas->leftMouseButtonNoLongerDown();
    EXPECT_FALSE(m_canvas->dragging());
    EXPECT_FALSE(m_canvas->pressed());
    // The two entries are the start and the moved signal of the single mouseMoved. The notice
    // added no end signal, and the late release below finds nothing to finish.
    EXPECT_EQ(m_log.size(), 2u);
    m_canvas->leftMouseReleased({65, 50});
    EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(NavigationCanvasTest, DragKeepsTheGrabbedPointUnderTheCursor) {
    m_gui.handleEvent(press(60, 50));
    const sf::Vector2f grabbed = m_canvas->toClickEvent({60, 50}).cooMap;
    // Read after the press, so that only the pan steps are counted.
    const int updates = m_canvas->updates, checks = m_canvas->checks;
    // The points (30, 110) and (-20, 300) lie outside the canvas, where a drag goes on. As this
    // canvas has no land, no clamp pulls the view away from the grabbed point.
    const int path[][2] = {{61, 50}, {90, 70}, {30, 110}, {200, 45}, {-20, 300}};
    for (const auto& p : path) {
        m_gui.handleEvent(move(p[0], p[1]));
        const sf::Vector2f under = m_canvas->toClickEvent({static_cast<float>(p[0]), static_cast<float>(p[1])}).cooMap;
        EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
        EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
    }
    // One clamp and one redraw per pan step.
    EXPECT_EQ(m_canvas->updates - updates, 5);
    EXPECT_EQ(m_canvas->checks - checks, 5);
}

TEST_F(NavigationCanvasTest, WheelZoomsAroundTheCursor) {
    struct Row {
        float delta;
        float factor;
    };
    // The factors follow 1 - 0.3 * delta with a floor of 0.1: delta 2 gives 0.4, while 3.34 would
    // give -0.002 and is held at 0.1. Without the floor a fast wheel would turn the view's size
    // negative.
    const Row rows[] = {{1, 0.7f}, {-1, 1.3f}, {2, 0.4f}, {3.34f, 0.1f}, {50, 0.1f}, {0.5f, 0.85f}};
    for (const Row& row : rows) {
        m_canvas->setView(sf::View({500, 500}, {200, 100}));
        // Gui point (130, 60) is widget pixel (80, 20), at map (480, 470). Being off the middle,
        // it stays put only if the centre moves: with delta 1 the view shrinks to 140 x 70 and its
        // centre has to go to (494, 491).
        const sf::Vector2f before = m_canvas->toClickEvent({130, 60}).cooMap;
        const int updates = m_canvas->updates;
        m_gui.handleEvent(wheel(row.delta, 130, 60));
        const sf::View view = m_canvas->getView();
        EXPECT_NEAR(view.getSize().x, 200 * row.factor, 1e-3f) << row.delta;
        EXPECT_NEAR(view.getSize().y, 100 * row.factor, 1e-3f) << row.delta;
        const sf::Vector2f after = m_canvas->toClickEvent({130, 60}).cooMap;
        EXPECT_NEAR(after.x, before.x, 1e-3f) << row.delta;
        EXPECT_NEAR(after.y, before.y, 1e-3f) << row.delta;
        EXPECT_EQ(m_canvas->updates, updates + 1);
    }
    // A touch gesture is not handled and changes nothing.
    m_canvas->setView(sf::View({500, 500}, {200, 100}));
    const int updates = m_canvas->updates;
    // Called directly because the wheel event has no field for the third argument, which marks a
    // touch. The result false tells the caller that the scroll was not used.
    EXPECT_FALSE(m_canvas->scrolled(1, {130, 60}, true));
    EXPECT_EQ(m_canvas->getView().getSize(), sf::Vector2f(200, 100));
    EXPECT_EQ(m_canvas->getView().getCenter(), sf::Vector2f(500, 500));
    EXPECT_EQ(m_canvas->updates, updates);
}

TEST(NavigationCanvasSizeTest, TextureGrowsOnlyAndTheViewResetsWithIt) {
    auto canvas = std::make_shared<TestCanvas>();
    // The default view until the first size.
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(500, 500));
    EXPECT_EQ(canvas->getView().getSize(), sf::Vector2f(1000, 1000));
    struct Row {
        std::string name;
        gui::Vector2f size;
        gui::Vector2u texture;
        // Cumulative counts. A reset comes only when the texture grows; a size that fits the
        // existing texture costs one clamp and one redraw.
        int resets, checks, updates;
        sf::Vector2f viewSize;
    };
    // The rows build on each other, all on one canvas. The texture keeps the largest size seen on
    // each axis, with fractions rounded up: 200.5 needs 201, and 300 x 90 after 201 x 100 gives
    // 300 x 100. A size with a zero axis is stored but changes neither the texture nor the counts.
    const Row rows[] = {
        {"zeroFirst", {0, 80}, {0, 0}, 0, 0, 0, {1000, 1000}},
        {"first", {200, 100}, {200, 100}, 1, 1, 1, {200, 100}},
        {"fraction", {200.5f, 100}, {201, 100}, 2, 2, 2, {201, 100}},
        {"grow", {300, 90}, {300, 100}, 3, 3, 3, {300, 100}},
        // After a setView (one clamp, one redraw) moved the view.
        {"shrink", {120, 60}, {300, 100}, 3, 5, 5, {300, 100}},
        {"zeroLater", {120, 0}, {300, 100}, 3, 5, 5, {300, 100}},
        {"backWithin", {300, 100}, {300, 100}, 3, 6, 6, {300, 100}},
    };
    for (const Row& row : rows) {
        // This setView brings the clamps and redraws to 4 and the setSize after it to 5. The
        // unusual centre shows at the end whether the later sizes left the view alone.
        if (row.name == "shrink")
            canvas->setView(sf::View({10, 20}, {300, 100}));
        canvas->setSize(row.size);
        EXPECT_EQ(canvas->getSize(), row.size) << row.name;
        EXPECT_EQ(canvas->getCanvas().getTextureSize(), row.texture) << row.name;
        EXPECT_EQ(canvas->resets, row.resets) << row.name;
        EXPECT_EQ(canvas->checks, row.checks) << row.name;
        EXPECT_EQ(canvas->updates, row.updates) << row.name;
        EXPECT_EQ(canvas->getView().getSize(), row.viewSize) << row.name;
    }
    // A shrink kept the moved view.
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(10, 20));
    // After the shrink, the mapping still runs over the larger texture.
    EXPECT_EQ(canvas->toClickEvent({0, 0}).cooMap, sf::Vector2f(-140, -30));
}

TEST(NavigationCanvasSizeTest, SignalsAndTypes) {
    auto canvas = std::make_shared<TestCanvas>();
    // getSignal throws for a name it does not know, and the last entry shows that upper and lower
    // case are not told apart.
    for (const char* name : {"onClick", "onDragStart", "onDragMoved", "onDragEnd", "ONCLICK"})
        EXPECT_NO_THROW(canvas->getSignal(name)) << name;
    EXPECT_EQ(&canvas->getSignal("onDragMoved"), &canvas->onDragMoved);
    // A name that is not one of the canvas's own signals must still reach those of the base
    // widget.
    EXPECT_EQ(&canvas->getSignal("SizeChanged"), &canvas->onSizeChange);
    canvas->setPosition({10, 10});
    canvas->setSize({20, 20});
    // The left and top edges belong to the widget, the right and bottom ones do not: from 10 with
    // size 20, 29.9 is inside and 30 is outside.
    EXPECT_TRUE(canvas->isMouseOnWidget({10, 10}));
    EXPECT_TRUE(canvas->isMouseOnWidget({29.9f, 29.9f}));
    EXPECT_FALSE(canvas->isMouseOnWidget({30, 20}));
    EXPECT_FALSE(canvas->isMouseOnWidget({20, 30}));
}

TEST(NavigationViewTest, MappingMatchesTheCanvas) {
    gui::CanvasSFML canvas;
    canvas.setSize({333, 211});
    std::vector<sf::View> views{sf::View({500, 500}, {1000, 1000}), sf::View({-40.5f, 12}, {640, 480})};
    // A rotation and a partial viewport are the cases in which a plain offset and scale over the
    // whole texture would give other points than the canvas does.
    sf::View rotated({100, 100}, {50, 300});
    rotated.setRotation(30);
    views.push_back(rotated);
    sf::View ported({0, 0}, {200, 200});
    ported.setViewport({0.25f, 0.1f, 0.5f, 0.8f});
    views.push_back(ported);
    for (const sf::View& view : views) {
        canvas.setView(view);
        // The first two are the opposite corner pixels; (-5, 400) lies outside the texture and
        // must map all the same, as a drag can leave the canvas.
        for (const sf::Vector2i p :
             {sf::Vector2i(0, 0), sf::Vector2i(332, 210), sf::Vector2i(17, 190), sf::Vector2i(-5, 400)}) {
            const gui::Vector2f expected = canvas.mapPixelToCoords({p.x, p.y});
            const sf::Vector2f got = NavigationView::mapPixelToCoords(view, p, {333, 211});
            EXPECT_FLOAT_EQ(got.x, expected.x);
            EXPECT_FLOAT_EQ(got.y, expected.y);
        }
    }
    // An empty texture has no scale to map with; the result is the origin rather than an infinite
    // or undefined point.
    EXPECT_EQ(NavigationView::mapPixelToCoords(views[0], {5, 5}, {0, 0}), sf::Vector2f(0, 0));
}

// The first centre and size are the view put in, the expected pair is what the clamp must leave.
struct ViewRow {
    std::string name;
    sf::Vector2f centre, size;
    sf::Vector2f expectedCentre, expectedSize;
};

// The clamp changes the view in place. The size gets the wider tolerance because an expected value
// such as 6666.67 is itself rounded.
void checkRows(const std::vector<ViewRow>& rows, const std::function<void(sf::View&)>& clamp) {
    for (const ViewRow& row : rows) {
        sf::View view(row.centre, row.size);
        clamp(view);
        EXPECT_NEAR(view.getCenter().x, row.expectedCentre.x, 1e-3f) << row.name;
        EXPECT_NEAR(view.getCenter().y, row.expectedCentre.y, 1e-3f) << row.name;
        EXPECT_NEAR(view.getSize().x, row.expectedSize.x, 1e-2f) << row.name;
        EXPECT_NEAR(view.getSize().y, row.expectedSize.y, 1e-2f) << row.name;
    }
}

TEST(NavigationViewTest, LandLimits) {
    // The farthest view is 1.25 times the land's side, here 2400, and applies only when both sides
    // exceed it. The view then shrinks, keeping its proportions, until one side fits: 4000 x 3000
    // is scaled by 0.8 to 3200 x 2400, while 3000 x 2000 stays. The centre is held to 0..1920 and
    // rounded to whole units; the view's edges may pass the land.
    const std::vector<ViewRow> rows{
        {"within", {960, 960}, {1000, 750}, {960, 960}, {1000, 750}},
        {"closest", {960, 960}, {200, 150}, {960, 960}, {240, 180}},
        {"closestExactly", {960, 960}, {240, 180}, {960, 960}, {240, 180}},
        {"farthestByHeight", {960, 960}, {4000, 3000}, {960, 960}, {3200, 2400}},
        {"wideButHeightWithin", {960, 960}, {3000, 2000}, {960, 960}, {3000, 2000}},
        {"farthestByWidth", {960, 960}, {3000, 4000}, {960, 960}, {2400, 3200}},
        {"tallButWidthWithin", {960, 960}, {2000, 3000}, {960, 960}, {2000, 3000}},
        {"centreBelowZero", {-10, -20}, {1000, 750}, {0, 0}, {1000, 750}},
        {"centreBeyond", {2000, 1950}, {1000, 750}, {1920, 1920}, {1000, 750}},
        {"centreRounded", {100.5f, 200.4f}, {1000, 750}, {101, 200}, {1000, 750}},
        {"centreRoundedDown", {7.49f, 1919.6f}, {1000, 750}, {7, 1920}, {1000, 750}},
    };
    checkRows(rows, [](sf::View& v) { NavigationView::clampToLand(v, {1920, 1920}); });
    // A land taller than wide: each axis against its own side.
    checkRows({{"narrowLandX", {1000, 10}, {400, 300}, {960, 10}, {400, 300}},
               {"narrowLandY", {500, 1950}, {400, 300}, {500, 1920}, {400, 300}}},
              [](sf::View& v) {
                  NavigationView::clampToLand(v, {960, 1920});
              });
    // Degenerate lands: the closest zoom alone, the centre left as it is.
    checkRows({{"noWidth", {-50.3f, -50}, {100, 75}, {-50.3f, -50}, {100, 75}}}, [](sf::View& v) {
        NavigationView::clampToLand(v, {0, 1920});
    });
    // The width of 1920 still gives a closest view 240 wide, whereas in the row above no width
    // means no minimum. In both rows the centre keeps its fraction, so rounding is skipped along
    // with clamping.
    checkRows({{"noHeight", {-50.3f, -50}, {100, 75}, {-50.3f, -50}, {240, 180}}}, [](sf::View& v) {
        NavigationView::clampToLand(v, {1920, 0});
    });
}

TEST(NavigationViewTest, WorldLimits) {
    // Left, top, width, height: the world runs from -1000 to 3000 and from -500 to 1500, so its
    // limits come from its edges, not from its size alone.
    const sf::FloatRect world(-1000, -500, 4000, 2000);
    // Here the view's edges count, unlike on a land. A view narrower than the world must stay
    // inside it: 1000 wide around -900 reaches -1400, so the centre goes to -500. A wider one must
    // cover it: 5000 wide around 1600 begins at -900, so the centre goes to 1500, where it begins
    // at -1000. The farthest size is again 1.25 times the world, 5000 x 2500, and one side may
    // stay larger.
    const std::vector<ViewRow> rows{
        {"within", {1000, 500}, {1000, 500}, {1000, 500}, {1000, 500}},
        {"closest", {1000, 500}, {300, 225}, {1000, 500}, {384, 288}},
        {"farthestByWidth", {1000, 500}, {8000, 6000}, {1000, 500}, {5000, 3750}},
        {"farthestByHeight", {1000, 500}, {8000, 3000}, {1000, 500}, {6666.67f, 2500}},
        {"widerFits", {1000, 500}, {5000, 2500}, {1000, 500}, {5000, 2500}},
        {"widerLeftEdgeInside", {1600, 500}, {5000, 2500}, {1500, 500}, {5000, 2500}},
        {"widerRightEdgeInside", {0, 500}, {5000, 2500}, {500, 500}, {5000, 2500}},
        {"widerTopEdgeInside", {1000, 800}, {5000, 2500}, {1000, 750}, {5000, 2500}},
        {"widerBottomEdgeInside", {1000, 200}, {5000, 2500}, {1000, 250}, {5000, 2500}},
        {"narrowerLeavesLeft", {-900, 0}, {1000, 500}, {-500, 0}, {1000, 500}},
        {"narrowerLeavesRight", {2800, 0}, {1000, 500}, {2500, 0}, {1000, 500}},
        {"narrowerLeavesTop", {0, -600}, {1000, 500}, {0, -250}, {1000, 500}},
        {"narrowerLeavesBottom", {0, 1400}, {1000, 500}, {0, 1250}, {1000, 500}},
        {"centreRounded", {100.5f, 20.5f}, {1000, 500}, {101, 21}, {1000, 500}},
    };
    checkRows(rows, [&](sf::View& v) { NavigationView::clampToWorld(v, world); });
    // No land: the closest zoom and a farthest one, so that zooming out never makes the view infinite.
    checkRows({{"noLand", {12.3f, 4.5f}, {300, 225}, {12.3f, 4.5f}, {384, 288}},
               {"noLandFar", {12.3f, 4.5f}, {90000, 45000}, {12.3f, 4.5f}, {20480, 10240}}},
              [](sf::View& v) {
                  NavigationView::clampToWorld(v, {0, 0, 0, 0});
              });
    for (const bool land : {false, true}) {
        // At a factor of 1.3 each, 400 notches would multiply the size by about 10 to the 45th,
        // beyond the range of a float, if no limit held it.
        sf::View out({0, 0}, {1280, 720});
        for (int notch = 0; notch < 400; ++notch) {
            out.zoom(NavigationView::zoomFactor(-1));
            if (land)
                NavigationView::clampToLand(out, {0, 0});
            else
                NavigationView::clampToWorld(out, {0, 0, 0, 0});
        }
        // Without a land the shorter side stops at 1.25 * 8192 = 10240, which makes a 1280 x 720
        // view about 18204 wide. The extra unit leaves room for float rounding.
        EXPECT_LE(out.getSize().x, 1.25f * 8192.f / (720.f / 1280.f) + 1.f) << (land ? "land" : "world");
    }

    // The world canvas's first view is 2560 wide with the texture's proportions.
    sf::View start;
    NavigationView::resetToWidth(start, {400, 300}, 2560);
    EXPECT_EQ(start.getSize(), sf::Vector2f(2560, 1920));
    EXPECT_EQ(start.getCenter(), sf::Vector2f(500, 500));
    // Six notches reach the limit: 2560 * 0.7^5 is about 430 and the next would give 301, so 384
    // takes over. The remaining notches must not go below it.
    for (int notch = 0; notch < 20; ++notch) {
        start.zoom(NavigationView::zoomFactor(1));
        NavigationView::clampToWorld(start, world);
        EXPECT_GE(start.getSize().x, 384.f);
    }
    EXPECT_FLOAT_EQ(start.getSize().x, 384.f);
}

TEST(NavigationViewTest, TwentyTileLandInAFourHundredCanvas) {
    gui::Gui gui;
    gui.setSize({800, 600});
    auto canvas = std::make_shared<TestCanvas>(sf::Vector2f(1920, 1920));
    // The first size triggers the reset: the view becomes as wide as the land, 1920, and 300 / 400
    // of that high.
    canvas->setSize({400, 300});
    gui.add(canvas);
    EXPECT_NEAR(canvas->getView().getSize().x, 1920, 1e-2f);
    EXPECT_NEAR(canvas->getView().getSize().y, 1440, 1e-2f);
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(500, 500));

    // One notch in keeps the point under the cursor (up to the centre's rounding).
    const sf::Vector2f before = canvas->toClickEvent({300, 100}).cooMap;
    gui.handleEvent(wheel(1, 300, 100));
    EXPECT_NEAR(canvas->getView().getSize().x, 1344, 1e-2f);
    const sf::Vector2f after = canvas->toClickEvent({300, 100}).cooMap;
    // Rounding the centre to whole units can shift the map by up to half a unit, hence the
    // tolerance of 1.
    EXPECT_NEAR(after.x, before.x, 1.f);
    EXPECT_NEAR(after.y, before.y, 1.f);

    // Corners, the middle and a point near an edge in turn, so that zooming pulls the centre in
    // different directions.
    const int spots[][2] = {{0, 0}, {399, 299}, {200, 150}, {10, 290}};
    // From 1344 wide, the fifth notch would give about 226 and is held at 240; the others must
    // leave it there.
    for (int notch = 0; notch < 12; ++notch) {
        gui.handleEvent(wheel(1, spots[notch % 4][0], spots[notch % 4][1]));
        EXPECT_GE(canvas->getView().getSize().x, 240.f - 1e-3f);
    }
    EXPECT_NEAR(canvas->getView().getSize().x, 240, 1e-2f);
    EXPECT_NEAR(canvas->getView().getSize().y, 180, 1e-2f);
    // From 240, nine notches give about 2545, and the tenth would give 3309 and is held at 3200.
    // The centre is checked after each notch because every zoom can move it.
    for (int notch = 0; notch < 20; ++notch) {
        gui.handleEvent(wheel(-1, spots[notch % 4][0], spots[notch % 4][1]));
        const sf::View view = canvas->getView();
        EXPECT_LE(view.getSize().x, 3200.f + 1e-2f);
        for (const float c : {view.getCenter().x, view.getCenter().y}) {
            EXPECT_GE(c, 0.f);
            EXPECT_LE(c, 1920.f);
            EXPECT_EQ(c, std::round(c));
        }
    }
    EXPECT_NEAR(canvas->getView().getSize().x, 3200, 1e-2f);
    EXPECT_NEAR(canvas->getView().getSize().y, 2400, 1e-2f);
    // Drags far beyond the land stop at its edges.
    gui.handleEvent(press(10, 10));
    // At 3200 units over 400 pixels, one pixel is 8 units. The release lies 510 pixels up and left
    // of the press, or 4080 units, more than the land's 1920, so the centre must end in the far
    // corner.
    gui.handleEvent(move(790, 590));
    gui.handleEvent(move(-500, -500));
    gui.handleEvent(release(-500, -500));
    EXPECT_EQ(canvas->getView().getCenter(), sf::Vector2f(1920, 1920));
}

// Just enough land to build a canvas on: a fixed size and no drawing.
struct FakeLand : I_NavigationLand {
    sf::Vector2f getNavigationLandSize() const override { return {1920, 1920}; }
    void drawMapOnTarget(sf::RenderTarget&, const sf::View&) override {}
};

// Reports itself as disabled and draws nothing. getView returns a reference, so the view has to be
// a member rather than a local.
struct FakeWorld : I_NavigationWorldMap {
    bool isEnabled() const override { return false; }
    bool isAutoMoving() const override { return false; }
    const sf::View& getView() const override { return view; }
    sf::FloatRect getWorldViewport() const override { return {0, 0, 5000, 5000}; }
    void updateRPS(sf::Time, sf::Time) override {}
    void drawOnTarget(sf::RenderTarget&, const sf::View&, bool, bool) override {}
    sf::View view;
};

TEST(NavigationCanvasCloneTest, FreshCanvasOnTheSameSource) {
    // The canvases refer to these two objects through std::ref instead of copying them. Declared
    // first, they are destroyed last and so outlive the wrappers.
    FakeLand land;
    FakeWorld world;
    auto wrapper = SceneBaseNavigationCanvasWrapper::create(std::ref(land));
    auto worldWrapper = WorldMapNavigationCanvasWrapper::create(std::ref(world));
    EXPECT_EQ(wrapper->getWidgetType(), "SceneBaseNavigationCanvasWrapper");
    EXPECT_EQ(worldWrapper->getWidgetType(), "WorldMapNavigationCanvasWrapper");
    EXPECT_EQ(wrapper->getCanvasNavigation()->getWidgetType(), "SceneBaseNavigationCanvas");
    EXPECT_EQ(worldWrapper->getCanvasNavigation()->getWidgetType(), "WorldMapNavigationCanvas");
    // The wrapper's one child is the very canvas that getCanvasNavigation returns, so both ways
    // lead to the same widget.
    ASSERT_EQ(wrapper->getWidgets().size(), 1u);
    EXPECT_EQ(wrapper->getWidgets().front(), wrapper->getCanvasNavigation());
    EXPECT_EQ(wrapper->getCanvasNavigation()->getWidgetName(), "");
    // The relative size makes the canvas follow its wrapper when that is resized.
    EXPECT_EQ(wrapper->getCanvasNavigation()->getSizeLayout().x.toString(), "100%");

    int clicks = 0;
    wrapper->getCanvasNavigation()->onClick.connect([&] { ++clicks; });
    const auto copy = std::dynamic_pointer_cast<SceneBaseNavigationCanvasWrapper>(wrapper->clone());
    ASSERT_TRUE(copy);
    // The copy has a canvas of its own but shares the source, so the land must outlive the clones
    // as well.
    EXPECT_NE(copy->getCanvasNavigation(), wrapper->getCanvasNavigation());
    EXPECT_EQ(&copy->getCanvasNavigation()->getSource(), &land);
    EXPECT_EQ(copy->getCanvasNavigation()->getView().getCenter(), sf::Vector2f(500, 500));
    // Emitted by hand on the copy: the handler connected to the first canvas must stay silent, so
    // whoever clones a canvas has to connect handlers anew.
    copy->getCanvasNavigation()->onClick.emit(copy->getCanvasNavigation().get(), ClickEvent{});
    EXPECT_EQ(clicks, 0);

    // A canvas can also be cloned by itself, outside its wrapper, and keeps its source.
    const auto canvasCopy =
        std::dynamic_pointer_cast<WorldMapNavigationCanvas>(worldWrapper->getCanvasNavigation()->clone());
    ASSERT_TRUE(canvasCopy);
    EXPECT_EQ(&canvasCopy->getSource(), &world);
    const auto worldCopy = std::dynamic_pointer_cast<WorldMapNavigationCanvasWrapper>(worldWrapper->clone());
    ASSERT_TRUE(worldCopy);
    EXPECT_EQ(&worldCopy->getCanvasNavigation()->getSource(), &world);
}

} // namespace
