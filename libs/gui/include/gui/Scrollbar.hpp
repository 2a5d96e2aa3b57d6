/*
 * Declares a scroll bar in three layers: a renderer holding its look as named properties, the bar
 * itself, and a variant for use inside another widget. The bar's state is a content length, a
 * viewport length and a value that stays between zero and their difference. Whether it is shown
 * depends on the policy and these lengths, so an owner reserving room for it has to ask isShown()
 * after changing any of them. Mouse handlers and drawing share a one-axis layout, which lets the
 * same numbers serve vertical and horizontal bars.
 */
#pragma once

#include "gui/Widget.hpp"

namespace gui {
// Built-in look: track (245, 245, 245), thumb (0, 110, 200), arrows (60, 60, 60) on (245, 245, 245).
class ScrollbarRenderer : public WidgetRenderer {
public:
    void setTrackColor(Color c) { setProperty("TrackColor", c); }
    Color getTrackColor() const { return getColor("TrackColor", {245, 245, 245}); }
    void setTrackColorHover(Color c) { setProperty("TrackColorHover", c); }
    // The hover colour falls back on the normal one at each call. With TrackColor red and
    // TrackColorHover unset this gives red, and a later change of TrackColor carries over too. The
    // other hover colours chain in the same way.
    Color getTrackColorHover() const { return getColor("TrackColorHover", getTrackColor()); }
    void setThumbColor(Color c) { setProperty("ThumbColor", c); }
    Color getThumbColor() const { return getColor("ThumbColor", {0, 110, 200}); }
    void setThumbColorHover(Color c) { setProperty("ThumbColorHover", c); }
    Color getThumbColorHover() const { return getColor("ThumbColorHover", getThumbColor()); }
    void setArrowBackgroundColor(Color c) { setProperty("ArrowBackgroundColor", c); }
    Color getArrowBackgroundColor() const { return getColor("ArrowBackgroundColor", {245, 245, 245}); }
    void setArrowBackgroundColorHover(Color c) { setProperty("ArrowBackgroundColorHover", c); }
    Color getArrowBackgroundColorHover() const {
        return getColor("ArrowBackgroundColorHover", getArrowBackgroundColor());
    }
    void setArrowColor(Color c) { setProperty("ArrowColor", c); }
    Color getArrowColor() const { return getColor("ArrowColor", {60, 60, 60}); }
    void setArrowColorHover(Color c) { setProperty("ArrowColorHover", c); }
    Color getArrowColorHover() const { return getColor("ArrowColorHover", getArrowColor()); }
    void setTextureTrack(const Texture& t) { setProperty("TextureTrack", t); }
    // Textures are requested without a fallback argument, unlike the colours, so the built-in look
    // consists of colours alone.
    Texture getTextureTrack() const { return getTexture("TextureTrack"); }
    void setTextureThumb(const Texture& t) { setProperty("TextureThumb", t); }
    Texture getTextureThumb() const { return getTexture("TextureThumb"); }
    void setTextureArrowUp(const Texture& t) { setProperty("TextureArrowUp", t); }
    Texture getTextureArrowUp() const { return getTexture("TextureArrowUp"); }
    void setTextureArrowDown(const Texture& t) { setProperty("TextureArrowDown", t); }
    Texture getTextureArrowDown() const { return getTexture("TextureArrowDown"); }
    void setTextureArrowUpHover(const Texture& t) { setProperty("TextureArrowUpHover", t); }
    Texture getTextureArrowUpHover() const { return getTexture("TextureArrowUpHover"); }
    void setTextureArrowDownHover(const Texture& t) { setProperty("TextureArrowDownHover", t); }
    Texture getTextureArrowDownHover() const { return getTexture("TextureArrowDownHover"); }

    std::vector<String> getPropertyNames() const override;
    // Copies by this exact type; a derived renderer needs its own override, or its clone loses the
    // derived part.
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<ScrollbarRenderer>(*this); }
};

// A scroll bar over a content of getMaximum() pixels of which getViewportSize() are visible.
class Scrollbar : public Widget {
public:
    using Ptr = std::shared_ptr<Scrollbar>;
    using ConstPtr = std::shared_ptr<const Scrollbar>;

    enum class Policy { Automatic, Always, Never };

    // Both arguments exist for derived classes, which can pass their own type name or skip the
    // renderer set-up, as ScrollbarChildWidget does.
    Scrollbar(const char* typeName = "Scrollbar", bool initRenderer = true);
    static Ptr create();
    // Signal copies carry no handlers, so a clone starts with nothing connected to onValueChange
    // and handlers have to be connected again.
    Widget::Ptr clone() const override { return std::make_shared<Scrollbar>(*this); }

