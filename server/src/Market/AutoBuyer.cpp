/*
 * Prices goods for an automatic buyer and carries out sales to it. Both the price request and the
 * sale go through quote, which turns an inventory into items, unit prices and one overflow-checked
 * total. A sale runs its checks on price, vehicle, storage and money first, then takes the goods,
 * pays, and stores the new multipliers and trade rows. The order matters: the seller is paid at
 * the multipliers from before the sale, and afterSales changes them only for later quotes.
 */
#include "server/Market/MarketRoutes.hpp"

#include "Item/ItemLinks.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/StorageOps.hpp"
#include "Utils/InputBounds.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/Market/Offers.hpp"
#include "server/Market/Prices.hpp"
#include "server/WorldMap/Travel.hpp"

#include <algorithm>
#include <set>

namespace server::market {
namespace {

using nlohmann::json;
using server::Reply;
using server::RequestContext;

// Largest accepted gap between the client's travel time and the one worked out here. A difference
// of exactly 1000 microseconds still passes, since the test is a strict greater-than.
constexpr int64_t kTimeToleranceUs = 1000;
// Tested with a strict greater-than, so a sale totalling 10000 is the first to qualify.
constexpr uint64_t kGoodSellerAbove = 9999;

// unitPrices[i] belongs to items[i]. sellToNpc walks both with one index, so they must grow
// together.
struct Quote {
    std::vector<items::Counted> items;
    std::vector<uint64_t> unitPrices;
    uint64_t total = 0;
};

// at() throws if the key's JSON has no item_enum, so pass only keys that came out of the item
// codec.
std::string idOf(const std::string& key) {
    return items::itemJson(key).at("item_enum").get<std::string>();
}

// The automatic buyer's offer for these items, or a refusal.
std::variant<Quote, Reply> quote(RequestContext& rc, const json& inventory, bool persist) {
    auto inv = items::readInventory(rc.server.data.items, inventory);
    if (auto* e = std::get_if<items::ItemError>(&inv))
        return *e == items::ItemError::BadRequest ? game::badRequest() : Reply::error(items::errorText(*e));
    Quote q;
    q.items = std::get<std::vector<items::Counted>>(std::move(inv));
    const auto& base = baseValues(rc.server);
    // The price route runs in Mode::Read and passes false for persist; the sale runs in
    // Mode::Write and passes true.
    const auto m = currentMultipliers(rc, persist);
    for (const auto& c : q.items) {
        auto value = itemValue(base, c.item.key);
        // A single item without a base value refuses the whole inventory, not just that item.
        if (!value)
            return Reply::error("You can't sell these items");
        const uint64_t unit = unitPrice(*value, m.at(c.item.id));
        uint64_t part = 0;
        // Counts come from the client, so both the product and the running sum are checked. A
        // wrapped total would pay the wrong amount.
        if (__builtin_mul_overflow(unit, c.count, &part) || __builtin_add_overflow(q.total, part, &q.total))
            return Reply::error("You can't sell these items");
        q.unitPrices.push_back(unit);
    }
    return q;
}

Reply getAutoMarketPrice(RequestContext& rc, const json& body) {
    auto q = quote(rc, body, false);
    if (auto* r = std::get_if<Reply>(&q))
        return *r;
    return Reply::json({{"price", std::get<Quote>(q).total}});
}

Reply sellToNpc(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("inv_sold") || !body.contains("vehicle") ||
        !body.contains("asked_total_price") || !isU64(body["asked_total_price"]) || !body.contains("full_travel_time"))
        return game::badRequest();
    auto fullTime = game::readTime(body["full_travel_time"]);
    if (!fullTime)
        return game::badRequest();
    const json& inv = body["inv_sold"];
    if (!inv.is_object() || !inv.contains("items") || !inv["items"].is_array())
        return game::badRequest();
    // Stops an empty list before any quoting, so it can't send a vehicle off with nothing to sell.
    if (inv["items"].empty())
        return Reply::error("You must sell something");
    auto q = quote(rc, inv, true);
    if (auto* r = std::get_if<Reply>(&q))
        return *r;
    const Quote& sold = std::get<Quote>(q);

