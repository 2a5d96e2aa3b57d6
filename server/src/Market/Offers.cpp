/*
 * Loads offers from the database, turns them into JSON, and changes or removes them together with
 * the seller's reserved storage row. Reads share kOfferSelect and readOffers. Count changes go
 * through setOfferCount, which writes both tables so that they agree.
 */
#include "server/Market/Offers.hpp"

#include "server/Game/Storage.hpp"
#include "server/Items/ItemCodec.hpp"

namespace server::market {

// The column order must match the indices in readOffers. The trailing space lets callers append
// WHERE or ORDER BY directly. As these are inner joins, an offer appears only while its land and
// seller exist.
const char* const kOfferSelect =
    "SELECT o.id, o.seller, o.seller_land, l.q, l.r, o.item_key, o.count, o.unit_price, o.created_us, "
    "o.updated_us, a.pseudo FROM offers o JOIN lands l ON l.id = o.seller_land JOIN accounts a ON a.id = o.seller ";

// Accepts non-negative integers whether stored as signed or unsigned; 3.0 and "3" are refused.
bool isU64(const nlohmann::json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
}

std::vector<Offer> readOffers(db::Statement& st) {
    std::vector<Offer> out;
    while (st.step()) {
        Offer o;
        o.id = static_cast<uint64_t>(st.getInt(0));
        o.seller = static_cast<uint64_t>(st.getInt(1));
        o.sellerLand = static_cast<uint64_t>(st.getInt(2));
        o.landQ = static_cast<int32_t>(st.getInt(3));
        o.landR = static_cast<int32_t>(st.getInt(4));
        o.itemKey = st.getText(5);
        o.count = static_cast<uint64_t>(st.getInt(6));
        o.unitPrice = static_cast<uint64_t>(st.getInt(7));
        o.createdUs = st.getInt(8);
        o.updatedUs = st.getInt(9);
        o.sellerPseudo = st.getText(10);
        out.push_back(std::move(o));
    }
    return out;
}

std::optional<Offer> findOffer(db::Transaction& tx, uint64_t id) {
    // SQLite integers are signed 64-bit, so no stored id can be larger than this.
    if (id > uint64_t(INT64_MAX))
        return std::nullopt;
    auto st = tx.prepare(std::string(kOfferSelect) + "WHERE o.id = ?");
    st->bind(1, id);
    auto list = readOffers(*st);
    if (list.empty())
        return std::nullopt;
    return list.front();
}

nlohmann::json offerJson(const Offer& o) {
    return {{"id", o.id},
            {"is_sold", items::stackJson(o.itemKey, o.count)},
            {"unit_price", o.unitPrice},
            {"seller_land", {o.landQ, o.landR}},
            {"seller_id", o.seller}};
}

nlohmann::json offerDetailJson(const Offer& o, int64_t nowUs) {
    nlohmann::json j = offerJson(o);
    j["seller_pseudo"] = o.sellerPseudo;
    j["server_time"] = timeJson(nowUs);
    j["last_update"] = timeJson(o.updatedUs);
    return j;
}

// Takes the new total, not a difference. Zero deletes both the reserved row and the offer, and
// nowUs is then unused.
void setOfferCount(db::Transaction& tx, const Offer& o, uint64_t count, int64_t nowUs) {
    if (count == 0) {
        auto del = tx.prepare("DELETE FROM storage_rows WHERE account_id = ? AND status_kind = ? AND status_value = ?");
        del->bind(1, o.seller).bind(2, game::storage::kReservedBy).bind(3, o.id);
        del->run();
        auto off = tx.prepare("DELETE FROM offers WHERE id = ?");
        off->bind(1, o.id);
        off->run();
        return;
    }
    auto row =
        tx.prepare("UPDATE storage_rows SET count = ? WHERE account_id = ? AND status_kind = ? AND status_value = ?");
    row->bind(1, count).bind(2, o.seller).bind(3, game::storage::kReservedBy).bind(4, o.id);
    row->run();
    auto off = tx.prepare("UPDATE offers SET count = ?, updated_us = ? WHERE id = ?");
    off->bind(1, count).bind(2, nowUs).bind(3, o.id);
    off->run();
}

// o.count must be current, because that many units are returned. The final 0 for the time has no
// effect, since a zero count deletes the offer.
void withdrawOffer(db::Transaction& tx, const Offer& o) {
    game::storage::addToRow(tx, o.seller, o.itemKey, game::storage::kAvailableAt, 0, o.count);
    setOfferCount(tx, o, 0, 0);
}

} // namespace server::market
