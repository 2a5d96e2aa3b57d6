#pragma once

// A balancer holds at most one item for a fixed time, shown by a ring.

#include "DataEntity/MachineInfo.hpp"
#include "Graphics/SFML/CircleProgressBar.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <cstdint>
#include <memory>
#include <optional>

struct C_Balancer {
    std::shared_ptr<const BalancerInfo> m_balancerInfo;
    std::optional<ItemTypeMetaData> m_itmdInside;
    std::uint32_t m_nbFrameLeftNewItem = 0;
    std::uint32_t m_CDFrameNewItem = 0;
    CircleProgressBar m_circleProgressBar;
};
