#pragma once

// One picture-and-text tile as a clickable widget. The tile is the widget's own copy; its background
// and border colours come from the renderer (theme section "PictureTextWidget"). Clicks are the base
// widget's signals; the whole rectangle takes the mouse, rounded corners included.

#include "Graphics/TGUI/PictureText.hpp"

#include <gui/ClickableWidget.hpp>
#include <gui/WidgetRenderer.hpp>

#include <memory>

class PictureTextWidgetRenderer : public gui::WidgetRenderer {
public:
    // BackgroundColor: (180, 180, 180).
    void setBackgroundColor(gui::Color color) { setProperty("BackgroundColor", color); }
    gui::Color getBackgroundColor() const { return getColor("BackgroundColor", {180, 180, 180}); }
    // BorderColor: (130, 130, 130).
    void setBorderColor(gui::Color color) { setProperty("BorderColor", color); }
    gui::Color getBorderColor() const { return getColor("BorderColor", {130, 130, 130}); }

    std::vector<gui::String> getPropertyNames() const override;
    std::unique_ptr<gui::WidgetRenderer> clone() const override;
};

class PictureTextWidget : public gui::ClickableWidget {
public:
    using Ptr = std::shared_ptr<PictureTextWidget>;

    PictureTextWidget(const PictureText& picText, const char* typeName = "PictureTextWidget", bool initRenderer = true);
    ~PictureTextWidget() override;
    static Ptr create(const PictureText& picText);

    PictureTextWidgetRenderer* getSharedRenderer() override;
    const PictureTextWidgetRenderer* getSharedRenderer() const override;
    PictureTextWidgetRenderer* getRenderer() override;

    // For changes in place; they show at the next frame.
    PictureText& getPictureText() { return m_picText; }
    const PictureText& getPictureText() const { return m_picText; }
    // A copy, sized to the widget, with the theme's colours applied again.
    void setPictureText(const PictureText& picText);

    using gui::Widget::setSize;
    void setSize(const gui::Layout2d& size) override;
    bool isMouseOnWidget(gui::Vector2f pos) const override;
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;
    // From a copy of the tile alone.
    gui::Widget::Ptr clone() const override;

protected:
    // Only properties present in the data change the tile: a section without them keeps its colours.
    void rendererChanged(const gui::String& property) override;

private:
    PictureText m_picText;
};
