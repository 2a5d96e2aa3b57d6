#include "Scenes/GuiLandPictures.hpp"

#include "Graphics/GuiManager.hpp"

namespace {

TextureGUIEnum textureOf(LandPicture picture) {
    switch (picture) {
        case LandPicture::NoRecipe:
            return TextureGUIEnum::NO_RECIPE;
        case LandPicture::RedCross:
            return TextureGUIEnum::RED_CROSS;
        case LandPicture::AllItmd:
            return TextureGUIEnum::ALL_ITMD;
        case LandPicture::BronzeStar:
            return TextureGUIEnum::BRONZE_STAR;
        case LandPicture::SilverStar:
            return TextureGUIEnum::SILVER_STAR;
        case LandPicture::GoldStar:
            return TextureGUIEnum::GOLD_STAR;
        case LandPicture::Arrow:
            return TextureGUIEnum::ARROW;
    }
    return TextureGUIEnum::NO_RECIPE;
}

} // namespace

void GuiLandPictures::show(sf::Sprite& sprite, LandPicture picture) {
    sprite.setTexture(*GuiManager::get().getTextureSFML(textureOf(picture)), true);
}
