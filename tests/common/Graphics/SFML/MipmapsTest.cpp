#include "Graphics/SFML/Mipmaps.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Window/Context.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// These tests create textures: they run under Xvfb.
namespace {

// Smooth bands of colour and alpha crossed by sharp edges, different along each axis.
sf::Image pattern(unsigned int width, unsigned int height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 255 / width), static_cast<sf::Uint8>(y * 255 / height),
                                     (x / 7 + y / 5) % 2 == 0 ? 230 : 40, static_cast<sf::Uint8>(128 + (x * y) % 128)));
    return image;
}

// The texture drawn at `scale` on a clear target.
sf::Image drawn(const sf::Texture& texture, float scale) {
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(texture.getSize().x, texture.getSize().y));
    target.clear(sf::Color::Black);
    sf::Sprite sprite(texture);
    sprite.setScale(scale, scale);
    target.draw(sprite);
    target.display();
    return target.getTexture().copyToImage();
}

int largestDifference(const sf::Image& a, const sf::Image& b, sf::Vector2u within) {
    int largest = 0;
    for (unsigned int y = 0; y < within.y; ++y)
        for (unsigned int x = 0; x < within.x; ++x) {
            const sf::Color p = a.getPixel(x, y);
            const sf::Color q = b.getPixel(x, y);
            largest =
                std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return largest;
}

} // namespace

TEST(Mipmaps, EachLevelHalvesEachSideDownToOneTexel) {
    struct Case {
        sf::Vector2u size;
        std::vector<sf::Vector2u> levels;
    };
    const Case cases[] = {
        {{8, 8}, {{4, 4}, {2, 2}, {1, 1}}},
        {{5, 3}, {{2, 1}, {1, 1}}},
        {{1, 4}, {{1, 2}, {1, 1}}},
        {{1056, 33}, {{528, 16}, {264, 8}, {132, 4}, {66, 2}, {33, 1}, {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}}},
        {{1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.size.y));
        std::vector<sf::Vector2u> sizes;
        for (const sf::Image& level : mipmaps::levelsBelow(pattern(c.size.x, c.size.y)))
            sizes.push_back(level.getSize());
        EXPECT_EQ(sizes, c.levels);
    }
    EXPECT_TRUE(mipmaps::levelsBelow(sf::Image()).empty());
}

TEST(Mipmaps, ATexelSamplesTheLevelAboveAtItsCentre) {
    sf::Image image;
    const std::uint8_t pixels[] = {0, 10, 255, 255, 1, 20, 255, 0, 2, 30, 0, 255, 4, 41, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    image.create(2, 3, pixels);
    const std::vector<sf::Image> levels = mipmaps::levelsBelow(image);
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].getSize(), sf::Vector2u(1, 1));
    // Across, the mean of the two texels; down, the middle one of three, where the single texel's centre falls.
    EXPECT_EQ(levels[0].getPixel(0, 0), sf::Color(3, 36, 0, 128));

    // A side of one texel is averaged with itself: two texels give their rounded mean.
    const std::uint8_t column[] = {0, 0, 0, 0, 3, 5, 200, 255};
    image.create(1, 2, column);
    EXPECT_EQ(mipmaps::levelsBelow(image).at(0).getPixel(0, 0), sf::Color(2, 3, 100, 128));
}

// What the game sees of the levels: a sprite drawn smaller, against the driver's own mipmaps, for sides even at
// every level and sides halved from odd counts. Each level rounds on its own (the driver's filtering keeps eight bits
// between steps), so the deepest levels stray by a few units.
TEST(Mipmaps, ASpriteDrawnSmallerLooksAsWithTheDriversMipmaps) {
    // The levels are given in the thread's GL context, as the game's window holds one.
    const sf::Context context;
    constexpr int bound = 4;
    for (const sf::Vector2u size : {sf::Vector2u(256, 128), sf::Vector2u(96, 40), sf::Vector2u(99, 37)}) {
        const sf::Image image = pattern(size.x, size.y);
        sf::Texture ours;
        ASSERT_TRUE(ours.loadFromImage(image));
        ours.setSmooth(true);
        ASSERT_TRUE(mipmaps::generate(ours, image));
        sf::Texture drivers;
        ASSERT_TRUE(drivers.loadFromImage(image));
        drivers.setSmooth(true);
        ASSERT_TRUE(drivers.generateMipmap());
        for (const float scale : {0.5f, 0.3f, 0.125f, 0.04f}) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + " at " + std::to_string(scale));
            const sf::Vector2u covered(std::max(1u, static_cast<unsigned int>(static_cast<float>(size.x) * scale)),
                                       std::max(1u, static_cast<unsigned int>(static_cast<float>(size.y) * scale)));
            const sf::Image a = drawn(ours, scale);
            const sf::Image b = drawn(drivers, scale);
            EXPECT_LE(largestDifference(a, b, covered), bound);
            // A level missing would sample black.
            EXPECT_GT(a.getPixel(covered.x / 2, covered.y / 2).r + a.getPixel(covered.x / 2, covered.y / 2).g, 0);
        }
    }
}

TEST(Mipmaps, ATextureOfAnotherSizeIsLeftAsItIs) {
    const sf::Context context;
    const sf::Image image = pattern(16, 16);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(pattern(8, 8)));
    texture.setSmooth(true);
    EXPECT_FALSE(mipmaps::generate(texture, image));
    EXPECT_FALSE(mipmaps::generate(*std::make_unique<sf::Texture>(), image));
    // Still drawn from its first level alone, as a texture given no levels.
    sf::Texture plain;
    ASSERT_TRUE(plain.loadFromImage(pattern(8, 8)));
    plain.setSmooth(true);
    EXPECT_EQ(largestDifference(drawn(texture, 0.3f), drawn(plain, 0.3f), {8, 8}), 0);
}
