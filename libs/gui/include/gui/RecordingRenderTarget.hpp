/*
 * A render target that keeps a list of what it was asked to draw. The draw overrides cover the
 * kinds of primitive, and record is the shared step that takes a kind, the render states and a
 * local rectangle. A test draws its widgets, reads getPrimitives and calls clear before the next
 * round, so that old entries do not mix with new ones.
 */
#pragma once

#include "gui/BackendRenderTarget.hpp"

#include <vector>

namespace gui {
// Records each primitive with its bounding box in root coordinates, for tests without a display.
class RecordingRenderTarget : public BackendRenderTarget {
public:
    enum class Kind { FilledRect, Borders, RoundedRectangle, Circle, Sprite, Text, SfmlTexture };

    struct Primitive {
        Kind kind;
        FloatRect bounds; // axis-aligned, root coordinates
        Color color;
        Color borderColor;
        Borders borders;
        float radius = 0;
        String text;
        String textureId;
        Vector2u textureSize;
        float opacity = 1;
        FloatRect clip;                 // the clip in force
        // Not owned: it must not be followed after the widget is destroyed.
        const Widget* widget = nullptr; // the widget that drew it
    };

    void clear() { m_primitives.clear(); }
    // A view of the live list: clear empties it for the holder too, and references to its elements
    // may not survive further growth.
    const std::vector<Primitive>& getPrimitives() const { return m_primitives; }

    void drawFilledRect(const RenderStates& states, Vector2f size, Color color) override;
    void drawBorders(const RenderStates& states, const Borders& borders, Vector2f size, Color color) override;
    void drawRoundedRectangle(const RenderStates& states, Vector2f size, Color backgroundColor, float radius,
                              const Borders& borders, Color borderColor) override;
    void drawCircle(const RenderStates& states, float diameter, Color backgroundColor, float borderThickness = 0,
                    Color borderColor = {}) override;
    void drawSprite(const RenderStates& states, const Sprite& sprite) override;
    void drawText(const RenderStates& states, const Text& text) override;
    void drawSfmlTexture(const RenderStates& states, const sf::Texture& texture, const IntRect& textureRect,
                         Vector2f size, Color modulate) override;

private:
    // Use the returned reference before the next call, since growth of m_primitives can move its
    // elements.
    Primitive& record(Kind kind, const RenderStates& states, const FloatRect& local);

    std::vector<Primitive> m_primitives;
};
} // namespace gui
