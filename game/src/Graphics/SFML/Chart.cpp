/*
 * Lays out one data series as a line chart and caches the result as vertex arrays and texts. The
 * setters rebuild nothing: GenerateVertices reads what they stored, takes tick values and window
 * positions from ChartScale and the thick curve from Line, and fills the caches. draw paints the
 * caches as they stand, so a changed setting shows only after GenerateVertices runs again.
 * SetupAxes derives the margin from the current dimension, so call it after SetDimension and
 * before GenerateVertices.
 */
#include "Graphics/SFML/Chart.hpp"

#include "Graphics/SFML/ChartScale.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Utils/FunctionToString.hpp"

#include <gui/Global.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

PlotDataSet::PlotDataSet(std::vector<sf::Vector2f> values, sf::Color color, sf::String label)
    : m_values(std::move(values)), m_color(color), m_label(std::move(label)) {}

Chart::Chart(sf::Vector2f position, sf::Vector2f dimension, const sf::Font& font, std::string xLabel,
             std::string yLabel)
    : m_origin(position), m_dimension(dimension), m_font(font), m_xAxisLabel(std::move(xLabel)),
      m_yAxisLabel(std::move(yLabel)) {
    // These bounds give the scale and the margin defined values before a caller sets its own. The
    // call measures text, so m_font and m_dimension must already be initialised.
    SetupAxes(0, 10, 0, 10, 1, 1, sf::Color::Black);
}

Chart::Chart(const Chart& other)
    : sf::Drawable(other), m_origin(other.m_origin), m_dimension(other.m_dimension), m_margin(other.m_margin),
      m_data(other.m_data), m_font(other.m_font), m_xAxisLabel(other.m_xAxisLabel), m_yAxisLabel(other.m_yAxisLabel),
      m_axesColor(other.m_axesColor), m_xCoordBounds(other.m_xCoordBounds), m_yCoordBounds(other.m_yCoordBounds),
      m_CoordSteps(other.m_CoordSteps), m_axesVertexArray(other.m_axesVertexArray),
      m_axesIndicatorVertexArray(other.m_axesIndicatorVertexArray),
      m_dataSetsVertexArrays(other.m_dataSetsVertexArrays), m_textElementArray(other.m_textElementArray) {
    // sf::Text keeps a pointer to its font, not a copy, so the texts just copied still point at
    // the font used by other and would dangle once that is destroyed.
    repointTexts();
}

Chart& Chart::operator=(const Chart& other) {
    if (this == &other)
        return *this;
    m_origin = other.m_origin;
    m_dimension = other.m_dimension;
    m_margin = other.m_margin;
    m_data = other.m_data;
    m_font = other.m_font;
    m_xAxisLabel = other.m_xAxisLabel;
    m_yAxisLabel = other.m_yAxisLabel;
    m_axesColor = other.m_axesColor;
    m_xCoordBounds = other.m_xCoordBounds;
    m_yCoordBounds = other.m_yCoordBounds;
    m_CoordSteps = other.m_CoordSteps;
    m_axesVertexArray = other.m_axesVertexArray;
    m_axesIndicatorVertexArray = other.m_axesIndicatorVertexArray;
    m_dataSetsVertexArrays = other.m_dataSetsVertexArrays;
    m_textElementArray = other.m_textElementArray;
    repointTexts();
    return *this;
}

void Chart::repointTexts() {
    for (sf::Text& text : m_textElementArray)
        text.setFont(m_font);
}

void Chart::SetPosition(sf::Vector2f position) {
    m_origin = position;
}

void Chart::SetDimension(sf::Vector2f dimension) {
    m_dimension = dimension;
}

void Chart::SetupAxes(const float& xmin, const float& xmax, const float& ymin, const float& ymax, const float& xstep,
                      const float& ystep, const sf::Color& axesColor) {
    m_xCoordBounds = {xmin, xmax};
    m_yCoordBounds = {ymin, ymax};
    m_CoordSteps = {xstep, ystep};
    m_axesColor = axesColor;
    // The label of ymax stands for the widest one; the margin is 110% of its width plus the tick
    // length. A label 40 pixels wide on a 400 by 200 chart gives 44 + 6 = 50.
    const sf::Text widest = makeText(to_string_with_precision(ymax, 1), axesColor);
    m_margin = 1.1f * widest.getGlobalBounds().width + ChartScale::tickSize(m_dimension);
}

void Chart::setDataSet(const PlotDataSet& dataSet) {
    m_data = dataSet;
}

sf::Text Chart::makeText(const sf::String& string, sf::Color color) const {
    sf::Text text(string, m_font, gui::getGlobalTextSize());
    text.setFillColor(color);
    return text;
}

// Only the upper bounds take part, so 0 sits on the corner of the axes whatever the lower bounds
// are; ymin merely picks the first tick.
sf::Vector2f Chart::CoordToWindowPosition(sf::Vector2f coord) const {
    return ChartScale::coordToWindow(coord, m_origin, m_dimension, m_margin, m_xCoordBounds.y, m_yCoordBounds.y);
}

