// Layout, dispatch, time and drawing costs of a GUI of about 500 widgets.
// Compare each figure with BM_Baseline (a plain loop over 500 floats), measured in the same run.
#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/EditBox.hpp"
#include "gui/Label.hpp"
#include "gui/RadioButton.hpp"
#include "gui/RichTextLabel.hpp"
#include "gui/ScrollablePanel.hpp"
#include "gui/Slider.hpp"
#include "gui/Font.hpp"
#include "gui/Gui.hpp"
#include "gui/Panel.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/Text.hpp"
#include "gui/Timer.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
// Its draw is a single filled rectangle, so the drawing cases mostly measure the walk through the
// tree and not the work of a complex widget.
class Tile : public gui::Widget {
public:
    Tile() : gui::Widget("Tile", true) {}
    Ptr clone() const override { return std::make_shared<Tile>(*this); }
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override {
        target.drawFilledRect(states, getSize(), gui::Color(200, 100, 50).applyOpacity(getEffectiveOpacity()));
    }
};

// 10 panels x (24 rows stacked by bindBottom(previous) + "2%", each holding a square bound to its
// own height) = 490 widgets, plus the panels.
void buildTree(gui::Gui& gui) {
    for (int p = 0; p < 10; ++p) {
        auto panel = gui::Panel::create({"10%", "100%"});
        // A plain number times "1%" gives a relative position: p = 3 is 30 * 1% = 30%. With a
        // width of 10% the ten panels stand side by side across the whole window.
        panel->setPosition(gui::Layout(static_cast<float>(p) * 10.f) * "1%", 0);
        panel->getRenderer()->setBorders({1});
        gui.add(panel);
        // Null again for each panel, so the first row stays at the top and the rows chain only
        // within their own panel. Row 23 depends on row 22 and so on up, a chain of 23 links that
        // a change of height has to travel. 24 rows of 3% and 23 gaps of 1% take 95% of the
        // height.
        gui::Widget::Ptr previous;
        for (int r = 0; r < 24; ++r) {
            auto row = gui::Panel::create({"100%", "3%"});
            if (previous)
                row->setPosition(0, gui::bindBottom(previous) + "1%");
            panel->add(row);
            auto square = std::make_shared<Tile>();
            // The width follows the widget's own height, which itself is relative to the row: a
            // row 30 pixels high gives a square of 30 by 30. One resize of the row thus causes two
            // dependent updates here.
            square->setSize(gui::bindHeight(*square), "100%");
            row->add(square);
            previous = row;
        }
    }
}