    auto vehicle = items::readStack(rc.server.data.items, body["vehicle"]);
    const auto* v = std::get_if<items::Counted>(&vehicle);
    // v is null when the stack was refused, and the chain stops there before touching v->item. A
    // non-null kind therefore also proves that v may be dereferenced below.
    auto kind = v && v->count == 1 && vehicleOfItem(v->item.id) ? worldmap::vehicleKindOf(v->item.id) : nullptr;
    if (!kind)
        return Reply::error("You must select a valid vehicle");

    auto acc = game::findAccountById(rc.tx, rc.accountId);
    // The vehicle leaves storage along with the goods. If it has the same key as something sold,
    // the counts are merged: selling 3 of the vehicle's own item needs 4 available, which two
    // separate entries of 3 and 1 would not test.
    std::vector<items::Counted> taken = sold.items;
    auto same = std::find_if(taken.begin(), taken.end(), [&](const auto& c) { return c.item.key == v->item.key; });
    if (same != taken.end())
        same->count += 1;
    else
        taken.push_back(*v);
    // Must come before loadRows, so that the availability check works on settled rows.
    game::storage::settle(rc.tx, rc.accountId, rc.nowUs);
    const auto rows = game::storage::loadRows(rc.tx, rc.accountId);
    for (const auto& c : taken)
        if (game::storage::availableNow(rows, c.item.key) < c.count)
            return Reply::error("Item not available anymore");

    const auto quality = worldmap::qualityOf(v->item.quality);
    uint64_t stacks = 0;
    for (const auto& c : sold.items) {
        const auto* row = rc.server.data.items.find(c.item.id);
        const uint64_t maxStack = row && row->maxStack > 0 ? row->maxStack : 1;
        // Rounds up to whole stacks: 250 units at 100 per stack give (250 + 99) / 100 = 3. The
        // fallback to 1 above keeps the divisor from being zero. The vehicle itself is not
        // counted, as the loop covers sold.items and not taken.
        stacks += (c.count + maxStack - 1) / maxStack;
    }
    if (stacks > kind->getNbSlotMax(quality))
        return Reply::error("This vehicle can't carry so many items");
    // The trip lasts a thousand times getTimePerPxl, so 2 ms there gives 2,000,000 microseconds.
    // The client's figure is only compared with this; the vehicle's return below uses the value
    // computed here.
    const int64_t full = (kind->getTimePerPxl(quality) * 1000.0f).asMicroseconds();
    if (std::llabs(full - *fullTime) > kTimeToleranceUs)
        return Reply::error("Wrong travel time");
    // The price has moved since the client asked. It gets the new total and no goods change hands,
    // so nobody sells at a price they haven't seen.
    if (body["asked_total_price"].get<uint64_t>() != sold.total)
        return Reply{200, json{{"new_price", sold.total}}.dump(), true, true, {}};

    // Written as a subtraction so that the sum can't overflow before it is tested. This relies on
    // the balance being no higher than kMoneyCap.
    if (sold.total > kMoneyCap - acc->money)
        return Reply::error("You can't hold more money");
    // The last step that can refuse. The payment and bookkeeping below assume that the goods are
    // already gone.
    if (auto refusal = game::removeAvailable(rc, *acc, taken))
        return Reply::error(*refusal);
    // The vehicle comes back as a row that becomes available only once the trip time has passed.
    game::storage::addToRow(rc.tx, rc.accountId, v->item.key, game::storage::kAvailableAt, rc.nowUs + full, 1);
    const uint64_t money = acc->money + sold.total;
    auto pay = rc.tx.prepare("UPDATE accounts SET money = ? WHERE id = ?");
    pay->bind(1, money).bind(2, rc.accountId);
    pay->run();
    // A sale worth 0 leaves the balance unchanged and gets no money event.
    if (money > acc->money)
        game::addMoneyEvent(rc.tx, rc.accountId, static_cast<int64_t>(money - acc->money), "automatic sale", rc.nowUs);

