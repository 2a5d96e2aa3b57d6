/*
 * Checks that a sheet cuts its texture into equal cells, and what remains when the image is empty.
 */
#include "Graphics/SFML/TextureSheetSFML.hpp"

#include "../PictureTestSupport.hpp"

#include <gtest/gtest.h>

// These tests create textures: they run under Xvfb.
using picture_test::makeImage;

TEST(TextureSheetSFML, CutsTheTextureIntoItsGrid) {
    const TextureSheetSFML sheet(makeImage(100, 48), {3, 2});
    EXPECT_EQ(sheet.getNbSheet(), 6u);
    EXPECT_EQ(sheet.getTexture().getSize(), sf::Vector2u(100, 48));
    EXPECT_TRUE(sheet.getTexture().isSmooth());
    // Cell 4 of three columns is column 1 of row 1; the width 100 / 3 is cut to 33.
    EXPECT_EQ(sheet.getSheet(4), sf::IntRect(33, 24, 33, 24));
    EXPECT_FLOAT_EQ(sheet.getSizeOneSheet().x, 100.f / 3.f);
}

TEST(TextureSheetSFML, ARefusedImageLeavesAnEmptyTexture) {
    // A default-constructed sf::Image has no pixels.
    const TextureSheetSFML sheet(std::make_unique<sf::Image>(), {15, 1});
    EXPECT_EQ(sheet.getSheet(2), sf::IntRect(0, 0, 0, 0));
}
