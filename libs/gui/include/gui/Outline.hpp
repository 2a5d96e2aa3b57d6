/*
 * Holds per-side sizes for borders and padding and combines them side by side. Both names are
 * aliases of one type, so they can be added together, but the compiler will not notice when one is
 * passed for the other.
 */
#pragma once

namespace gui {
// Four sizes in pixels: left, top, right, bottom.
class Outline {
public:
    constexpr Outline() = default;
    // Implicit, so a plain number works as an outline with four equal sides.
    constexpr Outline(float all) : m_left(all), m_top(all), m_right(all), m_bottom(all) {}
    constexpr Outline(float leftRight, float topBottom)
        : m_left(leftRight), m_top(topBottom), m_right(leftRight), m_bottom(topBottom) {}
    constexpr Outline(float l, float t, float r, float b) : m_left(l), m_top(t), m_right(r), m_bottom(b) {}

    constexpr float getLeft() const { return m_left; }
    constexpr float getTop() const { return m_top; }
    constexpr float getRight() const { return m_right; }
    constexpr float getBottom() const { return m_bottom; }

    // Compares floats exactly, without a tolerance.
    friend constexpr bool operator==(const Outline& a, const Outline& b) {
        return a.m_left == b.m_left && a.m_top == b.m_top && a.m_right == b.m_right && a.m_bottom == b.m_bottom;
    }
    friend constexpr Outline operator+(const Outline& a, const Outline& b) {
        return {a.m_left + b.m_left, a.m_top + b.m_top, a.m_right + b.m_right, a.m_bottom + b.m_bottom};
    }
    // Sides are not clamped: 1 - 4 gives -3.
    friend constexpr Outline operator-(const Outline& a, const Outline& b) {
        return {a.m_left - b.m_left, a.m_top - b.m_top, a.m_right - b.m_right, a.m_bottom - b.m_bottom};
    }

private:
    float m_left = 0;
    float m_top = 0;
    float m_right = 0;
    float m_bottom = 0;
};

using Borders = Outline;
using Padding = Outline;
} // namespace gui
