#pragma once

#include "gui/Color.hpp"
#include "gui/Outline.hpp"
#include "gui/Rect.hpp"
#include "gui/Sprite.hpp"
#include "gui/Text.hpp"
#include "gui/Transform.hpp"

#include <memory>
#include <vector>

namespace sf {
class Texture;
}

namespace gui {
class Widget;

// Where widgets draw. Sizes and positions are in the local frame of the render states.
class BackendRenderTarget {
public:
    virtual ~BackendRenderTarget() = default;

    // The GUI's pixels on this target; called by Gui::draw before anything is drawn.
    virtual void setGuiArea(Vector2f guiSize) { m_guiSize = guiSize; }

    // Skips hidden widgets; applies the widget's transform and show effect, then calls its draw.
    void drawWidget(const RenderStates& states, const std::shared_ptr<Widget>& widget);

    // Clips nest and intersect; a clip under a rotation uses the bounds of the rotated rectangle.
    void addClippingLayer(const RenderStates& states, const FloatRect& rect);
    void removeClippingLayer();
    // The clip in force, in root coordinates (the GUI area when none).
    FloatRect getClip() const;
    // The innermost widget whose draw is running (null outside drawWidget), so that a recording names what drew.
    const Widget* getDrawnWidget() const { return m_drawn.empty() ? nullptr : m_drawn.back(); }

    virtual void drawFilledRect(const RenderStates& states, Vector2f size, Color color) = 0;
    // The border band inside the rectangle.
    virtual void drawBorders(const RenderStates& states, const Borders& borders, Vector2f size, Color color);
    // Radius clamped to half the smaller side; borders follow the rounded shape.
    virtual void drawRoundedRectangle(const RenderStates& states, Vector2f size, Color backgroundColor, float radius,
                                      const Borders& borders, Color borderColor) = 0;
    virtual void drawCircle(const RenderStates& states, float diameter, Color backgroundColor,
                            float borderThickness = 0, Color borderColor = {}) = 0;
    // Nine-slice aware, with the sprite's opacity, at the sprite's position.
    virtual void drawSprite(const RenderStates& states, const Sprite& sprite) = 0;
    virtual void drawText(const RenderStates& states, const Text& text) = 0;
    virtual void drawSfmlTexture(const RenderStates& states, const sf::Texture& texture, const IntRect& textureRect,
                                 Vector2f size, Color modulate) = 0;

protected:
    // Called after the clip in force changed.
    virtual void clipChanged() {}
    bool isClippedAway() const;

    Vector2f m_guiSize;
    std::vector<FloatRect> m_clips;
    std::vector<const Widget*> m_drawn;
};
} // namespace gui
