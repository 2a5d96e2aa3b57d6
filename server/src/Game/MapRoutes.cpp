/*
 * Serves lands and the account's storage: loading a land, changing stored items and slots, and
 * saving a land. Saving takes two steps: the precheck decodes and checks the save before the write
 * transaction and leaves the result in pre.prepared, then saveMap compares it with the database
 * and stores it. Loading a land also reports its sales to the owner once, so that it writes as
 * well. The storage handlers change the state first and then answer with storageReply from the
 * same transaction.
 */
#include "server/Game/Routes.hpp"
#include "server/Game/SaveCheck.hpp"
#include "server/Game/StorageOps.hpp"
#include "server/Game/WorldStore.hpp"
#include "server/Util/JsonScan.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/common.hpp"

#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace server::game {
namespace {

using nlohmann::json;

// One frame lasts 20 ms, so a second offline counts as 50 frames.
constexpr int64_t kFrameUs = 20'000;
// How long a save waits for its turn to be checked before the server answers 503.
constexpr std::chrono::milliseconds kSaveCheckWait{10'000};

// The reply with the save spliced in as it stands: Base64 needs no escaping, and the keys before
// "save" sort first, so the text is the same as the whole object's dump.
std::string withSave(const json& head, const std::string& save) {
    const bool plain = std::all_of(save.begin(), save.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=';
    });
    // Other characters may need escaping, so such a save goes through the normal dump, which is
    // slower for a long text.
    if (!plain) {
        json whole = head;
        whole["save"] = save;
        return whole.dump();
    }
    std::string text = head.dump();
    // Drops the closing brace so that the save can follow as one more member. The comma added
    // below requires head to have at least one member.
    text.pop_back();
    // The added pieces are 9 and 2 characters long, so 12 spare bytes let the appends run without
    // reallocating.
    text.reserve(text.size() + save.size() + 12);
    text += ",\"save\":\"";
    text += save;
    text += "\"}";
    return text;
}

Reply getMap(RequestContext& rc, const json& body) {
    auto coo = readCoo(body);
    if (!coo)
        return badRequest();
    auto land = findLand(rc.tx, {coo->first, coo->second});
    // The route has no refusal form: any other status is the client's "cannot open this land".
    if (!land)
        return Reply::code(404);
    // Stays 0 for a land without an owner.
    int64_t frames = 0;
    if (land->owner) {
        // If the clock stands before the last save, the time away counts as 0 and not as a
        // negative number.
        int64_t elapsed = std::max<int64_t>(0, rc.nowUs - land->lastSaveUs);
        // 90 seconds away give 90'000'000 / 20'000 = 4500 frames; the result is capped at the
        // largest 32-bit unsigned number.
        frames = std::min<int64_t>(elapsed / kFrameUs, std::numeric_limits<uint32_t>::max());
    }
    std::vector<items::Counted> sold;
    uint64_t soldPrice = 0;
    // Only the owner sees the sales and marks them as reported; for another visitor the list stays
    // empty and the price 0.
    if (land->owner && *land->owner == rc.accountId) {
        auto st = rc.tx.prepare("SELECT item_key, count, total FROM trades WHERE seller = ? AND seller_land = ? "
                                "AND reported = 0 AND kind IN ('player', 'automatic') ORDER BY id");
        st->bind(1, rc.accountId).bind(2, land->id);
        while (st->step()) {
            std::string key = st->getText(0);
            uint64_t n = static_cast<uint64_t>(st->getInt(1));
            soldPrice += static_cast<uint64_t>(st->getInt(2));
            // Trades of the same item are merged into one entry: sales of 3 and 2 are shown as 5.
            // The order is that of each item's first trade.
            auto it = std::find_if(sold.begin(), sold.end(), [&](const auto& c) { return c.item.key == key; });
            if (it != sold.end())
                it->count += n;
            else
                sold.push_back({items::Item{key, "", std::nullopt}, n});
        }
        if (!sold.empty()) {
            // The conditions must stay the same as in the SELECT above. Both run in one write
            // transaction, so no trade can be marked without having been read.
            auto mark = rc.tx.prepare("UPDATE trades SET reported = 1 WHERE seller = ? AND seller_land = ? "
                                      "AND reported = 0 AND kind IN ('player', 'automatic')");
            mark->bind(1, rc.accountId).bind(2, land->id);
            mark->run();
        }
    }
    auto sv = rc.tx.prepare("SELECT save FROM land_saves WHERE land_id = ?");
    sv->bind(1, land->id);
    // dispatch turns the exception into a 500 without a commit, so the sales marked above stay
    // unreported and appear at the next load.
    if (!sv->step())
        throw db::DbError("land without save");
    // A key added here has to sort before "save", or the spliced text would differ from the dump
    // of the whole object.
    json head = {{"nb_frame_offline", frames},
                 {"offline_sold_items", items::inventoryJson(sold)},
                 {"offline_sold_price", soldPrice}};
    // The lambda owns its copies, because dispatch calls it after the statement and the
    // transaction are gone.
    return Reply::later([head = std::move(head), save = sv->getText(0)] { return withSave(head, save); });
}

Reply getStorage(RequestContext& rc, const json&) {
    return storageReply(rc, rc.accountId);
}

// The most slots the warehouses of the account's lands could ever give: four per tile.
int64_t warehouseCapacity(RequestContext& rc) {
    // SUM is NULL for an account without land, which COALESCE turns into 0. One land of 10 by 20
    // tiles gives 4 * 200 = 800 slots.
    auto st = rc.tx.prepare("SELECT COALESCE(SUM(size_w * size_h), 0) FROM lands WHERE owner = ?");
    st->bind(1, rc.accountId);
    st->step();
    return 4 * st->getInt(0);
}

// The client announces what the warehouses it built or destroyed add or take. The announced count
// is kept within what the account's lands could hold, and only the part that its placed
// warehouses (as the stored saves show them) give counts; the save may come before or after.
Reply addStorageSlot(RequestContext& rc, const json& body) {
    // The body is one signed number: positive for slots added, negative for slots taken away.
    if (!isI32(body))
        return badRequest();
    int64_t n = body.get<int64_t>();
    auto acc = findAccountById(rc.tx, rc.accountId);
    storage::settle(rc.tx, rc.accountId, rc.nowUs);
    if (n != 0) {
        const int64_t wanted = int64_t(acc->announcedSlots) + n;
        // With a capacity of 800, 790 announced and 20 more give 800, while 10 announced and -15
        // give 0. The outer limit keeps the stored number within 32 bits.
        const int64_t next = std::clamp<int64_t>(wanted, 0, std::min<int64_t>(warehouseCapacity(rc), UINT32_MAX));
        // Announcing more than the placed warehouses give is only logged, since the save that
        // shows them may still follow.
        if (wanted > int64_t(acc->placedSlots))
            LOG_INFO(logger, "add_storage_slot: account {} announces {} slots, its placed warehouses give {}",
                     rc.accountId, wanted, acc->placedSlots);
        auto st = rc.tx.prepare("UPDATE accounts SET extra_slots = ? WHERE id = ?");
        st->bind(1, next).bind(2, rc.accountId);
        st->run();
    }
    return storageReply(rc, rc.accountId);
}

// Reads {"inv": inventory}-style members; a refusal text or the merged items.
std::variant<std::vector<items::Counted>, Reply> readInv(RequestContext& rc, const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key))
        return badRequest();
    auto inv = items::readInventory(rc.server.data.items, body[key]);
    // A malformed inventory is answered as a bad request; the other item errors carry a text for
    // the client.
    if (auto* e = std::get_if<items::ItemError>(&inv))
        return *e == items::ItemError::BadRequest ? badRequest() : Reply::error(items::errorText(*e));
    return std::get<std::vector<items::Counted>>(std::move(inv));
}

