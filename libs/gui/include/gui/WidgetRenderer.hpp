#pragma once

#include "gui/RendererData.hpp"

#include <memory>
#include <vector>

namespace gui {
class Widget;

// Typed access to a widget's renderer data. Writes go to the data, so every widget sharing it sees them.
class WidgetRenderer {
public:
    WidgetRenderer() = default;
    virtual ~WidgetRenderer() = default;

    void setProperty(const String& name, const PropertyValue& value);
    PropertyValue getProperty(const String& name) const;
    const std::shared_ptr<RendererData>& getData() const { return m_data; }
    // Makes the owning widget use the data (shared).
    void setData(std::shared_ptr<RendererData> data);

    // Opacity: 1.
    void setOpacity(float opacity) { setProperty("Opacity", opacity); }
    float getOpacity() const { return getNumber("Opacity", 1); }
    // OpacityDisabled: -1, meaning Opacity.
    void setOpacityDisabled(float opacity) { setProperty("OpacityDisabled", opacity); }
    float getOpacityDisabled() const { return getNumber("OpacityDisabled", -1); }
    // Font: none (inherited from the parent, the GUI, then the global font).
    void setFont(const Font& font) { setProperty("Font", font); }
    Font getFont() const { return getProperty("Font").getFont(); }

    // The property names this accessor reads.
    virtual std::vector<String> getPropertyNames() const { return {"Opacity", "OpacityDisabled", "Font"}; }
    // A copy of the same accessor type (used when widgets are copied).
    virtual std::unique_ptr<WidgetRenderer> clone() const { return std::make_unique<WidgetRenderer>(*this); }

protected:
    float getNumber(const String& name, float fallback) const;
    Color getColor(const String& name, Color fallback) const;
    Outline getOutline(const String& name, Outline fallback = {}) const;
    Texture getTexture(const String& name) const { return getProperty(name).getTexture(); }
    TextStyles getTextStyle(const String& name, TextStyles fallback = {}) const;
    std::shared_ptr<RendererData> getRendererData(const String& name) const;
    // A value of another kind than the property's: the warning hook names it and the widget type.
    void wrongKind(const String& name) const;

private:
    friend class Widget;
    std::shared_ptr<RendererData> m_data;
    Widget* m_owner = nullptr;
};

class GroupRenderer : public WidgetRenderer {
public:
    // Padding: 0.
    void setPadding(const Padding& padding) { setProperty("Padding", padding); }
    Padding getPadding() const { return getOutline("Padding"); }

    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<GroupRenderer>(*this); }
};

class PanelRenderer : public GroupRenderer {
public:
    // Borders: 0.
    void setBorders(const Borders& borders) { setProperty("Borders", borders); }
    Borders getBorders() const { return getOutline("Borders"); }
    // BorderColor: (60, 60, 60).
    void setBorderColor(Color color) { setProperty("BorderColor", color); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    // BackgroundColor: (245, 245, 245).
    void setBackgroundColor(Color color) { setProperty("BackgroundColor", color); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    // TextureBackground: none.
    void setTextureBackground(const Texture& texture) { setProperty("TextureBackground", texture); }
    Texture getTextureBackground() const { return getTexture("TextureBackground"); }
    // RoundedBorderRadius: 0.
    void setRoundedBorderRadius(float radius) { setProperty("RoundedBorderRadius", radius); }
    float getRoundedBorderRadius() const { return getNumber("RoundedBorderRadius", 0); }

    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<PanelRenderer>(*this); }
};
} // namespace gui
