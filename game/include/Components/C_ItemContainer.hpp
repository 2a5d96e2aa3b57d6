#pragma once

// A chest or warehouse: an inventory limited to its kind's slot count at its quality.

#include "DataEntity/MachineInfo.hpp"
#include "Item/Inventory.hpp"

#include <memory>

namespace gui {
class Group;
}

struct C_ItemContainer {
    std::shared_ptr<const ItemContainerInfo> m_info;
    Inventory m_inv;
    std::shared_ptr<gui::Group> m_widgetInfoWindow;
};