    auto m = currentMultipliers(rc);
    auto save = rc.tx.prepare("INSERT OR REPLACE INTO price_multipliers (item_id, m) VALUES (?, ?)");
    auto trade = rc.tx.prepare("INSERT INTO trades (kind, buyer, seller, item_key, count, unit_price, total, "
                               "seller_land, time_us, reported) VALUES ('automatic', NULL, ?, ?, ?, ?, ?, NULL, ?, 0)");
    std::set<std::string> plain;
    for (size_t i = 0; i < sold.items.size(); ++i) {
        const auto& c = sold.items[i];
        const auto* row = rc.server.data.items.find(c.item.id);
        double& mi = m.at(c.item.id);
        mi = afterSales(mi, c.count, row ? row->maxStack : 1);
        char text[64];
        // 17 significant digits are enough to read the same double back, so repeated sales don't
        // lose precision through the text form.
        std::snprintf(text, sizeof text, "%.17g", mi);
        save->bind(1, c.item.id).bind(2, std::string_view(text));
        save->run();
        save->reset();
        trade->bind(1, rc.accountId).bind(2, c.item.key).bind(3, c.count).bind(4, sold.unitPrices[i]);
        // Can't overflow: quote has already checked this same product.
        trade->bind(5, sold.unitPrices[i] * c.count).bind(6, rc.nowUs);
        trade->run();
        trade->reset();
        // Only items whose key equals the plain key for their id count towards the outfit
        // successes.
        if (c.item.key == items::plainKey(c.item.id))
            plain.insert(c.item.id);
    }
    if (sold.total > kGoodSellerAbove)
        recordAchieved(rc, "Good seller");
    // The set lives for one request, so all four pieces must be in the same sale.
    if (plain.count("SHIRT") && plain.count("PANTS") && plain.count("SNEAKERS") && plain.count("HAT"))
        recordAchieved(rc, "Full outfit");
    if (plain.count("VESPERINE_DRESS"))
        recordAchieved(rc, "Vesperine");
    return Reply::empty();
}

Reply getPriceHistory(RequestContext& rc, const json&) {
    const auto& base = baseValues(rc.server);
    const auto m = currentMultipliers(rc);
    json current = json::object(), bases = json::object(), history = json::object();
    // Gives each known item an entry in all three objects. Items without snapshots keep an empty
    // history, and the loop below can find its target by id.
    for (const auto& row : rc.server.data.items.rows()) {
        const uint64_t b = base.at(row.id);
        current[row.id] = unitPrice(b, m.at(row.id));
        bases[row.id] = b;
        history[row.id] = json::array();
    }
    auto st = rc.tx.prepare("SELECT item_id, unit_price FROM price_snapshots WHERE hour > ? ORDER BY hour");
    // The division gives the current hour number. The strict comparison then keeps the last
    // kSnapshotHours hours, the current one included.
    st->bind(1, rc.nowUs / kHourUs - static_cast<int64_t>(kSnapshotHours));
    while (st->step())
        if (auto it = history.find(st->getText(0)); it != history.end())
            it->push_back(static_cast<uint64_t>(st->getInt(1)));
    return Reply::json({{"sever_time", timeJson(rc.nowUs)},
                        {"current_item_values", std::move(current)},
                        {"base_values", std::move(bases)},
                        {"history_item_values", std::move(history)}});
}

} // namespace

// Can be called again and again: an existing row is left alone, including its rewarded flag. Ids
// without a matching success in the data are ignored.
void recordAchieved(RequestContext& rc, const char* id) {
    if (!rc.server.data.findSuccess(id))
        return;
    auto s = rc.tx.prepare("INSERT INTO successes_progress (account_id, success_id, rewarded) VALUES (?, ?, 0) "
                           "ON CONFLICT DO NOTHING");
    s->bind(1, rc.accountId).bind(2, id);
    s->run();
}

// Empty when the item has no base value. It passes false for persist because it is also called
// from a Mode::Read route.
std::optional<uint64_t> currentUnitPrice(RequestContext& rc, const std::string& key) {
    auto value = itemValue(baseValues(rc.server), key);
    if (!value)
        return std::nullopt;
    return unitPrice(*value, currentMultipliers(rc, false).at(idOf(key)));
}

void addAutoBuyerRoutes(std::vector<game::Route>& t) {
    using db::Mode;
    using game::Port;
    const size_t k64 = kMaxRequestBody;
    t.push_back({"/market/get_price_history", Port::Game, false, k64, Mode::Write, true, getPriceHistory, {}});
    t.push_back({"/market/get_auto_market_price", Port::Game, true, k64, Mode::Read, true, getAutoMarketPrice, {}});
    t.push_back({"/market/sell_to_npc", Port::Game, true, k64, Mode::Write, true, sellToNpc, {}});
}

} // namespace server::market
