#pragma once

// What the cycle jump needs of every offline object. An object's phase is everything that decides what it
// does next; its accumulators are counts that only add up and that nothing reads but through a bound (only
// chests that are only given to, or only taken from, have any). Each object kind writes its phase into a
// PhaseHash field by field and compares it exactly with a copy of itself (samePhase); both live next to the
// kind's own code, with a check of the kind's size so that a new field cannot be forgotten silently.

#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace offlineComp {

class Inserter;

// A 64-bit hash fed one value at a time, with no allocation.
class PhaseHash {
public:
    void add(std::uint64_t value) {
        m_value ^= value + 0x9e3779b97f4a7c15ull + (m_value << 6) + (m_value >> 2);
        m_value *= 0xff51afd7ed558ccdull;
        m_value ^= m_value >> 32;
    }
    void add(const ItemTypeMetaData& itmd) { add(std::hash<ItemTypeMetaData>{}(itmd)); }
    void add(const std::optional<ItemTypeMetaData>& itmd) {
        add(itmd.has_value());
        if (itmd)
            add(*itmd);
    }
    void add(const ItemStack& stack) {
        add(stack.getITMD());
        add(stack.getNb());
    }
    void add(const std::optional<ItemStack>& stack) {
        add(stack.has_value());
        if (stack)
            add(*stack);
    }
    void add(const std::vector<ItemStack>& stacks) {
        add(stacks.size());
        for (const auto& stack : stacks)
            add(stack);
    }
    void add(const void* address) { add(reinterpret_cast<std::uintptr_t>(address)); }
    void add(const std::vector<Inserter*>& queue) {
        add(queue.size());
        for (const Inserter* inserter : queue)
            add(static_cast<const void*>(inserter));
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0x84222325cbf29ce4ull;
};

// Stacks equal in item and count, in order.
inline bool sameStacks(const std::vector<ItemStack>& a, const std::vector<ItemStack>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].getNb() != b[i].getNb() || !(a[i].getITMD() == b[i].getITMD()))
            return false;
    return true;
}

inline bool sameStack(const std::optional<ItemStack>& a, const std::optional<ItemStack>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->getNb() == b->getNb() && a->getITMD() == b->getITMD());
}

} // namespace offlineComp
