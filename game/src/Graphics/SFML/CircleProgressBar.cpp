/*
 * Draws progress as a ring around a filled disc, built once in the constructor and afterwards only
 * recoloured. setProgress merely records the wanted state; applyColours brings the vertices up to
 * date when getVertices or draw needs them, so several changes between two frames cost one
 * recolouring. m_colouredWith and m_colouredProgress remember what the vertices currently show.
 */
#include "Graphics/SFML/CircleProgressBar.hpp"

#include "Utils/MyMaths.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

CircleProgressBar::CircleProgressBar(sf::Vector2f center, float radMin, float radMax, sf::Color bgProgressColor,
                                     sf::Color progressColor, sf::Color insideColor, unsigned int pointCount)
    : m_bgProgressColor(bgProgressColor), m_progressColor(progressColor), m_insideColor(insideColor), m_center(center) {
    if (radMin > radMax)
        std::swap(radMin, radMax);
    m_radMin = radMin;
    m_radMax = radMax;
    if (pointCount > 0) {
        const float step = static_cast<float>(2.0 * std::numbers::pi / pointCount);
        const auto u = [](float a) {
            return sf::Vector2f(static_cast<float>(std::cos(static_cast<double>(a))),
                                static_cast<float>(std::sin(static_cast<double>(a))));
        };
        // applyColours finds the ring vertices by their index modulo 9, so the order and number
        // appended per segment can't change here alone.
        for (unsigned int i = 0; i < pointCount; ++i) {
            const float a1 = static_cast<float>(i) * step;
            const float a2 = static_cast<float>(i + 1) * step;
            const sf::Vector2f p1 = center + u(a1) * radMin;
            const sf::Vector2f p2 = center + u(a1) * radMax;
            const sf::Vector2f p3 = center + u(a2) * radMin;
            const sf::Vector2f p4 = center + u(a2) * radMax;
            for (const sf::Vector2f p : {p1, p2, p3, p2, p3, p4})
                m_vertices.append(sf::Vertex(p, bgProgressColor));
            for (const sf::Vector2f p : {center, p1, p3})
                m_vertices.append(sf::Vertex(p, insideColor));
        }
    }
    // An empty optional equals no colour, so the first applyColours goes over all the vertices
    // instead of a range.
    m_colouredWith = std::nullopt;
    setProgress(0.f);
}

void CircleProgressBar::setProgress(float progress) {
    m_progress = std::clamp(progress, 0.f, 1.f);
    m_wantedColor = m_progressColor;
}

void CircleProgressBar::applyColours() const {
    if (m_colouredWith == m_wantedColor && m_colouredProgress == m_progress)
        return;
    const std::size_t count = m_vertices.getVertexCount();
    const float threshold = static_cast<float>(count) * m_progress;
    // Only the vertices between the two thresholds change, unless the progress colour did.
    std::size_t first = 0;
    std::size_t last = count;
    // With 100 segments there are 900 vertices, and going from 0.25 to 0.5 visits vertices 225 to
    // 450. Going back from 0.5 to 0.25 visits the same ones, thanks to min and max.
    if (m_colouredWith == m_wantedColor) {
        const float lo = std::min(m_colouredProgress, m_progress) * static_cast<float>(count);
        const float hi = std::max(m_colouredProgress, m_progress) * static_cast<float>(count);
        first = static_cast<std::size_t>(std::max(0.f, std::floor(lo)));
        last = std::min(count, static_cast<std::size_t>(std::ceil(hi)) + 1);
    }
    m_colouredWith = m_wantedColor;
    m_colouredProgress = m_progress;
    // Each segment is six ring vertices, then three of the inner disc, which keep their colour.
    for (std::size_t v = first; v < last; ++v) {
        if (v % 9 >= 6)
            continue;
        m_vertices[v].color = static_cast<float>(v) < threshold ? m_wantedColor : m_bgProgressColor;
    }
}

// A caller that keeps the reference sees later progress only once this method or draw has run
// again.
const sf::VertexArray& CircleProgressBar::getVertices() const {
    applyColours();
    return m_vertices;
}

bool CircleProgressBar::isMouseOn(sf::Vector2f point) const {
    return MyMaths::getDistance(point, m_center) <= m_radMax;
}

sf::FloatRect CircleProgressBar::getBounds() const {
    // Recolouring moves no vertex, so the bounds don't need applyColours first.
    return m_vertices.getVertexCount() == 0 ? sf::FloatRect() : m_vertices.getBounds();
}

void CircleProgressBar::draw(sf::RenderTarget& target) const {
    target.draw(getVertices());
}
