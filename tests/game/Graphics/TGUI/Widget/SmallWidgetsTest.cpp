// Badge, selector frame, footprint, animated icon, click-through canvas and the widget makers.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Notif.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/RecordingRenderTarget.hpp>

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using Kind = gui::RecordingRenderTarget::Kind;

// Puts small widgets into a real gui, sends them mouse events or time, and looks at their state
// and at what a recording target was asked to draw. Badge and frame tests rely on the followers
// reacting to the position and size signals of their target. Animation tests pass time by hand,
// since drawing is told not to advance the clock. The last tests cover the slider helpers, which
// work without being added to the gui.
class SmallWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({800, 600});
        m_gui.setDrawingUpdatesTime(false);
    }

    // Draws the whole gui into a fresh target and keeps the primitives of one kind in drawing
    // order, so the counts cover all widgets added so far, not one widget.
    std::vector<gui::RecordingRenderTarget::Primitive> draw(Kind kind) {
        gui::RecordingRenderTarget target;
        m_gui.draw(target);
        std::vector<gui::RecordingRenderTarget::Primitive> out;
        for (const auto& p : target.getPrimitives())
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }

    gui::Gui m_gui;
};

TEST_F(SmallWidgetsTest, BadgeAndFrameFollowTheirTargetInOneUpdate) {
    auto target = gui::Panel::create({120, 60});
    // With the origin in the middle, a 120 x 60 panel at (300, 200) has its top-left corner at
    // (240, 170); followers must use that corner, not getPosition().
    target->setOrigin(0.5f, 0.5f);
    target->setPosition({300, 200});
    m_gui.add(target);
    auto badge = Notif::create();
    badge->setOrigin(0.5f, 0.5f);
    m_gui.add(badge);
    badge->select(target);
    badge->setString("12");
    auto frame = Selector::create();
    m_gui.add(frame);
    frame->select(target);

    // The badge is a square twice the global text size, so the expectation moves with that
    // setting.
    const float side = 2.f * static_cast<float>(gui::getGlobalTextSize());
    EXPECT_EQ(badge->getSize(), gui::Vector2f(side, side));
    EXPECT_EQ(badge->getPosition(), gui::Vector2f(240, 170));
    EXPECT_EQ(frame->getPosition(), gui::Vector2f(240, 170));
    EXPECT_EQ(frame->getSize(), gui::Vector2f(120, 60));

    // No time update follows these two calls: the followers must be right as soon as the setters
    // return. The new corner is (400 - 100, 300 - 50) = (300, 250).
    target->setPosition({400, 300});
    target->setSize({200, 100});
    EXPECT_EQ(badge->getPosition(), gui::Vector2f(300, 250));
    EXPECT_EQ(frame->getPosition(), gui::Vector2f(300, 250));
    EXPECT_EQ(frame->getSize(), gui::Vector2f(200, 100));

    const auto circles = draw(Kind::Circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].color, gui::Color(0, 180, 255, 255));
    // The badge's origin is its middle, so the circle starts half a side left of the target's
    // corner.
    EXPECT_FLOAT_EQ(circles[0].bounds.left, 300.f - side / 2);
    const auto texts = draw(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "12");
    EXPECT_EQ(texts[0].color, gui::Color(255, 255, 255, 255));
}

TEST_F(SmallWidgetsTest, ReselectionDisconnectsOnlyItsOwnHandlers) {
    auto first = gui::Panel::create({50, 50});
    auto second = gui::Panel::create({80, 80});
    second->setPosition({200, 200});
    m_gui.add(first);
    m_gui.add(second);
    // Counts handlers that do not belong to the followers. Disconnecting everything from the old
    // target's signals would leave this at 0 instead of 2.
    int otherHandler = 0;
    first->onPositionChange.connect([&] { ++otherHandler; });
    first->onSizeChange.connect([&] { ++otherHandler; });
    auto badge = Notif::create();
    auto frame = Selector::create();
    m_gui.add(badge);
    m_gui.add(frame);
    badge->select(first);
    frame->select(first);
    badge->select(second);
    frame->select(second);
    // Nothing should follow the first panel any more: both followers must stay at the second one's
    // (200, 200).
    first->setPosition({10, 10});
    first->setSize({60, 60});
    EXPECT_EQ(otherHandler, 2);
    EXPECT_EQ(frame->getPosition(), gui::Vector2f(200, 200));
    EXPECT_EQ(badge->getPosition(), gui::Vector2f(200, 200));

    // None: the badge draws nothing, the frame stays and keeps drawing.
    badge->select(nullptr);
    frame->select(nullptr);
    // After select(nullptr) the frame keeps its last place, so this move must not reach it.
    second->setPosition({400, 400});
    EXPECT_EQ(frame->getPosition(), gui::Vector2f(200, 200));
    EXPECT_TRUE(draw(Kind::Circle).empty());
    EXPECT_EQ(draw(Kind::Sprite).size(), 1u);
}

