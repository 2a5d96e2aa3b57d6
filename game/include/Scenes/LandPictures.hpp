#pragma once

// The GUI pictures the land shows on its sprites, asked of the scene rather than of the GUI manager so that
// the land runs without a window.

#include <SFML/Graphics/Sprite.hpp>

enum class LandPicture { NoRecipe, RedCross, AllItmd, BronzeStar, SilverStar, GoldStar, Arrow };

class LandPictures {
public:
    virtual ~LandPictures() = default;
    // Sets the sprite's texture and its whole rectangle to the picture.
    virtual void show(sf::Sprite& sprite, LandPicture picture) = 0;
};
