/*
 * Puts the GUI texture of a LandPicture on a sprite, through a table indexed by the enum's value.
 */
#include "Scenes/GuiLandPictures.hpp"

#include "Graphics/GuiManager.hpp"

#include <cstddef>
#include <iterator>

namespace {

// By LandPicture, in its order.
constexpr TextureGUIEnum textures[] = {
    TextureGUIEnum::NO_RECIPE,   TextureGUIEnum::RED_CROSS, TextureGUIEnum::ALL_ITMD, TextureGUIEnum::BRONZE_STAR,
    TextureGUIEnum::SILVER_STAR, TextureGUIEnum::GOLD_STAR, TextureGUIEnum::ARROW};
// Stops the build when a value is added before Arrow without a row above; swapped rows would pass.
static_assert(std::size(textures) == static_cast<std::size_t>(LandPicture::Arrow) + 1);

} // namespace

void GuiLandPictures::show(sf::Sprite& sprite, LandPicture picture) {
    // The true resets the texture rectangle, or the sprite would keep the previous picture's size.
    sprite.setTexture(*GuiManager::get().getTextureSFML(textures[static_cast<std::size_t>(picture)]), true);
}