TEST_F(SmallWidgetsTest, FollowersNeitherKeepTheirTargetAliveNorOutliveItBadly) {
    auto badge = Notif::create();
    auto frame = Selector::create();
    m_gui.add(badge);
    m_gui.add(frame);
    {
        // The panel is never added to the gui, so this local pointer owns it and the panel dies
        // with the scope, provided the followers hold no owning pointer.
        auto target = gui::Panel::create({50, 50});
        badge->select(target);
        frame->select(target);
    }
    // Drawing after the target is gone must not reach into it: the badge vanishes, the frame goes
    // on at its last place.
    EXPECT_TRUE(draw(Kind::Circle).empty());
    EXPECT_EQ(draw(Kind::Sprite).size(), 1u);
    // A frame that never had a target draws nothing.
    auto lonely = Selector::create();
    // The earlier frame still draws a sprite, so it has to go before sprites are counted for the
    // new one.
    m_gui.removeAllWidgets();
    m_gui.add(lonely);
    m_gui.updateTime(std::chrono::seconds(1));
    EXPECT_TRUE(draw(Kind::Sprite).empty());
}

TEST_F(SmallWidgetsTest, SelectorPulses) {
    auto target = gui::Panel::create({100, 80});
    target->setPosition({100, 100});
    m_gui.add(target);
    auto frame = Selector::create();
    m_gui.add(frame);
    frame->select(target);
    // The three values fit 1.05625 + 0.0625 * sin(2.5 t). At t = 0.6283185 s, a fifth of pi, the
    // sine is at its top of 1 and gives 1.11875; at three times that it is at -1 and gives
    // 0.99375.
    EXPECT_FLOAT_EQ(Selector::pulseScale(sf::Time::Zero), 1.05625f);
    EXPECT_FLOAT_EQ(Selector::pulseScale(sf::seconds(0.6283185f)), 1.11875f);
    EXPECT_FLOAT_EQ(Selector::pulseScale(sf::seconds(3 * 0.6283185f)), 0.99375f);

    m_gui.updateTime(sf::seconds(0.6283185f));
    auto sprites = draw(Kind::Sprite);
    ASSERT_EQ(sprites.size(), 1u);
    // The sprite is scaled about the middle of the target: 100 * 1.11875 = 111.875 wide, and half
    // of the extra 11.875 goes to the left, 5.9375.
    EXPECT_NEAR(sprites[0].bounds.width, 111.875f, 0.01f);
    EXPECT_NEAR(sprites[0].bounds.height, 89.5f, 0.01f);
    EXPECT_NEAR(sprites[0].bounds.left, 100.f - 5.9375f, 0.01f);
    // The pulse affects the drawing only; the widget's own size stays that of the target.
    EXPECT_EQ(frame->getSize(), gui::Vector2f(100, 80));

    // The pulse goes on where it was for a new target.
    auto other = gui::Panel::create({40, 40});
    m_gui.add(other);
    frame->select(other);
    // Adds up to three steps in all, the bottom of the pulse. Had select() restarted the clock,
    // two steps would give 1.05625 and a width of 42.25 instead of 39.75.
    m_gui.updateTime(sf::seconds(2 * 0.6283185f));
    sprites = draw(Kind::Sprite);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_NEAR(sprites[0].bounds.width, 40.f * 0.99375f, 0.01f);
}

