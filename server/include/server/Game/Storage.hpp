#pragma once

// The cloud storage model: rows of (item, status, count). A status is "available from t"
// (t = 0: available now) or "reserved by an offer". Rows whose time has come are settled into the
// item's available-now row at the start of every request on the storage.

#include "server/Game/Context.hpp"
#include "server/Items/ItemCodec.hpp"
#include "Utils/InputBounds.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace server::game::storage {

enum StatusKind : int { kAvailableAt = 0, kReservedBy = 1 };

struct Row {
    int64_t id = 0;
    std::string key;
    int kind = kAvailableAt;
    int64_t value = 0; // availability time, or offer id
    uint64_t count = 0;
};

std::vector<Row> loadRows(db::Transaction& tx, uint64_t account);
// Settles in memory, keeping creation order.
void settleInMemory(std::vector<Row>& rows, int64_t nowUs);
// Settles in the database.
void settle(db::Transaction& tx, uint64_t account, int64_t nowUs);

uint64_t slotUse(const data::ItemList& items, const std::vector<Row>& rows);
uint32_t slotCount(const ServerContext& s, uint32_t extraSlots);

// Adds to the row of that item and status (creating it at the end of the order).
void addToRow(db::Transaction& tx, uint64_t account, const std::string& key, int kind, int64_t value, uint64_t count);
// Takes from the available-now row; the caller checked it holds enough.
void takeAvailable(db::Transaction& tx, uint64_t account, const std::string& key, uint64_t count);

// Count of the available-now row of an item.
uint64_t availableNow(const std::vector<Row>& rows, const std::string& key);

// {"nb_slot", "stacks": [{"is", "status"}]}: each row in order, in full stacks then the rest, at
// most nbSlot + kStorageStacksOverSlots stacks (Utils/InputBounds.hpp), the most the client reads.
nlohmann::json storageJson(const data::ItemList& items, const std::vector<Row>& rows, uint32_t nbSlot);

} // namespace server::game::storage
