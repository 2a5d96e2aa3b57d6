/*
 * Handles the players' side of the market: browsing offers and prices, asking for items, and
 * putting up, changing or withdrawing offers. The units of an offer are recorded twice, as its
 * count and as a reserved row in the seller's storage, and the two must stay equal. putOnMarket
 * and changeOffer therefore settle and load the storage rows, try the move on a copy with
 * moveInMemory, test it with fitsAfter, and only then write both sides. addMarketRoutes registers
 * these handlers and pulls in the purchase, starter and automatic buyer routes.
 */
#include "server/Market/MarketRoutes.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Game/Storage.hpp"
#include "server/Game/WorldStore.hpp"
#include "Utils/InputBounds.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/Market/Offers.hpp"

#include <algorithm>

namespace server::market {
namespace {

using nlohmann::json;
using server::Reply;
using server::RequestContext;

// Enforced by deletion in setPublicDemand: asking for a 21st item drops the oldest request instead
// of being refused.
constexpr size_t kMaxDemandsPerAccount = 20;
// Seven days, or 604,800,000,000 microseconds. The LL suffix keeps the product in 64 bits, as it
// would not fit in 32.
constexpr int64_t kDemandWindowUs = 7LL * 24 * 3600 * 1'000'000;
// Number of latest player trades returned as the price history of an item.
constexpr size_t kHistoryLength = 30;

// Only the presence of the Unsalable member counts; its value is not looked at.
bool isUnsalable(const std::string& key) {
    const json item = items::itemJson(key);
    for (const auto& el : item.at("meta_data"))
        if (el.contains("Unsalable"))
            return true;
    return false;
}

// An item refusal, or the item.
std::variant<items::Item, Reply> readItemOrRefusal(RequestContext& rc, const json& j) {
    auto item = items::readItem(rc.server.data.items, j);
    // Malformed input gets the generic bad request, while other item errors are answered with
    // their own text.
    if (auto* e = std::get_if<items::ItemError>(&item))
        return *e == items::ItemError::BadRequest ? game::badRequest() : Reply::error(items::errorText(*e));
    return std::get<items::Item>(std::move(item));
}

json offersJson(const std::vector<Offer>& list) {
    json out = json::array();
    for (const auto& o : list)
        out.push_back(offerJson(o));
    return out;
}

// Meant for queries that yield exactly one row, such as COUNT(*), because the result of step is
// not looked at. Only a text key can be bound; callers that filter by account append the numeric
// id to the SQL instead.
uint64_t countOf(db::Transaction& tx, const std::string& sql, const std::optional<std::string>& key) {
    auto st = tx.prepare(sql);
    if (key)
        st->bind(1, *key);
    st->step();
    return static_cast<uint64_t>(st->getInt(0));
}

// Returns the row limit and the offset, in that order. The limit is cut down to kMaxOffersPerPage
// without an error, and an offset past the end simply gives an empty page. A result also proves
// that body is an object.
std::optional<std::pair<uint32_t, uint32_t>> readPage(const json& body) {
    if (!body.is_object() || !body.contains("nb_requested") || !body.contains("start_index") ||
        !game::isU32(body["nb_requested"]) || !game::isU32(body["start_index"]))
        return std::nullopt;
    return std::pair{std::min(body["nb_requested"].get<uint32_t>(), static_cast<uint32_t>(kMaxOffersPerPage)),
                     body["start_index"].get<uint32_t>()};
}

Reply getMoney(RequestContext& rc, const json&) {
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    return Reply::json({{"money", acc->money}});
}

Reply getAllOffers(RequestContext& rc, const json& body) {
    auto page = readPage(body);
    if (!page)
        return game::badRequest();
    // Counts all offers, not just this page, so the client can tell how many pages there are.
    uint64_t total = countOf(rc.tx, "SELECT COUNT(*) FROM offers", std::nullopt);
    // Highest id first. An offer added between two requests shifts the later pages by one.
    auto st = rc.tx.prepare(std::string(kOfferSelect) + "ORDER BY o.id DESC LIMIT ? OFFSET ?");
    st->bind(1, page->first).bind(2, page->second);
    return Reply::json(
        {{"nb_total", total}, {"server_time", timeJson(rc.nowUs)}, {"offers", offersJson(readOffers(*st))}});
}

// Has no paging; putOnMarket keeps the list short by refusing new offers from kMaxOpenOffers on.
Reply getOwnedWaitingOffers(RequestContext& rc, const json&) {
    auto st = rc.tx.prepare(std::string(kOfferSelect) + "WHERE o.seller = ? ORDER BY o.id DESC");
    st->bind(1, rc.accountId);
    return Reply::json({{"offers", offersJson(readOffers(*st))}});
}

Reply getOffer(RequestContext& rc, const json& body) {
    // The body is the bare offer id, not an object.
    if (!isU64(body))
        return game::badRequest();
    auto o = findOffer(rc.tx, body.get<uint64_t>());
    if (!o)
        return Reply::error("Offer not found");
    return Reply::json(offerDetailJson(*o, rc.nowUs));
}

Reply getLowestPrice(RequestContext& rc, const json& body) {
    auto item = readItemOrRefusal(rc, body);
    if (auto* r = std::get_if<Reply>(&item))
        return *r;
    // MIN over no rows still yields one row, holding NULL. That becomes a JSON null, so no offers
    // can't be mistaken for a price of 0.
    auto st = rc.tx.prepare("SELECT MIN(unit_price) FROM offers WHERE item_key = ?");
    st->bind(1, std::get<items::Item>(item).key);
    st->step();
    return Reply::json({{"lowest_price", st->isNull(0) ? json(nullptr) : json(static_cast<uint64_t>(st->getInt(0)))}});
}

Reply getPricesAndOffersFor(RequestContext& rc, const json& body) {
    auto page = readPage(body);
    // contains is reached only if readPage succeeded, which means the body is an object.
    if (!page || !body.contains("itmd"))
        return game::badRequest();
    auto item = readItemOrRefusal(rc, body["itmd"]);
    if (auto* r = std::get_if<Reply>(&item))
        return *r;
    const std::string& key = std::get<items::Item>(item).key;
    uint64_t total = countOf(rc.tx, "SELECT COUNT(*) FROM offers WHERE item_key = ?", key);
    // Cheapest first. The id breaks ties between equal prices, which keeps the order fixed from
    // page to page.
    auto st =
        rc.tx.prepare(std::string(kOfferSelect) + "WHERE o.item_key = ? ORDER BY o.unit_price, o.id LIMIT ? OFFSET ?");
    st->bind(1, key).bind(2, page->first).bind(3, page->second);
    json offers = offersJson(readOffers(*st));
    // The inner query picks the newest trades and the outer one puts them back in rising order. If
    // an item had trades 1 to 40, the result would be 11 to 40, oldest first. Automatic sales are
    // left out by the kind filter.
    auto h = rc.tx.prepare("SELECT unit_price FROM (SELECT id, unit_price FROM trades WHERE kind = 'player' AND "
                           "item_key = ? ORDER BY id DESC LIMIT ?) ORDER BY id");
    h->bind(1, key).bind(2, static_cast<int64_t>(kHistoryLength));
    json history = json::array();
    while (h->step())
        history.push_back(static_cast<uint64_t>(h->getInt(0)));
    // An item never traded between players shows the automatic buyer's current price as its single
    // point. If it has no base value either, the history stays empty.
    if (history.empty())
        if (auto price = currentUnitPrice(rc, key))
            history.push_back(*price);
    return Reply::json({{"server_time", timeJson(rc.nowUs)},
                        {"nb_total", std::min<uint64_t>(total, UINT32_MAX)},
                        {"history", std::move(history)},
                        {"offers", std::move(offers)}});
}

Reply setPublicDemand(RequestContext& rc, const json& body) {
    auto item = readItemOrRefusal(rc, body);
    if (auto* r = std::get_if<Reply>(&item))
        return *r;
    const std::string& key = std::get<items::Item>(item).key;
    if (isUnsalable(key))
        return Reply::error("You can't ask for unsalable items");
    // Asking again only refreshes the time. One row per account and item is what lets
    // getPublicDemand count rows as accounts.
    auto st = rc.tx.prepare("INSERT INTO public_demand (account_id, item_key, asked_us) VALUES (?, ?, ?) "
                            "ON CONFLICT (account_id, item_key) DO UPDATE SET asked_us = excluded.asked_us");
    st->bind(1, rc.accountId).bind(2, key).bind(3, rc.nowUs);
    st->run();
    // Runs after the insert, so the request just made is among the newest and survives. rowid
    // settles ties between equal times.
    auto trim = rc.tx.prepare("DELETE FROM public_demand WHERE account_id = ? AND item_key NOT IN (SELECT item_key "
                              "FROM public_demand WHERE account_id = ? ORDER BY asked_us DESC, rowid DESC LIMIT ?)");
    trim->bind(1, rc.accountId).bind(2, rc.accountId).bind(3, static_cast<int64_t>(kMaxDemandsPerAccount));
    trim->run();
    return Reply::empty();
}

Reply getPublicDemand(RequestContext& rc, const json&) {
    // Ranks by how many accounts asked, then by the latest request, then by key so that full ties
    // have a fixed order. Requests older than the window are filtered out here, not deleted.
    auto st = rc.tx.prepare("SELECT item_key FROM public_demand WHERE asked_us > ? GROUP BY item_key "
                            "ORDER BY COUNT(*) DESC, MAX(asked_us) DESC, item_key LIMIT ?");
    st->bind(1, rc.nowUs - kDemandWindowUs).bind(2, static_cast<int64_t>(kMaxDemandList));
    json list = json::array();
    while (st->step())
        list.push_back(items::itemJson(st->getText(0)));
    return Reply::json({{"public_demand", std::move(list)}});
}

// Slot use of the account after replacing its rows by the given ones.
bool fitsAfter(RequestContext& rc, const game::Account& acc, const std::vector<game::storage::Row>& before,
               const std::vector<game::storage::Row>& after) {
    const auto& items = rc.server.data.items;
    uint64_t use = game::storage::slotUse(items, after);
    // A change passes if it fits the limit or at least uses no more slots than before. With 12
    // slots and 14 in use, ending at 14 or 13 is accepted and 15 is refused, so an account over
    // its limit can still make changes that don't add to it.
    return use <= game::storage::slotCount(rc.server, acc.extraSlots) || use <= game::storage::slotUse(items, before);
}

// Moves n units between the available-now row and the offer's reserved row, in memory.
void moveInMemory(std::vector<game::storage::Row>& rows, const std::string& key, uint64_t offerId, int64_t delta) {
    using namespace game::storage;
    // Kind, value and key must all match, because one item can have several rows, such as one for
    // each offer that reserves it.
    auto find = [&](int kind, int64_t value) {
        return std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return r.kind == kind && r.value == value && r.key == key; });
    };
    auto avail = find(kAvailableAt, 0);
    auto reserved = find(kReservedBy, static_cast<int64_t>(offerId));
    if (reserved == rows.end()) {
        rows.push_back({0, key, kReservedBy, static_cast<int64_t>(offerId), 0});
        reserved = rows.end() - 1;
        // push_back may have moved the vector's storage, which invalidates the earlier iterator,
        // so it is looked up again.
        avail = find(kAvailableAt, 0);
    }
    if (avail == rows.end()) {
        rows.push_back({0, key, kAvailableAt, 0, 0});
        avail = rows.end() - 1;
        // Same reason as above: this push_back can invalidate reserved.
        reserved = find(kReservedBy, static_cast<int64_t>(offerId));
    }
    // A positive delta reserves units and a negative one frees them: 10 available and 5 reserved
    // with delta -2 become 12 and 3. The callers must have checked both limits first, since a
    // count pushed below zero would wrap to a huge value.
    reserved->count = static_cast<uint64_t>(static_cast<int64_t>(reserved->count) + delta);
    avail->count = static_cast<uint64_t>(static_cast<int64_t>(avail->count) - delta);
    // Emptied rows are dropped so that slotUse is given only rows that hold something.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.count == 0; }), rows.end());
}

