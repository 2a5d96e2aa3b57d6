/*
 * Declares a container with a title bar that can be dragged and closed, along with the renderer
 * that holds its look. The renderer keeps every setting as a named property with a built-in
 * fallback, while the window holds the title text, cached copies of the borders and bar height,
 * and the state of a press or drag between mouse events.
 */
#pragma once

#include "gui/Container.hpp"
#include "gui/Text.hpp"

namespace gui {
// Built-in look: title bar (0, 110, 200) with a white title, background (245, 245, 245), one-pixel
// borders (60, 60, 60), close button (220, 60, 60).
class ChildWindowRenderer : public WidgetRenderer {
public:
    // The string is the only tie between a setter and its getter. A misspelt key still compiles,
    // but the getter would then return its fallback and ignore what was set.
    void setTitleBarColor(Color c) { setProperty("TitleBarColor", c); }
    Color getTitleBarColor() const { return getColor("TitleBarColor", {0, 110, 200}); }
    void setTitleColor(Color c) { setProperty("TitleColor", c); }
    Color getTitleColor() const { return getColor("TitleColor", Color::White); }
    // TitleBarHeight: 0, meaning the title's line height plus padding.
    void setTitleBarHeight(float h) { setProperty("TitleBarHeight", h); }
    float getTitleBarHeight() const { return getNumber("TitleBarHeight", 0); }
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setDistanceToSide(float d) { setProperty("DistanceToSide", d); }
    float getDistanceToSide() const { return getNumber("DistanceToSide", 4); }
    std::vector<String> getPropertyNames() const override;
    // Copies through the concrete type, so a class derived from this renderer needs its own clone,
    // or the copy loses the derived part.
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<ChildWindowRenderer>(*this); }
};

// A window with a title bar and a close button. close() and the button emit onClose; the owner
// removes the window.
class ChildWindow : public Container {
public:
    using Ptr = std::shared_ptr<ChildWindow>;
    using ConstPtr = std::shared_ptr<const ChildWindow>;

    ChildWindow(const char* typeName = "ChildWindow", bool initRenderer = true);
    static Ptr create(const String& title = "");
    Widget::Ptr clone() const override { return std::make_shared<ChildWindow>(*this); }

    ChildWindowRenderer* getSharedRenderer() override;
    const ChildWindowRenderer* getSharedRenderer() const override;
    ChildWindowRenderer* getRenderer() override;

    // The title lives only inside m_title, so getTitle reads back the very string that is drawn.
    void setTitle(const String& title) { m_title.setString(title); }
    const String& getTitle() const { return m_title.getString(); }
    void setTitleTextSize(unsigned int size);
    void close();
    float getTitleBarHeight() const;

    // Base of the children's percentages. It has to agree with getChildWidgetsOffset: space taken
    // off here but not added there, or the reverse, would misplace the children.
    Vector2f getInnerSize() const override;
    Vector2f getChildWidgetsOffset() const override;
    bool isMouseOnWidget(Vector2f pos) const override;
    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    void leftMouseButtonNoLongerDown() override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    // The name handed to the signal is "Closed", not the member's name.
    Signal onClose{"Closed"};

protected:
    void rendererChanged(const String& property) override;
    FloatRect closeButtonRect() const;

    Text m_title;
    // Starts at the same one pixel that getBorders falls back to, so both agree before any
    // property is set.
    Borders m_bordersCached{1};
    float m_titleBarHeightCached = 0;
    bool m_dragging = false;
    bool m_closePressed = false;
    Vector2f m_dragOffset;
};
} // namespace gui