TEST_F(SmallWidgetsTest, ClickInTheFramesMiddleReachesTheButtonBelow) {
    auto button = ComboButton::create("Below");
    button->setPosition({100, 100});
    button->setSize({200, 100});
    m_gui.add(button);
    auto frame = Selector::create();
    m_gui.add(frame);
    frame->select(button);
    int clicks = 0;
    button->onClick.connect([&] { ++clicks; });
    // (200, 150) is the middle of both the button and the frame lying over it, so the press has to
    // pass through the frame.
    m_gui.handleEvent(gui_support::mouseButton(true, 200, 150));
    m_gui.handleEvent(gui_support::mouseButton(false, 200, 150));
    EXPECT_EQ(clicks, 1);
    // A corner bracket of the frame takes the mouse.
    m_gui.handleEvent(gui_support::mouseButton(true, 103, 103));
    m_gui.handleEvent(gui_support::mouseButton(false, 103, 103));
    EXPECT_EQ(clicks, 1);
    // So does a badge, over its whole rectangle.
    auto badge = Notif::create();
    badge->setOrigin(0.5f, 0.5f);
    m_gui.add(badge);
    badge->select(button);
    m_gui.handleEvent(gui_support::mouseButton(true, 110, 110));
    m_gui.handleEvent(gui_support::mouseButton(false, 110, 110));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SmallWidgetsTest, FootprintCells) {
    // One footprint with the values expected from it. An empty green list means that only the
    // number of primitives is checked, as for the full 3 x 2 block.
    struct Case {
        std::vector<sf::Vector2i> coos;
        sf::Vector2u tileSize;
        sf::Vector2u offset;
        std::vector<gui::FloatRect> green;
    };
    // In these cases the grid is the largest coordinate plus one on each axis, and {1, 1} without
    // cells. A 64 x 64 widget over a 2 x 2 grid gives cells of 32 x 32, over a 2 x 1 grid 32 x 64.
    // In the last case the offset of 1 moves x = -1, 0, 1 to columns 0, 1, 2, and column 2 starts
    // at 164, the widget's right edge.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, {2, 2}, {0, 0}, {{100, 100, 32, 32}, {132, 100, 32, 32}, {100, 132, 32, 32}}},
        {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, {3, 2}, {0, 0}, {}},
        {{}, {1, 1}, {0, 0}, {}},
        // Negative tiles keep the grid and are shifted; the last cell falls outside and is clipped.
        {{{-1, 0}, {0, 0}, {1, 0}}, {2, 1}, {1, 0}, {{100, 100, 32, 64}, {132, 100, 32, 64}, {164, 100, 32, 64}}},
    };
    for (const Case& c : cases) {
        // Takes away the shape of the previous case, so that the primitives belong to one shape
        // only.
        m_gui.removeAllWidgets();
        auto shape = ShapeVisu::create(c.coos);
        shape->setPosition({100, 100});
        shape->setSize({64, 64});
        m_gui.add(shape);
        EXPECT_EQ(shape->getTileSize(), c.tileSize);
        EXPECT_EQ(shape->getOffset(), c.offset);
        gui::RecordingRenderTarget target;
        m_gui.draw(target);
        const auto& prims = target.getPrimitives();
        // One red ground, then a green rectangle and its border for each cell: 3 cells give 7
        // primitives.
        ASSERT_EQ(prims.size(), 1 + 2 * c.coos.size());
        EXPECT_EQ(prims[0].color, gui::Color(255, 0, 0));
        EXPECT_EQ(prims[0].bounds, gui::FloatRect(100, 100, 64, 64));
        // Cell i is found at 1 + 2i and its border at 2 + 2i, in the order of the coordinates
        // given.
        for (std::size_t i = 0; i < c.green.size(); ++i) {
            EXPECT_EQ(prims[1 + 2 * i].color, gui::Color(0, 255, 0));
            EXPECT_EQ(prims[1 + 2 * i].bounds, c.green[i]);
            EXPECT_EQ(prims[2 + 2 * i].kind, Kind::Borders);
            EXPECT_EQ(prims[2 + 2 * i].color, gui::Color(0, 0, 0));
            // The clip stays the widget's rectangle even for a cell beyond it, which is what keeps
            // that cell invisible.
            EXPECT_EQ(prims[2 + 2 * i].clip, gui::FloatRect(100, 100, 64, 64));
        }
    }
}

// Frames shown after each update of one frame's time.
std::vector<unsigned int> play(SpriteSheetWidget& widget, sf::Time step, int updates) {
    // The frame is read after the update, so a sequence begins with the frame reached by the first
    // step and not with frame 0.
    std::vector<unsigned int> shown;
    for (int i = 0; i < updates; ++i) {
        widget.updateTime(step);
        shown.push_back(widget.getFrameShown());
    }
    return shown;
}

