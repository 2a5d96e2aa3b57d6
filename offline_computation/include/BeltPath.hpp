#pragma once

// A chain of belts: items enter at the first belt and leave at the last, one frame of travel per frame,
// at least framePerNewItem frames apart. The front item waits at the end until taken; the items behind it
// close up and stop in turn. The sum of the gaps and the item count are kept as running values.

#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace offlineComp {

class BeltPath final : public Processable {
public:
    static constexpr std::uint32_t framePerNewItem = 25;

    struct ItemOnBelt {
        // Front item: frames to the end of the path; any other: frames to the item ahead.
        std::uint32_t frameToForwardItem;
        ItemTypeMetaData itmd;
    };

    // record is the path's element of "belt_paths"; its "frame_full_transition" is checked by the caller.
    BeltPath(unsigned id, nlohmann::json& record);

    // Why the loaded items break the path's spacing rules; empty when they keep them.
    std::optional<std::string> spacingFault() const;

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const { return m_items.empty() || m_items.front().frameToForwardItem != 0; }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    void progress(unsigned nbFrame);
    // The front item's travel, or the frames until the entrance reopens for a waiting inserter, whichever
    // comes first; 4294967295 when neither can happen on its own.
    std::uint32_t nbFrameUntilNewState() const;
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const BeltPath& other) const;

    std::uint64_t freeLength() const { return m_nbFrameFullTransition - m_sumGaps; }

    std::uint32_t m_nbFrameFullTransition = 10;
    std::deque<ItemOnBelt> m_items;
    unsigned m_id;
    nlohmann::json* m_mutableJson;

private:
    // Sum of every frameToForwardItem.
    std::uint64_t m_sumGaps = 0;
    // Items before this index (the front excepted) are closed up to framePerNewItem.
    std::size_t m_firstOpen = 1;
};

} // namespace offlineComp
