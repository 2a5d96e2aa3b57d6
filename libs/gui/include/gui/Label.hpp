#pragma once

#include "gui/Alignment.hpp"
#include "gui/ClickableWidget.hpp"
#include "gui/Scrollbar.hpp"
#include "gui/Sprite.hpp"
#include "gui/Text.hpp"

#include <memory>
#include <vector>

namespace gui {
namespace detail {
// An owned object that a copy of its owner copies too, made on demand.
template <class T> class CopiedPtr {
public:
    CopiedPtr() = default;
    CopiedPtr(const CopiedPtr& other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr) {}
    T& make() {
        m_ptr = std::make_unique<T>();
        return *m_ptr;
    }
    explicit operator bool() const { return m_ptr != nullptr; }
    T* operator->() const { return m_ptr.get(); }
    T& operator*() const { return *m_ptr; }

private:
    std::unique_ptr<T> m_ptr;
};
} // namespace detail

// Built-in look: text (60, 60, 60), transparent background, no borders or padding.
class LabelRenderer : public WidgetRenderer {
public:
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setTextStyle(TextStyles s) { setProperty("TextStyle", s); }
    TextStyles getTextStyle() const { return WidgetRenderer::getTextStyle("TextStyle"); }
    void setTextOutlineColor(Color c) { setProperty("TextOutlineColor", c); }
    Color getTextOutlineColor() const { return getColor("TextOutlineColor", {0, 0, 0}); }
    void setTextOutlineThickness(float t) { setProperty("TextOutlineThickness", t); }
    float getTextOutlineThickness() const { return getNumber("TextOutlineThickness", 0); }
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", Color::Transparent); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders"); }
    void setPadding(const Padding& p) { setProperty("Padding", p); }
    Padding getPadding() const { return getOutline("Padding"); }
    void setTextureBackground(const Texture& t) { setProperty("TextureBackground", t); }
    Texture getTextureBackground() const { return getTexture("TextureBackground"); }
    // ScrollbarWidth: the scroll bar's default width (16).
    void setScrollbarWidth(float w) { setProperty("ScrollbarWidth", w); }
    float getScrollbarWidth() const { return getNumber("ScrollbarWidth", Scrollbar::getDefaultWidth()); }
    std::shared_ptr<RendererData> getScrollbar() const { return getRendererData("Scrollbar"); }

    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<LabelRenderer>(*this); }
};

// Plain text, auto-sized until given a size; never reads markup.
class Label : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<Label>;
    using ConstPtr = std::shared_ptr<const Label>;
    using HorizontalAlignment = gui::HorizontalAlignment;
    using VerticalAlignment = gui::VerticalAlignment;

    Label(const char* typeName = "Label", bool initRenderer = true);
    static Ptr create(const String& text = "");
    Widget::Ptr clone() const override { return std::make_shared<Label>(*this); }

    LabelRenderer* getSharedRenderer() override;
    const LabelRenderer* getSharedRenderer() const override;
    LabelRenderer* getRenderer() override;

    // An explicit size turns auto-size off.
    using Widget::setSize;
    void setSize(const Layout2d& size) override;

    void setText(const String& text);
    const String& getText() const { return m_string; }
    // Sets the text elided (Text::elide) so that the label, padding and borders included, is at most width wide
    // (the whole text for a width <= 0, a room not laid out yet).
    void setTextElided(const String& text, float width);
    void setTextSize(unsigned int size);
    unsigned int getTextSize() const { return m_textSizeCached; }
    void setAutoSize(bool autoSize);
    bool getAutoSize() const { return m_autoSize; }
    // 0: none. Auto-sized, the text wraps at it; otherwise at the inner width.
    void setMaximumTextWidth(float width);
    float getMaximumTextWidth() const { return m_maximumTextWidth; }
    void setHorizontalAlignment(HorizontalAlignment alignment);
    HorizontalAlignment getHorizontalAlignment() const { return m_horizontalAlignment; }
    void setVerticalAlignment(VerticalAlignment alignment);
    VerticalAlignment getVerticalAlignment() const { return m_verticalAlignment; }
    void setScrollbarPolicy(Scrollbar::Policy policy);
    Scrollbar::Policy getScrollbarPolicy() const { return m_scrollbarPolicy; }

    // The drawn lines, each a row of texts, in the label's frame.
    const std::vector<std::vector<Text>>& getLines() const { return m_lines; }

    bool scrolled(float delta, Vector2f pos, bool touch) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void rendererChanged(const String& property) override;
    virtual void rearrangeText();
    // Lays the lines out (wrapping, pieces on each line's bottom, alignment, auto size): steps shared
    // with the rich-text label. images are the pictures of the image gaps, in order.
    void layoutLines(const std::vector<std::vector<Text::Blueprint>>& lines, const std::vector<Texture>& images);
    float calculateLineSpacing(const std::vector<Text::Blueprint>& line, float defaultLineSpacing) const;
    float calculateTextHeight(const std::vector<std::vector<Text::Blueprint>>& lines, float defaultLineSpacing) const;
    Outline outline() const { return m_paddingCached + m_bordersCached; }
    // The text's scroll offset: the bar's value while it shows.
    float scrollOffset() const;
    // Makes the scroll bar with the label's policy and the renderer's "Scrollbar" section.
    ScrollbarChildWidget& scrollbar();

    String m_string;
    std::vector<std::vector<Text>> m_lines;
    std::vector<Sprite> m_images;
    bool m_autoSize = true;
    float m_maximumTextWidth = 0;
    // Null until the label is given a size: a label sized by its text never scrolls, and most are.
    detail::CopiedPtr<ScrollbarChildWidget> m_scrollbar;
    Scrollbar::Policy m_scrollbarPolicy = Scrollbar::Policy::Automatic;
    Borders m_bordersCached;
    Padding m_paddingCached;
    TextStyles m_textStyleCached;
    Color m_textColorCached{60, 60, 60};
    Color m_textOutlineColorCached{0, 0, 0};
    float m_textOutlineThicknessCached = 0;
    Color m_backgroundColorCached = Color::Transparent;
    Color m_borderColorCached{60, 60, 60};
    float m_scrollbarWidthCached = 16;
    Sprite m_spriteBackground;
    HorizontalAlignment m_horizontalAlignment = HorizontalAlignment::Left;
    VerticalAlignment m_verticalAlignment = VerticalAlignment::Top;

private:
    bool m_rearranging = false;
};
} // namespace gui
