#pragma once

#include "gui/BackendRenderTarget.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>

namespace gui {
// Draws with SFML only. Clipping goes through a view whose viewport is the clip rectangle; the
// target's own view is restored by the destructor. Never clears.
class BackendRenderTargetSFML : public BackendRenderTarget {
public:
    explicit BackendRenderTargetSFML(sf::RenderTarget& target);
    ~BackendRenderTargetSFML() override;

    void setGuiArea(Vector2f guiSize) override;

    void drawFilledRect(const RenderStates& states, Vector2f size, Color color) override;
    void drawRoundedRectangle(const RenderStates& states, Vector2f size, Color backgroundColor, float radius,
                              const Borders& borders, Color borderColor) override;
    void drawCircle(const RenderStates& states, float diameter, Color backgroundColor, float borderThickness = 0,
                    Color borderColor = {}) override;
    void drawSprite(const RenderStates& states, const Sprite& sprite) override;
    void drawText(const RenderStates& states, const Text& text) override;
    void drawSfmlTexture(const RenderStates& states, const sf::Texture& texture, const IntRect& textureRect,
                         Vector2f size, Color modulate) override;

private:
    void clipChanged() override;

    sf::RenderTarget& m_target;
    sf::View m_previousView;
};
} // namespace gui
