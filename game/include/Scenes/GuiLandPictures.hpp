#pragma once

// The land's pictures from the GUI manager's SFML textures.

#include "Scenes/LandPictures.hpp"

class GuiLandPictures : public LandPictures {
public:
    // The texture of the picture with its whole rectangle. Needs the GUI's SFML copies (GuiManager::loadTextures).
    void show(sf::Sprite& sprite, LandPicture picture) override;
};
