/*
 * Keeps an account's stored items as rows of item key, status and count, and turns them into slot
 * numbers and JSON stacks. An available row carries the time it becomes free, and 0 means it can
 * be taken now. Rows whose time has come are folded into the row with time 0, by settle in the
 * database or by settleInMemory on loaded rows. takeAvailable and availableNow look only at time
 * 0, so a caller settles before using them.
 */
#include "server/Game/Storage.hpp"

#include <algorithm>

namespace server::game::storage {

std::vector<Row> loadRows(db::Transaction& tx, uint64_t account) {
    auto st = tx.prepare("SELECT id, item_key, status_kind, status_value, count FROM storage_rows "
                         "WHERE account_id = ? ORDER BY id");
    st->bind(1, account);
    std::vector<Row> rows;
    while (st->step())
        rows.push_back({st->getInt(0), st->getText(1), static_cast<int>(st->getInt(2)), st->getInt(3),
                        static_cast<uint64_t>(st->getInt(4))});
    return rows;
}

void settleInMemory(std::vector<Row>& rows, int64_t nowUs) {
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        if (r.kind != kAvailableAt || r.value == 0 || r.value > nowUs)
            continue;
        // The row found can never be r itself, since r.value is above 0 here.
        auto now = std::find_if(rows.begin(), rows.end(),
                                [&](const Row& o) { return o.kind == kAvailableAt && o.value == 0 && o.key == r.key; });
        if (now == rows.end()) {
            r.value = 0;
        } else {
            now->count += r.count;
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            // The next row has moved into index i, so it must be visited too. At i = 0 the
            // unsigned value wraps and the loop's ++i brings it back to 0.
            --i;
        }
    }
}

void settle(db::Transaction& tx, uint64_t account, int64_t nowUs) {
    auto due = tx.prepare("SELECT id, item_key, count FROM storage_rows WHERE account_id = ? AND status_kind = 0 "
                          "AND status_value > 0 AND status_value <= ? ORDER BY id");
    due->bind(1, account).bind(2, nowUs);
    struct Due {
        int64_t id;
        std::string key;
        int64_t count;
    };
    std::vector<Due> list;
    while (due->step())
        list.push_back({due->getInt(0), due->getText(1), due->getInt(2)});
    // Rows are handled one by one because an earlier one can become the target of a later one.
    // With due rows of 5 and 3 and no free row, the first turns into the free row with 5, then the
    // second adds 3 to it and is deleted.
    for (const auto& d : list) {
        auto upd = tx.prepare("UPDATE storage_rows SET count = count + ? WHERE account_id = ? AND item_key = ? "
                              "AND status_kind = 0 AND status_value = 0");
        upd->bind(1, d.count).bind(2, account).bind(3, d.key);
        upd->run();
        // Tells whether the update above found a free row: if so the due row is already counted
        // there and must go, otherwise it becomes the free row itself.
        auto chk = tx.prepare("SELECT COUNT(*) FROM storage_rows WHERE account_id = ? AND item_key = ? "
                              "AND status_kind = 0 AND status_value = 0");
        chk->bind(1, account).bind(2, d.key);
        chk->step();
        bool merged = chk->getInt(0) > 0;
        auto fin = tx.prepare(merged ? "DELETE FROM storage_rows WHERE id = ?"
                                     : "UPDATE storage_rows SET status_value = 0 WHERE id = ?");
        fin->bind(1, d.id);
        fin->run();
    }
}

uint64_t slotUse(const data::ItemList& items, const std::vector<Row>& rows) {
    uint64_t use = 0;
    for (const auto& r : rows) {
        const std::string id = items::itemJson(r.key).at("item_enum").get<std::string>();
        const data::ItemRow* row = items.find(id);
        // An item missing from the list counts as unstackable, one slot for each piece.
        uint64_t maxStack = row ? row->maxStack : 1;
        // Rounds up: 250 pieces in stacks of 100 give (250 + 99) / 100 = 3 slots. Each row is
        // rounded alone, so rows of one item with different statuses do not share a slot.
        use += (r.count + maxStack - 1) / maxStack;
    }
    return use;
}

uint32_t slotCount(const ServerContext& s, uint32_t extraSlots) {
    // Added in 64 bits and then capped, so a large extraSlots cannot wrap round to a small number.
    uint64_t n = uint64_t(s.config.baseSlots) + extraSlots;
    return static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
}

void addToRow(db::Transaction& tx, uint64_t account, const std::string& key, int kind, int64_t value, uint64_t count) {
    auto st = tx.prepare("INSERT INTO storage_rows (account_id, item_key, status_kind, status_value, count) "
                         "VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, item_key, status_kind, status_value) "
                         "DO UPDATE SET count = storage_rows.count + excluded.count");
    st->bind(1, account).bind(2, key).bind(3, kind).bind(4, value).bind(5, static_cast<int64_t>(count));
    st->run();
}

void takeAvailable(db::Transaction& tx, uint64_t account, const std::string& key, uint64_t count) {
    // With fewer than count pieces the condition matches no row and nothing is taken or reported,
    // so the caller must compare with availableNow first.
    auto st = tx.prepare("UPDATE storage_rows SET count = count - ? WHERE account_id = ? AND item_key = ? "
                         "AND status_kind = 0 AND status_value = 0 AND count >= ?");
    st->bind(1, static_cast<int64_t>(count)).bind(2, account).bind(3, key).bind(4, static_cast<int64_t>(count));
    st->run();
    auto del = tx.prepare("DELETE FROM storage_rows WHERE account_id = ? AND item_key = ? AND count <= 0");
    del->bind(1, account).bind(2, key);
    del->run();
}

uint64_t availableNow(const std::vector<Row>& rows, const std::string& key) {
    for (const auto& r : rows)
        if (r.kind == kAvailableAt && r.value == 0 && r.key == key)
            return r.count;
    return 0;
}

nlohmann::json storageJson(const data::ItemList& items, const std::vector<Row>& rows, uint32_t nbSlot) {
    nlohmann::json stacks = nlohmann::json::array();
    const uint64_t maxStacks = uint64_t(nbSlot) + kStorageStacksOverSlots;
    for (const auto& r : rows) {
        if (stacks.size() >= maxStacks)
            break;
        nlohmann::json item = items::itemJson(r.key);
        const data::ItemRow* row = items.find(item.at("item_enum").get<std::string>());
        uint64_t maxStack = row ? row->maxStack : 1;
        nlohmann::json status = r.kind == kReservedBy ? nlohmann::json{{"ReservedBy", static_cast<uint64_t>(r.value)}}
                                                      : nlohmann::json{{"AvailableAt", timeJson(r.value)}};
        // Splits a row into full stacks and a rest: 250 with a maximum of 100 gives 100, 100 and
        // 50. The cap is tested here as well, since one row can yield many stacks.
        for (uint64_t left = r.count; left > 0 && stacks.size() < maxStacks;) {
            uint64_t n = std::min(left, maxStack);
            stacks.push_back({{"is", {{"item_type_meta_data", item}, {"nb", n}}}, {"status", status}});
            left -= n;
        }
    }
    return {{"nb_slot", nbSlot}, {"stacks", std::move(stacks)}};
}

} // namespace server::game::storage
