/*
 * Keeps a widget's look as named, typed values that several widgets can share. The renderer is a
 * thin front: it reads from the data it holds, creates that data on the first write, and passes
 * replacements through the owning widget if there is one. The data object stores a change first
 * and then tells its observers the property's name.
 */
#include "gui/WidgetRenderer.hpp"

#include "gui/Exception.hpp"
#include "gui/Widget.hpp"

namespace gui {
void WidgetRenderer::setProperty(const String& name, const PropertyValue& value) {
    if (!m_data) {
        // With an owner, the new data goes through the widget's setter, which must have filled
        // m_data by the time it returns: the write below dereferences it.
        if (m_owner)
            m_owner->setRenderer(RendererData::create());
        else
            m_data = RendererData::create();
    }
    m_data->setProperty(name, value);
}

PropertyValue WidgetRenderer::getProperty(const String& name) const {
    return m_data ? m_data->getProperty(name) : PropertyValue();
}

void WidgetRenderer::setData(std::shared_ptr<RendererData> data) {
    if (m_owner)
        m_owner->setRenderer(std::move(data));
    else
        m_data = std::move(data);
}

void WidgetRenderer::wrongKind(const String& name) const {
    warn("Renderer property \"" + name + "\" of a widget of type " +
         (m_owner ? m_owner->getWidgetType() : String("(none)")) + " has the wrong kind of value; its default is used");
}

float WidgetRenderer::getNumber(const String& name, float fallback) const {
    const PropertyValue v = getProperty(name);
    if (v.getType() == PropertyValue::Type::Number)
        return v.getNumber();
    // An unset property falls back silently; only a value of another kind is reported.
    if (v.isSet())
        wrongKind(name);
    return fallback;
}

Color WidgetRenderer::getColor(const String& name, Color fallback) const {
    const PropertyValue v = getProperty(name);
    if (v.getType() == PropertyValue::Type::Color)
        return v.getColor();
    if (v.isSet())
        wrongKind(name);
    return fallback;
}

Outline WidgetRenderer::getOutline(const String& name, Outline fallback) const {
    const PropertyValue v = getProperty(name);
    // A plain number is accepted too: Borders stored as the number 2 is read through getOutline,
    // while a colour warns and gives the fallback.
    if (v.getType() == PropertyValue::Type::Outline || v.getType() == PropertyValue::Type::Number)
        return v.getOutline();
    if (v.isSet())
        wrongKind(name);
    return fallback;
}

TextStyles WidgetRenderer::getTextStyle(const String& name, TextStyles fallback) const {
    const PropertyValue v = getProperty(name);
    if (v.getType() == PropertyValue::Type::TextStyle || v.getType() == PropertyValue::Type::Number)
        return v.getTextStyle();
    if (v.isSet())
        wrongKind(name);
    return fallback;
}

std::shared_ptr<RendererData> WidgetRenderer::getRendererData(const String& name) const {
    return getProperty(name).getRenderer();
}

std::vector<String> GroupRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Padding");
    return names;
}

std::vector<String> PanelRenderer::getPropertyNames() const {
    auto names = GroupRenderer::getPropertyNames();
    for (const char* n : {"Borders", "BorderColor", "BackgroundColor", "TextureBackground", "RoundedBorderRadius"})
        names.push_back(n);
    return names;
}

std::shared_ptr<RendererData> RendererData::create(Properties properties) {
    auto data = std::make_shared<RendererData>();
    data->m_properties = std::move(properties);
    return data;
}

void RendererData::setProperty(const String& name, const PropertyValue& value) {
    m_properties[name] = value;
    // Loops over a copy because a callback may add or remove observers, which would invalidate
    // iterators. The search then skips the removed ones: if A's callback removes B, the copy still
    // holds B but B is not called.
    const auto observers = m_observers;
    for (Widget* w : observers)
        if (std::find(m_observers.begin(), m_observers.end(), w) != m_observers.end())
            w->rendererDataChanged(name);
}

PropertyValue RendererData::getProperty(const String& name) const {
    auto it = m_properties.find(name);
    return it != m_properties.end() ? it->second : PropertyValue();
}

void RendererData::replaceProperties(Properties properties) {
    Properties old = std::move(m_properties);
    m_properties = std::move(properties);
    // Gathers old and new names once each, so dropped properties are announced too: {Borders,
    // Padding} replaced by {Padding, TextColor} announces all three, even if Padding kept its
    // value.
    std::vector<String> names;
    for (const auto& [name, value] : old)
        names.push_back(name);
    for (const auto& [name, value] : m_properties)
        if (!old.count(name))
            names.push_back(name);
    const auto observers = m_observers;
    for (Widget* w : observers)
        for (const String& name : names)
            if (std::find(m_observers.begin(), m_observers.end(), w) != m_observers.end())
                w->rendererDataChanged(name);
}

// Nested renderer data is cloned recursively, so editing it in the clone leaves the original
// alone. Observers are not copied.
std::shared_ptr<RendererData> RendererData::clone() const {
    Properties copy;
    for (const auto& [name, value] : m_properties) {
        if (auto nested = value.getRenderer())
            copy[name] = nested->clone();
        else
            copy[name] = value;
    }
    return create(std::move(copy));
}

void RendererData::addObserver(Widget* widget) {
    m_observers.push_back(widget);
}

// Erases one entry at most. Adding does not reject duplicates, so a widget added twice needs two
// removals.
void RendererData::removeObserver(Widget* widget) {
    auto it = std::find(m_observers.begin(), m_observers.end(), widget);
    if (it != m_observers.end())
        m_observers.erase(it);
}
} // namespace gui
