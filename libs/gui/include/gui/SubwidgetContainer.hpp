#pragma once

#include "gui/Group.hpp"

namespace gui {
// A widget whose children live in an inner group; size, events, time, drawing, lookups and focus go
// to that group.
class SubwidgetContainer : public Widget {
public:
    using Ptr = std::shared_ptr<SubwidgetContainer>;
    using ConstPtr = std::shared_ptr<const SubwidgetContainer>;

    SubwidgetContainer(const char* typeName, bool initRenderer);
    SubwidgetContainer(const SubwidgetContainer& other);

    Group::Ptr getContainer() const { return m_container; }

    using Widget::setSize;
    void setSize(const Layout2d& size) override;
    void setFocused(bool focused) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;

    bool isMouseOnWidget(Vector2f pos) const override;
    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void rightMousePressed(Vector2f pos) override;
    void rightMouseReleased(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    bool scrolled(float delta, Vector2f pos, bool touch) override;
    void keyPressed(const Event::KeyEvent& event) override;
    bool canHandleKeyPress(const Event::KeyEvent& event) override;
    void textEntered(char32_t key) override;
    void mouseNoLongerOnWidget() override;
    void leftMouseButtonNoLongerDown() override;
    void rightMouseButtonNoLongerDown() override;
    bool updateTime(Duration elapsed) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void updateInheritedState() override;
    // The point in the inner group's frame (the group sits at this widget's top-left).
    Vector2f toInner(Vector2f pos) const { return pos - getPosition(); }

    Group::Ptr m_container;
};
} // namespace gui