void BM_Baseline(benchmark::State& state) {
    std::vector<float> values(500, 1.f);
    for (auto _ : state) {
        // The values carry over, so each pass needs the results of the one before.
        for (float& v : values)
            v = v * 1.0001f + 0.5f;
        // Makes the buffer count as used; otherwise the compiler could drop the stores as dead.
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Baseline);

void BM_RelayoutOnResize(benchmark::State& state) {
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    // Starts false because the GUI already is 1920 by 1080: the first pass then shrinks it, and
    // each pass brings a real change of size.
    bool big = false;
    for (auto _ : state) {
        gui.setSize(big ? gui::Vector2f(1920, 1080) : gui::Vector2f(1280, 720));
        big = !big;
    }
}
BENCHMARK(BM_RelayoutOnResize);

void BM_MouseMoveDispatch(benchmark::State& state) {
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    int x = 0;
    for (auto _ : state) {
        sf::Event e{};
        e.type = sf::Event::MouseMoved;
        // For x = 185 this gives y = 1295 % 1080 = 215, so the pointer stays inside the window in
        // both directions.
        e.mouseMove = {x, (x * 7) % 1080};
        benchmark::DoNotOptimize(gui.handleEvent(e));
        // 37 and 1920 share no factor, so x takes all 1920 values before it repeats. A panel is
        // 192 pixels wide, so the pointer enters another panel about every fifth move.
        x = (x + 37) % 1920; // crosses widgets: enter and leave
    }
}
BENCHMARK(BM_MouseMoveDispatch);

void BM_UpdateTime(benchmark::State& state) {
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    // The timer callbacks hold a reference to this local, so it must outlive them.
    int fired = 0;
    std::vector<gui::Timer::Ptr> timers;
    // The intervals run from 10 to 59 ms. Seven of them (10 to 16 ms) are due within the first
    // step of 16 ms, while the longest needs four steps, so the work is spread over the passes.
    for (int i = 0; i < 50; ++i)
        timers.push_back(gui::Timer::create([&] { ++fired; }, std::chrono::milliseconds(10 + i)));
    for (auto _ : state)
        gui.updateTime(std::chrono::milliseconds(16));
    benchmark::DoNotOptimize(fired);
    // The call is static, so the timers belong to no single gui. They go before fired leaves
    // scope; otherwise a later updateTime, as in BM_WidgetWindow, could reach a callback to a dead
    // variable.
    gui::Timer::clearTimers();
}
BENCHMARK(BM_UpdateTime);

void BM_DrawRecording(benchmark::State& state) {
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    gui::RecordingRenderTarget target;
    for (auto _ : state) {
        // The target is reused, so without this the primitives of earlier frames would pile up in
        // it.
        target.clear();
        gui.draw(target);
        benchmark::DoNotOptimize(target.getPrimitives().data());
    }
}
BENCHMARK(BM_DrawRecording);

void BM_DrawSFML(benchmark::State& state) {
    // Checked before the render texture is made, since that needs a graphics context. The case is
    // then reported as skipped and the others still run.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    sf::RenderTexture texture;
    texture.create(1920, 1080);
    for (auto _ : state) {
        texture.clear();
        {
            // The adapter lives for one frame and is destroyed at the end of the inner block,
            // before display() completes the texture.
            gui::BackendRenderTargetSFML target(texture);
            gui.draw(target);
        }
        texture.display();
    }
}
BENCHMARK(BM_DrawSFML)->Unit(benchmark::kMillisecond);

void BM_TextMeasure(benchmark::State& state) {
    const gui::Font font(QM_DEJAVU_SANS);
    // Built ahead of the timed loop. The number makes each string different and the arrow puts a
    // character outside ASCII into each.
    std::vector<gui::String> strings;
    for (int i = 0; i < 1000; ++i)
        strings.push_back("Iron ore x" + gui::String::fromNumber(i) + " \u2192 12.5%");
    for (auto _ : state) {
        float total = 0;
        for (const auto& s : strings) {
            // A new object for each string, so no layout carries over from the previous one. A
            // pass covers 1000 strings: 500 us a pass means 0.5 us a string.
            gui::Text text;
            text.setFont(font);
            text.setCharacterSize(18);
            text.setString(s);
            total += text.getSize().x;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TextMeasure)->Unit(benchmark::kMicrosecond);

// 120 labels, 30 edit boxes, 20 sliders, 20 check boxes and a scrollable panel of 100 rows.
std::shared_ptr<gui::ScrollablePanel> buildWindow(gui::Gui& gui) {
    auto window = gui::Panel::create({"90%", "90%"});
    gui.add(window);
    for (int i = 0; i < 120; ++i) {
        auto label = gui::Label::create("Label number " + gui::String::fromNumber(i));
        label->setPosition(gui::Layout("1%") + static_cast<float>(i % 4) * 150.f, static_cast<float>(i / 4) * 20.f);
        window->add(label);
    }
    for (int i = 0; i < 30; ++i) {
        auto edit = gui::EditBox::create();
        edit->setPosition("60%", static_cast<float>(i) * 26.f);
        edit->setSize("15%", 24);
        edit->setText("value " + gui::String::fromNumber(i));
        window->add(edit);
    }
    for (int i = 0; i < 20; ++i) {
        auto slider = gui::Slider::create(0, 100);
        slider->setPosition("77%", static_cast<float>(i) * 24.f);
        slider->setSize("10%", 16);
        window->add(slider);
        auto check = gui::CheckBox::create("Option");
        check->setPosition("88%", static_cast<float>(i) * 24.f);
        window->add(check);
    }
    auto scroll = gui::ScrollablePanel::create({"30%", "40%"});
    scroll->setPosition("1%", "55%");
    window->add(scroll);
    // The last row starts at 99 * 26 = 2574 and ends at 2598, far below the panel's visible
    // height, so the content has to scroll.
    for (int i = 0; i < 100; ++i) {
        auto row = gui::Panel::create({"100%", 24});
        row->setPosition(0, static_cast<float>(i) * 26.f);
        scroll->add(row);
    }
    return scroll;
}

void BM_WidgetWindow(benchmark::State& state) {
    // Set before the widgets are built, so that their texts have a font to be measured with.
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildWindow(gui);
    gui::RecordingRenderTarget target;
    bool big = false;
    for (auto _ : state) {
        gui.setSize(big ? gui::Vector2f(1920, 1080) : gui::Vector2f(1600, 900));
        big = !big;
        gui.updateTime(std::chrono::milliseconds(16));
        target.clear();
        gui.draw(target);
    }
    // The font is global to the process; an empty one is put back so that the next case does not
    // inherit this one.
    gui::Font::setGlobalFont(gui::Font());
}
BENCHMARK(BM_WidgetWindow)->Unit(benchmark::kMicrosecond);

void BM_LabelSetText(benchmark::State& state) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::Gui gui;
    gui.setSize({1920, 1080});
    auto label = gui::Label::create("Money: 0");
    gui.add(label);
    // Each follower is bound to the label's right edge and top, so one change of the label's width
    // moves all 20.
    for (int i = 0; i < 20; ++i) {
        auto follower = gui::Label::create("x");
        follower->setPosition(gui::bindRight(label) + static_cast<float>(i), gui::bindTop(label));
        gui.add(follower);
    }
    int n = 0;
    for (auto _ : state)
        label->setText("Money: " + gui::String::fromNumber(++n));
    gui::Font::setGlobalFont(gui::Font());
}
BENCHMARK(BM_LabelSetText)->Unit(benchmark::kMicrosecond);

void BM_RichTextLayout(benchmark::State& state) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::String text;
    // Whole phrases are appended until the limit is reached. A phrase has 72 characters with its
    // tags, so the loop stops after 28 of them, at 2016.
    while (text.length() < 2000)
        text += "Some words of a chat message <b>bold</b> and <color=#ff0000>red</color> ";
    auto label = gui::RichTextLabel::create();
    label->setMaximumTextWidth(400);
    for (auto _ : state) {
        label->setText(text);
        // Asking for the size makes the finished layout part of the pass, whether setText computes
        // it at once or on demand.
        benchmark::DoNotOptimize(label->getSize());
    }
    gui::Font::setGlobalFont(gui::Font());
}
BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMicrosecond);

