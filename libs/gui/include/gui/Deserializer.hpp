#pragma once

#include "gui/PropertyValue.hpp"
#include "gui/String.hpp"

#include <optional>

namespace gui {
// Reads the value notations of the theme format. Paths are taken as given (or relative to
// baseFolder), so outside text must never reach it.
class Deserializer {
public:
    // Throws gui::Exception on a value it cannot read. Type::None reads a number, true/false or a
    // quoted string, whichever the text is.
    static PropertyValue deserialize(PropertyValue::Type type, const String& text, const String& baseFolder = "");
    static std::optional<Color> parseColor(const String& text);
    // The kind of value a property holds, from its name.
    static PropertyValue::Type typeForProperty(const String& name);
};
} // namespace gui
