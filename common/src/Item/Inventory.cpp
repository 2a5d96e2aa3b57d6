/*
 * Keeps item stacks in a list with an optional limit on their number. Additions by count go
 * through addInto, which works on a bare vector, so canAddItems can try them on a copy and the
 * JSON reader can apply its own cap. hasItems, canAddItems and the filtered and scaled copies
 * first merge stackable stacks, while changes act on the stored ones. Adding and removing may be
 * partial: addAllYouCanOf and removeAllYouCanOf leave the unhandled count in their argument.
 */
#include "Item/Inventory.hpp"

#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace {

// No limit becomes the largest size_t, so callers compare sizes without a separate case for it.
std::size_t slotCap(const std::optional<std::uint32_t>& maxSlot) {
    return maxSlot ? *maxSlot : std::numeric_limits<std::size_t>::max();
}

// Tops up then opens new stacks while fewer than maxStacks; leaves in is.nb what did not fit.
void addInto(std::vector<ItemStack>& items, std::size_t maxStacks, ItemStack& is) {
    std::uint32_t n = is.getNb();
    if (n == 0 || !is.getIT())
        return;
    const std::uint32_t m = is.getIT()->getMaxStack();
    // A maximum stack of 0 holds nothing; without this the loop below would never end.
    if (m == 0)
        return;
    // Existing stacks are filled before a new slot is used. With a maximum of 50 and a stack of
    // 45, adding 70 puts 5 here, then opens stacks of 50 and 15.
    for (auto& stack : items) {
        if (n == 0)
            break;
        // Skipping stacks at or above m also keeps the unsigned subtraction below from wrapping.
        if (!stack.isStackableWith(is) || stack.getNb() >= m)
            continue;
        const std::uint32_t room = m - stack.getNb();
        const std::uint32_t k = std::min(room, n);
        stack.setNb(stack.getNb() + k);
        n -= k;
    }
    // At most kMaxInventoryStacks new stacks a call, limit or not: a count of billions of an item of small stacks
    // would otherwise ask for gigabytes.
    for (std::size_t opened = 0; n != 0 && items.size() < maxStacks && opened < kMaxInventoryStacks; ++opened) {
        const std::uint32_t k = std::min(n, m);
        items.emplace_back(is.getITMD(), k);
        n -= k;
    }
    is.setNb(n);
}

} // namespace

Inventory::Inventory(std::optional<std::uint32_t> maxSlot) : m_maxSlot(maxSlot) {}

Inventory::Inventory(std::initializer_list<ItemStack> const& items, std::optional<std::uint32_t> maxSlot)
    : m_maxSlot(maxSlot) {
    // The limit is already set here, so items beyond it are dropped as in a later addItem.
    for (const auto& is : items)
        addItem(is);
}

void Inventory::setMaxSlot(std::optional<std::uint32_t> maxSlot) {
    m_maxSlot = maxSlot;
    // Lowering the limit discards the stacks at the end of the list with their contents.
    if (m_maxSlot && m_items.size() > *m_maxSlot)
        m_items.resize(*m_maxSlot);
}

std::vector<ItemStack> Inventory::getItemsWithoutConstraint() const {
    std::vector<ItemStack> merged;
    for (const auto& stack : m_items) {
        // An entry may exceed the item's maximum stack: two stacks of 50 become one entry of 100.
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const ItemStack& entry) { return entry.isStackableWith(stack); });
        if (it == merged.end())
            merged.push_back(stack);
        else
            it->setNb(it->getNb() + stack.getNb());
    }
    return merged;
}

bool Inventory::hasItem(const ItemStack& is) const {
    // Summed in 64 bits, since several 32-bit counts together could wrap and hide a sufficient
    // amount.
    std::uint64_t total = 0;
    for (const auto& stack : m_items)
        if (stack.isStackableWith(is))
            total += stack.getNb();
    return total >= is.getNb();
}

bool Inventory::hasItems(const Inventory& inv) const {
    // Merged first, because two stacks of 30 tested one by one would both pass against a holding
    // of 40.
    for (const auto& entry : inv.getItemsWithoutConstraint())
        if (!hasItem(entry))
            return false;
    return true;
}

bool Inventory::canAddItems(const Inventory& inv) const {
    std::vector<ItemStack> copy = m_items;
    // Taken by value, as addInto writes the remainder into the entry. The copy keeps earlier
    // entries, so they compete for the same slots.
    for (auto entry : inv.getItemsWithoutConstraint()) {
        addInto(copy, slotCap(m_maxSlot), entry);
        if (entry.getNb() != 0)
            return false;
    }
    return true;
}

bool Inventory::canRemoveItems(const Inventory& inv) const {
    Inventory copy = *this;
    return copy.removeItems(inv);
}

bool Inventory::isSameItmd() const {
    // True for an empty inventory: all_of then never calls the lambda, so front() is not read.
    return std::all_of(m_items.begin(), m_items.end(),
                       [&](const ItemStack& stack) { return stack.isStackableWith(m_items.front()); });
}

Inventory Inventory::getMaxCanAdd(const Inventory& other) const {
    Inventory result(other.m_maxSlot);
    Inventory simulation = *this;
    for (const auto& stack : other.m_items) {
        ItemStack rest = stack;
        // The simulation keeps what earlier stacks took, so later ones see the room that is left.
        // If 12 of 30 fit, rest holds 18 and added is 12.
        simulation.addAllYouCanOf(rest);
        const std::uint32_t added = stack.getNb() - rest.getNb();
        if (added != 0)
            result.addItem(ItemStack(stack.getITMD(), added));
    }
    return result;
}

