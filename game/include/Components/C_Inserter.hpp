#pragma once

// An inserter: carries one item at a time from its source building to its target building.

#include "DataEntity/MachineInfo.hpp"
#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>

#include <cstdint>
#include <memory>
#include <optional>

struct C_Inserter {
    std::shared_ptr<const InserterInfo> m_info;
    // Empty: any item.
    std::optional<ItemTypeMetaData> m_itmdAccepted;
    ecs::entity m_enttInput = ecs::null;
    ecs::entity m_enttOutput = ecs::null;
    sf::Vector2i m_tileFrom;
    sf::Vector2i m_tileTo;
    sf::Vector2f m_posStartItem;
    sf::Vector2f m_posEndItem;
    std::optional<ItemTypeMetaData> m_itmdTransmitting;
    bool m_stuck = false;
    std::uint32_t m_nbFrameLeft = 0;
    std::uint32_t m_CDFrame = 0;
    Arrow m_arrowDetailedVisu;
    CircleProgressBar m_CDDetailedVisu;
    sf::Sprite m_spriteItemDetailedVisu;
    bool m_drawStar = false;
    sf::Sprite m_spriteStarDetailedVisu;
    sf::Sprite m_spriteItem;
    sf::Sprite m_spriteStuck;
};
