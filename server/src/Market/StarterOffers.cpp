/*
 * Sells six fixed starter items that have no player behind them, and refuses one the buyer still
 * has in storage. acceptNpcOffer compares the requested item and price with its own table and the
 * account, adds the item, then takes the money and records the trade with no seller.
 */
#include "server/Market/MarketRoutes.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Game/StorageOps.hpp"
#include "server/Items/ItemCodec.hpp"

#include <algorithm>

namespace server::market {
namespace {

using nlohmann::json;
using server::Reply;
using server::RequestContext;

struct StarterOffer {
    const char* id;
    bool upToMoney; // costs the smaller of the price and the buyer's money
    uint64_t price;
};

constexpr StarterOffer kStarterOffers[] = {{"MINERAL_DRILL", true, 100}, {"INSERTER", true, 100},
                                           {"CHEST", true, 100},         {"DRONE", true, 100},
                                           {"PARTS_ASS", false, 300},    {"FURNACE", false, 300}};

// Must match the key text of the parsed item exactly, for example
// {"item_enum":"CHEST","meta_data":[{"Unsalable":{}}]}. The Unsalable mark also makes itemValue
// return nullopt for the item.
std::string starterKey(const std::string& id) {
    return json{{"item_enum", id}, {"meta_data", json::array({{{"Unsalable", json::object()}}})}}.dump();
}

Reply acceptNpcOffer(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("is_bought") || !body.contains("price") || !game::isU32(body["price"]))
        return game::badRequest();
    auto stack = items::readStack(rc.server.data.items, body["is_bought"]);
    if (auto* e = std::get_if<items::ItemError>(&stack))
        return *e == items::ItemError::BadRequest ? game::badRequest() : Reply::error(items::errorText(*e));
    const auto& bought = std::get<items::Counted>(stack);
    const auto* offer = std::find_if(std::begin(kStarterOffers), std::end(kStarterOffers),
                                     [&](const StarterOffer& o) { return bought.item.id == o.id; });
    if (offer == std::end(kStarterOffers) || bought.count != 1 || bought.item.key != starterKey(offer->id))
        return Reply::error("Invalid item");
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    // For upToMoney items, money 40 gives price 40, money 300 gives 100 and money 0 makes the item
    // free, so only the fixed prices can fail the money check below.
    const uint64_t price = offer->upToMoney ? std::min(offer->price, acc->money) : offer->price;
    if (body["price"].get<uint64_t>() != price)
        return Reply::error("Price changed");
    if (acc->money < price)
        return Reply::error("Not enough money");
    // Counts rows of every kind, so an item that is stored but not yet available blocks a second
    // one too.
    auto held = rc.tx.prepare("SELECT COUNT(*) FROM storage_rows WHERE account_id = ? AND item_key = ?");
    held->bind(1, rc.accountId).bind(2, bought.item.key);
    held->step();
    if (held->getInt(0) > 0)
        return Reply::error("You already have this item in your cloud storage");
    held->reset();
    // Comes before the payment, so a refusal returns with no money taken.
    if (auto refusal = game::addAvailable(rc, *acc, {bought}))
        return Reply::error(*refusal);
    auto pay = rc.tx.prepare("UPDATE accounts SET money = money - ? WHERE id = ?");
    pay->bind(1, price).bind(2, rc.accountId);
    pay->run();
    // A free item leaves no money event, yet its trade is still recorded below.
    if (price > 0)
        game::addMoneyEvent(rc.tx, rc.accountId, -static_cast<int64_t>(price), "starter", rc.nowUs);
    auto t = rc.tx.prepare("INSERT INTO trades (kind, buyer, seller, item_key, count, unit_price, total, seller_land, "
                           "time_us, reported) VALUES ('starter', ?, NULL, ?, 1, ?, ?, NULL, ?, 0)");
    t->bind(1, rc.accountId).bind(2, bought.item.key).bind(3, price).bind(4, price).bind(5, rc.nowUs);
    t->run();
    return Reply::empty();
}

} // namespace

void addStarterRoutes(std::vector<game::Route>& t) {
    t.push_back(
        {"/market/accept_npc_offer", game::Port::Game, true, 64 * 1024, db::Mode::Write, true, acceptNpcOffer, {}});
}

} // namespace server::market
