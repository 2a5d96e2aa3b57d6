#pragma once

// A thick segment turned into triangles, with square, round or extended tips and an optional outline layer.
// Drawn on its own, or used to generate fill triangles that callers copy into their own vertex arrays.

#include "Utils/MyMaths.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

class Line {
public:
    enum class Tip { None = 0, Round = 1, Rect = 2 };

    Line() = default;
    Line(sf::Vector2f start, sf::Vector2f finish, Tip tip, float thickness, sf::Color fillColor,
         float outlineThickness = 0.f, sf::Color outlineColor = sf::Color::Black);
    // Appends to va the fill triangles such a line has, without building one: for callers that join many.
    static void appendFill(sf::VertexArray& va, sf::Vector2f start, sf::Vector2f finish, Tip tip, float thickness,
                           sf::Color color);

    void setThickness(float thickness);
    void setFillColor(sf::Color color);
    sf::Color getFillColor() const { return m_fillColor; }
    float getThickness() const { return m_thickness; }
    // The fill triangles only.
    const sf::VertexArray& getVertices() const { return m_vertices; }
    const sf::VertexArray& getOutlineVertices() const { return m_outlineVertices; }

    // Within outlineThickness + thickness / 2 of the segment.
    bool isMouseOn(sf::Vector2f point) const;
    sf::FloatRect getBounds() const;
    void draw(sf::RenderTarget& target) const;

private:
    void recompute();

    MyMaths::Line m_line{};
    Tip m_tip = Tip::None;
    float m_thickness = 0.f;
    float m_outlineThickness = 0.f;
    sf::Color m_fillColor;
    sf::Color m_outlineColor;
    sf::VertexArray m_vertices{sf::Triangles};
    sf::VertexArray m_outlineVertices{sf::Triangles};
};

// A stroke from start to finish with two head strokes, all with round tips, over an outline layer.
class Arrow {
public:
    Arrow() = default;
    Arrow(sf::Vector2f start, sf::Vector2f finish, unsigned int degree, float headLength, float thickness,
          sf::Color fillColor, float outlineThickness, sf::Color outlineColor);

    bool isMouseOn(sf::Vector2f point) const;
    sf::FloatRect getBounds() const;
    void draw(sf::RenderTarget& target) const;
    // What draw() draws, in its order: the outline layer, then the strokes.
    const sf::VertexArray& getBackgroundVertices() const { return m_bgVertices; }
    const sf::VertexArray& getVertices() const { return m_vertices; }

private:
    Line m_bgBody;
    Line m_bgHead1;
    Line m_bgHead2;
    sf::VertexArray m_vertices{sf::Triangles};
    sf::VertexArray m_bgVertices{sf::Triangles};
};