Reply putOnMarket(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("is_sold") || !body.contains("seller_land") ||
        !body.contains("unit_price") || !isU64(body["unit_price"]))
        return game::badRequest();
    auto coo = game::readCoo(body["seller_land"]);
    if (!coo)
        return game::badRequest();
    auto stack = items::readStack(rc.server.data.items, body["is_sold"]);
    if (auto* e = std::get_if<items::ItemError>(&stack))
        return *e == items::ItemError::BadRequest ? game::badRequest() : Reply::error(items::errorText(*e));
    const auto& sold = std::get<items::Counted>(stack);
    const uint64_t price = body["unit_price"].get<uint64_t>();
    if (price == 0 || price > kMaxUnitPrice)
        return Reply::error("You must select a valid price");
    // The seller must own the land the offer is placed on; land without an owner is refused too.
    auto land = game::findLand(rc.tx, {coo->first, coo->second});
    if (!land || !land->owner || *land->owner != rc.accountId)
        return Reply::error("You don't own this land");
    if (isUnsalable(sold.item.key))
        return Reply::error("You can't sell these items");
    // Settling comes before loading, so that the checks below see the rows as they stand now.
    game::storage::settle(rc.tx, rc.accountId, rc.nowUs);
    auto rows = game::storage::loadRows(rc.tx, rc.accountId);
    if (game::storage::availableNow(rows, sold.item.key) < sold.count)
        return Reply::error("Item not available anymore");
    const uint64_t open =
        countOf(rc.tx, "SELECT COUNT(*) FROM offers WHERE seller = " + std::to_string(rc.accountId), std::nullopt);
    if (open >= kMaxOpenOffers)
        return Reply::error("Too many offers");
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    // Keeps the untouched rows as well, because fitsAfter compares the slot use before and after.
    auto after = rows;
    constexpr uint64_t kNewOffer = 0; // stands for the id not yet known
    moveInMemory(after, sold.item.key, kNewOffer, static_cast<int64_t>(sold.count));
    if (!fitsAfter(rc, *acc, rows, after))
        return Reply::error("Not enough space in cloud storage");
    // Has to be read before recordAchieved adds the row; afterwards a first offer would look like
    // any other.
    const bool first = countOf(rc.tx,
                               "SELECT COUNT(*) FROM successes_progress WHERE success_id = 'First offer' AND "
                               "account_id = " +
                                   std::to_string(rc.accountId),
                               std::nullopt) == 0;
    // RETURNING hands back the new id, which the reserved row needs as its value.
    auto ins = rc.tx.prepare("INSERT INTO offers (seller, seller_land, item_key, count, unit_price, created_us, "
                             "updated_us) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    ins->bind(1, rc.accountId).bind(2, land->id).bind(3, sold.item.key).bind(4, sold.count).bind(5, price);
    ins->bind(6, rc.nowUs).bind(7, rc.nowUs);
    if (!ins->step())
        throw db::DbError("offer insert returned no id");
    const int64_t id = ins->getInt(0);
    // The statement has returned its row but is not finished. Resetting it ends it before the
    // storage writes.
    ins->reset();
    // Together these two calls move the units from available to reserved under the new id,
    // matching the count just stored in the offer.
    game::storage::takeAvailable(rc.tx, rc.accountId, sold.item.key, sold.count);
    game::storage::addToRow(rc.tx, rc.accountId, sold.item.key, game::storage::kReservedBy, id, sold.count);
    if (first && rc.server.data.findSuccess("First offer")) {
        recordAchieved(rc, "First offer");
        return Reply::json({{"success_achieved", "First offer"}});
    }
    return Reply::empty();
}

