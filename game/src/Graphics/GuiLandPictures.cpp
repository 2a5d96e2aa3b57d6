/*
 * Turns a land picture into a GUI texture and puts it on a sprite. GuiManager::loadTextures has to
 * have run with its SFML copies, since show takes the texture from that map.
 */
#include "Graphics/GuiLandPictures.hpp"

#include "Graphics/GuiManager.hpp"
#include "Utils/Assert.hpp"

#include <SFML/Graphics/Texture.hpp>

namespace {

// Without a default case a compiler can warn when a new LandPicture has no line here. Arrow leaves
// the switch for the last return, which also serves a value outside the enum.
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
            break;
    }
    return TextureGUIEnum::ARROW;
}

} // namespace

void GuiLandPictures::show(sf::Sprite& sprite, LandPicture picture) {
    const std::shared_ptr<const sf::Texture> texture = GuiManager::get().getTextureSFML(textureOf(picture));
    QM_ASSERT(texture != nullptr);
    // The manager keeps its textures for the whole program.
    sprite.setTexture(*texture, true);
}
