// Price charts on canvases inside panels, drawn as the market draws them: clear, draw, display.
#include "../Gallery.hpp"

#include "Graphics/SFML/Chart.hpp"

#include <gui/CanvasSFML.hpp>
#include <gui/Group.hpp>
#include <gui/Panel.hpp>

#include <cmath>
#include <vector>

namespace {

// Builds a page of four charts, each drawn once into a canvas inside a themed panel. One helper
// does the placing and drawing for all of them, and the canvas keeps the resulting pixels, so the
// charts can be locals that end with the page function. The price chart is used once more after
// its drawing, to turn two of its data points into a probe on the curve.
const sf::Color paper(245, 245, 240, 255), curve(30, 110, 220, 255);

void chartPanel(gallery::PageContext& context, gui::Group& group, const gui::String& caption, gui::Vector2f position,
                Chart& chart) {
    gallery::addCaption(context, caption, {position.x, position.y - 28});
    auto panel = gui::Panel::create({560, 300});
    panel->setRenderer(context.manager.getTheme().getRenderer("Panel"));
    panel->setPosition(position);
    auto canvas = gui::CanvasSFML::create({"100%", "100%"});
    panel->add(canvas);
    group.add(panel);
    // The canvas has its own coordinates, so the chart sits at its origin and the panel alone
    // gives the place on screen.
    chart.SetPosition({0, 0});
    chart.SetDimension({560, 300});
    // This follows the position and size, and callers set axes and data beforehand, so the
    // vertices are made from the final values.
    chart.GenerateVertices();
    canvas->clear(gui::Color(paper.r, paper.g, paper.b));
    canvas->draw(chart);
    canvas->display();
}

void buildChart(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, false, false, false);
    const sf::Font& font = *manager.getFontSFML(FontEnum::DEJA_VU);
    const sf::Vector2f size(560, 300);

    Chart plain({0, 0}, size, font, "time", "price");
    chartPanel(context, *group, "default chart", {40, 50}, plain);

    // 30 prices around a base price b, the axes from 0.2 b to 5.5 b in steps of 0.53 b.
    const float b = 120.f;
    Chart prices({0, 0}, size, font, "sale", "price");
    std::vector<sf::Vector2f> series;
    // With b = 120 the first price is 192, and all of them stay between the axis ends 24 and 660.
    for (int i = 0; i < 30; ++i)
        series.push_back({static_cast<float>(i),
                          b * (1.6f + 0.8f * std::sin(static_cast<float>(i) / 4.f) + 0.02f * static_cast<float>(i))});
    prices.SetupAxes(0, 29, 0.2f * b, 5.5f * b, 1, 0.53f * b, sf::Color::Black);
    prices.setDataSet(PlotDataSet(series, curve, "IRON_PLATE"));
    chartPanel(context, *group, "30 prices, axes 0.2 b to 5.5 b by 0.53 b", {680, 50}, prices);

    Chart one({0, 0}, size, font, "sale", "price");
    one.SetupAxes(0, 10, 0, 10, 1, 1, sf::Color::Black);
    one.setDataSet(PlotDataSet({{4, 6}}, curve, "one point"));
    chartPanel(context, *group, "one point: its label, no curve", {40, 400}, one);

    Chart flat({0, 0}, size, font, "sale", "price");
    flat.SetupAxes(0, 10, 0, 10, 1, 0, sf::Color::Black);
    flat.setDataSet(PlotDataSet({{0, 2}, {5, 8}, {10, 4}}, curve, "y step 0"));
    chartPanel(context, *group, "y step 0: no ticks", {680, 400}, flat);

    // The curve of the price chart, between its second and third points.
    const sf::Vector2f a = prices.CoordToWindowPosition(series[1]), c = prices.CoordToWindowPosition(series[2]);
    const sf::Vector2f mid = (a + c) / 2.f;
    // The mapped point is relative to the canvas, so the panel's position (680, 50) is added; it
    // must match the one passed to chartPanel for this chart.
    context.probes.push_back(
        {680 + static_cast<int>(std::lround(mid.x)), 50 + static_cast<int>(std::lround(mid.y)), curve, 8});
}

} // namespace

QM_GALLERY_PAGE("chart", buildChart);
