#pragma once

// Marks an inert build-mode preview, with the rectangles drawn under it.

#include <SFML/Graphics/RectangleShape.hpp>

#include <vector>

struct C_Preview {
    std::vector<sf::RectangleShape> m_backgrounds;
};
