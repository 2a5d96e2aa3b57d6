/*
 * Answers the world map requests: listing lands, describing one, buying, leaving and renaming
 * them, and showing journeys under way. Each handler works through the transaction in its
 * RequestContext, so its checks and its writes see the same data. Handlers that target one land
 * parse the coordinate, look the land up, test ownership and only then write. Refusals a player
 * can cause come back as replies, while stored data that contradicts itself throws DbError.
 * addWorldMapRoutes ties the handlers to their paths and marks the three that change data as
 * Mode::Write.
 */
#include "server/WorldMap/WorldMapRoutes.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Game/WorldStore.hpp"
#include "server/WorldMap/Lands.hpp"
#include "Utils/InputBounds.hpp"

namespace server::worldmap {
namespace {

using nlohmann::json;
using server::Reply;
using server::RequestContext;

json nullable(db::Statement& st, int col) {
    return st.isNull(col) ? json(nullptr) : json(st.getText(col));
}

// COUNT(*) yields one row even when nothing matches, so the result of step() needs no test and an
// account without lands gives 0.
uint64_t landsOwnedBy(db::Transaction& tx, uint64_t account) {
    auto st = tx.prepare("SELECT COUNT(*) FROM lands WHERE owner = ?");
    st->bind(1, account);
    st->step();
    return static_cast<uint64_t>(st->getInt(0));
}

json cooOfLand(db::Transaction& tx, uint64_t landId) {
    auto st = tx.prepare("SELECT q, r FROM lands WHERE id = ?");
    st->bind(1, landId);
    // The id comes from an account's main land, so a missing row means inconsistent data, not bad
    // input.
    if (!st->step())
        throw db::DbError("missing land");
    return {st->getInt(0), st->getInt(1)};
}

Reply getWorldMap(RequestContext& rc, const json&) {
    // The LEFT JOIN keeps lands without an owner in the list; their owner and pseudo columns are
    // NULL and become JSON null below.
    auto st = rc.tx.prepare("SELECT l.id, l.owner, a.pseudo FROM lands l LEFT JOIN accounts a ON a.id = l.owner "
                            "ORDER BY l.q, l.r");
    json lands = json::array();
    while (st->step()) {
        // The id was just read in this same transaction, so absent stats count as broken data and
        // fail the whole request.
        auto stats = loadLandStats(rc.tx, static_cast<uint64_t>(st->getInt(0)));
        if (!stats)
            throw db::DbError("missing land");
        lands.push_back({{"coo", {stats->coo.q, stats->coo.r}},
                         {"owner", st->isNull(1) ? json(nullptr) : json(static_cast<uint64_t>(st->getInt(1)))},
                         {"owner_pseudo", nullable(*st, 2)},
                         {"stats", world::statsJson(*stats)}});
    }
    return Reply::json({{"lands", std::move(lands)}});
}

Reply getMainMapCoo(RequestContext& rc, const json&) {
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    if (!acc || !acc->mainLand)
        throw db::DbError("account without main land");
    return Reply::json({{"main_land", cooOfLand(rc.tx, *acc->mainLand)}});
}

Reply getAllMapCoo(RequestContext& rc, const json&) {
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    if (!acc || !acc->mainLand)
        throw db::DbError("account without main land");
    // The comparison (id = ?) is 1 for the main land and 0 for the others, so DESC puts the main
    // land first. The rest follow by acquisition time, and the id settles ties to keep the order
    // stable.
    auto st = rc.tx.prepare("SELECT q, r, name FROM lands WHERE owner = ? "
                            "ORDER BY (id = ?) DESC, acquired_us, id");
    st->bind(1, rc.accountId).bind(2, *acc->mainLand);
    json lands = json::array();
    while (st->step())
        lands.push_back({{"coo", {st->getInt(0), st->getInt(1)}}, {"name", nullable(*st, 2)}});
    return Reply::json({{"main_land", cooOfLand(rc.tx, *acc->mainLand)}, {"lands", std::move(lands)}});
}

Reply getMapInfo(RequestContext& rc, const json& body) {
    auto coo = game::readCoo(body);
    if (!coo)
        return game::badRequest();
    auto st = rc.tx.prepare("SELECT l.name, l.owner, a.pseudo FROM lands l LEFT JOIN accounts a ON a.id = l.owner "
                            "WHERE l.q = ? AND l.r = ?");
    st->bind(1, coo->first).bind(2, coo->second);
    if (!st->step())
        return Reply::error("Land not found");
    // NULL is tested before the number is read, so an unowned land is never compared with the
    // caller's id.
    const bool owned = !st->isNull(1) && static_cast<uint64_t>(st->getInt(1)) == rc.accountId;
    return Reply::json({{"coo", {coo->first, coo->second}},
                        {"name", nullable(*st, 0)},
                        {"owned", owned},
                        {"owner_pseudo", nullable(*st, 2)}});
}

// Checks run from the land to the buyer: it exists, has no owner, the buyer is under the cap, and
// the money suffices. Nothing is written until all of them pass.
Reply buyLand(RequestContext& rc, const json& body) {
    auto coo = game::readCoo(body);
    if (!coo)
        return game::badRequest();
    auto land = game::findLand(rc.tx, {coo->first, coo->second});
    if (!land)
        return Reply::error("Land not found");
    if (land->owner)
        return Reply::error("This land is not for sale");
    // Counted before the purchase, and used for both the cap and the price. With maxLands at 5, an
    // owner of 4 may buy a fifth, and an owner of 5 is refused.
    const uint64_t owned = landsOwnedBy(rc.tx, rc.accountId);
    if (owned >= rc.server.config.maxLands)
        return Reply::error("You can't own more lands");
    auto stats = loadLandStats(rc.tx, land->id);
    const uint64_t price = nextLandPrice(stats->basePrice, owned);
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    // Must precede the subtraction: the amounts are unsigned, so 100 - 150 would wrap to a huge
    // balance instead of going negative.
    if (acc->money < price)
        return Reply::error("Not enough money");
    const uint64_t money = acc->money - price;
    auto pay = rc.tx.prepare("UPDATE accounts SET money = ? WHERE id = ?");
    pay->bind(1, money).bind(2, rc.accountId);
    pay->run();
    // A free land leaves no money event. Otherwise the price is logged as a negative amount,
    // because the money leaves the account.
    if (price > 0)
        game::addMoneyEvent(rc.tx, rc.accountId, -static_cast<int64_t>(price), "land", rc.nowUs);
    // The new owner starts with no name and no sale flag. acquired_us also places the land in the
    // list that getAllMapCoo returns.
    auto own = rc.tx.prepare("UPDATE lands SET owner = ?, name = NULL, for_sale = 0, acquired_us = ?, "
                             "last_save_us = ? WHERE id = ?");
    own->bind(1, rc.accountId).bind(2, rc.nowUs).bind(3, rc.nowUs).bind(4, land->id);
    own->run();
    return Reply::json({{"new_money", money}});
}

Reply leaveLand(RequestContext& rc, const json& body) {
    auto coo = game::readCoo(body);
    if (!coo)
        return game::badRequest();
    auto land = game::findLand(rc.tx, {coo->first, coo->second});
    // An unknown land, an unowned one and someone else's get the same reply. The order of the
    // tests matters, since owner may only be dereferenced once it is known to be set.
    if (!land || !land->owner || *land->owner != rc.accountId)
        return Reply::error("You don't own this land");
    auto acc = game::findAccountById(rc.tx, rc.accountId);
    // The main land can't be given up, because getMainMapCoo and getAllMapCoo both need the
    // account to have one.
    if (acc->mainLand && *acc->mainLand == land->id)
        return Reply::error("You can't abandon your main land");
    abandonLand(rc.server, rc.tx, land->id);
    return Reply::empty();
}

Reply changeLandName(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("coo_land") || !body.contains("name") || !body["name"].is_string())
        return game::badRequest();
    // Here the coordinate sits under coo_land beside the name, whereas the other handlers pass the
    // whole body to readCoo.
    auto coo = game::readCoo(body["coo_land"]);
    if (!coo)
        return game::badRequest();
    auto land = game::findLand(rc.tx, {coo->first, coo->second});
    if (!land || !land->owner || *land->owner != rc.accountId)
        return Reply::error("You don't own this land");
    auto name = normaliseLandName(body["name"].get<std::string>());
    if (std::holds_alternative<NameError>(name))
        return Reply::error("Invalid name");
    // After the error case is ruled out, an empty optional is still a valid outcome: it clears the
    // name by storing NULL.
    const auto& value = std::get<std::optional<std::string>>(name);
    auto st = rc.tx.prepare("UPDATE lands SET name = ? WHERE id = ?");
    if (value)
        st->bind(1, *value);
    else
        st->bindNull(1);
    st->bind(2, land->id);
    st->run();
    return Reply::empty();
}

Reply getOnTheRoadVehicles(RequestContext& rc, const json&) {
    // Only journeys ending strictly after now are listed; one that ends at this very microsecond
    // is already out. When there are more than the limit, the latest started are kept.
    auto st = rc.tx.prepare(
        "SELECT j.path, j.vehicle_key, j.time_start, j.time_end, ls.q, ls.r, le.q, le.r, a.pseudo FROM journeys j "
        "JOIN lands ls ON ls.id = j.tile_start JOIN lands le ON le.id = j.tile_end JOIN accounts a ON a.id = j.owner "
        "WHERE j.time_end > ? ORDER BY j.time_start DESC, j.id DESC LIMIT ?");
    st->bind(1, rc.nowUs).bind(2, static_cast<int64_t>(kMaxVehiclesOnTheRoad));
    json vehicles = json::array();
    // The path is stored as JSON text and parsed again so that it goes out as structured JSON
    // rather than as a quoted string. Malformed text would make parse throw.
    while (st->step())
        vehicles.push_back({{"path", json::parse(st->getText(0))},
                            {"vehicle", items::stackJson(st->getText(1), 1)},
                            {"time_start", timeJson(st->getInt(2))},
                            {"time_end", timeJson(st->getInt(3))},
                            {"tile_start", {st->getInt(4), st->getInt(5)}},
                            {"tile_end", {st->getInt(6), st->getInt(7)}},
                            {"owner_pseudo", st->getText(8)}});
    // server_time is the same instant the query filtered on, so start and end times can be
    // measured against it.
    return Reply::json({{"server_time", timeJson(rc.nowUs)}, {"vehicles", std::move(vehicles)}});
}

} // namespace

