#pragma once

// One belt piece: its kind's record, the belt path it belongs to, its underground role and partner.

#include "DataEntity/GeometryInfo.hpp"

#include <ecs/entity.hpp>

#include <cstdint>
#include <memory>

struct C_Belt {
    std::shared_ptr<const BeltInfo> m_beltInfo;
    // Null while the belt is on no path (a preview, a belt being destroyed).
    ecs::entity m_beltPathAssigned = ecs::null;
    UndergroundType m_undergroundType = UndergroundType::NONE;
    // The paired entry or exit; a destroyed partner counts as none.
    ecs::entity m_connectedUnderground = ecs::null;
    // The animation cell the sprite shows and its sheet's cell count, as the step last set them: a belt's cell
    // depends on the time only, so the step reads the sprite only when the cell changes. A count of 0 (a sheet
    // just attached, see Systems::Sprite::updateSprites) makes the next step set the cell.
    std::uint32_t m_cellShown = 0;
    std::uint32_t m_nbCellShown = 0;
};
