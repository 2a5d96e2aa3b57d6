#pragma once

// An ordered list of item stacks with an optional slot limit (none: unlimited).
// Adding tops up stacks of the same item front to back, then opens new stacks while slots remain, at most
// kMaxInventoryStacks (Utils/InputBounds.hpp) in one call, limit or not; what does not fit is not added. Removing takes
// from the last stack first.

#include "Item/ItemStack.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class Inventory {
public:
    using Predicate = std::function<bool(const ItemStack&)>;

    Inventory() = default;
    explicit Inventory(std::optional<std::uint32_t> maxSlot);
    // Sets the limit, then adds each stack in order; what exceeds the limit is dropped.
    Inventory(std::initializer_list<ItemStack> const& items, std::optional<std::uint32_t> maxSlot);

    std::optional<std::uint32_t> getMaxSlot() const { return m_maxSlot; }
    // A limit smaller than the number of stacks drops the last stacks.
    void setMaxSlot(std::optional<std::uint32_t> maxSlot);

    const std::vector<ItemStack>& getItemsWithConstraint() const { return m_items; }
    // One entry per distinct item, in order of first appearance, counts summed without the stack limit.
    std::vector<ItemStack> getItemsWithoutConstraint() const;

    bool hasItem(const ItemStack& is) const;
    bool hasItems(const Inventory& inv) const;
    bool canAddItems(const Inventory& inv) const;
    bool canRemoveItems(const Inventory& inv) const;
    bool isSameItmd() const;
    Inventory getMaxCanAdd(const Inventory& other) const;
    Inventory getFilteredKeep(const Predicate& predicate) const;
    // Each merged count times the factor in single precision, truncated; a factor of 0 or below gives nothing.
    Inventory getScaled(float scale) const;

    // Lowers is's count by what was added.
    void addAllYouCanOf(ItemStack& is);
    // As addAllYouCanOf with a stack of one item, without making the stack; true when it was added.
    bool addOne(const ItemTypeMetaData& itmd);
    void addItem(const ItemStack& isInput);
    void addItems(const Inventory& inventory);
    // Lowers is's count by what was removed; true when all of it was.
    bool removeAllYouCanOf(ItemStack& is);
    bool removeItem(const ItemStack& isInput);
    // What was removed stays removed when the result is false.
    bool removeItems(const Inventory& inv);
    // One item out of the last stack holding itmdAsked (or of the last stack when none is asked).
    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked);

private:
    friend void from_json(const nlohmann::json& j, Inventory& inv);

    std::vector<ItemStack> m_items;
    std::optional<std::uint32_t> m_maxSlot;
};

// {"items": [...]} plus "max_slot" only with a limit.
void to_json(nlohmann::json& j, const Inventory& inv);
// Adds to inv: an array of stacks, or {"items", "max_slot"?} where a null "max_slot" means no limit; the limit holds
// while adding. A document that would make inv hold more than kMaxInventoryStacks stacks raises the JSON library's
// out_of_range error naming "items".
void from_json(const nlohmann::json& j, Inventory& inv);
