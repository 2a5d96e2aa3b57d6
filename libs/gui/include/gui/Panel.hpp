#pragma once

#include "gui/Group.hpp"
#include "gui/Sprite.hpp"

namespace gui {
// A group with borders and a background that takes the mouse over its whole rectangle. Click
// positions are relative to the panel's top-left corner.
class Panel : public Group {
public:
    using Ptr = std::shared_ptr<Panel>;
    using ConstPtr = std::shared_ptr<const Panel>;

    Panel(const char* typeName = "Panel", bool initRenderer = true);
    static Ptr create(const Layout2d& size = {"100%", "100%"});

    Widget::Ptr clone() const override { return std::make_shared<Panel>(*this); }

    PanelRenderer* getSharedRenderer() override;
    const PanelRenderer* getSharedRenderer() const override;
    PanelRenderer* getRenderer() override;

    Vector2f getInnerSize() const override;
    Vector2f getChildWidgetsOffset() const override;
    bool isMouseOnWidget(Vector2f pos) const override;

    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void rightMousePressed(Vector2f pos) override;
    void rightMouseReleased(Vector2f pos) override;
    void rightMouseButtonNoLongerDown() override;
    bool updateTime(Duration elapsed) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    Signal& getSignal(String signalName) override;

    SignalVector2f onMousePress{"MousePressed"};
    SignalVector2f onMouseRelease{"MouseReleased"};
    SignalVector2f onClick{"Clicked"};
    SignalVector2f onDoubleClick{"DoubleClicked"};
    SignalVector2f onRightMousePress{"RightMousePressed"};
    SignalVector2f onRightMouseRelease{"RightMouseReleased"};
    SignalVector2f onRightClick{"RightClicked"};

protected:
    void rendererChanged(const String& property) override;
    // The position click signals report: relative to the panel's top-left corner.
    virtual Vector2f toLocal(Vector2f pos) const { return pos - getPosition(); }

    Borders m_bordersCached;
    Color m_borderColorCached{60, 60, 60};
    Color m_backgroundColorCached{245, 245, 245};
    float m_roundedBorderRadiusCached = 0;
    Sprite m_spriteBackground;
    bool m_rightMouseDown = false;
    // Time since the last click's release while a double click can still follow.
    std::optional<Duration> m_sinceLastClick;
};
} // namespace gui