    ScrollbarRenderer* getSharedRenderer() override;
    const ScrollbarRenderer* getSharedRenderer() const override;
    ScrollbarRenderer* getRenderer() override;

    using Widget::setSize;
    // Declaring this overload alone would hide the other setSize overloads of Widget; the
    // using-declaration keeps them callable.
    void setSize(const Layout2d& size) override;

    void setMaximum(unsigned int maximum);
    unsigned int getMaximum() const { return m_maximum; }
    void setViewportSize(unsigned int viewport);
    unsigned int getViewportSize() const { return m_viewportSize; }
    // Clamped to [0, max(0, maximum - viewport)].
    void setValue(unsigned int value);
    unsigned int getValue() const { return m_value; }
    // Both operands are unsigned, so the comparison has to come before the subtraction: a maximum
    // of 5 with a viewport of 8 gives 0 here, where 5 - 8 would wrap to a huge number. A maximum
    // of 100 with a viewport of 30 gives 70.
    unsigned int getMaxValue() const { return m_maximum > m_viewportSize ? m_maximum - m_viewportSize : 0; }
    void setScrollAmount(unsigned int amount) { m_scrollAmount = amount; }
    // Virtual, so a derived bar can work out its step; code that reads m_scrollAmount directly
    // would miss such an override.
    virtual unsigned int getScrollAmount() const { return m_scrollAmount; }
    void setVerticalScroll(bool vertical);
    bool getVerticalScroll() const { return m_vertical; }
    void setPolicy(Policy policy) { m_policy = policy; }
    Policy getPolicy() const { return m_policy; }
    // Always: true; Never: false; Automatic: when the content is longer than the viewport.
    bool isShown() const;
    static float getDefaultWidth() { return 16; }

    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    // Changes the value by -round(delta x scroll amount), shown or not; true when it changed.
    bool scrolled(float delta, Vector2f pos, bool touch) override;
    void leftMouseButtonNoLongerDown() override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    Signal& getSignal(String signalName) override;

    SignalUInt onValueChange{"ValueChanged"};

protected:
    void rendererChanged(const String& property) override;

    // Positions and lengths along the bar's long axis, in the coordinate that along() picks.
    // geometry() returns it by value and no member keeps one.
    struct Geometry {
        float arrow = 0;      // length of each arrow
        float trackStart = 0; // along the bar
        float trackLength = 0;
        float thumbStart = 0;
        float thumbLength = 0;
    };
    Geometry geometry() const;
    // The point (3, 40) gives 40 on a vertical bar and 3 on a horizontal one.
    float along(Vector2f local) const { return m_vertical ? local.y : local.x; }

    unsigned int m_maximum = 10;
    unsigned int m_viewportSize = 1;
    unsigned int m_value = 0;
    unsigned int m_scrollAmount = 1;
    bool m_vertical = true;
    bool m_orientationSet = false;
    Policy m_policy = Policy::Automatic;
    bool m_draggingThumb = false;
    float m_dragOffset = 0;
    // These initial values repeat the fallbacks in ScrollbarRenderer's getters, so a bar built
    // without a renderer starts with the same look. Change a built-in colour in both places.
    Color m_trackColorCached{245, 245, 245};
    Color m_thumbColorCached{0, 110, 200};
    Color m_thumbColorHoverCached{0, 110, 200};
    Color m_arrowBackgroundColorCached{245, 245, 245};
    Color m_arrowColorCached{60, 60, 60};
};

// A scroll bar owned by another widget, which hands it positions relative to the owner's own
// position and draws it.
class ScrollbarChildWidget : public Scrollbar {
public:
    ScrollbarChildWidget() : Scrollbar("Scrollbar", false) {}
    // Without this override a copy would be a plain Scrollbar and lose the hit test below.
    Widget::Ptr clone() const override { return std::make_shared<ScrollbarChildWidget>(*this); }
    bool isMouseDownOnThumb() const { return m_draggingThumb; }
    // A bar hidden by its policy can still count as visible, so both conditions are tested. While
    // it is not shown, its area does not count as hit and the owner can use the position itself.
    bool isMouseOnWidget(Vector2f pos) const override {
        return isShown() && isVisible() && Scrollbar::isMouseOnWidget(pos);
    }
};
} // namespace gui
