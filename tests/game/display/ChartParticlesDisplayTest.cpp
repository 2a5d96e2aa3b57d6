// The chart's texts and margin, which need the font's glyphs, and the drawn particles and chart.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/SFML/Chart.hpp"
#include "Graphics/SFML/ChartScale.hpp"
#include "Graphics/SFML/Particles.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/Logging.hpp"

#include <gui/Global.hpp>

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A macro because GTEST_SKIP returns from the function it is expanded in; inside a helper function
// it would leave only the helper. The do-while makes it a single statement.
#define REQUIRE_DISPLAY_AND_RUN_FOLDER()                                                                               \
    do {                                                                                                               \
        if (!std::getenv("DISPLAY"))                                                                                   \
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";                                          \
        GAME_REQUIRE_RUN_FOLDER();                                                                                     \
    } while (false)

// Loads the font for each chart test and measures text with it. When the display or run folder is
// lacking, SetUp skips and the test body does not run.
class ChartDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY_AND_RUN_FOLDER();
        // The path is relative to the working directory, so the run folder is checked first.
        ASSERT_TRUE(m_font.loadFromFile("data/fonts/DejaVuSans.ttf"));
    }

    // Measures a label at the global GUI text size, which lets the tests predict the margin from
    // the widest tick label.
    float width(const std::string& s) const {
        return sf::Text(s, m_font, gui::getGlobalTextSize()).getGlobalBounds().width;
    }

    sf::Font m_font;
};

