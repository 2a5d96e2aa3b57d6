#pragma once

// A scrollable panel whose content also scrolls by pressing anywhere on it and dragging, as on a touch
// screen. A press and release within 2 pixels of each other on both axes still reach the widget
// pressed as a click; a longer drag scrolls and clicks nothing. A press that an inner widget takes as a
// drag of its own (a slider's thumb, a game button, which keeps its press) does not scroll. The wheel,
// the scrollbars and their policies are the base panel's.
//
// Its renderer is always the theme section "MyScrollablePanel" (an error when the loaded theme lacks it).

#include <gui/ScrollablePanel.hpp>

#include <memory>

class MyScrollablePanel : public gui::ScrollablePanel {
public:
    using Ptr = std::shared_ptr<MyScrollablePanel>;

    MyScrollablePanel(const char* typeName = "MyScrollablePanel", bool initRenderer = true);
    ~MyScrollablePanel() override;
    static Ptr create(const gui::Layout2d& size = {"100%", "100%"});

    bool leftMousePressed(gui::Vector2f pos) override;
    void leftMouseReleased(gui::Vector2f pos) override;
    void mouseMoved(gui::Vector2f pos) override;
    void leftMouseButtonNoLongerDown() override;
    gui::Widget::Ptr clone() const override;

    bool isDragging() const { return m_dragging; }

protected:
    // The largest move, on each axis, that still counts as a click.
    static constexpr float clickTolerance = 2;

    bool m_dragging = false;
    // In the parent's coordinates.
    gui::Vector2f m_originalDragPos;
    gui::Vector2f m_dragPos;

private:
    bool onScrollbar(gui::Vector2f local) const;
};
