// The market's two charts built from their replies as the windows build them: the price history window's chart of
// each item type the reply holds, and the search page's chart of its "history", each at the sizes a window takes
// (the search page's canvas placed by chartPlace). Nothing ends the program, and the data's vertices are bounded
// by the chart's width, not by the reply's length.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/SFML/Chart.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Network/Reply.hpp"

#include <SFML/Graphics/Font.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

sf::Font font;
std::unique_ptr<Chart> chart;

// The widths a window gives the chart: small, the usual, a wide screen.
constexpr float kWidths[] = {100.f, 640.f, 2560.f};
// Vertices a plotted pixel column may cost: the segment's quad and its round tips.
constexpr std::size_t kVerticesPerColumn = 256;

void build(const MarketRules::PriceChart& values) {
    chart->setDataSet(PlotDataSet(values.points, sf::Color::Black, "price"));
    chart->SetupAxes(values.xmin, values.xmax, values.ymin, values.ymax, values.xstep, values.ystep, sf::Color::Black);
    for (const float width : kWidths) {
        chart->SetDimension(MarketRules::chartDimension({width, width / 2.f}));
        chart->GenerateVertices();
        std::size_t vertices = 0;
        for (const sf::VertexArray& array : chart->getDataSetsVertexArrays())
            vertices += array.getVertexCount();
        fuzz::require(vertices <= kVerticesPerColumn * (static_cast<std::size_t>(width) + 2),
                      "the data's vertices bounded by the chart's width");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    if (!font.loadFromFile(QM_DEJAVU_SANS))
        std::abort();
    chart = std::make_unique<Chart>(sf::Vector2f{0.f, 0.f}, sf::Vector2f{50.f, 50.f}, font, "Time", "Price");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reply::Body body = Reply::classify(text);
    if (body.kind != Reply::Kind::Object)
        return 0;
    MarketRules::PriceHistory history;
    if (Reply::guard("history", [&] { history = MarketRules::readPriceHistory(body.value); }))
        for (const auto& [type, values] : history.history)
            build(MarketRules::priceChart(history, type));
    MarketRules::SearchReply search;
    if (Reply::guard("search", [&] { search = MarketRules::readSearch(body.value); })) {
        MarketRules::PriceChart values;
        for (std::size_t k = 0; k < search.history.size(); ++k)
            values.points.emplace_back(static_cast<float>(k), search.history[k]);
        const MarketRules::ChartAxes axes = MarketRules::chartAxes(search.history);
        values.xmin = axes.xMin;
        values.xmax = axes.xMax;
        values.ymin = axes.yMin;
        values.ymax = axes.yMax;
        values.xstep = axes.xStep;
        values.ystep = axes.yStep;
        build(values);
    }
    return 0;
}
