/*
 * Paints the GUI's shapes, sprites and text on an sf::RenderTarget as vertex arrays in local
 * coordinates, with the widget's transform passed along in the render states. Clipping is done
 * through the target's view: whenever the clip stack or GUI area changes, clipChanged() sets a
 * view and a viewport that cover just the clip. The draw methods therefore return early when the
 * clip is empty, since the view isn't updated then. The view found at construction is put back by
 * the destructor, so the target must outlive this object.
 */
#include "gui/BackendRenderTargetSFML.hpp"

#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace gui {
namespace {
// Each corner arc has 8 segments and therefore 9 points; the vertex count in
// drawRoundedRectangle() is derived from this.
constexpr int cornerSegments = 8;
constexpr float pi = 3.14159265358979f;

sf::RenderStates sfStates(const RenderStates& states, const sf::Texture* texture = nullptr) {
    sf::RenderStates s(static_cast<const sf::Transform&>(states.transform));
    s.texture = texture;
    return s;
}

// Points of a rounded rectangle outline, clockwise from the top-left corner's start.
template <std::size_t N>
std::size_t roundedOutline(std::array<sf::Vertex, N>& out, std::size_t first, Vector2f topLeft, Vector2f size,
                           float radius, sf::Color color) {
    // Arc centres in the order top-left, top-right, bottom-right, bottom-left, which must match
    // the start angles below.
    const std::array<Vector2f, 4> centres{Vector2f{topLeft.x + radius, topLeft.y + radius},
                                          Vector2f{topLeft.x + size.x - radius, topLeft.y + radius},
                                          Vector2f{topLeft.x + size.x - radius, topLeft.y + size.y - radius},
                                          Vector2f{topLeft.x + radius, topLeft.y + size.y - radius}};
    std::size_t n = first;
    for (int corner = 0; corner < 4; ++corner) {
        // With y pointing down, angle pi points left and growing angles turn clockwise, so corner
        // 0 runs from the left edge to the top edge and each next corner starts a quarter turn
        // later.
        const float start = pi + static_cast<float>(corner) * pi / 2;
        for (int i = 0; i <= cornerSegments; ++i) {
            const float a = start + static_cast<float>(i) * (pi / 2) / cornerSegments;
            // With radius 0 the 9 points of a corner coincide, which leaves a plain rectangle.
            out[n++] =
                sf::Vertex({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)}, color);
        }
    }
    // Repeats the first point so that a triangle fan closes. That makes 4 * 9 + 1 = 37 points, and
    // the returned index is one past the last of them.
    out[n++] = out[first];
    return n;
}
} // namespace

BackendRenderTargetSFML::BackendRenderTargetSFML(sf::RenderTarget& target)
    : m_target(target), m_previousView(target.getView()) {
    // Until setGuiArea() is called, one GUI unit is one pixel of the target.
    m_guiSize = Vector2f(target.getSize());
}

BackendRenderTargetSFML::~BackendRenderTargetSFML() {
    m_target.setView(m_previousView);
}

void BackendRenderTargetSFML::setGuiArea(Vector2f guiSize) {
    BackendRenderTarget::setGuiArea(guiSize);
    // The viewport is a fraction of the GUI size, so the view has to be computed again when that
    // size changes.
    clipChanged();
}

void BackendRenderTargetSFML::clipChanged() {
    const FloatRect exact = getClip();
    // Also keeps the divisions by the GUI size below away from 0.
    if (exact.width <= 0 || exact.height <= 0 || m_guiSize.x <= 0 || m_guiSize.y <= 0)
        return;
    // Each edge on the nearest pixel edge, so that a clip nested in another never reaches a pixel row or column the
    // outer one left out (SFML rounds the viewport's corner and size apart, which may).
    const float left = std::round(exact.left), top = std::round(exact.top);
    // The size is the difference of the rounded edges, not a rounded size: left 0.4 and width 10.2
    // give edges 0 and 11, so width 11, where rounding the width alone would give 10.
    const FloatRect clip(left, top, std::round(exact.left + exact.width) - left,
                         std::round(exact.top + exact.height) - top);
    // GUI pixels span the whole target; the view shows only the clip, through a viewport of its size (none for a
    // clip narrower than half a pixel, which draws nothing).
    sf::View view(sf::FloatRect(clip.left, clip.top, std::max(1.f, clip.width), std::max(1.f, clip.height)));
    // Viewports are fractions of the target: in a GUI 800 wide, a clip from 200 with width 400
    // gives 0.25 and 0.5. View and viewport shrink together, so the scale stays the same under
    // every clip.
    view.setViewport(sf::FloatRect(clip.left / m_guiSize.x, clip.top / m_guiSize.y, clip.width / m_guiSize.x,
                                   clip.height / m_guiSize.y));
    m_target.setView(view);
}

