/*
 * Packs text style flags into one unsigned integer, so Bold | Italic gives a TextStyles holding 1
 * | 2 = 3, and a further | adds to that set.
 */
#pragma once

namespace gui {
enum TextStyle : unsigned int { Regular = 0, Bold = 1, Italic = 2, Underlined = 4, StrikeThrough = 8 };

// A set of TextStyle bits.
class TextStyles {
public:
    constexpr TextStyles() = default;
    constexpr TextStyles(unsigned int bits) : m_bits(bits) {}
    constexpr TextStyles(TextStyle style) : m_bits(style) {}
    constexpr operator unsigned int() const { return m_bits; }
    // False for Regular even on an empty set, because its mask is 0.
    constexpr bool has(TextStyle style) const { return (m_bits & style) != 0; }

private:
    unsigned int m_bits = Regular;
};

constexpr TextStyles operator|(TextStyle a, TextStyle b) {
    return TextStyles(static_cast<unsigned int>(a) | static_cast<unsigned int>(b));
}
constexpr TextStyles operator|(TextStyles a, TextStyle b) {
    return TextStyles(static_cast<unsigned int>(a) | static_cast<unsigned int>(b));
}
} // namespace gui
