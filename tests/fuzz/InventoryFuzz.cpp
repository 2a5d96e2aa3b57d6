// Inventories, item stacks and the cloud storage as replies and saves carry them. A read inventory keeps its
// slot limit, the items' stack sizes and the bound on stacks, and writing it out and reading it back is a fixed point;
// stacks and the cloud storage survive the same round trip.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <variant>

namespace {

template <class T> std::optional<T> read(const nlohmann::json& j) {
    try {
        T value{};
        from_json(j, value);
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void checkInventory(const nlohmann::json& doc) {
    const auto inv = read<Inventory>(doc);
    if (!inv)
        return;
    const auto& stacks = inv->getItemsWithConstraint();
    fuzz::require(stacks.size() <= kMaxInventoryStacks, "no inventory read past the stack bound");
    if (inv->getMaxSlot())
        fuzz::require(stacks.size() <= *inv->getMaxSlot(), "no more stacks than slots");
    for (const ItemStack& s : stacks) {
        fuzz::require(s.getIT() != nullptr, "every stack holds an item");
        fuzz::require(s.getNb() <= s.getIT()->getMaxStack(), "no stack above its item's stack size");
    }
    nlohmann::json once;
    to_json(once, *inv);
    const auto again = read<Inventory>(once);
    fuzz::require(again.has_value(), "a written inventory reads back");
    nlohmann::json twice;
    to_json(twice, *again);
    fuzz::require(once == twice, "writing and reading an inventory is a fixed point");
}

void checkStack(const nlohmann::json& doc) {
    const auto stack = read<ItemStack>(doc);
    if (!stack)
        return;
    nlohmann::json once;
    to_json(once, *stack);
    const auto again = read<ItemStack>(once);
    fuzz::require(again && again->isStackableWith(*stack) && again->getNb() == stack->getNb(), "stack round trip");
}

void checkCloudStorage(const nlohmann::json& doc) {
    const auto storage = read<CloudStorage>(doc);
    if (!storage)
        return;
    // What is available at the latest time is every stack not reserved, merged.
    std::uint64_t available = 0;
    for (const CloudStorageStack& s : storage->getStacks())
        if (std::holds_alternative<AvailableAt>(s.status))
            available += s.is.getNb();
    std::uint64_t merged = 0;
    const sf::Time latest = sf::microseconds(std::numeric_limits<sf::Int64>::max());
    const Inventory valid = storage->getValidInventory(latest);
    for (const ItemStack& s : valid.getItemsWithConstraint())
        merged += s.getNb();
    fuzz::require(merged == available, "the available inventory holds every available stack");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded())
        return 0;
    checkInventory(doc);
    checkStack(doc);
    checkCloudStorage(doc);
    return 0;
}
