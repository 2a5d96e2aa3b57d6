#pragma once

// The selector frame: the SELECTOR picture stretched over a target widget, pulsing slowly. Its
// transparent middle lets clicks through to the target.

#include "Graphics/TGUI/Widget/WidgetFollower.hpp"
#include <gui/Sprite.hpp>
#include <gui/Widget.hpp>

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <memory>

class Selector : public gui::Widget {
public:
    using Ptr = std::shared_ptr<Selector>;

    Selector(const char* typeName = "Selector", bool initRenderer = true);
    ~Selector() override;
    static Ptr create();
    gui::Widget::Ptr clone() const override;

    // Follows the widget; with none the frame stays where it was (a frame that never had a target
    // draws nothing). Handlers connected to a previous target are disconnected.
    void select(const gui::Widget::Ptr& widget);
    void updatePosSizeSprite();

    bool updateTime(gui::Duration elapsed) override;
    bool isMouseOnWidget(gui::Vector2f pos) const override;
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;

    // The pulse at a time: between 0.99375 and 1.11875.
    static float pulseScale(sf::Time time);

private:
    gui::Sprite m_spriteSelector;
    gui::Vector2f m_sizeNoScale;
    WidgetFollower m_follower;
    sf::Time m_timeSave;
};