std::vector<sf::Vector2f> Chart::plotted(const std::vector<sf::Vector2f>& values) const {
    // One point a pixel column (the first in it), and the last point: a history of any length costs at most
    // the chart's width in segments. Times out of order (or a point off any column) could still keep every point,
    // so past that count the points kept are thinned evenly.
    std::vector<sf::Vector2f> points;
    float column = 0.f;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const sf::Vector2f p = CoordToWindowPosition(values[i]);
        // A non-finite position has no column and can't be drawn, so the point drops out and the
        // curve joins its neighbours.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        const float pixel = std::floor(p.x);
        // column holds the pixel of the last kept point and means nothing until there is one,
        // hence the empty test. Of points at x 10.2, 10.8, 11.1 and 12.5, the second is dropped.
        if (points.empty() || i + 1 == values.size() || pixel != column) {
            points.push_back(p);
            column = pixel;
        }
    }
    // The max keeps a negative width from being cast to an unsigned type, and the + 2 keeps most -
    // 1 above zero for the division below.
    const std::size_t most = static_cast<std::size_t>(std::max(0.f, std::floor(m_dimension.x))) + 2;
    if (points.size() <= most)
        return points;
    std::vector<sf::Vector2f> thinned;
    thinned.reserve(most);
    // The indices run evenly from the first point to the last. With 604 points and a width of 300,
    // most is 302: k = 1 picks index 603 / 301 = 2 and k = 301 picks index 603.
    for (std::size_t k = 0; k < most; ++k)
        thinned.push_back(points[k * (points.size() - 1) / (most - 1)]);
    return thinned;
}

void Chart::ClearVertices() {
    m_axesVertexArray.clear();
    m_axesIndicatorVertexArray.clear();
    m_dataSetsVertexArrays.clear();
    m_textElementArray.clear();
}

void Chart::GenerateVertices() {
    // The steps below append, so without this the previous layout would stay mixed with the new
    // one.
    ClearVertices();
    const float tickSize = ChartScale::tickSize(m_dimension);
    const float xmax = m_xCoordBounds.y;
    const float ymin = m_yCoordBounds.x, ymax = m_yCoordBounds.y;

    m_axesVertexArray.setPrimitiveType(sf::LineStrip);
    const sf::Vector2f top = CoordToWindowPosition({0, ymax});
    const sf::Vector2f corner = CoordToWindowPosition({0, 0});
    const sf::Vector2f right = CoordToWindowPosition({xmax, 0});
    for (const sf::Vector2f p : {top, corner, right})
        m_axesVertexArray.append(sf::Vertex(p, m_axesColor));

    sf::Text xLabel = makeText(m_xAxisLabel, m_axesColor);
    xLabel.setPosition(right + sf::Vector2f(-xLabel.getLocalBounds().width / 2.f, 2.f));
    m_textElementArray.push_back(xLabel);
    sf::Text yLabel = makeText(m_yAxisLabel, m_axesColor);
    yLabel.setPosition(top + sf::Vector2f(2.f, 0.f));
    m_textElementArray.push_back(yLabel);

    m_axesIndicatorVertexArray.setPrimitiveType(sf::Lines);
    for (const float y : ChartScale::tickValues(ymin, ymax, m_CoordSteps.y)) {
        const sf::Vector2f p = CoordToWindowPosition({0, y});
        m_axesIndicatorVertexArray.append(sf::Vertex(p, m_axesColor));
        m_axesIndicatorVertexArray.append(sf::Vertex({p.x - tickSize, p.y}, m_axesColor));
        sf::Text label = makeText(to_string_with_precision(y, 1), m_axesColor);
        label.setPosition(p.x - tickSize, p.y - 5.f);
        const sf::FloatRect bounds = label.getLocalBounds();
        // Shifts the label left by its own width, so that labels of different lengths all end
        // about 2 pixels before the tick.
        label.move(-bounds.width - 2.f, -bounds.height / 2.f);
        m_textElementArray.push_back(label);
    }

    sf::Text legend = makeText(m_data.getLabel(), m_data.getColor());
    legend.setPosition(m_origin + sf::Vector2f(m_dimension.x - 5.f, 0.f));
    legend.move(-legend.getLocalBounds().width, 0.f);
    m_textElementArray.push_back(legend);

    const std::vector<sf::Vector2f>& values = m_data.getValues();
    // Built in place: a wide chart holds a few hundred thousand vertices, rebuilt on each reply and resize.
    sf::VertexArray& curve = m_dataSetsVertexArrays.emplace_back(sf::Triangles);
    const std::vector<sf::Vector2f> points = plotted(values);
    // Each segment joins a point to the one before it, so fewer than two points draw no curve. The
    // round tips fill the notch where two segments meet at an angle.
    for (std::size_t i = 1; i < points.size(); ++i)
        Line::appendFill(curve, points[i - 1], points[i], Line::Tip::Round, 2.f, m_data.getColor());

    // back() is undefined on an empty vector, so an empty data set gets no value label.
    if (!values.empty()) {
        const sf::Vector2f p = CoordToWindowPosition(values.back());
        sf::Text last = makeText(to_string_with_precision(values.back().y, 1), m_data.getColor());
        last.setPosition(p.x + 2.f, p.y);
        last.move(0.f, -last.getLocalBounds().height / 2.f);
        m_textElementArray.push_back(last);
    }
}

// Texts go last so that the curve can't cover them.
void Chart::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    target.draw(m_axesVertexArray, states);
    target.draw(m_axesIndicatorVertexArray, states);
    for (const sf::VertexArray& curve : m_dataSetsVertexArrays)
        target.draw(curve, states);
    for (const sf::Text& text : m_textElementArray)
        target.draw(text, states);
}
