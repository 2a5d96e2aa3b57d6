#pragma once

// A chest: gives from and takes into its inventory, within the slot limit it was saved with. Every
// hand-over makes the next iteration come one frame later.

#include "Item/Inventory.hpp"
#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>

namespace offlineComp {

class ItemContainer final : public Processable {
public:
    ItemContainer(unsigned id, nlohmann::json& entity);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const { return m_inv.getItemsWithConstraint().empty(); }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    void progress(unsigned) {}
    std::uint32_t nbFrameUntilNewState() const { return std::numeric_limits<std::uint32_t>::max(); }
    void saveToJson();

    // Who hands items over with this chest, set when the inserters are connected. A chest that inserters only
    // deliver into, or only take from, keeps its counts as accumulators; any other keeps them in its phase.
    enum class Flow : std::uint8_t { Both, ReceivesOnly, GivesOnly };

    // The stacks' items and the slot limit; the counts too unless they are accumulators.
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const ItemContainer& other) const;
    // The counts moved by as much from previousStart to periodStart as from periodStart to now.
    bool sameDeltas(const ItemContainer& periodStart, const ItemContainer& previousStart) const;
    // How many more periods of the delta from periodStart to now the chest takes on while behaving as in that
    // period: a stack only given to keeps room for what arrives, one only taken from keeps at least one item.
    std::uint64_t periodsWithin(const ItemContainer& periodStart) const;
    // Moves the counts by that many periods of the delta from periodStart to now.
    void advancePeriods(const ItemContainer& periodStart, std::uint64_t periods);

    // Only given to, with no slot limit: it takes everything, so nothing of its stacks is phase.
    bool isOpenSink() const;

    Inventory m_inv;
    unsigned m_id;
    nlohmann::json* m_mutableJson;
    Flow m_flow = Flow::Both;
};

} // namespace offlineComp
