#include "Graphics/SFML/Mipmaps.hpp"

#include <SFML/OpenGL.hpp>
#include <SFML/Window/GlResource.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mipmaps {

namespace {

// A GL context for the calls below: the thread's own when it has one, else SFML's shared one.
struct ContextScope : sf::GlResource {
    TransientContextLock lock;
};

// Binds the texture for the scope, putting back what was bound.
class Bound {
public:
    explicit Bound(const sf::Texture& texture) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_previous);
        glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
    }
    ~Bound() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_previous)); }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

private:
    GLint m_previous = 0;
};

// Where the texels of a side of `to` sample the side of `from` above it, as a blit of one onto the other with bilinear
// filtering does: the two texels around each centre, and the weight of the second.
struct Tap {
    unsigned int first;
    unsigned int second;
    float weight;
};

std::vector<Tap> tapsAlong(unsigned int from, unsigned int to) {
    std::vector<Tap> taps(to);
    for (unsigned int i = 0; i < to; ++i) {
        const float at =
            std::max(0.f, (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f);
        const auto first = std::min(from - 1, static_cast<unsigned int>(at));
        taps[i] = {first, std::min(from - 1, first + 1), at - static_cast<float>(first)};
    }
    return taps;
}

// An even side is averaged two texels at a time; a side halved from an odd count is sampled where the driver's blit
// samples it.
sf::Image halved(const sf::Image& above) {
    const sf::Vector2u from = above.getSize();
    const sf::Vector2u to(std::max(1u, from.x / 2), std::max(1u, from.y / 2));
    const std::vector<Tap> across = tapsAlong(from.x, to.x);
    const std::vector<Tap> down = tapsAlong(from.y, to.y);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(to.x) * to.y * 4);
    const std::uint8_t* src = above.getPixelsPtr();
    const auto texel = [&](unsigned int x, unsigned int y, unsigned int c) {
        return static_cast<float>(src[(static_cast<std::size_t>(y) * from.x + x) * 4 + c]);
    };
    for (unsigned int y = 0; y < to.y; ++y) {
        const Tap& v = down[y];
        for (unsigned int x = 0; x < to.x; ++x) {
            const Tap& u = across[x];
            for (unsigned int c = 0; c < 4; ++c) {
                const float top =
                    texel(u.first, v.first, c) * (1.f - u.weight) + texel(u.second, v.first, c) * u.weight;
                const float bottom =
                    texel(u.first, v.second, c) * (1.f - u.weight) + texel(u.second, v.second, c) * u.weight;
                pixels[(static_cast<std::size_t>(y) * to.x + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::lround(top * (1.f - v.weight) + bottom * v.weight));
            }
        }
    }
    sf::Image level;
    level.create(to.x, to.y, pixels.data());
    return level;
}

} // namespace

std::vector<sf::Image> levelsBelow(const sf::Image& image) {
    std::vector<sf::Image> levels;
    const sf::Image* above = &image;
    while (above->getSize().x > 1 || above->getSize().y > 1) {
        if (above->getSize().x == 0 || above->getSize().y == 0)
            break;
        levels.push_back(halved(*above));
        above = &levels.back();
    }
    return levels;
}

bool generate(sf::Texture& texture, const sf::Image& image) {
    return generate(texture, image, levelsBelow(image));
}

bool generate(sf::Texture& texture, const sf::Image& image, const std::vector<sf::Image>& levels) {
    if (texture.getNativeHandle() == 0)
        return false;
    const ContextScope context;
    {
        const Bound bound(texture);
        // A driver without textures of any size holds the image in a larger one, whose levels these are not.
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0 || static_cast<unsigned int>(width) != image.getSize().x ||
            static_cast<unsigned int>(height) != image.getSize().y)
            return false;
        // Every level is made before the first is given: a texture with missing levels samples black.
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const sf::Vector2u size = levels[i].getSize();
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA, static_cast<GLsizei>(size.x),
                         static_cast<GLsizei>(size.y), 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[i].getPixelsPtr());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        texture.isSmooth() ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
    }
    // As SFML after an upload: the levels reach every context at once.
    glFlush();
    return true;
}

} // namespace mipmaps
