#include "Graphics/SFML/SpriteBatch.hpp"

#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

SpriteBatch::SpriteBatch(sf::RenderTarget& target, std::vector<sf::Vertex>& buffer, const TextureAtlas* atlas)
    : m_target(target), m_vertices(buffer),
      m_atlas(atlas != nullptr && atlas->getTexture() != nullptr ? atlas : nullptr) {
    m_vertices.clear();
    const sf::View& view = target.getView();
    const sf::IntRect port = target.getViewport(view);
    const sf::Vector2f size = view.getSize();
    if (size.x != 0.f && size.y != 0.f)
        m_viewScale = std::min(static_cast<float>(port.width) / std::abs(size.x),
                               static_cast<float>(port.height) / std::abs(size.y));
}

SpriteBatch::~SpriteBatch() {
    flush();
}

void SpriteBatch::use(const sf::Texture* texture, Fill fill) {
    if (texture != m_texture || fill != m_fill) {
        flush();
        m_texture = texture;
        m_fill = fill;
    }
}

// The smallest singular value of the transform's linear part, times the view's scale, is the fewest pixels a texel
// covers along any direction: at least one, the sprite is magnified. Above 1/sqrt(2), the level of detail is under
// a half, and a sampler, even estimating it half a level high, reads the first two levels alone.
SpriteBatch::Fill SpriteBatch::fillOf(const TextureAtlas::Entry& entry, const sf::Transform& transform) const {
    if (entry.opaqueLevels == 0)
        return Fill::Blended;
    const float* m = transform.getMatrix();
    const double a = m[0], b = m[1], c = m[4], d = m[5];
    const double sum = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    const double smallest =
        std::sqrt(std::max(0.0, (sum - std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))) / 2.0)) * m_viewScale;
    if (smallest >= 1.0)
        return Fill::OpaqueMagnified;
    if (smallest * std::numbers::sqrt2 > 1.0 && entry.opaqueLevels >= 2)
        return Fill::OpaqueMipmapped;
    return Fill::Blended;
}

void SpriteBatch::add(const sf::Sprite& sprite) {
    const sf::Texture* texture = sprite.getTexture();
    if (texture == nullptr)
        return;
    const sf::Transform& t = sprite.getTransform();
    const sf::Color c = sprite.getColor();
    sf::Vector2f offset;
    Fill fill = Fill::Blended;
    if (m_atlas != nullptr) {
        if (texture != m_lookedUp) {
            m_lookedUp = texture;
            m_inAtlas = m_atlas->find(texture);
        }
        if (m_inAtlas != nullptr) {
            offset = m_inAtlas->at;
            texture = m_atlas->getTexture();
            if (c.a == 255)
                fill = fillOf(*m_inAtlas, t);
        }
    }
    use(texture, fill);
    // sf::Sprite's strip (0,0) (0,h) (w,0) (w,h) as its two triangles, transformed as SFML does for so few vertices.
    const sf::IntRect rect = sprite.getTextureRect();
    const auto w = static_cast<float>(std::abs(rect.width));
    const auto h = static_cast<float>(std::abs(rect.height));
    const float left = static_cast<float>(rect.left) + offset.x;
    const float right = left + static_cast<float>(rect.width);
    const float top = static_cast<float>(rect.top) + offset.y;
    const float bottom = top + static_cast<float>(rect.height);
    const sf::Vertex v0(t.transformPoint(0.f, 0.f), c, {left, top});
    const sf::Vertex v1(t.transformPoint(0.f, h), c, {left, bottom});
    const sf::Vertex v2(t.transformPoint(w, 0.f), c, {right, top});
    const sf::Vertex v3(t.transformPoint(w, h), c, {right, bottom});
    m_vertices.insert(m_vertices.end(), {v0, v1, v2, v2, v1, v3});
}

void SpriteBatch::add(const sf::VertexArray& vertices) {
    const std::size_t n = vertices.getVertexCount();
    if (n == 0)
        return;
    if (vertices.getPrimitiveType() != sf::Triangles) {
        draw(vertices);
        return;
    }
    use(nullptr, Fill::Blended);
    for (std::size_t i = 0; i < n; ++i)
        m_vertices.push_back(vertices[i]);
}

void SpriteBatch::draw(const sf::Drawable& drawable, const sf::RenderStates& states) {
    flush();
    m_target.draw(drawable, states);
}

sf::RenderTarget& SpriteBatch::flushed() {
    flush();
    return m_target;
}

void SpriteBatch::flush() {
    if (!m_vertices.empty()) {
        sf::RenderStates states;
        states.texture = m_texture;
        if (m_fill != Fill::Blended)
            drawOpaque(states);
        else
            m_target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, states);
        m_vertices.clear();
    }
}

// SFML keeps GL_BLEND on and draws BlendNone as blending by (one, zero), which a GL driver still blends: blending
// is turned off around the draw and on again after, as SFML expects it. For magnified sprites the atlas's
// minifying filter is set to ignore the mipmaps meanwhile (the magnifying one alone samples them) and given back
// after; the texture bound is left as SFML's cache of it says.
void SpriteBatch::drawOpaque(const sf::RenderStates& states) {
    sf::RenderStates none = states;
    none.blendMode = sf::BlendNone;
    if (!m_target.setActive(true)) {
        m_target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, none);
        return;
    }
    const auto setMinFilter = [this](GLint filter) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, m_texture->getNativeHandle());
        GLint previous = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &previous);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        return previous;
    };
    const bool firstLevel = m_fill == Fill::OpaqueMagnified;
    const GLint minFilter = firstLevel ? setMinFilter(GL_LINEAR) : 0;
    glDisable(GL_BLEND);
    m_target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, none);
    glEnable(GL_BLEND);
    if (firstLevel)
        setMinFilter(minFilter);
}