void expectNear(sf::Vector2f a, sf::Vector2f b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

// Collects the texts in the chart's own order, which the tests index into: x label, y label, tick
// labels, legend, then the last value if there is data.
std::vector<std::string> strings(const Chart& chart) {
    std::vector<std::string> result;
    for (const sf::Text& t : chart.getTexts())
        result.push_back(t.getString().toAnsiString());
    return result;
}

TEST_F(ChartDisplayTest, NewChartHasElevenTicksAndTextsInOrder) {
    Chart chart({10, 20}, {400, 300}, m_font, "time", "price");
    // No geometry before GenerateVertices.
    EXPECT_EQ(chart.getAxesVertexArray().getVertexCount(), 0u);
    EXPECT_TRUE(chart.getTexts().empty());
    // The margin is ready at construction, before any geometry: room for the label of the axis
    // maximum, a tenth wider, plus a tick mark of 9 pixels.
    EXPECT_FLOAT_EQ(chart.getMargin(), 1.1f * width("10.0") + 9.f);
    chart.GenerateVertices();
    const std::vector<std::string> expected{"time", "price", "0.0", "1.0", "2.0", "3.0",  "4.0",
                                            "5.0",  "6.0",   "7.0", "8.0", "9.0", "10.0", ""};
    // The trailing empty string is the legend. Without data there is no last-value text after it,
    // which gives 2 + 11 + 1 = 14 texts.
    EXPECT_EQ(strings(chart), expected);
    // Two vertices for each of the eleven ticks.
    EXPECT_EQ(chart.getAxesIndicatorVertexArray().getVertexCount(), 22u);
    ASSERT_EQ(chart.getDataSetsVertexArrays().size(), 1u);
    EXPECT_EQ(chart.getDataSetsVertexArrays()[0].getVertexCount(), 0u);

    const float m = chart.getMargin();
    // The axes: (0, ymax), (0, 0), (xmax, 0).
    const sf::VertexArray& axes = chart.getAxesVertexArray();
    ASSERT_EQ(axes.getVertexCount(), 3u);
    EXPECT_EQ(axes.getPrimitiveType(), sf::LineStrip);
    // The chart covers x from 10 to 410 and y from 20 to 320, and the margin m is taken off every
    // side. Window y grows downwards, so the value 0 lies at 320 - m and the maximum at 20 + m.
    expectNear(axes[0].position, {10 + m, 20 + m});
    expectNear(axes[1].position, {10 + m, 320 - m});
    expectNear(axes[2].position, {410 - m, 320 - m});
    EXPECT_EQ(axes[0].color, sf::Color::Black);

    // Tick marks of 9 pixels left of the axis; their labels end 2 pixels left of the mark.
    const std::vector<sf::Text>& texts = chart.getTexts();
    // Tick i owns vertices 2i (on the axis) and 2i + 1 (outer end); its label is text 2 + i, after
    // the two axis labels.
    for (int i = 0; i <= 10; ++i) {
        const sf::Vector2f p = chart.CoordToWindowPosition({0, static_cast<float>(i)});
        EXPECT_EQ(chart.getAxesIndicatorVertexArray()[2 * i].position, p);
        EXPECT_EQ(chart.getAxesIndicatorVertexArray()[2 * i + 1].position, sf::Vector2f(p.x - 9, p.y));
        const sf::Text& label = texts[2 + i];
        const sf::FloatRect local = label.getLocalBounds();
        EXPECT_NEAR(label.getPosition().x + local.width, p.x - 9 - 2, 1e-3f);
        // The label's position is its top, raised by half its height and 5 pixels more: a text 10
        // pixels high sits 10 pixels above its mark.
        EXPECT_NEAR(label.getPosition().y, p.y - 5 - local.height / 2, 1e-3f);
    }
    // Axis labels: centred under the end of the x axis, right of the top of the y axis.
    EXPECT_NEAR(texts[0].getPosition().x, 410 - m - texts[0].getLocalBounds().width / 2, 1e-3f);
    EXPECT_NEAR(texts[0].getPosition().y, 320 - m + 2, 1e-3f);
    expectNear(texts[1].getPosition(), {10 + m + 2, 20 + m});
    // The empty legend sits 5 pixels inside the right edge, at the top.
    EXPECT_EQ(texts[13].getPosition(), sf::Vector2f(405, 20));
}

TEST_F(ChartDisplayTest, MarginComesFromSetupAxesOnly) {
    Chart chart({0, 0}, {400, 300}, m_font, "x", "y");
    const float margin = chart.getMargin();
    // A height of 100 instead of 300 shrinks the tick marks from 9 to 3 pixels, but the margin
    // keeps the value computed with 9.
    chart.SetDimension({800, 100});
    EXPECT_EQ(chart.getMargin(), margin);
    chart.GenerateVertices();
    // The new tick size (3), the old margin.
    const sf::VertexArray& ticks = chart.getAxesIndicatorVertexArray();
    EXPECT_FLOAT_EQ(ticks[0].position.x - ticks[1].position.x, 3.f);
    // The chart starts at x = 0, so the inner end of a tick lies exactly one margin from the
    // window's edge.
    EXPECT_FLOAT_EQ(ticks[0].position.x, margin);
    chart.SetPosition({50, 60});
    EXPECT_EQ(chart.getMargin(), margin);
    // Setting up the axes again recomputes the margin, now from the wider label 1234.5 and the
    // tick size of 3.
    chart.SetupAxes(0, 30, 0, 1234.5f, 1, 100, sf::Color::Red);
    EXPECT_FLOAT_EQ(chart.getMargin(), 1.1f * width("1234.5") + 3.f);
}

TEST_F(ChartDisplayTest, SeriesCurveAndLastValue) {
    Chart chart({0, 0}, {400, 300}, m_font, "", "");
    const float b = 37.f;
    // With b = 37 the y axis runs from 7.4 to 203.5 in steps of 19.61, so the first tick label
    // reads 7.4. The data, between 18.5 and 55.5, stays inside.
    chart.SetupAxes(0, 30, 0.2f * b, 5.5f * b, 1, 0.53f * b, sf::Color::Black);
    std::vector<sf::Vector2f> values;
    for (int i = 0; i < 30; ++i)
        values.push_back({static_cast<float>(i), b * (1.f + 0.5f * std::sin(i / 3.f))});
    chart.setDataSet(PlotDataSet(values, sf::Color::Blue, "price"));
    chart.GenerateVertices();
    // The range is 196.1, ten steps of 19.61, so float rounding could decide whether the last tick
    // is kept. The expected count therefore comes from the scale function and not from a literal.
    const std::vector<float> ticks = ChartScale::tickValues(0.2f * b, 5.5f * b, 0.53f * b);
    const std::vector<sf::Text>& texts = chart.getTexts();
    // Two axis labels, the ticks, then the legend and the last value.
    ASSERT_EQ(texts.size(), 2 + ticks.size() + 2);
    EXPECT_EQ(texts[2].getString(), "7.4");
    EXPECT_EQ(texts[texts.size() - 2].getString(), "price");
    EXPECT_EQ(texts[texts.size() - 2].getFillColor(), sf::Color::Blue);
    // 29 round segments of 126 vertices, in the data colour.
    ASSERT_EQ(chart.getDataSetsVertexArrays()[0].getVertexCount(), 29u * 126u);
    EXPECT_EQ(chart.getDataSetsVertexArrays()[0][0].color, sf::Color::Blue);
    // The last value beside the last point, vertically centred on it.
    const sf::Text& last = texts.back();
    EXPECT_EQ(last.getString(), to_string_with_precision(values.back().y, 1));
    const sf::Vector2f p = chart.CoordToWindowPosition(values.back());
    EXPECT_NEAR(last.getPosition().x, p.x + 2, 1e-3f);
    EXPECT_NEAR(last.getPosition().y, p.y - last.getLocalBounds().height / 2, 1e-3f);

    // One point: its label, no curve. No point: neither.
    chart.setDataSet(PlotDataSet({{0, 50}}, sf::Color::Red, "one"));
    // Changing the data set alone does not rebuild the geometry, so vertices are generated again
    // after each change. A curve needs two points for its first segment; the value label needs
    // only one.
    chart.GenerateVertices();
    EXPECT_EQ(chart.getDataSetsVertexArrays()[0].getVertexCount(), 0u);
    EXPECT_EQ(chart.getTexts().back().getString(), "50.0");
    chart.setDataSet(PlotDataSet());
    chart.GenerateVertices();
    EXPECT_EQ(chart.getTexts().back().getString(), "");
    // One text fewer than with data: the value label is gone, while the legend stays as an empty
    // text.
    EXPECT_EQ(chart.getTexts().size(), 2 + ticks.size() + 1);
}

TEST_F(ChartDisplayTest, AHistoryOfAnyLengthCostsAtMostTheWidthInSegments) {
    Chart chart({0, 0}, {500, 300}, m_font, "", "");
    // 100000 times share at most 500 pixel columns, some 200 points or more to a column, so the
    // chart has to merge points. The sawtooth of prices keeps neighbouring points different.
    chart.SetupAxes(0, 100000, 0, 100, 1, 10, sf::Color::Black);
    std::vector<sf::Vector2f> values;
    for (int i = 0; i < 100000; ++i)
        values.push_back({static_cast<float>(i), static_cast<float>(i % 97)});
    chart.setDataSet(PlotDataSet(values, sf::Color::Blue, "price"));
    chart.GenerateVertices();
    const sf::VertexArray& curve = chart.getDataSetsVertexArrays()[0];
    // Each round segment has 126 vertices, so the division gives the number of segments. The lower
    // bound catches a curve thinned too far.
    const std::size_t segments = curve.getVertexCount() / 126;
    EXPECT_GT(segments, 300u);
    EXPECT_LE(segments, 500u) << "one point a pixel column";
    // The curve still ends at the last point.
    const sf::Vector2f last = chart.CoordToWindowPosition(values.back());
    float right = 0.f;
    // Searches for the rightmost vertex of the curve. The segments have thickness and round ends,
    // so the outermost vertex need not coincide with the last point; the tolerance of 2.5 pixels
    // allows for that.
    for (std::size_t v = 0; v < curve.getVertexCount(); ++v)
        right = std::max(right, curve[v].position.x);
    EXPECT_NEAR(right, last.x, 2.5f);
}

// Times out of order change columns at every point, and a price no float holds puts a point off any column: the
// curve stays within the width all the same.
TEST_F(ChartDisplayTest, PointsOutOfOrderOrOffTheChartStillCostAtMostTheWidth) {
    struct Case {
        const char* name;
        std::function<sf::Vector2f(int)> point;
    };
    // The first case jumps between both ends of the axis at every point. In the second, 7919
    // shares no factor with 100000, so the 20000 times are all different and neighbours lie far
    // apart; the largest product, about 158 million, still fits an int. The third adds prices far
    // outside the axis range of 0 to 100, in both directions.
    const std::vector<Case> cases{
        {"times back and forth", [](int i) { return sf::Vector2f(i % 2 ? 100000.f : 0.f, 50.f); }},
        {"times out of order", [](int i) { return sf::Vector2f(static_cast<float>((i * 7919) % 100000), 50.f); }},
        {"prices of every size",
         [](int i) { return sf::Vector2f(static_cast<float>(i % 2 ? 0 : 100000), i % 3 ? 3.25e20f : -3.25e20f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart({0, 0}, {500, 300}, m_font, "", "");
        chart.SetupAxes(0, 100000, 0, 100, 1, 10, sf::Color::Black);
        std::vector<sf::Vector2f> values;
        for (int i = 0; i < 20000; ++i)
            values.push_back(c.point(i));
        chart.setDataSet(PlotDataSet(values, sf::Color::Blue, "price"));
        chart.GenerateVertices();
        // Joining all 20000 points would take 19999 segments. The bound is two above the chart's
        // width of 500, slightly looser than for ordered times.
        EXPECT_LE(chart.getDataSetsVertexArrays()[0].getVertexCount() / 126, 502u);
    }
}

TEST_F(ChartDisplayTest, DegenerateAxesStillDraw) {
    Chart chart({0, 0}, {400, 300}, m_font, "x", "y");
    // Two equal points make a segment of length zero, which has no direction to compute its
    // outline from.
    chart.setDataSet(PlotDataSet({{0, 0}, {0, 0}}, sf::Color::Red, "flat"));
    {
        // Step 0: no ticks, one warning. Maxima 0: points on the axes.
        Logging::Capture capture;
        // The capture is limited to this block, so the count covers these two calls together and
        // not the later ones.
        chart.SetupAxes(0, 0, 0, 10, 1, 0, sf::Color::Black);
        chart.GenerateVertices();
        EXPECT_EQ(chart.getAxesIndicatorVertexArray().getVertexCount(), 0u);
        std::size_t warnings = 0;
        for (const auto& r : capture.records())
            warnings += r.level == Logging::Level::Warning;
        EXPECT_EQ(warnings, 1u);
    }
    // Now the step is valid but the y range is empty, and still no tick may appear.
    chart.SetupAxes(0, 0, 0, 0, 1, 1, sf::Color::Black);
    chart.GenerateVertices();
    EXPECT_EQ(chart.getAxesIndicatorVertexArray().getVertexCount(), 0u);
    // A division by the zero range or the zero length would show up here as an infinite or NaN
    // position.
    for (const sf::VertexArray& va : chart.getDataSetsVertexArrays())
        for (std::size_t i = 0; i < va.getVertexCount(); ++i)
            ASSERT_TRUE(std::isfinite(va[i].position.x) && std::isfinite(va[i].position.y));
    const float m = chart.getMargin();
    // With both maxima 0, the point (5, 5) lands on the origin of the axes, at the bottom left
    // inside the margin.
    EXPECT_EQ(chart.CoordToWindowPosition({5, 5}), sf::Vector2f(m, 300 - m));

    // A copy draws with its own font, after the original is gone.
    auto original = std::make_unique<Chart>(chart);
    original->GenerateVertices();
    // sf::Text keeps only a pointer to its font. A copy whose texts still pointed at the
    // original's font would draw through a dangling pointer after the reset below, so the font
    // addresses must differ.
    const Chart copy(*original);
    EXPECT_NE(copy.getTexts()[0].getFont(), original->getTexts()[0].getFont());
    original.reset();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 300));
    target.clear(sf::Color::White);
    target.draw(copy);
    target.display();
}

TEST_F(ChartDisplayTest, AxesAndCurveArePainted) {
    Chart chart({0, 0}, {400, 300}, m_font, "", "");
    chart.SetupAxes(0, 10, 0, 10, 1, 1, sf::Color::Black);
    chart.setDataSet(PlotDataSet({{0, 5}, {10, 5}}, sf::Color::Blue, ""));
    chart.GenerateVertices();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 300));
    target.clear(sf::Color::White);
    target.draw(chart);
    // The render texture has to be finished with display before its pixels are read back.
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    // The curve is level at y = 5 from 0 to 10, so it passes through (5, 5), the middle of the
    // plot.
    const sf::Vector2f mid = chart.CoordToWindowPosition({5, 5});
    EXPECT_EQ(image.getPixel(static_cast<unsigned>(mid.x), static_cast<unsigned>(mid.y)), sf::Color::Blue);
    // Somewhere on the y axis's column between its ends, a black pixel.
    const sf::Vector2f low = chart.CoordToWindowPosition({0, 2.5f});
    // The height 2.5 lies between the ticks at 2 and 3 and below the curve, so only the axis can
    // be black there. Three columns are tried because the thin line may fall on a neighbour of the
    // truncated x.
    bool black = false;
    for (int dx = -1; dx <= 1; ++dx)
        black = black ||
                image.getPixel(static_cast<unsigned>(low.x) + dx, static_cast<unsigned>(low.y)) == sf::Color::Black;
    EXPECT_TRUE(black);
}

