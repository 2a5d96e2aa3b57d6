#pragma once

// A chest: gives from and takes into its inventory, within the slot limit it was saved with. Every
// hand-over makes the next iteration come one frame later.

#include "Item/Inventory.hpp"
#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>

namespace offlineComp {

class ItemContainer : public Processable {
public:
    ItemContainer(unsigned id, nlohmann::json& entity);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    void progress(unsigned) {}
    std::uint32_t nbFrameUntilNewState() const { return std::numeric_limits<std::uint32_t>::max(); }
    void saveToJson();

    Inventory m_inv;
    unsigned m_id;
    nlohmann::json* m_mutableJson;
};

} // namespace offlineComp
