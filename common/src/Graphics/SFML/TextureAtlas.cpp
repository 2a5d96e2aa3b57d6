#include "Graphics/SFML/TextureAtlas.hpp"

#include "Utils/common.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstring>

namespace {

unsigned int roundUp(unsigned int v, unsigned int step) {
    return (v + step - 1) / step * step;
}

} // namespace

bool TextureAtlas::build(const std::vector<const sf::Texture*>& textures, unsigned int maxSide) {
    clear();
    maxSide = std::min(maxSide, sf::Texture::getMaximumSize());
    const unsigned int a = align;
    // Shelves of cells, each picture with `align` texels of its edge on every side.
    struct Placed {
        const sf::Texture* texture;
        sf::Vector2u at;
    };
    std::vector<Placed> placed;
    unsigned int x = a;
    unsigned int y = a;
    unsigned int shelf = 0;
    unsigned int width = 0;
    for (const sf::Texture* t : textures) {
        const sf::Vector2u s = t->getSize();
        if (s.x == 0 || s.y == 0 || s.x > maxSide / 2 || s.y > maxSide / 2 ||
            std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.texture == t; }))
            continue;
        if (x + roundUp(s.x, a) + a > maxSide) {
            x = a;
            y += shelf + a;
            shelf = 0;
        }
        if (y + roundUp(s.y, a) + a > maxSide)
            continue;
        placed.push_back({t, {x, y}});
        width = std::max(width, x + roundUp(s.x, a) + a);
        shelf = std::max(shelf, roundUp(s.y, a));
        x += roundUp(s.x, a) + a;
    }
    if (placed.empty())
        return false;
    const sf::Vector2u size(width, y + shelf + a);

    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(size.x) * size.y * 4, 0);
    for (const Placed& p : placed) {
        const sf::Image image = p.texture->copyToImage();
        const sf::Vector2u s = image.getSize();
        const sf::Uint8* src = image.getPixelsPtr();
        // The picture and the band around it, each texel of the band a copy of the nearest edge texel.
        const unsigned int x0 = p.at.x - a;
        const unsigned int y0 = p.at.y - a;
        const unsigned int x1 = p.at.x + roundUp(s.x, a) + a;
        const unsigned int y1 = p.at.y + roundUp(s.y, a) + a;
        for (unsigned int ty = y0; ty < y1; ++ty) {
            const unsigned int sy = std::min(s.y - 1, ty < p.at.y ? 0u : ty - p.at.y);
            for (unsigned int tx = x0; tx < x1; ++tx) {
                const unsigned int sx = std::min(s.x - 1, tx < p.at.x ? 0u : tx - p.at.x);
                std::memcpy(&pixels[(static_cast<std::size_t>(ty) * size.x + tx) * 4],
                            &src[(static_cast<std::size_t>(sy) * s.x + sx) * 4], 4);
            }
        }
    }
    sf::Image atlas;
    atlas.create(size.x, size.y, pixels.data());
    m_texture = std::make_unique<sf::Texture>();
    if (!m_texture->loadFromImage(atlas)) {
        LOG_WARNING(logger, "no atlas of {} x {} texels", size.x, size.y);
        return false;
    }
    m_texture->setSmooth(true);
    if (!m_texture->generateMipmap())
        LOG_WARNING(logger, "couldn't generate the atlas's mipmap");
    for (const Placed& p : placed)
        m_entries.emplace(p.texture, sf::Vector2f(static_cast<float>(p.at.x), static_cast<float>(p.at.y)));
    return true;
}

void TextureAtlas::clear() {
    m_entries.clear();
}

const sf::Vector2f* TextureAtlas::find(const sf::Texture* texture) const {
    const auto it = m_entries.find(texture);
    return it == m_entries.end() ? nullptr : &it->second;
}
