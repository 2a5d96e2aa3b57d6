/*
 * Moves items into and out of an account's cloud storage and builds the reply that shows it. Both
 * changes settle due rows first, decide on the loaded rows, and write only once the whole request
 * is accepted; they return an error text, or nothing on success.
 */
#include "server/Game/StorageOps.hpp"

#include <algorithm>

namespace server::game {

std::optional<std::string> addAvailable(RequestContext& rc, const Account& acc,
                                        const std::vector<items::Counted>& merged) {
    const auto& items = rc.server.data.items;
    storage::settle(rc.tx, acc.id, rc.nowUs);
    auto rows = storage::loadRows(rc.tx, acc.id);
    uint64_t before = storage::slotUse(items, rows);
    for (const auto& c : merged) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const storage::Row& r) {
            return r.kind == storage::kAvailableAt && r.value == 0 && r.key == c.item.key;
        });
        if (it != rows.end())
            it->count += c.count;
        else
            rows.push_back({0, c.item.key, storage::kAvailableAt, 0, c.count});
    }
    uint64_t after = storage::slotUse(items, rows);
    // Storage already over its limit still accepts items that fit into open stacks: with a limit
    // of 8, going from 10 slots to 10 passes, but 10 to 11 is refused.
    if (after > storage::slotCount(rc.server, acc.extraSlots) && after > before)
        return "Not enough space in cloud storage";
    for (const auto& c : merged)
        storage::addToRow(rc.tx, acc.id, c.item.key, storage::kAvailableAt, 0, c.count);
    return std::nullopt;
}

std::optional<std::string> removeAvailable(RequestContext& rc, const Account& acc,
                                           const std::vector<items::Counted>& merged) {
    storage::settle(rc.tx, acc.id, rc.nowUs);
    auto rows = storage::loadRows(rc.tx, acc.id);
    // Every item is checked before the first is taken, so a refusal removes nothing. This relies
    // on merged holding each key once.
    for (const auto& c : merged)
        if (storage::availableNow(rows, c.item.key) < c.count)
            return "Item not available anymore";
    for (const auto& c : merged)
        storage::takeAvailable(rc.tx, acc.id, c.item.key, c.count);
    return std::nullopt;
}

Reply storageReply(RequestContext& rc, uint64_t account) {
    auto acc = findAccountById(rc.tx, account);
    auto rows = storage::loadRows(rc.tx, account);
    const uint32_t nbSlot = storage::slotCount(rc.server, acc ? acc->extraSlots : 0);
    // The lambda owns its rows and settles that copy without writing to the database. The item
    // list is held by reference and must outlive the reply.
    return Reply::later([&items = rc.server.data.items, rows = std::move(rows), nbSlot, now = rc.nowUs]() mutable {
        storage::settleInMemory(rows, now);
        nlohmann::json j = {{"server_time", timeJson(now)}, {"storage", storage::storageJson(items, rows, nbSlot)}};
        return j.dump();
    });
}

} // namespace server::game