// Gives the remaining units back to the seller. Unlike putOnMarket and changeOffer, it makes no
// slot check.
Reply removeFromMarket(RequestContext& rc, const json& body) {
    if (!isU64(body))
        return game::badRequest();
    auto o = findOffer(rc.tx, body.get<uint64_t>());
    if (!o)
        return Reply::error("Offer not found");
    if (o->seller != rc.accountId)
        return Reply::error("This offer is not yours");
    withdrawOffer(rc.tx, *o);
    return Reply::empty();
}

// nb_added is relative while new_unit_price is absolute. A negative amount takes units back, zero
// changes only the price, and taking back everything closes the offer.
Reply changeOffer(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("id_offer") || !body.contains("nb_added") ||
        !body.contains("new_unit_price") || !isU64(body["id_offer"]) || !game::isI32(body["nb_added"]) ||
        !game::isU32(body["new_unit_price"]))
        return game::badRequest();
    auto o = findOffer(rc.tx, body["id_offer"].get<uint64_t>());
    if (!o)
        return Reply::error("Offer not found");
    if (o->seller != rc.accountId)
        return Reply::error("This offer is not yours");
    const uint64_t price = body["new_unit_price"].get<uint64_t>();
    if (price == 0)
        return Reply::error("You must select a valid price");
    const int64_t added = body["nb_added"].get<int64_t>();
    // For an offer of 5 units, -5 is allowed and leads to 0, while -6 is refused. This keeps the
    // sum below from going negative before it is cast to unsigned.
    if (added < -static_cast<int64_t>(o->count))
        return Reply::error("Invalid amount");
    const uint64_t next = static_cast<uint64_t>(static_cast<int64_t>(o->count) + added);
    if (next > items::kMaxStackCount)
        return Reply::error("Invalid amount");
    game::storage::settle(rc.tx, rc.accountId, rc.nowUs);
    auto rows = game::storage::loadRows(rc.tx, rc.accountId);
    // Only additions draw on available stock; when units are taken back, the offer itself supplies
    // them.
    if (added > 0 && game::storage::availableNow(rows, o->itemKey) < static_cast<uint64_t>(added))
        return Reply::error("Item not available anymore");
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    auto after = rows;
    // With only a price change, after stays equal to rows, so the slot check below can't refuse
    // it.
    if (added != 0)
        moveInMemory(after, o->itemKey, o->id, added);
    if (!fitsAfter(rc, *acc, rows, after))
        return Reply::error("Not enough space in cloud storage");
    // Only the available side is handled here. setOfferCount writes the reserved row and the
    // offer's count, so touching the reserved row here as well would count the change twice.
    if (added > 0)
        game::storage::takeAvailable(rc.tx, rc.accountId, o->itemKey, static_cast<uint64_t>(added));
    else if (added < 0)
        game::storage::addToRow(rc.tx, rc.accountId, o->itemKey, game::storage::kAvailableAt, 0,
                                static_cast<uint64_t>(-added));
    setOfferCount(rc.tx, *o, next, rc.nowUs);
    // At 0 setOfferCount has already deleted the offer, so there is no price left to set.
    if (next > 0) {
        auto st = rc.tx.prepare("UPDATE offers SET unit_price = ? WHERE id = ?");
        st->bind(1, price).bind(2, o->id);
        st->run();
    }
    return Reply::empty();
}

} // namespace