TEST(ParticlesDisplayTest, DrawsTheCellsWithTheCallersStates) {
    REQUIRE_DISPLAY_AND_RUN_FOLDER();
    // Left half green, right half red: cells 0 and 1 of a 2 x 1 sheet.
    auto image = std::make_unique<sf::Image>();
    image->create(16, 8, sf::Color::Red);
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y)
            image->setPixel(x, y, sf::Color::Green);
    // The sheet takes ownership of the image and divides its 16 x 8 pixels into two cells of 8 x
    // 8.
    const TextureSheetSFML sheet(std::move(image), {2, 1});
    Particles particles(sheet);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(300, 300));
    target.clear(sf::Color::Black);
    target.draw(particles);
    target.display();
    // Without particles, drawing leaves the cleared background untouched.
    EXPECT_EQ(target.getTexture().copyToImage().getPixel(150, 150), sf::Color::Black);

    // A fixed seed makes the run repeatable. The test still reads the chosen cell from the first
    // vertex, whose texture x is 0 for the green left cell, and so does not rely on what the seed
    // yields.
    std::srand(21);
    particles.addParticles(1, {100, 100, 1, 1}, sf::seconds(2));
    const sf::Color cell = particles.getVertices()[0].texCoords.x == 0 ? sf::Color::Green : sf::Color::Red;
    sf::RenderStates moved;
    moved.transform.translate(50, 50);
    target.clear(sf::Color::Black);
    target.draw(particles, moved);
    target.display();
    const sf::Image drawn = target.getTexture().copyToImage();
    // The particle is added at about (100, 100) and drawn with a shift of (50, 50). It must show
    // at (150, 150) and not at its unshifted place, which proves that the caller's transform is
    // applied.
    EXPECT_EQ(drawn.getPixel(150, 150), cell);
    EXPECT_EQ(drawn.getPixel(100, 100), sf::Color::Black);
}

} // namespace
