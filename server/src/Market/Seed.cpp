/*
 * Puts a standing seller on the market: an account without a password that owns three lands and
 * keeps fixed lots of goods on offer. seedMarket creates it, or finds the one already there, and
 * restockMarket refills its lots later. Both run in a write transaction and share restock, which
 * raises an offer and the storage reserved for it by the same amount.
 */
#include "server/Market/Seed.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Game/Storage.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/Market/Offers.hpp"
#include "server/Market/Prices.hpp"
#include "server/World/Hex.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace server::market {
namespace {

// total / lot is the number of offers to keep open: 500 / 100 gives 5, 20 / 10 gives 2. A total
// that is no multiple of lot loses the remainder.
struct Stock {
    const char* id;
    uint64_t total;
    uint64_t lot;
};

constexpr Stock kStock[] = {
    {"IRON_PLATE", 500, 100}, {"COPPER_PLATE", 500, 100}, {"STEEL", 500, 100},           {"COAL", 500, 100},
    {"PLANK", 500, 100},      {"GEAR", 500, 100},         {"ELECTRONIC_CARD", 500, 100}, {"BELT", 20, 10},
    {"CHEST", 20, 10},        {"INSERTER", 20, 10},       {"MINERAL_DRILL", 20, 10},     {"VAN", 20, 10}};
constexpr uint32_t kMerchantSlots = 1000;
constexpr size_t kMerchantLands = 3;

std::optional<uint64_t> findMerchant(db::Transaction& tx) {
    // Only the account without a password: a player who took the address is no merchant.
    auto acc = game::findAccountByEmail(tx, kMerchantEmail);
    return acc && !acc->password ? std::optional<uint64_t>(acc->id) : std::nullopt;
}

// Tops every lot of the Merchant up to its size and opens the missing lots; returns items added.
uint64_t restock(ServerContext& s, db::Transaction& tx, uint64_t merchant, uint64_t landId, int64_t nowUs) {
    uint64_t added = 0;
    for (const auto& st : kStock) {
        const std::string key = items::plainKey(st.id);
        // Rounds up 20% above the base value: 12 gives ceil(14.4) = 15. It applies to new lots
        // only, and at() throws for an id without a base value.
        const uint64_t price =
            static_cast<uint64_t>(std::ceil(1.2L * static_cast<long double>(baseValues(s).at(st.id))));
        auto q = tx.prepare(std::string(kOfferSelect) + "WHERE o.seller = ? AND o.item_key = ? ORDER BY o.id");
        q->bind(1, merchant).bind(2, key);
        auto offers = readOffers(*q);
        // A lot of 100 with 30 left gets 70 more in both the reservation and the offer; a full lot
        // is left alone.
        for (const auto& o : offers)
            if (o.count < st.lot) {
                game::storage::addToRow(tx, merchant, key, game::storage::kReservedBy, static_cast<int64_t>(o.id),
                                        st.lot - o.count);
                setOfferCount(tx, o, st.lot, nowUs);
                added += st.lot - o.count;
            }
        // Opens only what is missing: 3 open offers out of 5 lead to 2 inserts.
        for (size_t n = offers.size(); n < st.total / st.lot; ++n) {
            auto ins = tx.prepare("INSERT INTO offers (seller, seller_land, item_key, count, unit_price, created_us, "
                                  "updated_us) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
            ins->bind(1, merchant)
                .bind(2, landId)
                .bind(3, key)
                .bind(4, st.lot)
                .bind(5, price)
                .bind(6, nowUs)
                .bind(7, nowUs);
            if (!ins->step())
                throw db::DbError("offer insert returned no id");
            const int64_t id = ins->getInt(0);
            ins->reset();
            // The reservation is tied to the offer by the id that RETURNING gave, so the offer row
            // has to come first.
            game::storage::addToRow(tx, merchant, key, game::storage::kReservedBy, id, st.lot);
            added += st.lot;
        }
    }
    return added;
}

} // namespace

// Can be called again: an existing merchant's id comes back before anything is changed. Gives
// nullopt when fewer than three suitable lands are free, and throws when another account holds the
// address or pseudo.
std::optional<uint64_t> seedMarket(ServerContext& s) {
    return db::withTransaction(s.db, db::Mode::Write, [&](db::Transaction& tx) -> std::optional<uint64_t> {
        if (auto id = findMerchant(tx))
            return id;
        auto taken = tx.prepare("SELECT 1 FROM accounts WHERE email = ? OR pseudo_key = ?");
        taken->bind(1, kMerchantEmail).bind(2, "merchant");
        if (taken->step())
            throw std::runtime_error(std::string("a player account already uses the Merchant's address ") +
                                     kMerchantEmail + " or pseudo; the market cannot be seeded");
        taken->reset();
        std::vector<std::pair<world::Coo, uint64_t>> free;
        auto st = tx.prepare("SELECT id, q, r FROM lands WHERE owner IS NULL AND biome <> 'Ocean'");
        while (st->step()) {
            world::Coo c{static_cast<int32_t>(st->getInt(1)), static_cast<int32_t>(st->getInt(2))};
            const auto d = world::hexDistance(c, {0, 0});
            if (d >= 3 && d <= 5)
                free.emplace_back(c, static_cast<uint64_t>(st->getInt(0)));
        }
        if (free.size() < kMerchantLands)
            return std::nullopt;
        // Nearest to (0, 0) first, with ties settled by coordinate, so the same free lands lead to
        // the same choice.
        std::sort(free.begin(), free.end(), [](const auto& a, const auto& b) {
            auto da = world::hexDistance(a.first, {0, 0}), db = world::hexDistance(b.first, {0, 0});
            return da != db ? da < db : a.first < b.first;
        });
        const int64_t now = s.clock.nowUs();
        // The values are unsigned, so the test keeps a larger baseSlots from wrapping; a baseSlots
        // of 100 would give 900 extra.
        const uint32_t extra = kMerchantSlots > s.config.baseSlots ? kMerchantSlots - s.config.baseSlots : 0;
        // No password is given, which is how findMerchant later recognises the account.
        auto ins = tx.prepare("INSERT INTO accounts (email, pseudo, pseudo_key, money, extra_slots, main_land) "
                              "VALUES (?, ?, ?, 0, ?, ?) RETURNING id");
        ins->bind(1, kMerchantEmail)
            .bind(2, kMerchantPseudo)
            .bind(3, "merchant")
            .bind(4, extra)
            .bind(5, free[0].second);
        if (!ins->step())
            throw db::DbError("account insert returned no id");
        const uint64_t id = static_cast<uint64_t>(ins->getInt(0));
        ins->reset();
        for (size_t i = 0; i < kMerchantLands; ++i) {
            auto own =
                tx.prepare("UPDATE lands SET owner = ?, name = NULL, acquired_us = ?, last_save_us = ? WHERE id = ?");
            // Each land gets a time one microsecond after the previous one, so acquired_us keeps
            // their order.
            own->bind(1, id).bind(2, now + static_cast<int64_t>(i)).bind(3, now).bind(4, free[i].second);
            own->run();
        }
        restock(s, tx, id, free[0].second, now);
        return id;
    });
}

uint64_t restockMarket(ServerContext& s) {
    return db::withTransaction(s.db, db::Mode::Write, [&](db::Transaction& tx) -> uint64_t {
        // Without a merchant this looks up id 0, which must belong to no account for the early
        // return to work.
        auto merchant = game::findAccountById(tx, findMerchant(tx).value_or(0));
        if (!merchant || !merchant->mainLand)
            return 0;
        return restock(s, tx, merchant->id, *merchant->mainLand, s.clock.nowUs());
    });
}

} // namespace server::market
