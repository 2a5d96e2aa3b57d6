#pragma once

// A natural resource (tree, rock, deposit): its picture variant, whether a building stands over it, and its
// position in map pixels when it has no tile.

#include <SFML/System/Vector2.hpp>

#include <cstdint>

struct C_Resource {
    std::uint32_t m_numTexture = 0;
    bool m_behindTiledEntity = false;
    sf::Vector2f m_pos;
};
