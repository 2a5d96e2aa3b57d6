/*
 * Holds one renderer setting whose kind is known only at run time, in a variant whose active
 * alternative serves as the type tag. Implicit constructors let plain values be passed where a
 * property is expected, and the getters turn them back into concrete types. RendererData keeps
 * these values in a map by name.
 */
#pragma once

#include "gui/Color.hpp"
#include "gui/Font.hpp"
#include "gui/Outline.hpp"
#include "gui/String.hpp"
#include "gui/TextStyle.hpp"
#include "gui/Texture.hpp"

#include <memory>
#include <type_traits>
#include <variant>

namespace gui {
class RendererData;

// A tagged renderer property value.
class PropertyValue {
public:
    // Must list the kinds in the order of the variant's alternatives, since getType casts the
    // index: a float sits at index 2, which is Number.
    enum class Type { None, Bool, Number, String, Color, Outline, Texture, TextStyle, Font, RendererData };

    PropertyValue() = default;
    PropertyValue(bool value) : m_value(value) {}
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
    PropertyValue(T value) : m_value(static_cast<float>(value)) {}
    PropertyValue(const String& value) : m_value(value) {}
    // Without this overload a string literal would become a Bool, as pointer to bool is a built-in
    // conversion and wins over one through String.
    PropertyValue(const char* value) : m_value(String(value)) {}
    PropertyValue(const Color& value) : m_value(value) {}
    PropertyValue(const Outline& value) : m_value(value) {}
    PropertyValue(const Texture& value) : m_value(value) {}
    PropertyValue(TextStyles value) : m_value(value) {}
    PropertyValue(TextStyle value) : m_value(TextStyles(value)) {}
    PropertyValue(const Font& value) : m_value(value) {}
    PropertyValue(std::shared_ptr<RendererData> value) : m_value(std::move(value)) {}

    Type getType() const { return static_cast<Type>(m_value.index()); }
    bool isSet() const { return getType() != Type::None; }

    // Each getter answers the type's empty value when the value holds another kind, with the
    // natural widenings: a number reads as an outline of that size.
    bool getBool() const;
    float getNumber() const;
    String getString() const;
    Color getColor() const;
    Outline getOutline() const;
    Texture getTexture() const;
    TextStyles getTextStyle() const;
    Font getFont() const;
    std::shared_ptr<RendererData> getRenderer() const;

    // Different kinds are never equal, so the number 1 differs from an outline of 1. Renderer data
    // compares by pointer, not by content.
    friend bool operator==(const PropertyValue& a, const PropertyValue& b) { return a.m_value == b.m_value; }

private:
    std::variant<std::monostate, bool, float, String, Color, Outline, Texture, TextStyles, Font,
                 std::shared_ptr<RendererData>>
        m_value;
};
} // namespace gui
