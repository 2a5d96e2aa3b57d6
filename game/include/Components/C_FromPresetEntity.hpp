#pragma once

// Identity of an entity: its persistent id (set when built), the item it was built from and its kind.

#include "DataEntity/PresetEntityType.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <cstdint>
#include <memory>
#include <optional>

struct C_FromPresetEntity {
    std::optional<std::uint32_t> m_id;
    std::optional<ItemTypeMetaData> m_itmdBuiltFrom;
    std::shared_ptr<const PresetEntityType> m_presetEntityType;
};
