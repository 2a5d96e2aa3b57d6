/*
 * Turns segments into triangles for thick lines and arrows. appendBody does the geometry for fill
 * and outline alike; Line stores both results and its setters rebuild them through recompute, so
 * drawing only submits stored vertices. appendFill gives the same fill without a Line object,
 * adding to an array the caller owns. Arrow consists of three strokes meeting at the tip, over a
 * wider set in the outline colour.
 */
#include "Graphics/SFML/Line.hpp"

#include <cmath>
#include <numbers>

namespace {

constexpr int nbTriangleHalfDisc = 20;

// The two triangles share the edge p1-p2, so p0 and p3 must be opposite corners. Corners given in
// order around the outline would leave part of the quad unfilled.
void appendQuad(sf::VertexArray& va, sf::Vector2f p0, sf::Vector2f p1, sf::Vector2f p2, sf::Vector2f p3,
                sf::Color color) {
    for (const sf::Vector2f p : {p0, p1, p2, p1, p2, p3})
        va.append(sf::Vertex(p, color));
}

// Covers half a turn from start in 20 steps of 9 degrees, with sign choosing the direction of the
// sweep.
void appendHalfDisc(sf::VertexArray& va, sf::Vector2f center, float start, float sign, float radius, sf::Color color) {
    const float pi = std::numbers::pi_v<float>;
    const auto point = [&](float angle) { return center + sf::Vector2f(std::cos(angle), std::sin(angle)) * radius; };
    for (int i = 0; i < nbTriangleHalfDisc; ++i) {
        va.append(sf::Vertex(center, color));
        va.append(sf::Vertex(point(start + sign * pi * static_cast<float>(i) / nbTriangleHalfDisc), color));
        va.append(sf::Vertex(point(start + sign * pi * static_cast<float>(i + 1) / nbTriangleHalfDisc), color));
    }
}

sf::FloatRect boundsOf(const sf::VertexArray& va) {
    return va.getVertexCount() == 0 ? sf::FloatRect() : va.getBounds();
}

// The triangles of the segment a-b widened by halfWidth each side, its ends pushed out by extend, with round
// tips when asked.
void appendBody(sf::VertexArray& va, sf::Vector2f a, sf::Vector2f b, Line::Tip tip, float halfWidth, float extend,
                sf::Color color) {
    const sf::Vector2f d = MyMaths::normalise(b - a);
    const sf::Vector2f n = MyMaths::normalise(MyMaths::getNormal(MyMaths::Line{a, b}));
    const float phi = std::atan2(b.y - a.y, b.x - a.x);
    // For a segment pointing right, s is -90 degrees: the tip at a sweeps through -180 and the one
    // at b through 0, so both bulge away from the segment.
    const float s = phi - std::numbers::pi_v<float> / 2.f;
    appendQuad(va, a + n * halfWidth - d * extend, a - n * halfWidth - d * extend, b + n * halfWidth + d * extend,
               b - n * halfWidth + d * extend, color);
    if (tip == Line::Tip::Round) {
        appendHalfDisc(va, a, s, -1.f, halfWidth, color);
        appendHalfDisc(va, b, s, 1.f, halfWidth, color);
    }
}

} // namespace

Line::Line(sf::Vector2f start, sf::Vector2f finish, Tip tip, float thickness, sf::Color fillColor,
           float outlineThickness, sf::Color outlineColor)
    : m_line{start, finish}, m_tip(tip), m_thickness(thickness), m_outlineThickness(outlineThickness),
      m_fillColor(fillColor), m_outlineColor(outlineColor) {
    recompute();
}

void Line::setThickness(float thickness) {
    m_thickness = thickness;
    recompute();
}

void Line::setFillColor(sf::Color color) {
    m_fillColor = color;
    recompute();
}

void Line::appendFill(sf::VertexArray& va, sf::Vector2f start, sf::Vector2f finish, Tip tip, float thickness,
                      sf::Color color) {
    // Round tips already reach half a thickness past the ends through their half discs, so only
    // Rect needs its ends pushed out.
    appendBody(va, start, finish, tip, thickness / 2.f, tip == Tip::Rect ? thickness / 2.f : 0.f, color);
}