Reply addItems(RequestContext& rc, const json& body) {
    auto inv = readInv(rc, body, "inv");
    if (auto* r = std::get_if<Reply>(&inv))
        return *r;
    // dispatch has already found this account in the same transaction, so acc is used without a
    // test here and in the handlers below.
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = addAvailable(rc, *acc, std::get<0>(inv)))
        return Reply::error(*refusal);
    return storageReply(rc, rc.accountId);
}

Reply removeItems(RequestContext& rc, const json& body) {
    auto inv = readInv(rc, body, "inv");
    if (auto* r = std::get_if<Reply>(&inv))
        return *r;
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = removeAvailable(rc, *acc, std::get<0>(inv)))
        return Reply::error(*refusal);
    return storageReply(rc, rc.accountId);
}

Reply swapItems(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("inv_to_add") || !body.contains("inv_to_remove"))
        return badRequest();
    auto toAdd = readInv(rc, body, "inv_to_add");
    auto toRemove = readInv(rc, body, "inv_to_remove");
    // A reply with a status other than 200, such as the 400 for a malformed member, goes before an
    // ordinary refusal, whichever of the two members caused it.
    for (auto* v : {&toAdd, &toRemove})
        if (auto* r = std::get_if<Reply>(v); r && r->status != 200)
            return *r;
    // After this pass both variants hold items, so the std::get calls below cannot throw.
    for (auto* v : {&toAdd, &toRemove})
        if (auto* r = std::get_if<Reply>(v))
            return *r;
    const auto& add = std::get<0>(toAdd);
    const auto& remove = std::get<0>(toRemove);
    // Its only caller replaces one skin or dye by another.
    if (add.size() != 1 || remove.size() != 1 || add[0].count != 1 || remove[0].count != 1)
        return Reply::error("Invalid item");
    // Both items must be of the same category, and that category must be Skins or Dyes: a skin for
    // a skin is accepted, a skin for a dye is not.
    const auto* a = rc.server.data.items.find(add[0].item.id);
    const auto* b = rc.server.data.items.find(remove[0].item.id);
    if (a->category != b->category || (a->category != "Skins" && a->category != "Dyes"))
        return Reply::error("Invalid item");
    auto acc = findAccountById(rc.tx, rc.accountId);
    // The old item goes first, so its place is free for the new one. If the add is then refused,
    // undoing the removal is left to dispatch, which does not commit a refusal.
    if (auto refusal = removeAvailable(rc, *acc, remove))
        return Reply::error(*refusal);
    if (auto refusal = addAvailable(rc, *acc, add))
        return Reply::error(*refusal);
    return storageReply(rc, rc.accountId);
}

