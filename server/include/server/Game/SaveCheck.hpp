#pragma once

// The checks of a land save sent by a client, done outside any transaction: Base64, gzip (at most
// 64 MiB inflated), the JSON grammar, the members the server reads, and its placed warehouses.

#include "server/Game/Context.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace server::game {

struct CheckedSave {
    nlohmann::json tileMap;      // compared with the land's ground inside the transaction
    uint64_t warehouseSlots = 0; // storage slots that its warehouses give
};

// The checked save, or the text id of the refusal ("Invalid save", "Save too large").
std::variant<CheckedSave, std::string> checkSave(std::string_view base64);

// Storage slots that the warehouses of a save's "entities" give (one per plain warehouse, up to
// four for gold), from the text of that array; nothing when it does not parse.
std::optional<uint64_t> warehouseSlotsOfEntities(std::string_view entities);

// Counts the placed warehouses of every owned land again from its stored save, once per database.
void countPlacedWarehouses(ServerContext& s);

} // namespace server::game