void BackendRenderTargetSFML::drawFilledRect(const RenderStates& states, Vector2f size, Color color) {
    if (isClippedAway() || size.x <= 0 || size.y <= 0)
        return;
    const sf::Color c = color;
    // A strip needs this zigzag order, top-left, top-right, bottom-left, bottom-right, for its two
    // triangles to fill the rectangle.
    const std::array<sf::Vertex, 4> v{sf::Vertex({0, 0}, c), sf::Vertex({size.x, 0}, c), sf::Vertex({0, size.y}, c),
                                      sf::Vertex({size.x, size.y}, c)};
    m_target.draw(v.data(), v.size(), sf::TriangleStrip, sfStates(states));
}

void BackendRenderTargetSFML::drawRoundedRectangle(const RenderStates& states, Vector2f size, Color backgroundColor,
                                                   float radius, const Borders& borders, Color borderColor) {
    if (isClippedAway() || size.x <= 0 || size.y <= 0)
        return;
    // The size check above keeps the upper limit positive, as std::clamp needs a range that isn't
    // reversed.
    radius = std::clamp(radius, 0.f, std::min(size.x, size.y) / 2);
    // The fan's centre, 4 * 9 arc points and the repeated first point: 38 vertices.
    constexpr std::size_t count = 4 * (cornerSegments + 1) + 2;
    std::array<sf::Vertex, count> fan;
    const float thickness = std::max({borders.getLeft(), borders.getTop(), borders.getRight(), borders.getBottom()});
    // The border is a full rounded shape in the border colour with the background painted over its
    // inside, so a translucent background lets the border colour show through.
    if (thickness > 0) {
        fan[0] = sf::Vertex({size.x / 2, size.y / 2}, borderColor);
        const std::size_t n = roundedOutline(fan, 1, {0, 0}, size, radius, borderColor);
        m_target.draw(fan.data(), n, sf::TriangleFan, sfStates(states));
    }
    const Vector2f innerPos(borders.getLeft(), borders.getTop());
    const Vector2f innerSize(size.x - borders.getLeft() - borders.getRight(),
                             size.y - borders.getTop() - borders.getBottom());
    // Borders that meet or overlap leave no inside, and the shape stays entirely in the border
    // colour.
    if (innerSize.x <= 0 || innerSize.y <= 0)
        return;
    // The thickest side sets the inner radius for all four corners: radius 10 with borders 2, 2, 2
    // and 4 gives 6.
    const float innerRadius = std::clamp(radius - thickness, 0.f, std::min(innerSize.x, innerSize.y) / 2);
    fan[0] = sf::Vertex({innerPos.x + innerSize.x / 2, innerPos.y + innerSize.y / 2}, backgroundColor);
    const std::size_t n = roundedOutline(fan, 1, innerPos, innerSize, innerRadius, backgroundColor);
    m_target.draw(fan.data(), n, sf::TriangleFan, sfStates(states));
}

void BackendRenderTargetSFML::drawCircle(const RenderStates& states, float diameter, Color backgroundColor,
                                         float borderThickness, Color borderColor) {
    if (isClippedAway() || diameter <= 0)
        return;
    constexpr std::size_t segments = 48;
    // One centre and 49 rim points, the last of which lands on the first to close the circle.
    std::array<sf::Vertex, segments + 2> fan;
    // Fills the shared array anew and draws it at once, so the border disc is on the target before
    // the background disc overwrites the vertices.
    auto disc = [&](float radius, sf::Color color) {
        const float c = diameter / 2;
        fan[0] = sf::Vertex({c, c}, color);
        for (std::size_t i = 0; i <= segments; ++i) {
            const float a = 2 * pi * static_cast<float>(i) / segments;
            fan[i + 1] = sf::Vertex({c + radius * std::cos(a), c + radius * std::sin(a)}, color);
        }
        m_target.draw(fan.data(), fan.size(), sf::TriangleFan, sfStates(states));
    };
    if (borderThickness > 0)
        disc(diameter / 2, borderColor);
    // A negative thickness counts as 0. Diameter 20 with thickness 3 leaves an inner radius of 7;
    // a thickness of 10 or more leaves just the border disc.
    const float inner = diameter / 2 - std::max(0.f, borderThickness);
    if (inner > 0)
        disc(inner, backgroundColor);
}

