#pragma once

// A small line chart: L-shaped axes meeting at value 0, y ticks with one-decimal labels, the axis labels,
// a legend at the top right, one data set as a thick polyline (at most one point a pixel column, and the
// last) and its last value beside it. Geometry is
// built by GenerateVertices only; drawing draws the stored arrays and texts.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/String.hpp>

#include <string>
#include <vector>

class PlotDataSet {
public:
    PlotDataSet() = default;
    PlotDataSet(std::vector<sf::Vector2f> values, sf::Color color, sf::String label);

    const std::vector<sf::Vector2f>& getValues() const { return m_values; }
    sf::Color getColor() const { return m_color; }
    sf::String getLabel() const { return m_label; }

private:
    std::vector<sf::Vector2f> m_values;
    sf::Color m_color = sf::Color::White;
    sf::String m_label;
};

class Chart : public sf::Drawable {
public:
    // Axes 0 to 10 by 1 in black, no data; needs the font's glyphs (a GL context) for the margin.
    Chart(sf::Vector2f position, sf::Vector2f dimension, const sf::Font& font, std::string xLabel, std::string yLabel);
    // The texts point at this chart's own font.
    Chart(const Chart& other);
    Chart& operator=(const Chart& other);

    // Store the area only: no new margin, nothing rebuilt.
    void SetPosition(sf::Vector2f position);
    void SetDimension(sf::Vector2f dimension);
    // Stores the bounds, steps and colour and measures the margin; nothing rebuilt.
    void SetupAxes(const float& xmin, const float& xmax, const float& ymin, const float& ymax, const float& xstep,
                   const float& ystep, const sf::Color& axesColor);
    void setDataSet(const PlotDataSet& dataSet);
    void GenerateVertices();
    void ClearVertices();
    sf::Vector2f CoordToWindowPosition(sf::Vector2f coord) const;

    float getMargin() const { return m_margin; }
    const sf::VertexArray& getAxesVertexArray() const { return m_axesVertexArray; }
    const sf::VertexArray& getAxesIndicatorVertexArray() const { return m_axesIndicatorVertexArray; }
    const std::vector<sf::VertexArray>& getDataSetsVertexArrays() const { return m_dataSetsVertexArrays; }
    // X-axis label, y-axis label, tick labels from ymin up, legend, last value.
    const std::vector<sf::Text>& getTexts() const { return m_textElementArray; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    sf::Text makeText(const sf::String& string, sf::Color color) const;
    // The window positions of the points drawn.
    std::vector<sf::Vector2f> plotted(const std::vector<sf::Vector2f>& values) const;
    void repointTexts();

    sf::Vector2f m_origin;
    sf::Vector2f m_dimension;
    float m_margin = 0.f;
    PlotDataSet m_data;
    sf::Font m_font;
    std::string m_xAxisLabel;
    std::string m_yAxisLabel;
    sf::Color m_axesColor;
    sf::Vector2f m_xCoordBounds;
    sf::Vector2f m_yCoordBounds;
    sf::Vector2f m_CoordSteps;
    sf::VertexArray m_axesVertexArray{sf::LineStrip};
    sf::VertexArray m_axesIndicatorVertexArray{sf::Lines};
    std::vector<sf::VertexArray> m_dataSetsVertexArrays;
    std::vector<sf::Text> m_textElementArray;
};
