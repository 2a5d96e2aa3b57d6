/*
 * Checks how a sprite takes its cell, scale and origin from a texture sheet, and how its update
 * counter picks the cell to show. A sprite starts detached and holds its requested size and origin
 * until setTextureSheetSFML gives it a sheet. From then on, increaseFrame moves the counter and
 * the texture rectangle together. The sheets are declared before their sprites and outlive them,
 * since a sprite hands back the address of the sheet it was given.
 */
#include "Graphics/SFML/SpriteSheetSFML.hpp"

#include "../PictureTestSupport.hpp"

#include <gtest/gtest.h>

// These tests create textures: they run under Xvfb.
using picture_test::makeImage;

TEST(SpriteSheetSFML, AttachingAppliesOriginThenScaleFromTheUnscaledCell) {
    const TextureSheetSFML sheet(makeImage(64, 96), {2, 2}); // cells of 32 x 48
    // The requests turn into numbers on attaching: 96/32 = 3 and 96/48 = 2 for the scale, then 0.5
    // x 32 = 16 and 1 x 48 = 48 for the origin.
    SpriteSheetSFML sprite = SpriteSheetSFML("any.png").withScaleForSize({96, 96}).withOrigin({0.5f, 1.f});
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(1, 1)); // nothing applied before attaching
    sprite.setTextureSheetSFML(sheet);
    EXPECT_EQ(sprite.getTextureSheetSFML(), &sheet);
    EXPECT_EQ(sprite.getTexture(), &sheet.getTexture());
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 32, 48));
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(3, 2));
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(16, 48));
}

TEST(SpriteSheetSFML, AdvancesThroughTheCellsAndRestartsEveryHundredUpdates) {
    const TextureSheetSFML sheet(makeImage(80, 40), {8, 4}); // 32 cells of 10 x 10
    SpriteSheetSFML sprite("anim.png");
    sprite.setTextureSheetSFML(sheet);
    for (unsigned int counter = 1; counter <= 100; ++counter) {
        sprite.increaseFrame();
        // Integer division spreads 32 cells over 100 updates: counter 3 gives 0, counter 4 gives
        // 1, counter 99 gives 31.
        const unsigned int expected = counter == 100 ? 0 : counter * 32 / 100;
        ASSERT_EQ(sprite.getIndexTexture(), expected) << counter;
        ASSERT_EQ(sprite.getTextureRect(), sheet.getSheet(expected)) << counter;
    }
    EXPECT_EQ(sprite.getNumFrame(), 0u);
}

TEST(SpriteSheetSFML, DetachedSpriteOnlyCounts) {
    SpriteSheetSFML sprite("anim.png");
    for (int k = 0; k < 130; ++k)
        sprite.increaseFrame();
    EXPECT_EQ(sprite.getNumFrame(), 30u);
    EXPECT_EQ(sprite.getIndexTexture(), 0u);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect());
}

TEST(SpriteSheetSFML, FixedCellLeavesTheCounterAlone) {
    const TextureSheetSFML sheet(makeImage(150, 10), {15, 1});
    SpriteSheetSFML sprite("belt.png");
    sprite.setTextureSheetSFML(sheet);
    for (int k = 0; k < 10; ++k)
        sprite.increaseFrame();
    sprite.setIndexTexture(13);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(130, 0, 10, 10));
    EXPECT_EQ(sprite.getNumFrame(), 10u);
    // The next cell comes from the counter, not from cell 13: 11 x 15 / 100 is 1.
    sprite.increaseFrame(); // continues from counter 10
    EXPECT_EQ(sprite.getIndexTexture(), 11u * 15 / 100);
}

TEST(SpriteSheetSFML, CopiesShareTheSheetAndAdvanceIndependently) {
    const TextureSheetSFML sheet(makeImage(80, 40), {8, 4});
    const SpriteSheetSFML prototype = SpriteSheetSFML("anim.png").withScaleForSize({20, 20});
    SpriteSheetSFML a = prototype;
    SpriteSheetSFML b = prototype;
    a.setTextureSheetSFML(sheet);
    b.setTextureSheetSFML(sheet);
    for (int k = 0; k < 25; ++k)
        a.increaseFrame();
    EXPECT_EQ(a.getTextureSheetSFML(), b.getTextureSheetSFML());
    // 25 x 32 / 100 = 8, while b has not moved.
    EXPECT_EQ(a.getIndexTexture(), 8u);
    EXPECT_EQ(b.getIndexTexture(), 0u);
    EXPECT_EQ(b.getScale(), sf::Vector2f(2, 2));
    EXPECT_EQ(prototype.getTextureSheetSFML(), nullptr);
}

TEST(SpriteSheetSFMLDeathTest, FixedCellOnADetachedSpriteIsABrokenInvariant) {
    SpriteSheetSFML sprite("belt.png");
    EXPECT_DEATH(sprite.setIndexTexture(3), "m_textureSheet != nullptr");
}
