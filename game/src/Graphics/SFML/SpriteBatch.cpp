#include "Graphics/SFML/SpriteBatch.hpp"

#include <cstdlib>

SpriteBatch::SpriteBatch(sf::RenderTarget& target, std::vector<sf::Vertex>& buffer, const TextureAtlas* atlas)
    : m_target(target), m_vertices(buffer),
      m_atlas(atlas != nullptr && atlas->getTexture() != nullptr ? atlas : nullptr) {
    m_vertices.clear();
}

SpriteBatch::~SpriteBatch() {
    flush();
}

void SpriteBatch::use(const sf::Texture* texture) {
    if (texture != m_texture) {
        flush();
        m_texture = texture;
    }
}

void SpriteBatch::add(const sf::Sprite& sprite) {
    const sf::Texture* texture = sprite.getTexture();
    if (texture == nullptr)
        return;
    sf::Vector2f offset;
    if (m_atlas != nullptr) {
        if (texture != m_lookedUp) {
            m_lookedUp = texture;
            m_inAtlas = m_atlas->find(texture);
        }
        if (m_inAtlas != nullptr) {
            offset = *m_inAtlas;
            texture = m_atlas->getTexture();
        }
    }
    use(texture);
    // sf::Sprite's strip (0,0) (0,h) (w,0) (w,h) as its two triangles, transformed as SFML does for so few vertices.
    const sf::IntRect rect = sprite.getTextureRect();
    const auto w = static_cast<float>(std::abs(rect.width));
    const auto h = static_cast<float>(std::abs(rect.height));
    const float left = static_cast<float>(rect.left) + offset.x;
    const float right = left + static_cast<float>(rect.width);
    const float top = static_cast<float>(rect.top) + offset.y;
    const float bottom = top + static_cast<float>(rect.height);
    const sf::Transform& t = sprite.getTransform();
    const sf::Color c = sprite.getColor();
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
    use(nullptr);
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
        m_target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, states);
        m_vertices.clear();
    }
}
