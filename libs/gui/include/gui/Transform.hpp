/*
 * Wraps sf::Transform so that GUI code can pass its own vector and rectangle types. The changing
 * methods work in place and return *this for chaining; as each one multiplies on the right, the
 * last call acts on a point first. Thus translate({10, 0}) followed by scale({2, 2}) maps (1, 1)
 * to (12, 2).
 */
#pragma once

#include "gui/Rect.hpp"
#include "gui/Vector2.hpp"

#include <SFML/Graphics/Transform.hpp>

namespace gui {
// A 2D affine transform, post-multiplied like sf::Transform; positive angles turn clockwise on screen.
class Transform {
public:
    Transform() = default;
    Transform(const sf::Transform& t) : m_transform(t) {}
    operator const sf::Transform&() const { return m_transform; }

    Transform& translate(Vector2f offset) {
        m_transform.translate(offset.x, offset.y);
        return *this;
    }
    Transform& rotate(float degrees) {
        m_transform.rotate(degrees);
        return *this;
    }
    Transform& rotate(float degrees, Vector2f centre) {
        m_transform.rotate(degrees, centre.x, centre.y);
        return *this;
    }
    Transform& scale(Vector2f factors) {
        m_transform.scale(factors.x, factors.y);
        return *this;
    }
    Transform& scale(Vector2f factors, Vector2f centre) {
        m_transform.scale(factors.x, factors.y, centre.x, centre.y);
        return *this;
    }
    Transform& combine(const Transform& other) {
        m_transform.combine(other.m_transform);
        return *this;
    }
    Vector2f transformPoint(Vector2f p) const { return Vector2f(m_transform.transformPoint(p.x, p.y)); }
    // Yields the axis-aligned box around the transformed corners, so a rotated rectangle comes
    // back larger.
    FloatRect transformRect(const FloatRect& r) const { return FloatRect(m_transform.transformRect(r)); }
    // SFML returns the identity when the matrix cannot be inverted, for example after a scale by
    // 0.
    Transform getInverse() const { return Transform(m_transform.getInverse()); }
    const float* getMatrix() const { return m_transform.getMatrix(); }

private:
    sf::Transform m_transform;
};

struct RenderStates {
    Transform transform;
};
} // namespace gui
