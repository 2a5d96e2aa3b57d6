#pragma once

// The player's cloud storage as the server sends it. The client never edits nor writes it.

#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <variant>
#include <vector>

struct AvailableAt {
    sf::Time time;
};

struct ReservedBy {
    std::uint64_t offerId = 0;
};

using StackStatus = std::variant<ReservedBy, AvailableAt>;

struct CloudStorageStack {
    ItemStack is;
    StackStatus status;
};

class CloudStorage {
public:
    CloudStorage() = default;

    const std::vector<CloudStorageStack>& getStacks() const { return m_stacks; }
    std::uint32_t getNbSlotMax() const { return m_nbSlot; }

    // Appended as it is: no merging, no slot limit.
    void addStack(const CloudStorageStack& stack);

    // The stacks available at serverTime, merged into an inventory without limit.
    Inventory getValidInventory(sf::Time serverTime) const;
    bool areAllStackValid(sf::Time serverTime) const;

    friend void from_json(const nlohmann::json& j, CloudStorage& storage);

private:
    std::vector<CloudStorageStack> m_stacks;
    std::uint32_t m_nbSlot = 0;
};

// {"nb_slot", "stacks": [{"is", "status": {"AvailableAt": time} or {"ReservedBy": id}}]}. The server splits its rows
// into stacks: a stack above its item's maximum stack, or more than nb_slot + kStorageStacksOverSlots stacks
// (Utils/InputBounds.hpp), raise the JSON library's out-of-range error.
void from_json(const nlohmann::json& j, CloudStorage& storage);
