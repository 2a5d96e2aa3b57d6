#pragma once

// The land's GUI pictures taken from the GUI manager's SFML copies (loadTextures with copies, so a display).

#include "Scenes/LandPictures.hpp"

class GuiLandPictures : public LandPictures {
public:
    void show(sf::Sprite& sprite, LandPicture picture) override;
};
