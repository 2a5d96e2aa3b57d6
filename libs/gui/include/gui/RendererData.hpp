#pragma once

#include "gui/PropertyValue.hpp"
#include "gui/String.hpp"

#include <map>
#include <memory>
#include <vector>

namespace gui {
class Widget;

// Named property values shared by the widgets that use them (a theme section, or a widget's own).
class RendererData {
public:
    using Properties = std::map<String, PropertyValue>;

    static std::shared_ptr<RendererData> create(Properties properties = {});

    // Sets the value and tells every widget using the data.
    void setProperty(const String& name, const PropertyValue& value);
    // None when absent.
    PropertyValue getProperty(const String& name) const;
    const Properties& propertyValuePairs() const { return m_properties; }
    // Replaces every property at once (a theme reload) and tells the widgets.
    void replaceProperties(Properties properties);
    // A copy holding the same values (nested renderers copied too), used by no widget.
    std::shared_ptr<RendererData> clone() const;

    void addObserver(Widget* widget);
    void removeObserver(Widget* widget);
    std::size_t getObserverCount() const { return m_observers.size(); }

private:
    Properties m_properties;
    std::vector<Widget*> m_observers;
};
} // namespace gui
