/*
 * Hands out the value held in a variant as the type the caller asks for. A stored value of another
 * type gives a default instead of an error, apart from a few conversions between numbers and
 * related types.
 */
#include "gui/PropertyValue.hpp"

#include "gui/RendererData.hpp"

namespace gui {
bool PropertyValue::getBool() const {
    if (auto v = std::get_if<bool>(&m_value))
        return *v;
    // Nonzero numbers count as true, negative ones included.
    if (auto v = std::get_if<float>(&m_value))
        return *v != 0;
    return false;
}

float PropertyValue::getNumber() const {
    if (auto v = std::get_if<float>(&m_value))
        return *v;
    if (auto v = std::get_if<bool>(&m_value))
        return *v ? 1.f : 0.f;
    return 0;
}

String PropertyValue::getString() const {
    if (auto v = std::get_if<String>(&m_value))
        return *v;
    return {};
}

Color PropertyValue::getColor() const {
    if (auto v = std::get_if<Color>(&m_value))
        return *v;
    return {};
}

Outline PropertyValue::getOutline() const {
    if (auto v = std::get_if<Outline>(&m_value))
        return *v;
    // A single number is accepted in place of a full outline.
    if (auto v = std::get_if<float>(&m_value))
        return Outline(*v);
    return {};
}

Texture PropertyValue::getTexture() const {
    if (auto v = std::get_if<Texture>(&m_value))
        return *v;
    return {};
}

TextStyles PropertyValue::getTextStyle() const {
    if (auto v = std::get_if<TextStyles>(&m_value))
        return *v;
    // The number loses its fraction and is then taken as the style value, so 3.7 gives 3.
    if (auto v = std::get_if<float>(&m_value))
        return TextStyles(static_cast<unsigned int>(*v));
    return {};
}

Font PropertyValue::getFont() const {
    if (auto v = std::get_if<Font>(&m_value))
        return *v;
    return {};
}

std::shared_ptr<RendererData> PropertyValue::getRenderer() const {
    if (auto v = std::get_if<std::shared_ptr<RendererData>>(&m_value))
        return *v;
    // Callers must expect null, both for another stored type and for a stored null pointer.
    return nullptr;
}
} // namespace gui
