#include "Graphics/SFML/TextureAtlas.hpp"

#include "Graphics/SFML/Mipmaps.hpp"
#include "Utils/common.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

unsigned int roundUp(unsigned int v, unsigned int step) {
    return (v + step - 1) / step * step;
}

// How many levels, from the first, hold only fully opaque texels where sampling the picture reads: the texels about
// its footprint at each level and the ring of one texel around them, which bilinear sampling reaches and no further.
unsigned int opaqueLevels(const sf::Image& first, const std::vector<sf::Image>& below, sf::Vector2u at,
                          sf::Vector2u size) {
    const sf::Vector2u full = first.getSize();
    // The first and last texel read along one side of a level `side` texels long.
    const auto span = [](unsigned int from, unsigned int length, unsigned int fullSide, unsigned int side) {
        const double k = static_cast<double>(side) / static_cast<double>(fullSide);
        const double low = std::floor(static_cast<double>(from) * k - 0.5);
        const double high = std::floor(static_cast<double>(from + length) * k - 0.5) + 1.0;
        const double last = static_cast<double>(side) - 1.0;
        return std::pair<unsigned int, unsigned int>(static_cast<unsigned int>(std::clamp(low, 0.0, last)),
                                                     static_cast<unsigned int>(std::clamp(high, 0.0, last)));
    };
    const auto opaque = [&](const sf::Image& level) {
        const sf::Vector2u s = level.getSize();
        const auto [x0, x1] = span(at.x, size.x, full.x, s.x);
        const auto [y0, y1] = span(at.y, size.y, full.y, s.y);
        const sf::Uint8* pixels = level.getPixelsPtr();
        for (unsigned int y = y0; y <= y1; ++y)
            for (unsigned int x = x0; x <= x1; ++x)
                if (pixels[(static_cast<std::size_t>(y) * s.x + x) * 4 + 3] != 255)
                    return false;
        return true;
    };
    if (!opaque(first))
        return 0;
    unsigned int n = 1;
    for (const sf::Image& level : below) {
        if (!opaque(level))
            break;
        ++n;
    }
    return n;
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
    std::vector<sf::Image> images;
    images.reserve(placed.size());
    for (const Placed& p : placed)
        images.push_back(p.texture->copyToImage());
    // The picture and `before` and `after` texels around it, each texel outside it a copy of the nearest edge
    // texel.
    const auto copy = [&](const Placed& p, const sf::Image& image, unsigned int before, sf::Vector2u after) {
        const sf::Vector2u s = image.getSize();
        const sf::Uint8* src = image.getPixelsPtr();
        for (unsigned int ty = p.at.y - before; ty < p.at.y + s.y + after.y; ++ty) {
            const unsigned int sy = std::min(s.y - 1, ty < p.at.y ? 0u : ty - p.at.y);
            for (unsigned int tx = p.at.x - before; tx < p.at.x + s.x + after.x; ++tx) {
                const unsigned int sx = std::min(s.x - 1, tx < p.at.x ? 0u : tx - p.at.x);
                std::memcpy(&pixels[(static_cast<std::size_t>(ty) * size.x + tx) * 4],
                            &src[(static_cast<std::size_t>(sy) * s.x + sx) * 4], 4);
            }
        }
    };
    // The bands, a picture's overlapping its neighbour's; then the ring of a texel around each picture is its own
    // edge again, as around its own clamped texture: bilinear sampling at its edge reads nothing else.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const sf::Vector2u s = images[i].getSize();
        copy(placed[i], images[i], a, {roundUp(s.x, a) - s.x + a, roundUp(s.y, a) - s.y + a});
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        copy(placed[i], images[i], 1, {1, 1});
    sf::Image atlas;
    atlas.create(size.x, size.y, pixels.data());
    m_texture = std::make_unique<sf::Texture>();
    if (!m_texture->loadFromImage(atlas)) {
        LOG_WARNING(logger, "no atlas of {} x {} texels", size.x, size.y);
        return false;
    }
    m_texture->setSmooth(true);
    const std::vector<sf::Image> levels = mipmaps::levelsBelow(atlas);
    // Levels the driver makes are not those read here: of them, only the first is known.
    const bool known = mipmaps::generate(*m_texture, atlas, levels);
    if (!known && !m_texture->generateMipmap())
        LOG_WARNING(logger, "couldn't generate the atlas's mipmap");
    const std::vector<sf::Image> none;
    const std::vector<sf::Image>& read = known ? levels : none;
    for (const Placed& p : placed)
        m_entries.emplace(p.texture, Entry{sf::Vector2f(static_cast<float>(p.at.x), static_cast<float>(p.at.y)),
                                           opaqueLevels(atlas, read, p.at, p.texture->getSize())});
    return true;
}

void TextureAtlas::clear() {
    m_entries.clear();
}

const TextureAtlas::Entry* TextureAtlas::find(const sf::Texture* texture) const {
    const auto it = m_entries.find(texture);
    return it == m_entries.end() ? nullptr : &it->second;
}
