#include "server/Game/Routes.hpp"
#include "server/Game/StorageOps.hpp"
#include "server/Game/WorldStore.hpp"
#include "server/Util/JsonScan.hpp"

#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

#include <algorithm>
#include <limits>

namespace server::game {
namespace {

using nlohmann::json;

constexpr int64_t kFrameUs = 20'000;
constexpr size_t kMaxInflatedSave = 64ull * 1024 * 1024;

struct SaveParts {
    json tileMap, randomState;
    bool entities = false, beltPaths = false;
};

// Checks a whole save in one pass without building its entities: only "tile_map" and
// "random_state" are parsed. Nothing may lie inside more than 64 containers.
std::optional<SaveParts> readSave(std::string_view text) {
    jsonscan::Scan scan = jsonscan::scan(text, 64);
    if (!scan.valid || !scan.isObject)
        return std::nullopt;
    SaveParts parts;
    // A repeated key counts as its last occurrence, as a parser would keep it.
    for (const jsonscan::Member& m : scan.members) {
        if (m.key == "entities")
            parts.entities = m.value.front() == '[';
        else if (m.key == "belt_paths")
            parts.beltPaths = m.value.front() == '[';
        else if (m.key == "tile_map")
            parts.tileMap = json::parse(m.value);
        else if (m.key == "random_state")
            parts.randomState = json::parse(m.value);
    }
    return parts;
}

Reply getMap(RequestContext& rc, const json& body) {
    auto coo = readCoo(body);
    if (!coo)
        return badRequest();
    auto land = findLand(rc.tx, {coo->first, coo->second});
    // The route has no refusal form: any other status is the client's "cannot open this land".
    if (!land)
        return Reply::code(404);
    int64_t frames = 0;
    if (land->owner) {
        int64_t elapsed = std::max<int64_t>(0, rc.nowUs - land->lastSaveUs);
        frames = std::min<int64_t>(elapsed / kFrameUs, std::numeric_limits<uint32_t>::max());
    }
    std::vector<items::Counted> sold;
    uint64_t soldPrice = 0;
    if (land->owner && *land->owner == rc.accountId) {
        auto st = rc.tx.prepare("SELECT item_key, count, total FROM trades WHERE seller = ? AND seller_land = ? "
                                "AND reported = 0 AND kind IN ('player', 'automatic') ORDER BY id");
        st->bind(1, rc.accountId).bind(2, land->id);
        while (st->step()) {
            std::string key = st->getText(0);
            uint64_t n = static_cast<uint64_t>(st->getInt(1));
            soldPrice += static_cast<uint64_t>(st->getInt(2));
            auto it = std::find_if(sold.begin(), sold.end(), [&](const auto& c) { return c.item.key == key; });
            if (it != sold.end())
                it->count += n;
            else
                sold.push_back({items::Item{key, "", std::nullopt}, n});
        }
        if (!sold.empty()) {
            auto mark = rc.tx.prepare("UPDATE trades SET reported = 1 WHERE seller = ? AND seller_land = ? "
                                      "AND reported = 0 AND kind IN ('player', 'automatic')");
            mark->bind(1, rc.accountId).bind(2, land->id);
            mark->run();
        }
    }
    auto sv = rc.tx.prepare("SELECT save FROM land_saves WHERE land_id = ?");
    sv->bind(1, land->id);
    if (!sv->step())
        throw db::DbError("land without save");
    json reply = {{"nb_frame_offline", frames},
                  {"offline_sold_items", items::inventoryJson(sold)},
                  {"offline_sold_price", soldPrice},
                  {"save", sv->getText(0)}};
    return Reply::json(reply);
}

Reply getStorage(RequestContext& rc, const json&) {
    return Reply::json(storageReply(rc, rc.accountId));
}

Reply addStorageSlot(RequestContext& rc, const json& body) {
    if (!isI32(body))
        return badRequest();
    int64_t n = body.get<int64_t>();
    auto acc = findAccountById(rc.tx, rc.accountId);
    storage::settle(rc.tx, rc.accountId, rc.nowUs);
    if (n != 0) {
        int64_t extra = acc->extraSlots;
        // A bound only: the land that holds the warehouses is simulated by the client.
        if (n > 0 && extra + n > int64_t(acc->warehouseCredit))
            return Reply::error("Not enough warehouses");
        int64_t next = std::max<int64_t>(0, extra + n);
        auto st = rc.tx.prepare("UPDATE accounts SET extra_slots = ? WHERE id = ?");
        st->bind(1, next).bind(2, rc.accountId);
        st->run();
    }
    return Reply::json(storageReply(rc, rc.accountId));
}

// Reads {"inv": inventory}-style members; a refusal text or the merged items.
std::variant<std::vector<items::Counted>, Reply> readInv(RequestContext& rc, const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key))
        return badRequest();
    auto inv = items::readInventory(rc.server.data.items, body[key]);
    if (auto* e = std::get_if<items::ItemError>(&inv))
        return *e == items::ItemError::BadRequest ? badRequest() : Reply::error(items::errorText(*e));
    return std::get<std::vector<items::Counted>>(std::move(inv));
}

