#pragma once

// One belt piece: its kind's record, the belt path it belongs to, its underground role and partner.

#include "DataEntity/GeometryInfo.hpp"

#include <ecs/entity.hpp>

#include <memory>

struct C_Belt {
    std::shared_ptr<const BeltInfo> m_beltInfo;
    // Null while the belt is on no path (a preview, a belt being destroyed).
    ecs::entity m_beltPathAssigned = ecs::null;
    UndergroundType m_undergroundType = UndergroundType::NONE;
    // The paired entry or exit; a destroyed partner counts as none.
    ecs::entity m_connectedUnderground = ecs::null;
};