// Writes a white strip of 10 x 10 frames to a temporary file, because the loader takes a path. The
// name holds only the frame count: sheets with equal counts share a file, and its contents are
// equal too, since bouncing and speed are not in the image.
std::shared_ptr<const SpriteSheetTGUI> sheet(int frames, bool bouncing, float cyclesPerSecond) {
    sf::Image image;
    image.create(static_cast<unsigned int>(10 * frames), 10, sf::Color::White);
    const auto path = std::filesystem::temp_directory_path() / ("qm_sheet_" + std::to_string(frames) + ".png");
    // An assertion that returns early is not possible here, as the function has a return value.
    EXPECT_TRUE(image.saveToFile(path.string()));
    return SpriteSheetTGUI::loadFromSpriteSheet(path.string(), bouncing, {frames, 1}, cyclesPerSecond);
}

TEST_F(SmallWidgetsTest, AnimationFrameSequences) {
    const sf::Time step = sf::milliseconds(250); // one frame of a 4-frame sheet at 1 cycle/s
    // One animation script: the sheet, whether it plays, whether it is disabled after the first
    // update, the time per update, and the frame expected after each update.
    struct Case {
        const char* name;
        std::shared_ptr<const SpriteSheetTGUI> sheet;
        bool play;
        bool disabledAfterFirst;
        sf::Time step;
        int updates;
        std::vector<unsigned int> frames;
    };
    // At 250 ms a frame the plain loop wraps from 3 to 0. Bouncing shows both end frames twice, as
    // each pass plays all four: 0 1 2 3, then 3 2 1 0. A disabled sheet runs on from 1 over 2 and
    // 3 to 0 and rests there. One update of 750 ms moves three frames, so two of them reach 3 and
    // then 6 mod 4 = 2. A million cycles a second makes a frame 0.25 microseconds, less than
    // sf::Time can hold.
    const Case cases[] = {
        {"plain loop", sheet(4, false, 1), true, false, step, 6, {1, 2, 3, 0, 1, 2}},
        {"bouncing", sheet(4, true, 1), true, false, step, 9, {1, 2, 3, 3, 2, 1, 0, 0, 1}},
        {"one frame", sheet(1, false, 1), true, false, step, 3, {0, 0, 0}},
        {"stopped", sheet(4, false, 1), false, false, step, 3, {0, 0, 0}},
        {"disabled stops at the end of its cycle", sheet(4, false, 1), true, true, step, 6, {1, 2, 3, 0, 0, 0}},
        {"several frames in one long update", sheet(4, false, 1), true, false, sf::milliseconds(750), 2, {3, 2}},
        {"frames shorter than a microsecond: one per update",
         sheet(4, false, 1e6f),
         true,
         false,
         sf::seconds(5),
         5,
         {1, 2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto widget = SpriteSheetWidget::create();
        widget->setSize({40, 40});
        widget->m_play = c.play;
        widget->changeSpriteSheet(c.sheet);
        // The first update is played alone so that disabling falls in the middle of a cycle, at
        // frame 1, and not before the animation has begun.
        std::vector<unsigned int> frames = play(*widget, c.step, 1);
        if (c.disabledAfterFirst)
            widget->setEnabled(false);
        const auto rest = play(*widget, c.step, c.updates - 1);
        frames.insert(frames.end(), rest.begin(), rest.end());
        EXPECT_EQ(frames, c.frames);
    }
    // Without an animation nothing happens.
    auto empty = SpriteSheetWidget::create();
    // There is no sheet to take a frame from, so the update must report no change rather than
    // touch one.
    EXPECT_FALSE(empty->updateTime(sf::seconds(1)));
}

TEST_F(SmallWidgetsTest, DisabledIconIsDrawnAtHalfOpacityAndStillTakesTheMouse) {
    auto widget = SpriteSheetWidget::create();
    widget->changeSpriteSheet(GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::TRASH));
    widget->setSize({64, 64});
    widget->setPosition({10, 10});
    m_gui.add(widget);
    widget->setEnabled(false);
    // The call changes the look only. The base widget stays enabled, and that is why the click
    // further down still arrives.
    EXPECT_TRUE(widget->isEnabled());
    const auto sprites = draw(Kind::Sprite);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sprites[0].opacity, 0.5f);
    EXPECT_EQ(sprites[0].bounds, gui::FloatRect(10, 10, 64, 64));
    int clicks = 0;
    widget->onClick.connect([&] { ++clicks; });
    m_gui.handleEvent(gui_support::mouseButton(true, 20, 20));
    m_gui.handleEvent(gui_support::mouseButton(false, 20, 20));
    EXPECT_EQ(clicks, 1);
    // Enabling again has to bring back full opacity, so the half opacity is not left on the
    // sprite.
    widget->setEnabled(true);
    EXPECT_FLOAT_EQ(draw(Kind::Sprite)[0].opacity, 1.f);
}

