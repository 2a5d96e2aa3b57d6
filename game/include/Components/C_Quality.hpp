#pragma once

// The quality of an entity built from an item with a quality, shown by stars rising over its sprite.

#include "Item/MetaDataItem.hpp"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Time.hpp>

#include <vector>

struct C_Quality {
    struct Star {
        float startY = 0.f;
        float objY = 0.f;
        sf::Sprite sprite;
    };

    QualityEnum m_quality = QualityEnum::BRONZE;
    // Time left before the next star; 0 makes the first star on the first frame.
    sf::Time m_coolDownNewStar;
    std::vector<Star> m_stars;
};
