#pragma once

// A belt path: its belts in travel order and the items on it, front (nearest the end) first.

#include "Item/ItemTypeMetaData.hpp"
#include "Utils/PosPath.hpp"

#include <SFML/System/Vector2.hpp>

#include <ecs/entity.hpp>

#include <cstdint>
#include <vector>

struct C_BeltPath {
    struct BeltInBP {
        ecs::entity entity = ecs::null;
        // Points an item follows across this belt, in map pixels.
        PosPath absolutePosPath;
    };

    // An item's sprite on a belt is its position only: the picture, the same for every item of a kind, is made
    // when drawn (Systems::Utils::showItem at 48 px), so that an item is small and the step moves it with one write.
    class ItemSprite {
    public:
        sf::Vector2f getPosition() const { return m_position; }
        void setPosition(sf::Vector2f position) { m_position = position; }
        void setPosition(float x, float y) { m_position = {x, y}; }

    private:
        sf::Vector2f m_position;
    };

    // What the step reads and writes at every frame comes first: the counters, the point the item heads for and
    // the position it moves, so that a moving item touches one cache line.
    struct ItemOnBelt {
        static constexpr std::uint32_t noTarget = 0xFFFFFFFF;

        std::uint32_t indexBeltOn = 0;
        std::uint32_t indexObj = 0;
        // Frames to the item ahead, or to the end for the front item.
        std::uint32_t frameToForwardItem = 0;
        bool underground = false;
        // Point targetObj of belt targetBelt and that belt's number of points, as the walk last read them, so that
        // a step reads a belt's points only when the item reaches one. Used while targetBelt and targetObj equal
        // indexBeltOn and indexObj; placing the items again, as every change of the path's belts does, resets it.
        sf::Vector2f target;
        std::uint32_t targetBelt = noTarget;
        std::uint32_t targetObj = noTarget;
        std::uint32_t nbPointsOnBelt = 0;
        ItemSprite sprite;
        ItemTypeMetaData itmd;
    };

    std::vector<BeltInBP> m_path;
    std::vector<ItemOnBelt> m_items;
    std::uint32_t m_totalFrameTravel = 0;
    float m_totalPxlTravel = 0.f;
    std::uint32_t m_frameToFirst = 0;
    // Every item before this index is at its minimum gap, so the step's scan starts here: a path whose items
    // all wait costs the same whatever their number. Kept by every operation that changes the items.
    std::uint32_t m_firstMovable = 0;
};