void BackendRenderTargetSFML::drawSprite(const RenderStates& states, const Sprite& sprite) {
    if (isClippedAway() || !sprite.isSet())
        return;
    const Texture& texture = sprite.getTexture();
    const sf::Texture* gpu = texture.getSfmlTexture();
    if (!gpu)
        return;
    const Vector2f size = sprite.getSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const UIntRect& part = texture.getPartRect();
    const UIntRect& middle = texture.getMiddleRect();
    // Each axis supplies four cut positions, in the drawn size (dst) and in the texture part
    // (src), which bound the three columns or rows of the nine-slice grid.
    const SliceAxis ax(size.x, static_cast<float>(part.width), static_cast<float>(middle.left),
                       static_cast<float>(middle.width));
    const SliceAxis ay(size.y, static_cast<float>(part.height), static_cast<float>(middle.top),
                       static_cast<float>(middle.height));
    // White leaves the texture's colours as they are, so just the opacity has an effect.
    const sf::Color color = Color(255, 255, 255).applyOpacity(sprite.getOpacity());
    const Vector2f pos = sprite.getPosition();
    // Room for 9 cells of 2 triangles with 3 vertices each.
    std::array<sf::Vertex, 54> v;
    std::size_t n = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float x0 = ax.dst[col], x1 = ax.dst[col + 1], y0 = ay.dst[row], y1 = ay.dst[row + 1];
            // Cells without an area are left out, so n may end below 54 and is the count to draw.
            if (x1 <= x0 || y1 <= y0)
                continue;
            // The cuts are relative to the part, while the GPU texture holds the whole image: a
            // part starting at 32 with a cut at 8 reads from pixel 40.
            const float u0 = static_cast<float>(part.left) + ax.src[col];
            const float u1 = static_cast<float>(part.left) + ax.src[col + 1];
            const float t0 = static_cast<float>(part.top) + ay.src[row];
            const float t1 = static_cast<float>(part.top) + ay.src[row + 1];
            const sf::Vertex a({pos.x + x0, pos.y + y0}, color, {u0, t0});
            const sf::Vertex b({pos.x + x1, pos.y + y0}, color, {u1, t0});
            const sf::Vertex c({pos.x + x0, pos.y + y1}, color, {u0, t1});
            const sf::Vertex d({pos.x + x1, pos.y + y1}, color, {u1, t1});
            // Triangles a, b, c and c, b, d share the diagonal. Separate triangles, not a strip,
            // let cells be skipped and still go out in one draw call.
            v[n++] = a;
            v[n++] = b;
            v[n++] = c;
            v[n++] = c;
            v[n++] = b;
            v[n++] = d;
        }
    m_target.draw(v.data(), n, sf::Triangles, sfStates(states, gpu));
}

void BackendRenderTargetSFML::drawText(const RenderStates& states, const Text& text) {
    if (isClippedAway())
        return;
    const std::vector<sf::Text>& runs = text.getSfmlTexts();
    if (runs.empty())
        return;
    // Whole-pixel placement after the translation keeps the glyphs sharp.
    Transform t = states.transform;
    // The text's own position has to be included before rounding, or its fraction would blur the
    // glyphs again.
    t.translate(text.getPosition());
    // The matrix is 4 by 4 in column order: 12 and 13 hold the translation, and 0, 1, 4 and 5 the
    // scale and rotation.
    const float* m = t.getMatrix();
    // This constructor takes a 3 by 3 matrix row by row, hence the changed order of indices. Just
    // the translation is rounded, 10.6 to 11 for instance; scale and rotation pass unchanged.
    const sf::Transform rounded(m[0], m[4], std::round(m[12]), m[1], m[5], std::round(m[13]), 0, 0, 1);
    for (const sf::Text& run : runs)
        m_target.draw(run, sf::RenderStates(rounded));
}

void BackendRenderTargetSFML::drawSfmlTexture(const RenderStates& states, const sf::Texture& texture,
                                              const IntRect& rect, Vector2f size, Color modulate) {
    if (isClippedAway() || size.x <= 0 || size.y <= 0)
        return;
    const sf::Color c = modulate;
    // SFML takes texture coordinates in pixels here. The rectangle is stretched to the given size,
    // and a negative width or height mirrors the picture.
    const auto l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    const auto r = static_cast<float>(rect.left + rect.width), b = static_cast<float>(rect.top + rect.height);
    const std::array<sf::Vertex, 4> v{sf::Vertex({0, 0}, c, {l, t}), sf::Vertex({size.x, 0}, c, {r, t}),
                                      sf::Vertex({0, size.y}, c, {l, b}), sf::Vertex({size.x, size.y}, c, {r, b})};
    m_target.draw(v.data(), v.size(), sf::TriangleStrip, sfStates(states, &texture));
}
} // namespace gui
