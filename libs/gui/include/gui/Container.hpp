#pragma once

#include "gui/Widget.hpp"

#include <vector>

namespace gui {
// A widget holding children. The order of addition is the drawing order (later on top). Remembered
// children (hovered, pressed, focused) are held strongly and cleared when a child leaves.
class Container : public Widget {
public:
    using Ptr = std::shared_ptr<Container>;
    using ConstPtr = std::shared_ptr<const Container>;

    Container(const char* typeName, bool initRenderer);
    // Copies the children deeply.
    Container(const Container& other);
    ~Container() override;

    // A widget with a parent is removed from it first. Throws on null, on this container or an ancestor.
    virtual void add(const Widget::Ptr& widget, const String& widgetName = "");
    virtual bool remove(const Widget::Ptr& widget);
    virtual void removeAllWidgets();
    // The first direct child of that name, else a depth-first search; the empty name matches nothing.
    Widget::Ptr get(const String& widgetName) const;
    template <typename T> std::shared_ptr<T> get(const String& widgetName) const {
        return std::dynamic_pointer_cast<T>(get(widgetName));
    }
    // A copy, so that a loop over it survives the changes it makes.
    std::vector<Widget::Ptr> getWidgets() const { return m_widgets; }
    const std::vector<Widget::Ptr>& getWidgetsRef() const { return m_widgets; }
    void moveWidgetToFront(const Widget::Ptr& widget);
    void moveWidgetToBack(const Widget::Ptr& widget);

    // Size less padding (and borders for a panel): the base of the children's percentages.
    virtual Vector2f getInnerSize() const { return m_size; }
    // Left and top of borders plus padding.
    virtual Vector2f getChildWidgetsOffset() const { return {0, 0}; }
    // Scroll values of a scrolling container; zero otherwise.
    virtual Vector2f getContentOffset() const { return {0, 0}; }

    Widget::Ptr getFocusedChild() const { return m_focusedWidget; }
    Widget::Ptr getFocusedLeaf() const;
    // The last-added visible child under the point (given in this container's parent coordinates).
    Widget::Ptr getWidgetAtPosition(Vector2f pos) const;
    // The point mapped into the child's frame (the child sees itself from its position to position + size).
    Vector2f toChildCoordinates(const Widget& child, Vector2f pos) const;

    // Tells the children that the inner size changed (size, borders, padding, a scroll bar).
    void innerSizeChanged();

    void setFocused(bool focused) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;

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
    // Draws the children clipped to the inner area.
    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void updateInheritedState() override;
    void drawChildren(BackendRenderTarget& target, RenderStates states) const;
    bool isChild(const Widget* widget) const;

    std::vector<Widget::Ptr> m_widgets;
    Widget::Ptr m_widgetBelowMouse;
    Widget::Ptr m_widgetWithLeftMouseDown;
    Widget::Ptr m_widgetWithRightMouseDown;
    Widget::Ptr m_focusedWidget;
    bool m_draggingWidget = false;

private:
    friend class Widget;
    friend class SubwidgetContainer;
    void childFocused(Widget* child);
    void forget(const Widget* child, bool& wasFocused);
};
} // namespace gui
