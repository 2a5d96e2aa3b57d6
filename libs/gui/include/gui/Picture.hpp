/*
 * Two plainly drawn widgets, one showing a texture and one a single colour, each with its own
 * renderer accessor. The accessors declare no fields: setters store a value under a property name
 * and getters read it back by that name. rendererChanged receives the name of a changed property,
 * and the widgets keep a sprite or a colour as members so that drawing needs no lookup by name.
 */
#pragma once

#include "gui/ClickableWidget.hpp"
#include "gui/Sprite.hpp"

namespace gui {
class PictureRenderer : public WidgetRenderer {
public:
    void setTexture(const Texture& t) { setProperty("Texture", t); }
    // The base class must be named: this getTexture hides the inherited one that takes a property
    // name.
    Texture getTexture() const { return WidgetRenderer::getTexture("Texture"); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<PictureRenderer>(*this); }
};

// A texture drawn at the widget's size (nine-sliced when the texture has a middle rectangle). Its
// size is the texture's image size until set.
class Picture : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<Picture>;
    using ConstPtr = std::shared_ptr<const Picture>;

    Picture(const char* typeName = "Picture", bool initRenderer = true);
    // Not fully clickable: only non-transparent pixels take the mouse.
    static Ptr create(const Texture& texture = {}, bool fullyClickable = true);
    // Copies through the exact type, so a subclass that does not override this would be cloned as
    // a plain Picture.
    Widget::Ptr clone() const override { return std::make_shared<Picture>(*this); }

    PictureRenderer* getSharedRenderer() override;
    const PictureRenderer* getSharedRenderer() const override;
    PictureRenderer* getRenderer() override;

    bool isMouseOnWidget(Vector2f pos) const override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void rendererChanged(const String& property) override;

    Sprite m_sprite;
    bool m_fullyClickable = true;
    bool m_sizeSet = false;
};

// Built-in look: black.
class SeparatorLineRenderer : public WidgetRenderer {
public:
    void setColor(Color c) { setProperty("Color", c); }
    // Black is the answer while the property is unset. m_colorCached starts with the same value,
    // so change both together.
    Color getColor() const { return WidgetRenderer::getColor("Color", Color::Black); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<SeparatorLineRenderer>(*this); }
};

class SeparatorLine : public Widget {
public:
    using Ptr = std::shared_ptr<SeparatorLine>;

    SeparatorLine(const char* typeName = "SeparatorLine", bool initRenderer = true);
    static Ptr create(const Layout2d& size = {"100%", 1});
    Widget::Ptr clone() const override { return std::make_shared<SeparatorLine>(*this); }

    SeparatorLineRenderer* getSharedRenderer() override;
    const SeparatorLineRenderer* getSharedRenderer() const override;
    SeparatorLineRenderer* getRenderer() override;

    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void rendererChanged(const String& property) override;
    Color m_colorCached = Color::Black;
};
} // namespace gui
