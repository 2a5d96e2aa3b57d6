// Layout, dispatch, time and drawing costs of a GUI of about 500 widgets.
// Compare each figure with BM_Baseline (a plain loop over 500 floats), measured in the same run.
#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/Font.hpp"
#include "gui/Gui.hpp"
#include "gui/Panel.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/Text.hpp"
#include "gui/Timer.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
class Tile : public gui::Widget
{
public:
    Tile() : gui::Widget("Tile", true) {}
    Ptr clone() const override { return std::make_shared<Tile>(*this); }
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override
    {
        target.drawFilledRect(states, getSize(), gui::Color(200, 100, 50).applyOpacity(m_opacityCached));
    }
};

// 10 panels x (24 rows stacked by bindBottom(previous) + "2%", each holding a square bound to its
// own height) = 490 widgets, plus the panels.
void buildTree(gui::Gui& gui)
{
    for (int p = 0; p < 10; ++p)
    {
        auto panel = gui::Panel::create({"10%", "100%"});
        panel->setPosition(gui::Layout(static_cast<float>(p) * 10.f) * "1%", 0);
        panel->getRenderer()->setBorders({1});
        gui.add(panel);
        gui::Widget::Ptr previous;
        for (int r = 0; r < 24; ++r)
        {
            auto row = gui::Panel::create({"100%", "3%"});
            if (previous)
                row->setPosition(0, gui::bindBottom(previous) + "1%");
            panel->add(row);
            auto square = std::make_shared<Tile>();
            square->setSize(gui::bindHeight(*square), "100%");
            row->add(square);
            previous = row;
        }
    }
}

void BM_Baseline(benchmark::State& state)
{
    std::vector<float> values(500, 1.f);
    for (auto _ : state)
    {
        for (float& v : values)
            v = v * 1.0001f + 0.5f;
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Baseline);

void BM_RelayoutOnResize(benchmark::State& state)
{
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    bool big = false;
    for (auto _ : state)
    {
        gui.setSize(big ? gui::Vector2f(1920, 1080) : gui::Vector2f(1280, 720));
        big = !big;
    }
}
BENCHMARK(BM_RelayoutOnResize);

void BM_MouseMoveDispatch(benchmark::State& state)
{
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    int x = 0;
    for (auto _ : state)
    {
        sf::Event e{};
        e.type = sf::Event::MouseMoved;
        e.mouseMove = {x, (x * 7) % 1080};
        benchmark::DoNotOptimize(gui.handleEvent(e));
        x = (x + 37) % 1920; // crosses widgets: enter and leave
    }
}
BENCHMARK(BM_MouseMoveDispatch);

void BM_UpdateTime(benchmark::State& state)
{
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    int fired = 0;
    std::vector<gui::Timer::Ptr> timers;
    for (int i = 0; i < 50; ++i)
        timers.push_back(gui::Timer::create([&] { ++fired; }, std::chrono::milliseconds(10 + i)));
    for (auto _ : state)
        gui.updateTime(std::chrono::milliseconds(16));
    benchmark::DoNotOptimize(fired);
    gui::Timer::clearTimers();
}
BENCHMARK(BM_UpdateTime);

void BM_DrawRecording(benchmark::State& state)
{
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    gui::RecordingRenderTarget target;
    for (auto _ : state)
    {
        target.clear();
        gui.draw(target);
        benchmark::DoNotOptimize(target.getPrimitives().data());
    }
}
BENCHMARK(BM_DrawRecording);

void BM_DrawSFML(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    gui::Gui gui;
    gui.setSize({1920, 1080});
    buildTree(gui);
    sf::RenderTexture texture;
    texture.create(1920, 1080);
    for (auto _ : state)
    {
        texture.clear();
        {
            gui::BackendRenderTargetSFML target(texture);
            gui.draw(target);
        }
        texture.display();
    }
}
BENCHMARK(BM_DrawSFML)->Unit(benchmark::kMillisecond);

void BM_TextMeasure(benchmark::State& state)
{
    const gui::Font font(QM_DEJAVU_SANS);
    std::vector<gui::String> strings;
    for (int i = 0; i < 1000; ++i)
        strings.push_back("Iron ore x" + gui::String::fromNumber(i) + " \u2192 12.5%");
    for (auto _ : state)
    {
        float total = 0;
        for (const auto& s : strings)
        {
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
} // namespace

BENCHMARK_MAIN();
