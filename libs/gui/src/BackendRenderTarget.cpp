/*
 * Holds the backend-independent part of drawing, and a target that records draw calls instead of
 * painting them. Drawing a widget combines its transform into the states, then lets the widget
 * call back into the target, which may nest further widgets and clipping layers. Clips are kept as
 * a stack of rectangles in target coordinates, each already cut by the one below, so the top entry
 * alone decides what is visible. The recording target stores that clip and the current widget with
 * every primitive.
 */
#include "gui/BackendRenderTarget.hpp"

#include "gui/RecordingRenderTarget.hpp"
#include "gui/Widget.hpp"

#include <algorithm>

namespace gui {
namespace {
// Rectangles that don't overlap give a size of 0, not a negative one: spans 0 to 10 and 20 to 30
// give left 20, right 10 and width 0.
FloatRect intersect(const FloatRect& a, const FloatRect& b) {
    const float left = std::max(a.left, b.left);
    const float top = std::max(a.top, b.top);
    const float right = std::min(a.left + a.width, b.left + b.width);
    const float bottom = std::min(a.top + a.height, b.top + b.height);
    return {left, top, std::max(0.f, right - left), std::max(0.f, bottom - top)};
}
} // namespace

void BackendRenderTarget::drawWidget(const RenderStates& states, const std::shared_ptr<Widget>& widget) {
    if (!widget || !widget->isVisible())
        return;
    // The parameter is a reference to someone else's pointer, which may be reset while draw()
    // runs; this copy keeps the widget alive until it has been popped.
    const std::shared_ptr<Widget> keep = widget;
    RenderStates widgetStates = states;
    // Local points go through the widget's own transform first and then through the parent's,
    // because combine() multiplies on the right.
    widgetStates.transform.combine(keep->getTransform());
    m_drawn.push_back(keep.get());
    keep->draw(*this, widgetStates);
    m_drawn.pop_back();
}

// The rectangle is given in the local frame of the states. Under a rotation the clip becomes the
// bounding box of the turned rectangle, so it may show more than the rectangle itself. Pair each
// call with removeClippingLayer().
void BackendRenderTarget::addClippingLayer(const RenderStates& states, const FloatRect& rect) {
    const FloatRect bounds = states.transform.transformRect(rect);
    m_clips.push_back(m_clips.empty() ? bounds : intersect(m_clips.back(), bounds));
    clipChanged();
}

// On an empty stack nothing is popped, but the backend is still told to apply the current clip
// again.
void BackendRenderTarget::removeClippingLayer() {
    if (!m_clips.empty())
        m_clips.pop_back();
    clipChanged();
}

FloatRect BackendRenderTarget::getClip() const {
    return m_clips.empty() ? FloatRect({0, 0}, m_guiSize) : m_clips.back();
}

// Without a layer the answer is false, whatever the GUI size is.
bool BackendRenderTarget::isClippedAway() const {
    return !m_clips.empty() && (m_clips.back().width <= 0 || m_clips.back().height <= 0);
}

// Left and top are limited to the size first, and right and bottom get what remains: with a width
// of 10, left 8 and right 5 become 8 and 2. The top and bottom strips span the full width and the
// side strips fill just the height between them, so no corner is painted twice, which would show
// with a translucent colour.
void BackendRenderTarget::drawBorders(const RenderStates& states, const Borders& b, Vector2f size, Color color) {
    const float left = std::min(b.getLeft(), size.x);
    const float right = std::min(b.getRight(), size.x - left);
    const float top = std::min(b.getTop(), size.y);
    const float bottom = std::min(b.getBottom(), size.y - top);
    RenderStates s = states;
    if (top > 0)
        drawFilledRect(s, {size.x, top}, color);
    if (bottom > 0) {
        s = states;
        s.transform.translate({0, size.y - bottom});
        drawFilledRect(s, {size.x, bottom}, color);
    }
    const float middle = size.y - top - bottom;
    if (middle > 0 && left > 0) {
        s = states;
        s.transform.translate({0, top});
        drawFilledRect(s, {left, middle}, color);
    }
    if (middle > 0 && right > 0) {
        s = states;
        s.transform.translate({size.x - right, top});
        drawFilledRect(s, {right, middle}, color);
    }
}

// Fills in what all primitives share and returns the stored element for the caller to complete.
// Use the reference before recording again, as another push may move the elements. Clipped
// primitives are recorded too, with their clip beside them.
RecordingRenderTarget::Primitive& RecordingRenderTarget::record(Kind kind, const RenderStates& states,
                                                                const FloatRect& local) {
    Primitive p;
    p.kind = kind;
    p.bounds = states.transform.transformRect(local);
    p.clip = getClip();
    p.widget = getDrawnWidget();
    m_primitives.push_back(p);
    return m_primitives.back();
}

void RecordingRenderTarget::drawFilledRect(const RenderStates& states, Vector2f size, Color color) {
    record(Kind::FilledRect, states, {{0, 0}, size}).color = color;
}

void RecordingRenderTarget::drawBorders(const RenderStates& states, const Borders& borders, Vector2f size,
                                        Color color) {
    Primitive& p = record(Kind::Borders, states, {{0, 0}, size});
    p.color = color;
    p.borders = borders;
}

void RecordingRenderTarget::drawRoundedRectangle(const RenderStates& states, Vector2f size, Color backgroundColor,
                                                 float radius, const Borders& borders, Color borderColor) {
    Primitive& p = record(Kind::RoundedRectangle, states, {{0, 0}, size});
    p.color = backgroundColor;
    p.borderColor = borderColor;
    p.borders = borders;
    // Limits the radius to half the shorter side, as the SFML target does: a 100 by 20 rectangle
    // with radius 50 records 10.
    p.radius = std::clamp(radius, 0.f, std::min(size.x, size.y) / 2);
}

void RecordingRenderTarget::drawCircle(const RenderStates& states, float diameter, Color backgroundColor,
                                       float borderThickness, Color borderColor) {
    Primitive& p = record(Kind::Circle, states, {0, 0, diameter, diameter});
    p.color = backgroundColor;
    p.borderColor = borderColor;
    p.borders = Borders(borderThickness);
    p.radius = diameter / 2;
}

void RecordingRenderTarget::drawSprite(const RenderStates& states, const Sprite& sprite) {
    // The position belongs to the local rectangle, so it is moved, scaled and rotated along with
    // the size.
    Primitive& p = record(Kind::Sprite, states, {sprite.getPosition(), sprite.getSize()});
    p.textureId = sprite.getTexture().getId();
    p.textureSize = sprite.getTexture().getImageSize();
    p.opacity = sprite.getOpacity();
}

void RecordingRenderTarget::drawText(const RenderStates& states, const Text& text) {
    Primitive& p = record(Kind::Text, states, {text.getPosition(), text.getSize()});
    p.text = text.getString();
    p.color = text.getColor();
    p.borderColor = text.getOutlineColor();
    p.opacity = text.getOpacity();
}

// Keeps the drawn size and the tint; the texture and its source rectangle are not recorded.
void RecordingRenderTarget::drawSfmlTexture(const RenderStates& states, const sf::Texture&, const IntRect&,
                                            Vector2f size, Color modulate) {
    record(Kind::SfmlTexture, states, {{0, 0}, size}).color = modulate;
}
} // namespace gui