Reply addItems(RequestContext& rc, const json& body) {
    auto inv = readInv(rc, body, "inv");
    if (auto* r = std::get_if<Reply>(&inv))
        return *r;
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = addAvailable(rc, *acc, std::get<0>(inv), true))
        return Reply::error(*refusal);
    return Reply::json(storageReply(rc, rc.accountId));
}

Reply removeItems(RequestContext& rc, const json& body) {
    auto inv = readInv(rc, body, "inv");
    if (auto* r = std::get_if<Reply>(&inv))
        return *r;
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = removeAvailable(rc, *acc, std::get<0>(inv)))
        return Reply::error(*refusal);
    return Reply::json(storageReply(rc, rc.accountId));
}

Reply swapItems(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("inv_to_add") || !body.contains("inv_to_remove"))
        return badRequest();
    auto toAdd = readInv(rc, body, "inv_to_add");
    auto toRemove = readInv(rc, body, "inv_to_remove");
    for (auto* v : {&toAdd, &toRemove})
        if (auto* r = std::get_if<Reply>(v); r && r->status != 200)
            return *r;
    for (auto* v : {&toAdd, &toRemove})
        if (auto* r = std::get_if<Reply>(v))
            return *r;
    const auto& add = std::get<0>(toAdd);
    const auto& remove = std::get<0>(toRemove);
    // Its only caller replaces one skin or dye by another.
    if (add.size() != 1 || remove.size() != 1 || add[0].count != 1 || remove[0].count != 1)
        return Reply::error("Invalid item");
    const auto* a = rc.server.data.items.find(add[0].item.id);
    const auto* b = rc.server.data.items.find(remove[0].item.id);
    if (a->category != b->category || (a->category != "Skins" && a->category != "Dyes"))
        return Reply::error("Invalid item");
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = removeAvailable(rc, *acc, remove))
        return Reply::error(*refusal);
    if (auto refusal = addAvailable(rc, *acc, add, false))
        return Reply::error(*refusal);
    return Reply::json(storageReply(rc, rc.accountId));
}

Reply saveMap(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("coo_land") || !body.contains("save") || !body["save"].is_string())
        return badRequest();
    auto coo = readCoo(body["coo_land"]);
    if (!coo)
        return badRequest();
    auto land = findLand(rc.tx, {coo->first, coo->second});
    if (!land)
        return Reply::error("Land not found");
    if (!land->owner || *land->owner != rc.accountId || land->forSale)
        return Reply::error("You don't own this land");
    const std::string& text = body["save"].get_ref<const std::string&>();
    auto gz = base64_decode_strict(text);
    if (!gz)
        return Reply::error("Invalid save");
    std::string inflated;
    try {
        inflated = zstream::decompress(*gz, {.maxOutput = kMaxInflatedSave, .singleGzipMember = true});
    } catch (const zstream::TooLarge&) {
        return Reply::error("Save too large");
    } catch (const zstream::Error&) {
        return Reply::error("Invalid save");
    }
    std::optional<SaveParts> save = readSave(inflated);
    if (!save)
        return Reply::error("Invalid save");
    const json& rs = save->randomState;
    if (!save->entities || !save->beltPaths || !save->tileMap.is_object() || !rs.is_array() || rs.size() != 2 ||
        !rs[0].is_number_unsigned() || !rs[1].is_number_unsigned())
        return Reply::error("Invalid save");
    auto g = rc.tx.prepare("SELECT tile_map FROM land_ground WHERE land_id = ?");
    g->bind(1, land->id);
    if (!g->step())
        throw db::DbError("land without ground");
    if (json::parse(g->getText(0)) != save->tileMap)
        return Reply::error("The ground of a land can't change");
    g->reset();
    auto st = rc.tx.prepare("UPDATE land_saves SET save = ? WHERE land_id = ?");
    st->bind(1, text).bind(2, land->id);
    st->run();
    auto t = rc.tx.prepare("UPDATE lands SET last_save_us = ? WHERE id = ?");
    t->bind(1, rc.nowUs).bind(2, land->id);
    t->run();
    return Reply::empty();
}

} // namespace

void addMapRoutes(std::vector<Route>& t) {
    using db::Mode;
    const size_t k64 = 64 * 1024;
    t.push_back({"/map/get_map", Port::Game, true, k64, Mode::Write, true, getMap, {}});
    t.push_back({"/map/get_storage", Port::Game, false, k64, Mode::Read, true, getStorage, {}});
    t.push_back({"/map/add_storage_slot", Port::Game, true, k64, Mode::Write, true, addStorageSlot, {}});
    t.push_back({"/map/add_available_items_in_storage", Port::Game, true, k64, Mode::Write, true, addItems, {}});
    t.push_back(
        {"/map/remove_available_items_from_storage", Port::Game, true, k64, Mode::Write, true, removeItems, {}});
    t.push_back({"/map/swap_available_items_from_storage", Port::Game, true, k64, Mode::Write, true, swapItems, {}});
    t.push_back({"/map/save_map", Port::Game, true, 32ull * 1024 * 1024, Mode::Write, true, saveMap, {}});
}

} // namespace server::game
