/*
 * Checks that a headless loader still cuts sheets, using the decoded image's size, while giving no
 * texture and no shader. The loader is shared by the whole process.
 */
#include "land/LandFixture.hpp"

#include "Core/TextureLoader/TextureLoader.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

namespace {

TEST(HeadlessTextures, SheetsAreCutFromTheDecodedImageWithoutATexture) {
    land_support::prepareProcess();
    TextureLoader& loader = TextureLoader::get();
    ASSERT_TRUE(loader.isHeadless());
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile("data/entities/belts_S_N.png"));
    const TextureSheetSFML& sheet = loader.requestTextureSheetSFML("data/entities/belts_S_N.png");
    EXPECT_EQ(sheet.getNbSheet(), 15u);
    // The 15 sheets lie side by side, so sheet 1 starts a fifteenth of the width in.
    EXPECT_EQ(sheet.getSheet(1).left, static_cast<int>(image.getSize().x / 15));
    EXPECT_EQ(sheet.getSheet(1).height, static_cast<int>(image.getSize().y));
    EXPECT_EQ(sheet.tryGetTexture(), nullptr);
    // A repeated request returns the same object, not a second copy.
    EXPECT_EQ(&loader.requestTextureSheetSFML("data/entities/belts_S_N.png"), &sheet);
    EXPECT_EQ(loader.requestShader(DyeEnum::RED), nullptr);
    EXPECT_THROW(loader.requestTextureSheetSFML("data/entities/missing.png"), std::runtime_error);
    EXPECT_EQ(loader.getTextureItemsSFML().getNbSheet(), 121u);
}

} // namespace