TEST_F(SmallWidgetsTest, CanvasLetsClicksThrough) {
    auto button = ComboButton::create("Under");
    button->setSize({200, 100});
    auto group = gui::Group::create({400, 300});
    group->add(button);
    auto canvas = UnfocusableCanvas::create();
    // Added after the button, the canvas lies above it and would be the first to receive the
    // mouse.
    group->add(canvas);
    m_gui.add(group);
    // No size was set: the canvas fills its parent, so it covers the button completely and the
    // click below proves something.
    EXPECT_EQ(canvas->getSize(), gui::Vector2f(400, 300));
    int clicks = 0;
    button->onClick.connect([&] { ++clicks; });
    m_gui.handleEvent(gui_support::mouseButton(true, 50, 50));
    m_gui.handleEvent(gui_support::mouseButton(false, 50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(canvas->getWidgetType(), "UnfocusableCanvas");
    EXPECT_NE(std::dynamic_pointer_cast<UnfocusableCanvas>(canvas->clone()), nullptr);
}

TEST_F(SmallWidgetsTest, ASliderCountIsItsWholePartAndTheStepperStepsItWithinTheRange) {
    constexpr auto kTop = std::numeric_limits<std::uint64_t>::max();
    // Converting a float that is negative, NaN or beyond 64 bits to an unsigned integer is
    // undefined in C++, so such values need a fixed answer: 0 for negatives and NaN, the largest
    // count for anything too big. In range the fraction is cut off, not rounded: 2.99 gives 2.
    const struct {
        float value;
        std::uint64_t count;
    } counts[] = {{0.f, 0}, {-3.5f, 0}, {NAN, 0}, {2.99f, 2}, {7.f, 7}, {1e30f, kTop}, {INFINITY, kTop}};
    for (const auto& c : counts)
        EXPECT_EQ(makers::wholePart(c.value), c.count) << c.value;

    // Declared before the stepper because the callback refers to it and must not outlive it.
    std::vector<std::uint64_t> shown;
    const makers::SliderStepper s = makers::sliderStepper(1, 3, 20, [&](std::uint64_t n) { shown.push_back(n); });
    EXPECT_EQ(s.slider->getValue(), 1.f);
    // Emits the signal directly, so the button needs neither a gui nor a mouse position.
    s.less->onClick.emit(s.less.get(), gui::Vector2f{});
    EXPECT_EQ(s.slider->getValue(), 1.f) << "stops at the minimum";
    // From 1 the four clicks give 2 and 3, and the last two change nothing.
    for (int i = 0; i < 4; ++i)
        s.more->onClick.emit(s.more.get(), gui::Vector2f{});
    EXPECT_EQ(s.slider->getValue(), 3.f) << "stops at the maximum";
    s.less->onClick.emit(s.less.get(), gui::Vector2f{});
    // Clicks stopped at either end add no entry, so the callback runs for real changes only: up to
    // 2 and 3, then back to 2.
    EXPECT_EQ(shown, (std::vector<std::uint64_t>{2, 3, 2}));
    EXPECT_EQ(s.less->getSize().y, 20.f);
}

TEST_F(SmallWidgetsTest, ThePercentageLabelFollowsItsSlider) {
    const makers::PercentageSlider p = makers::percentageSlider();
    EXPECT_EQ(p.label->getText(), "100%");
    // Setting the value from code must update the label too, not only dragging by the user. The
    // label shows no decimals.
    p.slider->setValue(37.4f);
    EXPECT_EQ(p.label->getText(), "37%");
    p.slider->setValue(0);
    EXPECT_EQ(p.label->getText(), "0%");
}

} // namespace
