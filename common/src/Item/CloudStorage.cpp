/*
 * Holds item stacks that are either available from some server time on or reserved, and reads them
 * from JSON. Both queries rest on the same availability test, so callers must pass a time on the
 * same clock as the stored ones.
 */
#include "Item/CloudStorage.hpp"

#include "Item/JsonCount.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

bool isAvailable(const CloudStorageStack& stack, sf::Time serverTime) {
    // A reserved stack gives null here and so is unavailable at any time. The bound is inclusive:
    // a stack due at 10 s is available at 10 s.
    const auto* available = std::get_if<AvailableAt>(&stack.status);
    return available && serverTime >= available->time;
}

} // namespace

void CloudStorage::addStack(const CloudStorageStack& stack) {
    m_stacks.push_back(stack);
}

Inventory CloudStorage::getValidInventory(sf::Time serverTime) const {
    Inventory valid;
    for (const auto& stack : m_stacks)
        if (isAvailable(stack, serverTime))
            valid.addItem(stack.is);
    return valid;
}

bool CloudStorage::areAllStackValid(sf::Time serverTime) const {
    // True for a storage without stacks, as all_of is on an empty range.
    return std::all_of(m_stacks.begin(), m_stacks.end(),
                       [&](const CloudStorageStack& stack) { return isAvailable(stack, serverTime); });
}

void from_json(const nlohmann::json& j, CloudStorage& storage) {
    // Read before the stacks, whose permitted number depends on it.
    storage.m_nbSlot = readCountU32(j.at("nb_slot"), "nb_slot");
    const auto& stacks = j.at("stacks");
    // An object also has a size and can be iterated, so it would otherwise pass for a list of
    // stacks.
    if (!stacks.is_array())
        throw nlohmann::json::type_error::create(
            302, "\"stacks\" must be an array, not " + std::string(stacks.type_name()), &stacks);
    // Each stack costs a pass over the ones before it when the available ones are merged.
    if (stacks.size() > std::size_t{storage.m_nbSlot} + kStorageStacksOverSlots)
        throw nlohmann::json::out_of_range::create(406,
                                                   "\"stacks\" holds " + std::to_string(stacks.size()) +
                                                       " stacks for " + std::to_string(storage.m_nbSlot) + " slots",
                                                   &stacks);
    for (const auto& element : stacks) {
        // Reserved by 0 is the starting status and stays when neither key below is present, which
        // keeps such a stack out of getValidInventory.
        CloudStorageStack stack{storedStackFromJson(element.at("is")), ReservedBy{0}};
        const auto& status = element.at("status");
        // contains() is simply false on a non-object, so without this check a plain string would
        // silently leave the starting status.
        if (!status.is_object())
            throw nlohmann::json::type_error::create(
                302, "\"status\" must be an object, not " + std::string(status.type_name()), &status);
        // AvailableAt wins if both keys are present.
        if (status.contains("AvailableAt"))
            stack.status = AvailableAt{status.at("AvailableAt").get<sf::Time>()};
        else if (status.contains("ReservedBy"))
            stack.status = ReservedBy{readInteger<std::uint64_t>(status.at("ReservedBy"), "ReservedBy")};
        storage.m_stacks.push_back(std::move(stack));
    }
}
