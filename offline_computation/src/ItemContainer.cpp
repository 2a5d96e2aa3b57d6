#include "ItemContainer.hpp"

#include "SaveRead.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Assert.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace offlineComp {

ItemContainer::ItemContainer(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {
    const Where where{"entity", id};
    const auto& container = requireObject(entity, "c_item_container", where);
    const auto& inv = requireKey(container, "inv", where);
    if (!inv.is_object() && !inv.is_array())
        failKey(where, "inv", std::string("is a ") + inv.type_name() + ", not an inventory");
    // The save holds the stacks as the chest kept them, each within its item's maximum stack.
    const auto* items = inv.is_object() && inv.contains("items") ? &inv.at("items") : &inv;
    if (items->is_array())
        for (const auto& stack : *items)
            storedStackFromJson(stack);
    m_inv = inv.get<Inventory>();
}

std::optional<ItemTypeMetaData> ItemContainer::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                                        unsigned& progress) {
    auto item = m_inv.giveItem(itmdAsked);
    if (item)
        progress = 1;
    return item;
}

bool ItemContainer::receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) {
    if (!m_inv.addOne(itmd))
        return false;
    progress = 1;
    return true;
}

void ItemContainer::saveToJson() {
    QM_ASSERT(m_mutableJson);
    m_mutableJson->at("c_item_container")["inv"] = m_inv;
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(ItemContainer) == 112, "a field is missing from the phase");

namespace {

bool countsAreAccumulators(ItemContainer::Flow flow) {
    return flow != ItemContainer::Flow::Both;
}

std::int64_t delta(const std::vector<ItemStack>& to, const std::vector<ItemStack>& from, std::size_t i) {
    return static_cast<std::int64_t>(to[i].getNb()) - static_cast<std::int64_t>(from[i].getNb());
}

std::int64_t totalOf(const std::vector<ItemStack>& stacks, const ItemTypeMetaData& itmd) {
    std::int64_t total = 0;
    for (const auto& stack : stacks)
        if (stack.getITMD() == itmd)
            total += stack.getNb();
    return total;
}

// How many items of itmd one call of the inventory takes, the most it opens in one call included: the room of its
// stacks, then at most kMaxInventoryStacks new stacks (no more than the free slots).
std::uint64_t withinOneCall(const std::vector<ItemStack>& stacks, const ItemTypeMetaData& itmd,
                            std::optional<std::uint32_t> maxSlot) {
    const std::uint64_t maxStack = itmd.getIT() ? itmd.getIT()->getMaxStack() : 0;
    std::uint64_t room = 0;
    for (const auto& stack : stacks)
        if (stack.getITMD() == itmd && stack.getNb() < maxStack)
            room += maxStack - stack.getNb();
    std::uint64_t newStacks = kMaxInventoryStacks;
    if (maxSlot)
        newStacks = std::min<std::uint64_t>(newStacks, *maxSlot > stacks.size() ? *maxSlot - stacks.size() : 0);
    return room + newStacks * maxStack;
}

// The first stack of each distinct item.
bool firstOfItsItem(const std::vector<ItemStack>& stacks, std::size_t i) {
    for (std::size_t j = 0; j < i; ++j)
        if (stacks[j].getITMD() == stacks[i].getITMD())
            return false;
    return true;
}

} // namespace

bool ItemContainer::isOpenSink() const {
    return m_flow == Flow::ReceivesOnly && !m_inv.getMaxSlot();
}

void ItemContainer::hashPhase(PhaseHash& hash) const {
    hashQueues(hash);
    hash.add(static_cast<std::uint64_t>(m_flow));
    hash.add(m_inv.getMaxSlot().has_value());
    hash.add(m_inv.getMaxSlot().value_or(0));
    if (isOpenSink())
        return;
    // The first and last few stacks only, so that a chest of many stacks costs no more: samePhase decides.
    const auto& stacks = m_inv.getItemsWithConstraint();
    hash.add(stacks.size());
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        if (i == 4 && stacks.size() > 8)
            i = stacks.size() - 4;
        hash.add(stacks[i].getITMD());
        if (!countsAreAccumulators(m_flow))
            hash.add(stacks[i].getNb());
    }
}

bool ItemContainer::samePhase(const ItemContainer& other) const {
    if (!sameQueues(other) || m_flow != other.m_flow || m_inv.getMaxSlot() != other.m_inv.getMaxSlot())
        return false;
    if (isOpenSink())
        return true;
    const auto& a = m_inv.getItemsWithConstraint();
    const auto& b = other.m_inv.getItemsWithConstraint();
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].getITMD() == b[i].getITMD()))
            return false;
        if (!countsAreAccumulators(m_flow) && a[i].getNb() != b[i].getNb())
            return false;
    }
    return true;
}

bool ItemContainer::sameDeltas(const ItemContainer& periodStart, const ItemContainer& previousStart) const {
    const auto& now = m_inv.getItemsWithConstraint();
    const auto& mid = periodStart.m_inv.getItemsWithConstraint();
    const auto& first = previousStart.m_inv.getItemsWithConstraint();
    if (isOpenSink()) {
        // Stacks are never taken out of a sink: every item of the earlier copies has a stack now.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!firstOfItsItem(now, i))
                continue;
            const auto& itmd = now[i].getITMD();
            if (totalOf(now, itmd) - totalOf(mid, itmd) != totalOf(mid, itmd) - totalOf(first, itmd))
                return false;
        }
        return true;
    }
    if (now.size() != mid.size() || mid.size() != first.size())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (delta(now, mid, i) != delta(mid, first, i))
            return false;
    return true;
}