// Only the event's member that belongs to its type is filled, so the type must be set to match.
// The cast cuts fractions: 391.5 becomes 391.
sf::Event mouseButton(bool pressed, float x, float y) {
    sf::Event event;
    event.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
    event.mouseButton = {sf::Mouse::Left, static_cast<int>(x), static_cast<int>(y)};
    return event;
}

sf::Event mouseMove(float x, float y) {
    sf::Event event;
    event.type = sf::Event::MouseMoved;
    event.mouseMove = {static_cast<int>(x), static_cast<int>(y)};
    return event;
}

// A drag of the vertical thumb through 300 rows of text, as the player does it: the press on the
// thumb, 100 moves down, the release, and a frame drawn after every move.
void BM_ScrollDrag(benchmark::State& state) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::Gui gui;
    gui.setSize({1920, 1080});
    auto scroll = gui::ScrollablePanel::create({400, 600});
    gui.add(scroll);
    // The rows reach down to 299 * 26 + 24 = 7798 pixels, about 13 times the panel's height of
    // 600.
    for (int i = 0; i < 300; ++i) {
        auto row = gui::Panel::create({"100%", 24});
        row->setPosition(0, static_cast<float>(i) * 26.f);
        auto label = gui::Label::create("Row " + gui::String::fromNumber(i) + " of the list");
        row->add(label);
        scroll->add(row);
    }
    gui::RecordingRenderTarget target;
    // The panel has no position set, so its coordinates are also the window's. With a scrollbar 16
    // wide the press lands at x = 392, the middle of the bar, and at y = 20.
    const float thumbX = 400 - scroll->getScrollbarWidth() / 2;
    const float thumbY = scroll->getScrollbarWidth() + 4; // below the arrow
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass left the thumb further down, where the next press would miss it. The
        // reset is not part of the drag, so it is kept out of the time.
        scroll->setVerticalScrollbarValue(0); // the thumb at the top, under the press
        state.ResumeTiming();
        gui.handleEvent(mouseButton(true, thumbX, thumbY));
        for (int step = 1; step <= 100; ++step) {
            gui.handleEvent(mouseMove(thumbX, thumbY + static_cast<float>(step) * 5.f));
            target.clear();
            gui.draw(target);
        }
        // Released where the last move ended (100 * 5 = 500), so the drag is over before the next
        // pass presses again.
        gui.handleEvent(mouseButton(false, thumbX, thumbY + 500));
        // A press that misses the thumb would leave plain mouse moves to be timed; a value still
        // at 0 exposes that and stops the case.
        if (scroll->getVerticalScrollbarValue() == 0) {
            state.SkipWithError("the drag did not move the content");
            break;
        }
    }
    gui::Font::setGlobalFont(gui::Font());
}
BENCHMARK(BM_ScrollDrag)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