// Shared by the precheck and the handler; both read coo_land and save without further tests of
// their shape.
bool isSaveBody(const json& body) {
    return body.is_object() && body.contains("coo_land") && body.contains("save") && body["save"].is_string() &&
           readCoo(body["coo_land"]);
}

// Decoding and checking a save is slow (up to 64 MiB inflated): done before the write lock, and
// only by as many requests at once as the gate lets through.
std::optional<Reply> checkSavePrecheck(ServerContext& s, Precall& pre, const json& body) {
    if (!isSaveBody(body))
        return badRequest();
    // The pass is held in a local until the check is over. Without one in time the request ends
    // here, before any decoding.
    auto pass = s.saveChecks.enter(pre.account, kSaveCheckWait);
    if (!pass) {
        LOG_WARNING(logger, "save_map: account {} waited {} s for a save check, answered 503", pre.account,
                    kSaveCheckWait.count() / 1000);
        return Reply::code(503);
    }
    // An optional hook, called once the request has its pass and before the check starts.
    if (s.onSaveCheck)
        s.onSaveCheck(pre.account);
    // get_ref gives access to the text inside the body without copying it, which matters for a
    // save of many megabytes.
    auto checked = checkSave(body["save"].get_ref<const std::string&>());
    if (auto* refusal = std::get_if<std::string>(&checked))
        return Reply::error(*refusal);
    // saveMap reads this through a pointer and does not move it out, so a retried transaction
    // finds it unchanged.
    pre.prepared = std::move(std::get<CheckedSave>(checked));
    return std::nullopt;
}

Reply saveMap(RequestContext& rc, const json& body) {
    // The pointer form of any_cast gives null for an empty or different content instead of
    // throwing, so a call without a successful precheck ends as a bad request.
    const auto* save = rc.prepared ? std::any_cast<CheckedSave>(rc.prepared) : nullptr;
    if (!save || !isSaveBody(body))
        return badRequest();
    auto coo = readCoo(body["coo_land"]);
    auto land = findLand(rc.tx, {coo->first, coo->second});
    if (!land)
        return Reply::error("Land not found");
    // A land that is up for sale cannot be saved, not even by its owner.
    if (!land->owner || *land->owner != rc.accountId || land->forSale)
        return Reply::error("You don't own this land");
    auto g = rc.tx.prepare("SELECT l.tile_map, s.size_w * s.size_h FROM land_ground l JOIN lands s ON s.id = l.land_id "
                           "WHERE l.land_id = ?");
    g->bind(1, land->id);
    if (!g->step())
        throw db::DbError("land without ground");
    // The stored ground is parsed before it is compared, so spacing in the stored text does not
    // count as a change.
    if (json::parse(g->getText(0)) != save->tileMap)
        return Reply::error("The ground of a land can't change");
    // No land holds more warehouses than tiles.
    const int64_t slots = std::min<int64_t>(int64_t(save->warehouseSlots), 4 * g->getInt(1));
    // Ends the read on the ground before the updates start.
    g->reset();
    // The text is stored as the client sent it, and getMap later returns it unchanged.
    auto st = rc.tx.prepare("UPDATE land_saves SET save = ? WHERE land_id = ?");
    st->bind(1, body["save"].get_ref<const std::string&>()).bind(2, land->id);
    st->run();
    // last_save_us is the moment from which getMap counts the frames offline, so it has to change
    // together with the save.
    auto t = rc.tx.prepare("UPDATE lands SET last_save_us = ?, warehouse_slots = ? WHERE id = ?");
    t->bind(1, rc.nowUs).bind(2, slots).bind(3, land->id);
    t->run();
    return Reply::empty();
}

} // namespace

// get_map is a write route despite its name, because it marks sales as reported.
void addMapRoutes(std::vector<Route>& t) {
    using db::Mode;
    const size_t k64 = kMaxRequestBody;
    t.push_back({"/map/get_map", Port::Game, true, k64, Mode::Write, true, getMap, {}});
    t.push_back({"/map/get_storage", Port::Game, false, k64, Mode::Read, true, getStorage, {}});
    t.push_back({"/map/add_storage_slot", Port::Game, true, k64, Mode::Write, true, addStorageSlot, {}});
    t.push_back({"/map/add_available_items_in_storage", Port::Game, true, k64, Mode::Write, true, addItems, {}});
    t.push_back(
        {"/map/remove_available_items_from_storage", Port::Game, true, k64, Mode::Write, true, removeItems, {}});
    t.push_back({"/map/swap_available_items_from_storage", Port::Game, true, k64, Mode::Write, true, swapItems, {}});
    // The only route here with its own body limit and a precheck; without that precheck saveMap
    // would refuse each request.
    t.push_back(
        {"/map/save_map", Port::Game, true, kMaxSaveRequestBody, Mode::Write, true, saveMap, checkSavePrecheck});
}

} // namespace server::game