std::uint64_t ItemContainer::periodsWithin(const ItemContainer& periodStart) const {
    constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();
    const auto& now = m_inv.getItemsWithConstraint();
    const auto& start = periodStart.m_inv.getItemsWithConstraint();
    if (isOpenSink()) {
        // Without a slot limit every arrival is taken; one item alone fills and opens stacks at once as one
        // by one, several would open theirs in the order they came.
        std::uint64_t arriving = 0;
        std::size_t kinds = 0;
        std::size_t arrivingAt = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!firstOfItsItem(now, i))
                continue;
            const std::int64_t d = totalOf(now, now[i].getITMD()) - totalOf(start, now[i].getITMD());
            if (d < 0)
                return 0;
            if (d > 0) {
                arriving = static_cast<std::uint64_t>(d);
                arrivingAt = i;
                ++kinds;
            }
        }
        if (kinds > 1)
            return 0;
        if (kinds == 0)
            return unbounded;
        return std::min(std::numeric_limits<std::uint32_t>::max() / arriving,
                        withinOneCall(now, now[arrivingAt].getITMD(), std::nullopt) / arriving);
    }
    if (now.size() != start.size())
        return 0;
    std::uint64_t periods = unbounded;
    if (m_flow == Flow::GivesOnly && !now.empty()) {
        // A chest of one item alone gives the same item from whichever stack, so its stacks may run out one
        // after the other as long as one item is left.
        bool oneItem = true;
        std::uint64_t total = 0;
        std::int64_t given = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            oneItem = oneItem && now[i].getITMD() == now[0].getITMD();
            total += now[i].getNb();
            given -= delta(now, start, i);
        }
        if (oneItem && given > 0)
            return (total - 1) / static_cast<std::uint64_t>(given);
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        const std::int64_t d = delta(now, start, i);
        if (m_flow == Flow::ReceivesOnly) {
            if (d < 0)
                return 0;
            // Every item of this kind this period went into stacks of it that had room: the same arrivals fit
            // while the stacks of that item keep room for them. Counted once, at the first stack of the item.
            bool first = true;
            for (std::size_t j = 0; j < i; ++j)
                first = first && !(now[j].getITMD() == now[i].getITMD());
            if (!first)
                continue;
            std::uint64_t arriving = 0;
            std::uint64_t room = 0;
            const std::uint32_t maxStack = now[i].getIT() ? now[i].getIT()->getMaxStack() : 0;
            for (std::size_t j = i; j < now.size(); ++j) {
                if (!(now[j].getITMD() == now[i].getITMD()))
                    continue;
                arriving += static_cast<std::uint64_t>(std::max<std::int64_t>(delta(now, start, j), 0));
                room += now[j].getNb() < maxStack ? maxStack - now[j].getNb() : 0;
            }
            if (arriving == 0)
                continue;
            // When this is the only item arriving, new stacks of it open the same way at once as one by one,
            // and nothing reads the stacks of a chest that gives nothing.
            bool alone = true;
            for (std::size_t j = 0; j < now.size(); ++j)
                alone = alone && (now[j].getITMD() == now[i].getITMD() || delta(now, start, j) == 0);
            if (alone) {
                const auto maxSlot = m_inv.getMaxSlot();
                if (!maxSlot) {
                    periods = std::min(periods, (std::uint64_t{std::numeric_limits<std::uint32_t>::max()}) / arriving);
                    continue;
                }
                room = withinOneCall(now, now[i].getITMD(), maxSlot);
            }
            // Each stack's arrivals are added in one call, whose count is 32 bits.
            periods = std::min({periods, room / arriving, std::numeric_limits<std::uint32_t>::max() / arriving});
        } else if (d == 0) {
            continue;
        } else if (m_flow == Flow::GivesOnly) {
            if (d > 0)
                return 0;
            // Takes come out of the last stack of their item; that stack must not run empty.
            for (std::size_t j = i + 1; j < now.size(); ++j)
                if (now[j].getITMD() == now[i].getITMD())
                    return 0;
            periods = std::min(periods, (std::uint64_t{now[i].getNb()} - 1) / static_cast<std::uint64_t>(-d));
        } else {
            return 0;
        }
    }
    return periods;
}

void ItemContainer::advancePeriods(const ItemContainer& periodStart, std::uint64_t periods) {
    if (periods == 0)
        return;
    const auto now = m_inv.getItemsWithConstraint();
    const auto& start = periodStart.m_inv.getItemsWithConstraint();
    if (isOpenSink()) {
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!firstOfItsItem(now, i))
                continue;
            const std::int64_t d = totalOf(now, now[i].getITMD()) - totalOf(start, now[i].getITMD());
            if (d == 0)
                continue;
            ItemStack moved(now[i].getITMD(), static_cast<std::uint32_t>(periods * static_cast<std::uint64_t>(d)));
            m_inv.addAllYouCanOf(moved);
            QM_ASSERT(moved.getNb() == 0);
        }
        return;
    }
    QM_ASSERT(now.size() == start.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        const std::int64_t d = delta(now, start, i);
        if (d == 0)
            continue;
        ItemStack moved(now[i].getITMD(),
                        static_cast<std::uint32_t>(periods * static_cast<std::uint64_t>(d < 0 ? -d : d)));
        if (d > 0) {
            m_inv.addAllYouCanOf(moved);
        } else {
            m_inv.removeAllYouCanOf(moved);
        }
        QM_ASSERT(moved.getNb() == 0);
    }
}

} // namespace offlineComp