Inventory Inventory::getFilteredKeep(const Predicate& predicate) const {
    Inventory result(m_maxSlot);
    // The predicate sees merged entries with their total count; addItem splits them into stacks
    // again.
    for (const auto& entry : getItemsWithoutConstraint())
        if (predicate(entry))
            result.addItem(entry);
    return result;
}

Inventory Inventory::getScaled(float scale) const {
    Inventory result(m_maxSlot);
    for (const auto& entry : getItemsWithoutConstraint()) {
        const float scaled = static_cast<float>(entry.getNb()) * scale;
        // Written as a negation so that NaN is skipped along with results below 1. At scale 0.5 a
        // count of 3 gives 1.5, cut to 1, and a count of 1 disappears.
        if (!(scaled >= 1.0f))
            continue;
        // As a float the largest 32-bit count rounds up to 2^32, and converting that or more to
        // uint32_t is undefined, hence the clamp.
        const auto maxCount = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
        const std::uint32_t count =
            scaled >= maxCount ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(scaled);
        result.addItem(ItemStack(entry.getITMD(), count));
    }
    return result;
}

void Inventory::addAllYouCanOf(ItemStack& is) {
    addInto(m_items, slotCap(m_maxSlot), is);
}

bool Inventory::addOne(const ItemTypeMetaData& itmd) {
    if (!itmd.getIT())
        return false;
    const std::uint32_t m = itmd.getIT()->getMaxStack();
    if (m == 0)
        return false;
    for (auto& stack : m_items) {
        if (stack.getNb() < m && stack.getITMD() == itmd) {
            stack.setNb(stack.getNb() + 1);
            return true;
        }
    }
    if (m_items.size() >= slotCap(m_maxSlot))
        return false;
    m_items.emplace_back(itmd, 1);
    return true;
}

void Inventory::addItem(const ItemStack& isInput) {
    ItemStack copy = isInput;
    // What does not fit is lost with the copy; addAllYouCanOf reports it instead.
    addAllYouCanOf(copy);
}

void Inventory::addItems(const Inventory& inventory) {
    for (const auto& stack : inventory.m_items)
        addItem(stack);
}

bool Inventory::removeAllYouCanOf(ItemStack& is) {
    std::uint32_t n = is.getNb();
    // Walking from the end keeps the indexes still to visit valid when stack i is erased.
    for (auto i = m_items.size(); i-- > 0 && n != 0;) {
        if (!m_items[i].isStackableWith(is))
            continue;
        const std::uint32_t k = std::min(m_items[i].getNb(), n);
        m_items[i].setNb(m_items[i].getNb() - k);
        n -= k;
        if (m_items[i].getNb() == 0)
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    is.setNb(n);
    return n == 0;
}

bool Inventory::removeItem(const ItemStack& isInput) {
    ItemStack copy = isInput;
    return removeAllYouCanOf(copy);
}

bool Inventory::removeItems(const Inventory& inv) {
    bool all = true;
    // removeItem stands left of && so that it runs even after a failure: what is present gets
    // removed although the result is false.
    for (const auto& stack : inv.m_items)
        all = removeItem(stack) && all;
    return all;
}

std::optional<ItemTypeMetaData> Inventory::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked) {
    for (auto i = m_items.size(); i-- > 0;) {
        if (itmdAsked && !(m_items[i].getITMD() == *itmdAsked))
            continue;
        // Copied first, because the stack may be erased before the return.
        ItemTypeMetaData given = m_items[i].getITMD();
        m_items[i].setNb(m_items[i].getNb() - 1);
        if (m_items[i].getNb() == 0)
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        return given;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& j, const Inventory& inv) {
    j = nlohmann::json{{"items", inv.getItemsWithConstraint()}};
    if (inv.getMaxSlot())
        j["max_slot"] = *inv.getMaxSlot();
}

void from_json(const nlohmann::json& j, Inventory& inv) {
    // Accepts a bare array of stacks, or an object with "items" and an optional "max_slot".
    // Another kind of value leaves inv unchanged.
    const nlohmann::json* items = &j;
    if (j.is_object()) {
        items = &j.at("items");
        if (!items->is_array())
            throw nlohmann::json::type_error::create(
                302, "\"items\" must be an array, not " + std::string(items->type_name()), items);
        // The limit applies while adding, so a stack past it is refused as by a full inventory.
        if (j.contains("max_slot") && !j.at("max_slot").is_null())
            inv.setMaxSlot(readCountU32(j.at("max_slot"), "max_slot"));
    } else if (!j.is_array()) {
        return;
    }
    // One huge count of an item of small stacks would open millions of stacks: such a document is refused.
    const std::size_t slots = slotCap(inv.m_maxSlot);
    for (const auto& node : *items) {
        ItemStack stack = node.get<ItemStack>();
        // Under a slot limit of at most kMaxInventoryStacks the surplus is dropped silently; the
        // throw below covers a larger or absent limit.
        addInto(inv.m_items, std::min(slots, kMaxInventoryStacks), stack);
        if (stack.getNb() != 0 && slots > kMaxInventoryStacks && inv.m_items.size() >= kMaxInventoryStacks)
            throw nlohmann::json::out_of_range::create(
                406, "\"items\" would hold more than " + std::to_string(kMaxInventoryStacks) + " stacks", items);
    }
}
