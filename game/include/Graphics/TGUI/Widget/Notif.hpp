#pragma once

// A count badge: a blue disc with a short white text on the top-left corner of a target widget.
// Add it to the target's container with the origin (0.5, 0.5).

#include "Graphics/TGUI/Widget/WidgetFollower.hpp"
#include <gui/Text.hpp>
#include <gui/Widget.hpp>

#include <cstdint>
#include <memory>

class Notif : public gui::Widget {
public:
    using Ptr = std::shared_ptr<Notif>;

    Notif(const char* typeName = "Notif", bool initRenderer = true);
    ~Notif() override;
    static Ptr create();
    gui::Widget::Ptr clone() const override;

    // Follows the widget (none: draws nothing). Handlers connected to a previous target are disconnected.
    void select(const gui::Widget::Ptr& widget);
    // Set the target first, so that the badge has its size.
    void setString(const gui::String& text);
    const gui::String& getString() const { return m_text.getString(); }
    void updatePosSizeSprite();

    bool isMouseOnWidget(gui::Vector2f pos) const override;
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;

private:
    void centreText();

    gui::Text m_text;
    WidgetFollower m_follower;
};
