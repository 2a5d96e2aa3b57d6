#pragma once

// A progress ring: a ring of equal segments over an inner disc; the segments up to the progress take the
// progress colour, filling clockwise on screen from the positive x axis.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <optional>

class CircleProgressBar {
public:
    CircleProgressBar() = default;
    CircleProgressBar(sf::Vector2f center, float radMin, float radMax, sf::Color bgProgressColor,
                      sf::Color progressColor, sf::Color insideColor, unsigned int pointCount);

    // Clamped to [0, 1]. The segments take their colours when the vertices are next read or drawn.
    void setProgress(float progress);
    float getProgress() const { return m_progress; }
    // Used from the next setProgress.
    void setProgressColor(sf::Color color) { m_progressColor = color; }
    sf::Color getProgressColor() const { return m_progressColor; }
    sf::Vector2f getCenter() const { return m_center; }
    float getOuterRadius() const { return m_radMax; }
    const sf::VertexArray& getVertices() const;

    bool isMouseOn(sf::Vector2f point) const;
    sf::FloatRect getBounds() const;
    void draw(sf::RenderTarget& target) const;

private:
    // Recolours the segments for the last setProgress, only those between the two thresholds when the colour
    // is the same.
    void applyColours() const;

    mutable sf::VertexArray m_vertices{sf::Triangles};
    sf::Color m_bgProgressColor;
    sf::Color m_progressColor;
    sf::Color m_insideColor;
    float m_progress = 0.f;
    sf::Vector2f m_center;
    float m_radMax = 0.f;
    float m_radMin = 0.f;
    // The progress and progress colour of the last recolouring; an empty colour forces a whole recolouring.
    mutable float m_colouredProgress = 0.f;
    mutable std::optional<sf::Color> m_colouredWith;
    // The progress colour the last setProgress asked for.
    sf::Color m_wantedColor;
};
