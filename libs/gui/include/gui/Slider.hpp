#pragma once

#include "gui/Sprite.hpp"
#include "gui/Widget.hpp"

namespace gui {
// Built-in look: track (245, 245, 245), thumb (0, 110, 200), one-pixel borders (60, 60, 60).
class SliderRenderer : public WidgetRenderer {
public:
    void setTrackColor(Color c) { setProperty("TrackColor", c); }
    Color getTrackColor() const { return getColor("TrackColor", {245, 245, 245}); }
    void setTrackColorHover(Color c) { setProperty("TrackColorHover", c); }
    Color getTrackColorHover() const { return getColor("TrackColorHover", getTrackColor()); }
    void setThumbColor(Color c) { setProperty("ThumbColor", c); }
    Color getThumbColor() const { return getColor("ThumbColor", {0, 110, 200}); }
    void setThumbColorHover(Color c) { setProperty("ThumbColorHover", c); }
    Color getThumbColorHover() const { return getColor("ThumbColorHover", getThumbColor()); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorderColorHover(Color c) { setProperty("BorderColorHover", c); }
    Color getBorderColorHover() const { return getColor("BorderColorHover", getBorderColor()); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setTextureTrack(const Texture& t) { setProperty("TextureTrack", t); }
    Texture getTextureTrack() const { return getTexture("TextureTrack"); }
    void setTextureThumb(const Texture& t) { setProperty("TextureThumb", t); }
    Texture getTextureThumb() const { return getTexture("TextureThumb"); }
    // ThumbWithinTrack: false (the thumb may stick out at the ends).
    void setThumbWithinTrack(bool within) { setProperty("ThumbWithinTrack", within); }
    bool getThumbWithinTrack() const { return getProperty("ThumbWithinTrack").getBool(); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<SliderRenderer>(*this); }
};

// A value in [minimum, maximum], on steps counted from the minimum (0: continuous).
class Slider : public Widget {
public:
    using Ptr = std::shared_ptr<Slider>;
    using ConstPtr = std::shared_ptr<const Slider>;

    Slider(const char* typeName = "Slider", bool initRenderer = true);
    static Ptr create(float minimum = 0, float maximum = 10);
    Widget::Ptr clone() const override { return std::make_shared<Slider>(*this); }

    SliderRenderer* getSharedRenderer() override;
    const SliderRenderer* getSharedRenderer() const override;
    SliderRenderer* getRenderer() override;

    // When the maximum is below it, it becomes the minimum; the value is raised to it.
    void setMinimum(float minimum);
    float getMinimum() const { return m_minimum; }
    // When the minimum is above it, the minimum becomes it; the value is lowered to it.
    void setMaximum(float maximum);
    float getMaximum() const { return m_maximum; }
    // Rounded to the step from the minimum, clamped; emits only on a change; NaN is ignored.
    void setValue(float value);
    float getValue() const { return m_value; }
    void setStep(float step);
    float getStep() const { return m_step; }
    void setChangeValueOnScroll(bool change) { m_changeValueOnScroll = change; }
    bool getChangeValueOnScroll() const { return m_changeValueOnScroll; }
    bool isVertical() const { return getSize().y > getSize().x; }
    // The thumb's thickness across the track, in the slider's: it reaches past both of the slider's long sides,
    // and what lies beside a slider has to leave room for it.
    static constexpr float thumbThickness = 1.6f;
    // The thumb in the slider's frame.
    FloatRect thumbRect() const;

    bool leftMousePressed(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    void leftMouseButtonNoLongerDown() override;
    bool scrolled(float delta, Vector2f pos, bool touch) override;
    void keyPressed(const Event::KeyEvent& event) override;
    bool canHandleKeyPress(const Event::KeyEvent& event) override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    SignalFloat onValueChange{"ValueChanged"};

protected:
    void rendererChanged(const String& property) override;
    Vector2f thumbSize() const;
    void setValueFromPosition(Vector2f local);

    float m_minimum = 0;
    float m_maximum = 10;
    float m_value = 0;
    float m_step = 1;
    bool m_changeValueOnScroll = true;
    bool m_dragging = false;
    Borders m_bordersCached{1};
    Color m_trackColorCached{245, 245, 245};
    Color m_trackColorHoverCached{245, 245, 245};
    Color m_thumbColorCached{0, 110, 200};
    Color m_thumbColorHoverCached{0, 110, 200};
    Color m_borderColorCached{60, 60, 60};
    bool m_thumbWithinTrackCached = false;
    Sprite m_spriteTrack;
    Sprite m_spriteThumb;
};
} // namespace gui
