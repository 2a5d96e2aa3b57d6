/*
 * Gives the GUI a small vector type that converts implicitly to and from the SFML vector of the
 * same element type, while changing the element type takes an explicit cast. Arithmetic works per
 * component and follows the rules of T, so with Vector2u the difference 1 - 2 wraps round to a
 * huge value.
 */
#pragma once

#include <SFML/System/Vector2.hpp>

namespace gui {
template <typename T> class Vector2 {
public:
    constexpr Vector2() = default;
    constexpr Vector2(T xValue, T yValue) : x(xValue), y(yValue) {}
    constexpr Vector2(const sf::Vector2<T>& v) : x(v.x), y(v.y) {}
    // Explicit because static_cast may lose data: 2.7f becomes 2, and a negative float must not be
    // cast to an unsigned element.
    template <typename U>
    constexpr explicit Vector2(const Vector2<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

    template <typename U>
    constexpr explicit Vector2(const sf::Vector2<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

    constexpr operator sf::Vector2<T>() const { return {x, y}; }

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, T s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(T s, const Vector2& a) { return {a.x * s, a.y * s}; }
    // Integer elements truncate, so 7 / 2 gives 3; for them the caller must keep s nonzero.
    friend constexpr Vector2 operator/(const Vector2& a, T s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

    T x = 0;
    T y = 0;
};

using Vector2f = Vector2<float>;
using Vector2u = Vector2<unsigned int>;
using Vector2i = Vector2<int>;
} // namespace gui
