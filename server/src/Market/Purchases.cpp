/*
 * Lets a player buy from other players' offers, one at a time or up to 100 in one request.
 * readPurchase checks the shape of the JSON, loadBuyer takes the buyer's account and storage, and
 * buyOne runs its checks before it moves money, stock, vehicle and goods. BuyerState passes from
 * one buyOne call to the next, so a purchase is judged against what the earlier ones already used.
 * Goods and vehicle become available together after a round trip.
 */
#include "server/Market/MarketRoutes.hpp"

#include "Item/ItemLinks.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/Storage.hpp"
#include "server/Game/WorldStore.hpp"
#include "Utils/InputBounds.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/Market/Offers.hpp"
#include "server/WorldMap/Travel.hpp"

#include <algorithm>
#include <set>

namespace server::market {
namespace {

using nlohmann::json;
using server::Reply;
using server::RequestContext;

constexpr size_t kMaxElements = 100;
constexpr int64_t kTimeToleranceUs = 1000;
constexpr uint64_t kGoodBuyerAbove = 9999;

// The request as parsed, not yet checked against the game: vehicle is still raw JSON, and oneWayUs
// and askedTotal are the client's claims, which buyOne compares with its own results.
struct Purchase {
    uint64_t offerId = 0;
    world::Coo buyerLand;
    int64_t oneWayUs = 0;
    json vehicle;
    std::vector<world::Coo> path;
    uint64_t amount = 0;
    uint64_t askedTotal = 0;
};

std::optional<Purchase> readPurchase(const json& j) {
    if (!j.is_object())
        return std::nullopt;
    // The keys must be present before the reads below, as operator[] on a const json object
    // requires an existing key.
    for (const char* k :
         {"id_offer", "buyer_land", "one_way_travel_time", "vehicle", "path", "amount_bought", "asked_total_price"})
        if (!j.contains(k))
            return std::nullopt;
    Purchase p;
    auto land = game::readCoo(j["buyer_land"]);
    auto time = game::readTime(j["one_way_travel_time"]);
    if (!isU64(j["id_offer"]) || !land || !time || !game::isU32(j["amount_bought"]) || !isU64(j["asked_total_price"]) ||
        !j["path"].is_array() || j["path"].size() > 10000)
        return std::nullopt;
    for (const auto& c : j["path"]) {
        auto coo = game::readCoo(c);
        if (!coo)
            return std::nullopt;
        p.path.push_back({coo->first, coo->second});
    }
    p.offerId = j["id_offer"].get<uint64_t>();
    p.buyerLand = {land->first, land->second};
    p.oneWayUs = *time;
    p.vehicle = j["vehicle"];
    p.amount = j["amount_bought"].get<uint64_t>();
    p.askedTotal = j["asked_total_price"].get<uint64_t>();
    return p;
}

// The buyer's side of one request: its rows as they will stand, the money left and vehicle units used.
struct BuyerState {
    // account and rowsBefore keep the state at the start of the request; rows, spent and
    // vehiclesUsed move on with each accepted purchase.
    game::Account account;
    std::vector<game::storage::Row> rowsBefore;
    std::vector<game::storage::Row> rows;
    uint64_t spent = 0;
    std::map<std::string, uint64_t> vehiclesUsed;
};

// Changes the count of the row available at the given time, creating it when missing and dropping
// it at 0. A negative delta needs a row holding at least that many, since count is unsigned.
void addInMemory(std::vector<game::storage::Row>& rows, const std::string& key, int64_t at, int64_t delta) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
        return r.kind == game::storage::kAvailableAt && r.value == at && r.key == key;
    });
    if (it == rows.end()) {
        rows.push_back({0, key, game::storage::kAvailableAt, at, 0});
        it = rows.end() - 1;
    }
    it->count = static_cast<uint64_t>(static_cast<int64_t>(it->count) + delta);
    if (it->count == 0)
        rows.erase(it);
}