void Line::recompute() {
    m_vertices.clear();
    m_outlineVertices.clear();
    const float t = m_thickness;
    appendFill(m_vertices, m_line.a, m_line.b, m_tip, t, m_fillColor);
    const float o = m_outlineThickness;
    if (o > 0.f) {
        // With t = 4 and o = 2, w is 3 against a fill half width of 2, so 1 pixel shows on each
        // side. extend gives the same 1 pixel beyond the ends for None and Rect, and the larger
        // half discs do so for Round.
        const float w = (t + o) / 2.f;
        const float extend = m_tip == Tip::None ? o / 2.f : (m_tip == Tip::Rect ? w : 0.f);
        appendBody(m_outlineVertices, m_line.a, m_line.b, m_tip, w, extend, m_outlineColor);
    }
}

bool Line::isMouseOn(sf::Vector2f point) const {
    return MyMaths::getDistance(point, m_line) <= m_outlineThickness + m_thickness / 2.f;
}

sf::FloatRect Line::getBounds() const {
    const sf::FloatRect fill = boundsOf(m_vertices);
    // An absent outline would add a default rectangle at (0, 0), which has nothing to do with
    // where the line is.
    if (m_outlineVertices.getVertexCount() == 0)
        return fill;
    return MyMaths::getOutBounds(fill, boundsOf(m_outlineVertices));
}

// The outline is a complete wider body, not a border, so it has to go under the fill.
void Line::draw(sf::RenderTarget& target) const {
    target.draw(m_outlineVertices);
    target.draw(m_vertices);
}

Arrow::Arrow(sf::Vector2f start, sf::Vector2f finish, unsigned int degree, float headLength, float thickness,
             sf::Color fillColor, float outlineThickness, sf::Color outlineColor) {
    const double phi = MyMaths::getAngle(start, finish);
    const double spread = static_cast<double>(degree) * std::numbers::pi / 180.0;
    // The head strokes run back from finish, turned by degree to either side of the reversed
    // direction. With phi = 0 and degree = 30 they lie at 150 and 210 degrees.
    const double r1 = std::numbers::pi - spread + phi;
    const double r2 = std::numbers::pi + spread + phi;
    const sf::Vector2f h1 =
        finish + sf::Vector2f(static_cast<float>(std::cos(r1)), static_cast<float>(std::sin(r1))) * headLength;
    const sf::Vector2f h2 =
        finish + sf::Vector2f(static_cast<float>(std::cos(r2)), static_cast<float>(std::sin(r2))) * headLength;

    const float bgThickness = thickness + outlineThickness;
    m_bgBody = Line(start, finish, Line::Tip::Round, bgThickness, outlineColor);
    m_bgHead1 = Line(finish, h1, Line::Tip::Round, bgThickness, outlineColor);
    m_bgHead2 = Line(finish, h2, Line::Tip::Round, bgThickness, outlineColor);
    // The background strokes share one array that draw submits before the fill, so the outline of
    // one stroke can't cut across the fill of another. The three lines themselves are kept for
    // isMouseOn and getBounds.
    for (const Line* l : {&m_bgBody, &m_bgHead1, &m_bgHead2})
        for (std::size_t i = 0; i < l->getVertices().getVertexCount(); ++i)
            m_bgVertices.append(l->getVertices()[i]);
    Line::appendFill(m_vertices, start, finish, Line::Tip::Round, thickness, fillColor);
    for (const sf::Vector2f head : {h1, h2})
        Line::appendFill(m_vertices, finish, head, Line::Tip::Round, thickness, fillColor);
}

bool Arrow::isMouseOn(sf::Vector2f point) const {
    return m_bgBody.isMouseOn(point) || m_bgHead1.isMouseOn(point) || m_bgHead2.isMouseOn(point);
}

sf::FloatRect Arrow::getBounds() const {
    return MyMaths::getOutBounds(MyMaths::getOutBounds(m_bgBody.getBounds(), m_bgHead1.getBounds()),
                                 m_bgHead2.getBounds());
}

void Arrow::draw(sf::RenderTarget& target) const {
    target.draw(m_bgVertices);
    target.draw(m_vertices);
}
