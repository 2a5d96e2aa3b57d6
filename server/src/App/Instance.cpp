/*
 * Builds a ready Instance from a configuration: game data, database, clock and the context that
 * ties them together. openInstance checks the game data before it opens the database, and the
 * database before it prepares the world, so a bad setup stops the start with an exception. A new
 * world also gets its Merchant.
 */
#include "server/App/Instance.hpp"

#include "server/Data/DataError.hpp"
#include "server/Game/SaveCheck.hpp"
#include "server/Game/WorldStore.hpp"
#include "server/Market/Prices.hpp"
#include "server/Market/Seed.hpp"
#include "Utils/common.hpp"
#include "Utils/BuildPaths.hpp"

#include <cstdlib>

namespace server {
namespace {

// A database that opens but takes no write would answer every write 500: stop at start instead.
void requireWritable(db::Database& db, const std::filesystem::path& file) {
    try {
        db::Transaction tx(db.connection(), db::Mode::Write);
        // Uses one fixed key, so repeated starts do not pile up rows.
        tx.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('write_check', '1')")->run();
    } catch (const db::DbError& e) {
        throw std::runtime_error("the database " + file.string() + " cannot be written: " + e.what());
    }
}

} // namespace

// QM_SERVER_DATA takes precedence over the data directory in the source tree.
std::filesystem::path dataFilesDir() {
    if (const char* env = std::getenv("QM_SERVER_DATA"))
        return env;
    return build_paths::sourceDir() / "server" / "data";
}

std::unique_ptr<Instance> openInstance(const Config& config, std::unique_ptr<Clock> clock,
                                       const std::filesystem::path& dataDir) {
    auto data = data::loadGameData(dataDir);
    // The starter storage must fit the base slots of every account.
    uint64_t use = 0;
    for (const auto& c : data.starter.storage) {
        const auto* row = data.items.find(c.item.id);
        // Slots are rounded up per entry: 25 items with a stack limit of 10 take (25 + 9) / 10 = 3
        // slots.
        use += (c.count + row->maxStack - 1) / row->maxStack;
    }
    if (use > config.baseSlots)
        throw data::DataError((dataDir / "starter.json").string(),
                              "the starter storage needs " + std::to_string(use) + " slots, more than \"base_slots\"");
    auto inst = std::make_unique<Instance>();
    std::filesystem::create_directories(config.dbFile.parent_path());
    inst->db = db::openSqlite({config.dbFile.string(), config.synchronousFull});
    inst->clock = std::move(clock);
    // The database and clock are dereferenced here, so both must already be set.
    inst->ctx.reset(new ServerContext{config, std::move(data), *inst->db, *inst->clock});
    // Must be read before ensureWorld, which prepares the world; only a start that found none
    // seeds the market below.
    const bool freshWorld = db::withTransaction(*inst->db, db::Mode::Read, [](db::Transaction& tx) {
        return !tx.prepare("SELECT 1 FROM meta WHERE key = 'world'")->step();
    });
    requireWritable(*inst->db, config.dbFile);
    game::ensureWorld(*inst->ctx);
    game::countPlacedWarehouses(*inst->ctx);
    market::baseValues(*inst->ctx); // an item without a price stops the start
    if (freshWorld && !market::seedMarket(*inst->ctx))
        LOG_WARNING(logger, "no three free lands at distance 3 to 5 from (0, 0): the world has no Merchant");
    return inst;
}

} // namespace server