// Checks one element and, when it passes, applies it. Returns a refusal, or nothing.
std::optional<Reply> buyOne(RequestContext& rc, BuyerState& buyer, const Purchase& p, bool single) {
    auto offer = findOffer(rc.tx, p.offerId);
    if (!offer)
        return Reply::error("Offer not found");
    if (offer->seller == rc.accountId)
        return Reply::error("You can't buy your own offer");
    if (p.amount == 0)
        return Reply::error("Invalid amount");
    uint64_t total = 0;
    const bool overflow = __builtin_mul_overflow(p.amount, offer->unitPrice, &total);
    // The client must ask exactly the current price: 3 units at 50 total 150, so 140 does not
    // pass. A single purchase then gets the offer's present details back with status 200 instead
    // of an error.
    if (offer->count < p.amount || overflow || total != p.askedTotal) {
        if (single)
            return Reply{200, json{{"new_offer", offerDetailJson(*offer, rc.nowUs)}}.dump(), true, true, {}};
        return Reply::error("An offer has changed");
    }
    auto land = game::findLand(rc.tx, p.buyerLand);
    if (!land || !land->owner || *land->owner != rc.accountId)
        return Reply::error("You don't own this land");

    auto vehicle = items::readStack(rc.server.data.items, p.vehicle);
    const auto* v = std::get_if<items::Counted>(&vehicle);
    if (!v || v->count != 1 || !vehicleOfItem(v->item.id))
        return Reply::error("You must select a valid vehicle");
    auto kind = worldmap::vehicleKindOf(v->item.id);
    if (!kind)
        return Reply::error("You must select a valid vehicle");
    // A reference into the map, raised only once the purchase succeeds. Because rowsBefore does
    // not change, used must count the units already sent: with 2 available, a third purchase fails
    // on 2 < 3.
    uint64_t& used = buyer.vehiclesUsed[v->item.key];
    if (game::storage::availableNow(buyer.rowsBefore, v->item.key) < used + 1)
        return Reply::error("Vehicle not available");

    const auto quality = worldmap::qualityOf(v->item.quality);
    const auto* row = rc.server.data.items.find(items::itemJson(offer->itemKey).at("item_enum").get<std::string>());
    const uint64_t maxStack = row && row->maxStack > 0 ? row->maxStack : 1;
    // Rounds up to whole slots: 250 units in stacks of 100 fill (250 + 99) / 100 = 3.
    if ((p.amount + maxStack - 1) / maxStack > kind->getNbSlotMax(quality))
        return Reply::error("A vehicle can't carry all the item of one offer");

    const world::Coo sellerLand{offer->landQ, offer->landR};
    auto biomeOf = [&](world::Coo c) -> std::optional<std::string> {
        auto l = game::findLand(rc.tx, c);
        return l ? std::optional<std::string>(l->biome) : std::nullopt;
    };
    if (!worldmap::isDrivableRoute(p.path, p.buyerLand, sellerLand, kind->getBaseEnum(), biomeOf))
        return Reply::error("No path between you and the seller for one offer");
    // Recomputed from the path; the client's time may differ by at most kTimeToleranceUs, and
    // arrival is built on the value found here.
    const int64_t oneWay = worldmap::travelTime(p.path, kind->getTimePerPxl(quality)).asMicroseconds();
    if (std::llabs(oneWay - p.oneWayUs) > kTimeToleranceUs)
        return Reply::error("Wrong travel time");
    if (oneWay <= 0)
        return Reply::error("No path between you and the seller for one offer");

    // The subtraction cannot wrap below zero: spent grows only by totals that passed this test.
    if (buyer.account.money - buyer.spent < total)
        return Reply::error("Not enough money");
    // The vehicle drives there and back, so 10 s one way means everything arrives after 20 s.
    const int64_t arrival = rc.nowUs + 2 * oneWay;
    // Tried on a copy, so a refusal leaves buyer.rows as it was.
    auto after = buyer.rows;
    addInMemory(after, v->item.key, 0, -1);
    addInMemory(after, v->item.key, arrival, 1);
    addInMemory(after, offer->itemKey, arrival, static_cast<int64_t>(p.amount));
    const auto& items = rc.server.data.items;
    const uint64_t use = game::storage::slotUse(items, after);
    // Storage already over its limit does not block a purchase by itself; the refusal also needs
    // more slots in use than at the start of the request.
    if (use > game::storage::slotCount(rc.server, buyer.account.extraSlots) &&
        use > game::storage::slotUse(items, buyer.rowsBefore))
        return Reply::error("Not enough space in cloud storage");

    // Read again for each purchase, so a second offer of the same seller starts from the money the
    // first one brought.
    auto seller = game::findAccountById(rc.tx, offer->seller);
    if (!seller)
        throw db::DbError("offer without seller");
    if (total > kMoneyCap - seller->money)
        return Reply::error("The seller can't hold more money");

    // Effects.
    const uint64_t sellerMoney = seller->money + total;
    auto pay = rc.tx.prepare("UPDATE accounts SET money = money - ? WHERE id = ? AND money >= ?");
    pay->bind(1, total).bind(2, rc.accountId).bind(3, total);
    pay->run();
    auto earn = rc.tx.prepare("UPDATE accounts SET money = ? WHERE id = ?");
    earn->bind(1, sellerMoney).bind(2, offer->seller);
    earn->run();
    game::addMoneyEvent(rc.tx, rc.accountId, -static_cast<int64_t>(total), "purchase", rc.nowUs);
    game::addMoneyEvent(rc.tx, offer->seller, static_cast<int64_t>(sellerMoney - seller->money), "sale", rc.nowUs);
    setOfferCount(rc.tx, *offer, offer->count - p.amount, rc.nowUs);
    // Writes to the database the same three storage changes that addInMemory made in after; the
    // two must stay in step, as the next purchase is checked against the rows in memory.
    game::storage::takeAvailable(rc.tx, rc.accountId, v->item.key, 1);
    game::storage::addToRow(rc.tx, rc.accountId, v->item.key, game::storage::kAvailableAt, arrival, 1);
    game::storage::addToRow(rc.tx, rc.accountId, offer->itemKey, game::storage::kAvailableAt, arrival, p.amount);
    json path = json::array();
    for (auto c : p.path)
        path.push_back({c.q, c.r});
    // tile_end comes from the seller's land, looked up by its coordinates, so a journey is
    // inserted only if that land exists.
    auto j =
        rc.tx.prepare("INSERT INTO journeys (owner, path, vehicle_key, tile_start, tile_end, time_start, time_end) "
                      "SELECT ?, ?, ?, ?, id, ?, ? FROM lands WHERE q = ? AND r = ?");
    j->bind(1, rc.accountId).bind(2, path.dump()).bind(3, v->item.key).bind(4, land->id).bind(5, rc.nowUs);
    j->bind(6, arrival).bind(7, sellerLand.q).bind(8, sellerLand.r);
    j->run();
    auto t = rc.tx.prepare("INSERT INTO trades (kind, buyer, seller, item_key, count, unit_price, total, seller_land, "
                           "time_us, reported) VALUES ('player', ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    t->bind(1, rc.accountId).bind(2, offer->seller).bind(3, offer->itemKey).bind(4, p.amount).bind(5, offer->unitPrice);
    t->bind(6, total).bind(7, offer->sellerLand).bind(8, rc.nowUs);
    t->run();

    buyer.rows = std::move(after);
    buyer.spent += total;
    ++used;
    return std::nullopt;
}

// settle works through the transaction, so it comes before loadRows; otherwise the loaded rows
// would not show its changes.
std::optional<BuyerState> loadBuyer(RequestContext& rc) {
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    if (!acc)
        return std::nullopt;
    game::storage::settle(rc.tx, rc.accountId, rc.nowUs);
    BuyerState b{*acc, game::storage::loadRows(rc.tx, rc.accountId), {}, 0, {}};
    b.rows = b.rowsBefore;
    return b;
}

// Judges the sum of the whole request, not each offer: 10000 counts, 9999 does not.
void recordGoodBuyer(RequestContext& rc, uint64_t total) {
    if (total > kGoodBuyerAbove)
        recordAchieved(rc, "Good buyer");
}

Reply acceptOffer(RequestContext& rc, const json& body) {
    auto p = readPurchase(body);
    if (!p)
        return game::badRequest();
    auto buyer = loadBuyer(rc);
    if (!buyer)
        throw db::DbError("missing buyer");
    if (auto refusal = buyOne(rc, *buyer, *p, true))
        return *refusal;
    recordGoodBuyer(rc, buyer->spent);
    return Reply::empty();
}

Reply acceptMultiOffers(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("data_offers") || !body["data_offers"].is_array() ||
        body["data_offers"].empty() || body["data_offers"].size() > kMaxElements)
        return game::badRequest();
    std::vector<Purchase> list;
    std::set<uint64_t> seen;
    bool twice = false;
    // Every element is parsed before the first purchase, so a malformed one fails the request
    // while nothing has been bought; it also wins over the duplicate error.
    for (const auto& el : body["data_offers"]) {
        auto p = readPurchase(el);
        if (!p)
            return game::badRequest();
        twice = twice || !seen.insert(p->offerId).second;
        list.push_back(std::move(*p));
    }
    if (twice)
        return Reply::error("The same offer twice");
    auto buyer = loadBuyer(rc);
    if (!buyer)
        throw db::DbError("missing buyer");
    for (const auto& p : list)
        if (auto refusal = buyOne(rc, *buyer, p, false))
            return *refusal;
    recordGoodBuyer(rc, buyer->spent);
    return Reply::empty();
}

} // namespace

void addPurchaseRoutes(std::vector<game::Route>& t) {
    using db::Mode;
    using game::Port;
    const size_t k64 = kMaxRequestBody;
    t.push_back({"/market/accept_offer", Port::Game, true, k64, Mode::Write, true, acceptOffer, {}});
    // Four times the single route's figure, as one body can hold many purchases, each with its own
    // path.
    t.push_back({"/market/accept_multi_offers", Port::Game, true, 4 * k64, Mode::Write, true, acceptMultiOffers, {}});
}

} // namespace server::market
