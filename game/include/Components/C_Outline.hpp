#pragma once

// The outline of an entity: a highlight flag and its segments in map pixels.

#include "Graphics/SFML/Line.hpp"

#include <vector>

struct C_Outline {
    bool m_highlighted = false;
    std::vector<Line> m_lines;
};
