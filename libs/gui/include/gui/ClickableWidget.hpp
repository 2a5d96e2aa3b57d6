#pragma once

#include "gui/Widget.hpp"

namespace gui {
// A widget that reports presses, releases and clicks, with positions relative to its top-left
// corner. A click is a release over the widget after a press that began on it.
class ClickableWidget : public Widget {
public:
    using Ptr = std::shared_ptr<ClickableWidget>;
    using ConstPtr = std::shared_ptr<const ClickableWidget>;

    ClickableWidget(const char* typeName = "ClickableWidget", bool initRenderer = true);
    static Ptr create(const Layout2d& size = {0, 0});

    Widget::Ptr clone() const override { return std::make_shared<ClickableWidget>(*this); }

    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void rightMousePressed(Vector2f pos) override;
    void rightMouseReleased(Vector2f pos) override;
    void rightMouseButtonNoLongerDown() override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    SignalVector2f onMousePress{"MousePressed"};
    SignalVector2f onMouseRelease{"MouseReleased"};
    SignalVector2f onClick{"Clicked"};
    SignalVector2f onRightMousePress{"RightMousePressed"};
    SignalVector2f onRightMouseRelease{"RightMouseReleased"};
    SignalVector2f onRightClick{"RightClicked"};

protected:
    bool m_rightMouseDown = false;
};
} // namespace gui
