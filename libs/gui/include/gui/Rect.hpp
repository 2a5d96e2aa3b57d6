/*
 * A rectangle stored as a corner and a size, with half-open bounds, that converts to and from
 * SFML's rectangle without a cast.
 */
#pragma once

#include "gui/Vector2.hpp"

#include <SFML/Graphics/Rect.hpp>

#include <algorithm>

namespace gui {
template <typename T> class Rect {
public:
    constexpr Rect() = default;
    constexpr Rect(T l, T t, T w, T h) : left(l), top(t), width(w), height(h) {}
    constexpr Rect(Vector2<T> position, Vector2<T> size)
        : left(position.x), top(position.y), width(size.x), height(size.y) {}
    constexpr Rect(const sf::Rect<T>& r) : left(r.left), top(r.top), width(r.width), height(r.height) {}
    // Explicit because it can lose data: a float width of 2.7 becomes the int 2.
    template <typename U>
    constexpr explicit Rect(const Rect<U>& r)
        : left(static_cast<T>(r.left)), top(static_cast<T>(r.top)), width(static_cast<T>(r.width)),
          height(static_cast<T>(r.height)) {}

    constexpr operator sf::Rect<T>() const { return {left, top, width, height}; }

    constexpr Vector2<T> getPosition() const { return {left, top}; }
    constexpr Vector2<T> getSize() const { return {width, height}; }

    // Left and top edges are inside, right and bottom edges outside.
    constexpr bool contains(const Vector2<T>& p) const {
        // With left 10 and width 5, x = 10 is inside and x = 15 is not, so of two adjoining
        // rectangles only one takes the shared edge. A zero width or height contains nothing.
        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
    }

    constexpr bool intersects(const Rect& o) const {
        // The comparison is strict, so touching is not overlap: spans 0 to 10 and 10 to 20 give 10
        // < 10, which is false.
        return std::max(left, o.left) < std::min(left + width, o.left + o.width) &&
               std::max(top, o.top) < std::min(top + height, o.top + o.height);
    }

    // Exact comparison, with no tolerance for float rounding.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }

    T left = 0;
    T top = 0;
    T width = 0;
    T height = 0;
};

using FloatRect = Rect<float>;
using IntRect = Rect<int>;
using UIntRect = Rect<unsigned int>;
} // namespace gui
