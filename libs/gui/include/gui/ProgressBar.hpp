/*
 * A bar that shows where a value lies between a minimum and a maximum, with room for a text. The
 * state is three unsigned integers, and fillRect works out the filled area from it on request
 * instead of storing a rectangle. The look takes a second path: the renderer's setters store named
 * properties, rendererChanged receives the changed name, and the cached members and sprites hold
 * the values for drawing.
 */
#pragma once

#include "gui/ClickableWidget.hpp"
#include "gui/Sprite.hpp"
#include "gui/Text.hpp"

namespace gui {
// Built-in look: background (245, 245, 245), fill (0, 110, 200), text (60, 60, 60) and white over
// the fill, one-pixel borders (60, 60, 60).
class ProgressBarRenderer : public WidgetRenderer {
public:
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    // The second argument is the answer while the property is unset. It repeats the start value of
    // m_backgroundColorCached, so the two must change together; the same holds for the other
    // colours and the borders.
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setFillColor(Color c) { setProperty("FillColor", c); }
    Color getFillColor() const { return getColor("FillColor", {0, 110, 200}); }
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setTextColorFilled(Color c) { setProperty("TextColorFilled", c); }
    Color getTextColorFilled() const { return getColor("TextColorFilled", Color::White); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setTextureBackground(const Texture& t) { setProperty("TextureBackground", t); }
    Texture getTextureBackground() const { return getTexture("TextureBackground"); }
    void setTextureFill(const Texture& t) { setProperty("TextureFill", t); }
    Texture getTextureFill() const { return getTexture("TextureFill"); }
    void setTextStyle(TextStyles s) { setProperty("TextStyle", s); }
    // Qualified because this method hides the inherited getTextStyle that takes a name; the
    // getTexture calls above need no prefix, as no method here has that name.
    TextStyles getTextStyle() const { return WidgetRenderer::getTextStyle("TextStyle"); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<ProgressBarRenderer>(*this); }
};

class ProgressBar : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<ProgressBar>;
    using ConstPtr = std::shared_ptr<const ProgressBar>;

    enum class FillDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

    ProgressBar(const char* typeName = "ProgressBar", bool initRenderer = true);
    static Ptr create();
    Widget::Ptr clone() const override { return std::make_shared<ProgressBar>(*this); }

    ProgressBarRenderer* getSharedRenderer() override;
    const ProgressBarRenderer* getSharedRenderer() const override;
    ProgressBarRenderer* getRenderer() override;

    // Not virtual: a subclass may hide them. The value stays within [minimum, maximum].
    void setMinimum(unsigned int minimum);
    unsigned int getMinimum() const { return m_minimum; }
    void setMaximum(unsigned int maximum);
    unsigned int getMaximum() const { return m_maximum; }
    void setValue(unsigned int value);
    unsigned int getValue() const { return m_value; }
    unsigned int incrementValue();
    void setText(const String& text);
    const String& getText() const { return m_text.getString(); }
    void setTextSize(unsigned int size);
    unsigned int getTextSize() const { return m_text.getCharacterSize(); }
    // Only stores the direction: fillRect is worked out when asked for, so no rectangle has to be
    // refreshed here.
    void setFillDirection(FillDirection direction) { m_fillDirection = direction; }
    FillDirection getFillDirection() const { return m_fillDirection; }

    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    SignalUInt onValueChange{"ValueChanged"};
    Signal onFull{"Full"};

protected:
    void rendererChanged(const String& property) override;
    // The filled part of the inner area, in the widget's frame.
    FloatRect fillRect() const;

    // A new bar runs from 0 to 100 and stands at its minimum. All three are unsigned, so a
    // subtraction such as value - minimum relies on the value not lying below the minimum: 3u - 5u
    // would wrap to a huge number.
    unsigned int m_minimum = 0;
    unsigned int m_maximum = 100;
    unsigned int m_value = 0;
    FillDirection m_fillDirection = FillDirection::LeftToRight;
    Text m_text;
    Borders m_bordersCached{1};
    Color m_backgroundColorCached{245, 245, 245};
    Color m_fillColorCached{0, 110, 200};
    Color m_textColorCached{60, 60, 60};
    Color m_textColorFilledCached = Color::White;
    Color m_borderColorCached{60, 60, 60};
    Sprite m_spriteBackground;
    Sprite m_spriteFill;
};
} // namespace gui
