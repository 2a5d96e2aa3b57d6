/*
 * Creates the world's lands once and answers queries about them. ensureWorld takes land data from
 * a world file or the generator, and stores each land with its ground and first save. findLand
 * reads one land by its coordinates, and pickStarterLand chooses a free one for a new owner.
 */
#include "server/Game/WorldStore.hpp"

#include "server/Data/DataError.hpp"

#include <fstream>
#include <map>
#include <set>

namespace server::game {

void ensureWorld(ServerContext& s) {
    db::withTransaction(s.db, db::Mode::Write, [&](db::Transaction& tx) {
        auto st = tx.prepare("SELECT value FROM meta WHERE key = 'world'");
        // The 'world' row marks a finished world. It is looked up and written in the same write
        // transaction as the lands, so a later start finds it and creates nothing twice.
        if (st->step())
            return;
        st.reset();
        std::vector<world::LandStats> lands;
        if (s.config.world.file) {
            auto doc = data::readJsonFile(*s.config.world.file);
            try {
                lands = world::statsFromWorldFile(doc);
            } catch (const std::runtime_error& e) {
                // Rethrown with the file's path, which the parser's own message may lack.
                throw data::DataError(s.config.world.file->string(), e.what());
            }
        } else {
            lands = world::generateStats(s.config.world.seed, s.config.world.radius);
        }
        auto ins = tx.prepare("INSERT INTO lands (q, r, biome, size_w, size_h, building_area, color_r, color_g, "
                              "color_b, base_price, resources) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        for (const auto& l : lands) {
            // The configured seed shapes the content even when the land data came from a file.
            world::LandContent content = world::makeContent(s.config.world.seed, l);
            nlohmann::json res = nlohmann::json::object();
            for (const auto& [k, n] : l.resources)
                res[k] = n;
            ins->bind(1, l.coo.q).bind(2, l.coo.r).bind(3, l.biome).bind(4, l.width).bind(5, l.height);
            ins->bind(6, l.buildingArea).bind(7, l.color[0]).bind(8, l.color[1]).bind(9, l.color[2]);
            ins->bind(10, l.basePrice).bind(11, res.dump());
            // RETURNING makes the insert yield a row, so it is run with step and the new id is
            // read before the reset that readies the statement for the next land.
            if (!ins->step())
                throw db::DbError("land insert returned no id");
            int64_t id = ins->getInt(0);
            ins->reset();
            auto g = tx.prepare("INSERT INTO land_ground (land_id, tile_map) VALUES (?, ?)");
            g->bind(1, id).bind(2, content.tileMap.dump());
            g->run();
            auto sv = tx.prepare("INSERT INTO land_saves (land_id, save) VALUES (?, ?)");
            sv->bind(1, id).bind(2, content.save);
            sv->run();
        }
        auto m = tx.prepare("INSERT INTO meta (key, value) VALUES ('world', ?)");
        m->bind(1, std::to_string(lands.size()));
        m->run();
    });
}

std::optional<LandRow> findLand(db::Transaction& tx, world::Coo coo) {
    auto st = tx.prepare("SELECT id, biome, building_area, owner, for_sale, last_save_us FROM lands "
                         "WHERE q = ? AND r = ?");
    st->bind(1, coo.q).bind(2, coo.r);
    if (!st->step())
        return std::nullopt;
    LandRow l;
    l.id = static_cast<uint64_t>(st->getInt(0));
    l.coo = coo;
    l.biome = st->getText(1);
    l.buildingArea = static_cast<uint32_t>(st->getInt(2));
    // A null owner stays unset, which keeps an unowned land distinct from one owned by account 0.
    if (!st->isNull(3))
        l.owner = static_cast<uint64_t>(st->getInt(3));
    l.forSale = st->getInt(4) != 0;
    l.lastSaveUs = st->getInt(5);
    st->reset();
    return l;
}

std::optional<uint64_t> pickStarterLand(db::Transaction& tx) {
    auto st = tx.prepare("SELECT id, q, r, biome, building_area, owner FROM lands");
    // Every land goes into the grouping, owned and ocean ones included; the map remembers which of
    // them may be given away.
    std::vector<world::LandStats> all;
    std::map<world::Coo, std::pair<uint64_t, bool>> free; // coo -> (id, usable)
    while (st->step()) {
        world::LandStats l;
        l.coo = {static_cast<int32_t>(st->getInt(1)), static_cast<int32_t>(st->getInt(2))};
        l.biome = st->getText(3);
        // Usable means without an owner, not ocean, and with a building area of at least 40.
        bool usable = st->isNull(5) && l.biome != "Ocean" && st->getInt(4) >= 40;
        free[l.coo] = {static_cast<uint64_t>(st->getInt(0)), usable};
        all.push_back(std::move(l));
    }
    auto groups = world::landGroups(all);
    if (groups.empty())
        return std::nullopt;
    std::optional<world::Coo> best;
    // Only the first group is searched, so the result is empty when that group has no usable land,
    // even if another has one.
    for (auto c : groups.front()) {
        if (!free[c].second)
            continue;
        if (!best) {
            best = c;
            continue;
        }
        auto dc = world::hexDistance(c, {0, 0}), db = world::hexDistance(*best, {0, 0});
        // The land nearest to the origin wins, and equal distances go to the smaller coordinate,
        // so the choice does not depend on the order of the rows. Here db is a distance and hides
        // the namespace of that name.
        if (dc < db || (dc == db && c < *best))
            best = c;
    }
    if (!best)
        return std::nullopt;
    return free[*best].first;
}

} // namespace server::game
