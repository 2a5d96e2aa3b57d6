#include "server/Game/SaveCheck.hpp"

#include "server/Items/ItemCodec.hpp"
#include "server/Util/JsonScan.hpp"
#include "Utils/Base64.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/common.hpp"
#include "zstream/zstream.hpp"

#include <algorithm>
#include <istream>
#include <limits>
#include <streambuf>
#include <vector>

namespace server::game {
namespace {

using nlohmann::json;

// Nothing in a save lies inside more than this many containers.
constexpr int kMaxSaveDepth = 64;

std::optional<std::string> qualityOf(const json& itemWithMeta) {
    const json& meta = itemWithMeta["meta_data"];
    if (!meta.is_array())
        return std::nullopt;
    for (const json& el : meta)
        if (el.is_object() && el.contains("Quality") && el["Quality"].is_object() &&
            el["Quality"].contains("quality") && el["Quality"]["quality"].is_string()) {
            const std::string q = el["Quality"]["quality"].get<std::string>();
            if (q == "BRONZE" || q == "SILVER" || q == "GOLD")
                return q;
        }
    return std::nullopt;
}

// Reads a string in place.
class ViewBuf : public std::streambuf {
public:
    explicit ViewBuf(std::string_view data) {
        char* begin = const_cast<char*>(data.data());
        setg(begin, begin, begin + data.size());
    }
};

// The inflated size of `gz` if it is at most `limit`, counted through a small buffer: a bomb is
// refused without ever holding its output (growing a 64 MiB string costs far more than the
// inflate). Throws zstream::Error on broken data.
std::optional<size_t> inflatedSizeWithin(std::string_view gz, size_t limit) {
    ViewBuf view(gz);
    std::istream source(&view);
    zstream::istream in(source, 256 * 1024);
    std::vector<char> buf(256 * 1024);
    size_t total = 0;
    for (;;) {
        const std::streamsize got = in.rdbuf()->sgetn(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (got <= 0)
            return total;
        total += static_cast<size_t>(got);
        if (total > limit)
            return std::nullopt;
    }
}

// The slots that the entities give, from their texts, already checked against the grammar.
// Each entity is scanned on its own and only its "c_fromPresetEntity" is parsed, so the cost
// stays linear in the text whatever the number of entities.
std::optional<uint64_t> warehouseSlotsOf(const std::vector<std::string_view>& entities) {
    uint64_t slots = 0;
    for (std::string_view element : entities) {
        // Only an entity whose text names a warehouse, or escapes a character that might, can be one.
        if (element.front() != '{' ||
            (element.find("WAREHOUSE") == std::string_view::npos && element.find('\\') == std::string_view::npos))
            continue;
        const jsonscan::Scan entity = jsonscan::scan(element, kMaxSaveDepth);
        // A repeated key counts as its last occurrence.
        auto it = std::find_if(entity.members.rbegin(), entity.members.rend(),
                               [](const jsonscan::Member& m) { return m.key == "c_fromPresetEntity"; });
        if (it == entity.members.rend() || it->value.front() != '{')
            continue;
        const json from = json::parse(it->value, nullptr, false);
        if (from.is_discarded())
            return std::nullopt;
        if (from.contains("itmd_built_from")) {
            const json& item = from["itmd_built_from"];
            if (item.is_object() && item.contains("item_enum") && item["item_enum"] == "WAREHOUSE")
                slots += items::warehouseSlots(item.contains("meta_data") ? qualityOf(item) : std::nullopt);
        } else if (from.contains("preset_entity") && from["preset_entity"] == "WAREHOUSE") {
            slots += items::warehouseSlots(std::nullopt);
        }
    }
    return slots;
}

} // namespace

std::optional<uint64_t> warehouseSlotsOfEntities(std::string_view entities) {
    const jsonscan::Scan list = jsonscan::scan(entities, kMaxSaveDepth);
    if (!list.valid || !list.isArray)
        return std::nullopt;
    return warehouseSlotsOf(list.elements);
}

std::variant<CheckedSave, std::string> checkSave(std::string_view base64) {
    auto gz = base64_decode_strict(base64);
    if (!gz)
        return std::string("Invalid save");
    std::string inflated;
    try {
        // A whole member ends with its inflated size, so an honest save is inflated once, held up
        // to that size at most. A trailer past the limit, or output past the trailer, is counted
        // through the small buffer without being held.
        const size_t declared = zstream::gzipTrailerSize(*gz).value_or(std::numeric_limits<size_t>::max());
        if (declared <= kMaxSaveBytes) {
            try {
                inflated = zstream::decompress(*gz, {.maxOutput = declared, .singleGzipMember = true});
            } catch (const zstream::TooLarge&) {
                // More than its trailer says is never a valid member; past the limit it is too large.
                return std::string(inflatedSizeWithin(*gz, kMaxSaveBytes) ? "Invalid save" : "Save too large");
            }
        } else {
            auto size = inflatedSizeWithin(*gz, kMaxSaveBytes);
            if (!size)
                return std::string("Save too large");
            inflated = zstream::decompress(*gz, {.maxOutput = *size, .singleGzipMember = true});
        }
    } catch (const zstream::TooLarge&) {
        return std::string("Save too large");
    } catch (const zstream::Error&) {
        return std::string("Invalid save");
    }
    gz.reset();
    // One pass checks the whole text; only the members read here are parsed. Nothing may lie
    // inside more than 64 containers; a repeated key counts as its last occurrence. The same
    // pass splits the entities.
    jsonscan::Scan scan = jsonscan::scan(inflated, kMaxSaveDepth, "entities");
    if (!scan.valid || !scan.isObject)
        return std::string("Invalid save");
    CheckedSave save;
    bool entities = false;
    json randomState;
    bool beltPaths = false;
    try {
        for (const jsonscan::Member& m : scan.members) {
            if (m.key == "entities")
                entities = m.value.front() == '[';
            else if (m.key == "belt_paths")
                beltPaths = m.value.front() == '[';
            else if (m.key == "tile_map")
                save.tileMap = json::parse(m.value);
            else if (m.key == "random_state")
                randomState = json::parse(m.value);
        }
    } catch (const json::exception&) {
        return std::string("Invalid save");
    }
    const json& rs = randomState;
    if (!entities || !beltPaths || !save.tileMap.is_object() || !rs.is_array() || rs.size() != 2 ||
        !rs[0].is_number_unsigned() || !rs[1].is_number_unsigned())
        return std::string("Invalid save");
    auto slots = warehouseSlotsOf(scan.elements);
    if (!slots)
        return std::string("Invalid save");
    save.warehouseSlots = *slots;
    return save;
}

void countPlacedWarehouses(ServerContext& s) {
    struct Land {
        int64_t id;
        std::string save;
    };
    std::vector<Land> lands = db::withTransaction(s.db, db::Mode::Read, [&](db::Transaction& tx) {
        std::vector<Land> out;
        if (tx.prepare("SELECT 1 FROM meta WHERE key = 'warehouse_slots'")->step())
            return out;
        auto st = tx.prepare("SELECT l.id, s.save FROM lands l JOIN land_saves s ON s.land_id = l.id "
                             "WHERE l.owner IS NOT NULL");
        while (st->step())
            out.push_back({st->getInt(0), st->getText(1)});
        return out;
    });
    std::vector<std::pair<int64_t, uint64_t>> counted;
    for (const Land& l : lands) {
        auto checked = checkSave(l.save);
        const auto* ok = std::get_if<CheckedSave>(&checked);
        counted.emplace_back(l.id, ok ? ok->warehouseSlots : 0);
        if (!ok)
            LOG_WARNING(logger, "land {}: its stored save does not read ({}); its warehouses give no slot", l.id,
                        std::get<std::string>(checked));
    }
    db::withTransaction(s.db, db::Mode::Write, [&](db::Transaction& tx) {
        if (tx.prepare("SELECT 1 FROM meta WHERE key = 'warehouse_slots'")->step())
            return;
        auto upd = tx.prepare("UPDATE lands SET warehouse_slots = ? WHERE id = ?");
        for (const auto& [id, slots] : counted) {
            upd->bind(1, static_cast<int64_t>(slots)).bind(2, id);
            upd->run();
            upd->reset();
        }
        tx.prepare("INSERT INTO meta (key, value) VALUES ('warehouse_slots', 'counted')")->run();
    });
}

} // namespace server::game
