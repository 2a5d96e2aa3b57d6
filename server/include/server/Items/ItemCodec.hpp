#pragma once

// The one check for items received from clients: shape, catalogue, canonical form and meaning.
// The land is simulated by the client, so what it sends cannot be proven to exist; these checks
// only bound it (canonical, meaningful items, 1..1,000,000 per stack, at most 1000 stacks).

#include "server/Data/ItemList.hpp"

#include "Item/MetaDataItem.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server::items {

enum class ItemError { BadRequest, UnknownItem, InvalidItem };

// An integer (never a float) within the unsigned 32-bit range.
bool isU32(const nlohmann::json& v);

// Text id of a refusal ("Bad request" for shape errors).
const char* errorText(ItemError e);

inline constexpr uint32_t kMaxStackCount = 1'000'000;
// At most kMaxInventoryStacks stacks per inventory, the bound the client reads inventories with.

// An item with metadata, keyed by its canonical compact dump.
struct Item {
    std::string key;
    std::string id;
    std::optional<std::string> quality; // "BRONZE", "SILVER", "GOLD"
};

struct Counted {
    Item item;
    uint64_t count = 0;
};

// Validates an item with metadata ({"item_enum", "meta_data"}).
std::variant<Item, ItemError> readItem(const data::ItemList& list, const nlohmann::json& j);
// Validates a stack ({"item_type_meta_data", "nb"}); "nb" from 1 to 1,000,000.
std::variant<Counted, ItemError> readStack(const data::ItemList& list, const nlohmann::json& j);
// Validates an inventory ({"items", "max_slot"}) and merges it by item, in first-seen order.
std::variant<std::vector<Counted>, ItemError> readInventory(const data::ItemList& list, const nlohmann::json& j);

// Writers in the shared forms.
nlohmann::json itemJson(const std::string& key);
nlohmann::json stackJson(const std::string& key, uint64_t count);
nlohmann::json inventoryJson(const std::vector<Counted>& merged);
// Canonical key of a plain item (no metadata).
std::string plainKey(const std::string& id);

// The quality of a checked item ("BRONZE", "SILVER", "GOLD").
std::optional<QualityEnum> qualityOf(const std::optional<std::string>& quality);

// Extra cloud storage slots one warehouse item allows, from the catalogue's warehouse record.
uint32_t warehouseSlots(const std::optional<std::string>& quality);

} // namespace server::items