// The first flag is true for exactly those handlers that read their body. Handlers that change
// tables need Mode::Write, while the pure queries here run in Mode::Read.
void addMarketRoutes(std::vector<game::Route>& t) {
    using db::Mode;
    using game::Port;
    const size_t k64 = 64 * 1024;
    t.push_back({"/market/get_money", Port::Game, false, k64, Mode::Read, true, getMoney, {}});
    t.push_back({"/market/get_all_offers", Port::Game, true, k64, Mode::Read, true, getAllOffers, {}});
    t.push_back(
        {"/market/get_owned_waiting_offers", Port::Game, false, k64, Mode::Read, true, getOwnedWaitingOffers, {}});
    t.push_back({"/market/get_offer", Port::Game, true, k64, Mode::Read, true, getOffer, {}});
    t.push_back({"/market/set_public_demand", Port::Game, true, k64, Mode::Write, true, setPublicDemand, {}});
    t.push_back({"/market/get_public_demand", Port::Game, false, k64, Mode::Read, true, getPublicDemand, {}});
    t.push_back(
        {"/market/get_prices_and_offers_for", Port::Game, true, k64, Mode::Read, true, getPricesAndOffersFor, {}});
    t.push_back(
        {"/market/get_lowest_public_market_price", Port::Game, true, k64, Mode::Read, true, getLowestPrice, {}});
    t.push_back({"/market/put_on_market", Port::Game, true, k64, Mode::Write, true, putOnMarket, {}});
    t.push_back({"/market/remove_from_market", Port::Game, true, k64, Mode::Write, true, removeFromMarket, {}});
    t.push_back({"/market/change_offer", Port::Game, true, k64, Mode::Write, true, changeOffer, {}});
    addPurchaseRoutes(t);
    addStarterRoutes(t);
    addAutoBuyerRoutes(t);
}

} // namespace server::market
