#pragma once

// An inserter: carries one item at a time from its source building to its target building.

#include "DataEntity/MachineInfo.hpp"
#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Graphics/SFML/PlacedSprite.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>

#include <cstdint>
#include <memory>
#include <optional>

// What the step reads of every inserter comes first: the carried item with its engaged flag, then the countdown,
// the two ends and the item's path; then what it moves while an item is carried.
struct alignas(64) C_Inserter {
    std::optional<ItemTypeMetaData> m_itmdTransmitting;
    std::uint32_t m_nbFrameLeft = 0;
    std::uint32_t m_CDFrame = 0;
    bool m_stuck = false;
    ecs::entity m_enttInput = ecs::null;
    ecs::entity m_enttOutput = ecs::null;
    sf::Vector2f m_posStartItem;
    sf::Vector2f m_posEndItem;
    PlacedSprite m_spriteItem;
    PlacedSprite m_spriteStuck;
    CircleProgressBar m_CDDetailedVisu;
    // Empty: any item.
    std::optional<ItemTypeMetaData> m_itmdAccepted;
    std::shared_ptr<const InserterInfo> m_info;
    sf::Vector2i m_tileFrom;
    sf::Vector2i m_tileTo;
    Arrow m_arrowDetailedVisu;
    sf::Sprite m_spriteItemDetailedVisu;
    bool m_drawStar = false;
    sf::Sprite m_spriteStarDetailedVisu;
};
