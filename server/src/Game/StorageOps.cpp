#include "server/Game/StorageOps.hpp"

#include <algorithm>

namespace server::game {
namespace {

uint64_t warehouseUnits(const std::vector<items::Counted>& merged) {
    uint64_t slots = 0;
    for (const auto& c : merged)
        if (c.item.id == "WAREHOUSE")
            slots += c.count * items::warehouseSlots(c.item.quality);
    return slots;
}

void setCredit(RequestContext& rc, uint64_t account, uint64_t credit) {
    auto st = rc.tx.prepare("UPDATE accounts SET warehouse_credit = ? WHERE id = ?");
    st->bind(1, static_cast<int64_t>(std::min<uint64_t>(credit, UINT32_MAX))).bind(2, account);
    st->run();
}

} // namespace

std::optional<std::string> addAvailable(RequestContext& rc, const Account& acc,
                                        const std::vector<items::Counted>& merged, bool countWarehouses) {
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
    if (after > storage::slotCount(rc.server, acc.extraSlots) && after > before)
        return "Not enough space in cloud storage";
    for (const auto& c : merged)
        storage::addToRow(rc.tx, acc.id, c.item.key, storage::kAvailableAt, 0, c.count);
    if (countWarehouses) {
        uint64_t w = warehouseUnits(merged);
        if (w > 0)
            setCredit(rc, acc.id, acc.warehouseCredit > w ? acc.warehouseCredit - w : 0);
    }
    return std::nullopt;
}

std::optional<std::string> removeAvailable(RequestContext& rc, const Account& acc,
                                           const std::vector<items::Counted>& merged) {
    storage::settle(rc.tx, acc.id, rc.nowUs);
    auto rows = storage::loadRows(rc.tx, acc.id);
    for (const auto& c : merged)
        if (storage::availableNow(rows, c.item.key) < c.count)
            return "Item not available anymore";
    for (const auto& c : merged)
        storage::takeAvailable(rc.tx, acc.id, c.item.key, c.count);
    uint64_t w = warehouseUnits(merged);
    if (w > 0)
        setCredit(rc, acc.id, uint64_t(acc.warehouseCredit) + w);
    return std::nullopt;
}

nlohmann::json storageReply(RequestContext& rc, uint64_t account) {
    auto acc = findAccountById(rc.tx, account);
    auto rows = storage::loadRows(rc.tx, account);
    storage::settleInMemory(rows, rc.nowUs);
    return {{"server_time", timeJson(rc.nowUs)},
            {"storage", storage::storageJson(rc.server.data.items, rows,
                                             storage::slotCount(rc.server, acc ? acc->extraSlots : 0))}};
}

} // namespace server::game
