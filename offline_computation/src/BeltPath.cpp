/*
 * Models a belt as a queue of items, front first, where each item stores a distance in frames: the
 * front its way to the end, the others their gap to the item ahead. Moving the whole line
 * therefore costs one subtraction on the front, and progress() touches further items only once the
 * front has stopped. m_sumGaps tracks the total of the distances and m_firstOpen the first item
 * behind the front that may still close up. Both must be kept in step by whatever adds, removes or
 * moves an item.
 */
#include "BeltPath.hpp"

#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace offlineComp {

BeltPath::BeltPath(unsigned id, nlohmann::json& record) : m_id(id), m_mutableJson(&record) {
    const Where where{"belt path of first belt", id};
    m_nbFrameFullTransition = readU32(record, "frame_full_transition", where);
    if (!record.contains("items"))
        return;
    for (const auto& item : requireArray(record, "items", where)) {
        const std::uint32_t gap = readU32(item, "frame_to_forward_item", where);
        m_items.push_back(ItemOnBelt{gap, readItmd(item, "itmd", where)});
        m_sumGaps += gap;
    }
}

std::optional<std::string> BeltPath::spacingFault() const {
    // These two rules are what the asserts and unsigned subtractions in progress() and
    // nbFrameUntilNewState() rely on. The front is exempt from the spacing, since it may stand at
    // 0.
    if (m_sumGaps > m_nbFrameFullTransition)
        return "its items' gaps add up to " + std::to_string(m_sumGaps) + ", beyond \"frame_full_transition\" " +
               std::to_string(m_nbFrameFullTransition);
    for (std::size_t i = 1; i < m_items.size(); ++i)
        if (m_items[i].frameToForwardItem < framePerNewItem)
            return "its item " + std::to_string(i) + " is " + std::to_string(m_items[i].frameToForwardItem) +
                   " frames behind the one ahead, less than " + std::to_string(framePerNewItem);
    return std::nullopt;
}

std::optional<ItemTypeMetaData> BeltPath::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked, unsigned&) {
    if (m_items.empty() || m_items.front().frameToForwardItem != 0 ||
        (itmdAsked && !(*itmdAsked == m_items.front().itmd)))
        return std::nullopt;
    std::optional<ItemTypeMetaData> item = std::move(m_items.front().itmd);
    // The item given stood at distance 0, so the next item's gap to it is already its own distance
    // to the end, and m_sumGaps does not change.
    m_items.pop_front();
    // Indices shift down by one with the front gone, but the value stays at least 1 because the
    // front has no spacing to close up.
    if (m_firstOpen > 1)
        --m_firstOpen;
    return item;
}

bool BeltPath::receiveItem(const ItemTypeMetaData& itmd, unsigned&) {
    if (m_items.empty()) {
        // With nobody ahead, the new item has the full length to travel.
        m_items.push_back(ItemOnBelt{m_nbFrameFullTransition, itmd});
        m_sumGaps = m_nbFrameFullTransition;
        m_firstOpen = 1;
        return true;
    }
    QM_ASSERT(m_nbFrameFullTransition >= m_sumGaps);
    const std::uint64_t free = freeLength();
    if (free < framePerNewItem)
        return false;
    // The free length becomes the gap to the last item, so the new item starts at the belt's
    // entry.
    m_items.push_back(ItemOnBelt{static_cast<std::uint32_t>(free), itmd});
    m_sumGaps += free;
    return true;
}

void BeltPath::progress(unsigned nbFrame) {
    if (m_items.empty() || nbFrame == 0)
        return;
    std::uint32_t n = nbFrame;
    auto& front = m_items.front();
    // While the front moves, the items behind move with it and their gaps stay the same. Only the
    // frames left after it stops can close gaps.
    if (front.frameToForwardItem != 0) {
        const std::uint32_t k = std::min(front.frameToForwardItem, n);
        front.frameToForwardItem -= k;
        m_sumGaps -= k;
        n -= k;
    }
    // Items behind the first open one are already closed up: moving them would move nothing.
    std::size_t i = std::max<std::size_t>(m_firstOpen, 1);
    // With a spacing of 10 and distances 3 and 15, 5 frames bring the front to 0 in 3 and use the
    // other 2 to shrink the gap to 13.
    while (n != 0 && i < m_items.size()) {
        auto& item = m_items[i];
        QM_ASSERT(item.frameToForwardItem >= framePerNewItem);
        const std::uint32_t k = std::min(item.frameToForwardItem - framePerNewItem, n);
        item.frameToForwardItem -= k;
        m_sumGaps -= k;
        n -= k;
        if (item.frameToForwardItem == framePerNewItem)
            ++i;
    }
    m_firstOpen = i;
}

std::uint32_t BeltPath::nbFrameUntilNewState() const {
    // Returned when time alone changes nothing: the belt is empty, or the front waits at the end
    // and the entry is either open already or cannot open.
    constexpr std::uint32_t never = std::numeric_limits<std::uint32_t>::max();
    if (m_items.empty())
        return never;
    QM_ASSERT(m_nbFrameFullTransition >= m_sumGaps);
    std::uint64_t result = never;
    if (m_items.front().frameToForwardItem > 0)
        result = m_items.front().frameToForwardItem;
    const std::uint64_t free = freeLength();
    if (free < framePerNewItem) {
        // What the items can still close up: the front's travel and every gap above the spacing.
        const std::uint64_t slack = m_sumGaps - std::uint64_t{framePerNewItem} * (m_items.size() - 1);
        // With a spacing of 10 and distances 5, 12 and 10, the sum is 27 and the slack 27 - 20 =
        // 7. If 6 frames are free, 4 more are needed, the slack covers them, and the entry opens
        // in 4 frames, before the front arrives in 5.
        const std::uint64_t untilOpen = framePerNewItem - free;
        if (slack >= untilOpen)
            result = std::min(result, untilOpen);
    }
    return static_cast<std::uint32_t>(result);
}

void BeltPath::saveToJson() {
    QM_ASSERT(this->m_mutableJson);
    if (m_items.empty()) {
        // The constructor reads a missing key as an empty belt.
        m_mutableJson->erase("items");
        return;
    }
    auto items = nlohmann::json::array();
    for (const auto& item : m_items)
        items.push_back({{"frame_to_forward_item", item.frameToForwardItem}, {"itmd", item.itmd}});
    (*m_mutableJson)["items"] = std::move(items);
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size. The
// running sum and the first open index follow from the items.
static_assert(sizeof(BeltPath) == 176 && sizeof(BeltPath::ItemOnBelt) == 64, "a field is missing from the phase");

void BeltPath::hashPhase(PhaseHash& hash) const {
    hashQueues(hash);
    hash.add(m_nbFrameFullTransition);
    hash.add(m_items.size());
    for (const auto& item : m_items) {
        hash.add(item.frameToForwardItem);
        hash.add(item.itmd);
    }
}

bool BeltPath::samePhase(const BeltPath& other) const {
    if (!sameQueues(other) || m_nbFrameFullTransition != other.m_nbFrameFullTransition ||
        m_items.size() != other.m_items.size())
        return false;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].frameToForwardItem != other.m_items[i].frameToForwardItem ||
            !(m_items[i].itmd == other.m_items[i].itmd))
            return false;
    return true;
}

} // namespace offlineComp