void addWorldMapRoutes(std::vector<game::Route>& t) {
    using db::Mode;
    using game::Port;
    // The first flag in each entry is true for the handlers that read the request body and false
    // for those that ignore it.
    const size_t k64 = 64 * 1024;
    t.push_back({"/world_map/get_world_map", Port::Game, false, k64, Mode::Read, true, getWorldMap, {}});
    t.push_back(
        {"/world_map/get_main_map_coo_for_user", Port::Game, false, k64, Mode::Read, true, getMainMapCoo, {}, true});
    t.push_back(
        {"/world_map/get_on_the_road_vehicles", Port::Game, false, k64, Mode::Read, true, getOnTheRoadVehicles, {}});
    t.push_back({"/world_map/get_all_map_coo_for_user", Port::Game, false, k64, Mode::Read, true, getAllMapCoo, {}});
    t.push_back({"/world_map/get_map_info", Port::Game, true, k64, Mode::Read, true, getMapInfo, {}});
    t.push_back({"/world_map/buy_land", Port::Game, true, k64, Mode::Write, true, buyLand, {}});
    t.push_back({"/world_map/leave_land", Port::Game, true, k64, Mode::Write, true, leaveLand, {}});
    t.push_back({"/world_map/change_land_name", Port::Game, true, k64, Mode::Write, true, changeLandName, {}});
}

} // namespace server::worldmap
