/*
 * Holds the database schema as an ordered list of SQL scripts, where the position in the list is
 * the version. openSqlite compares the stored user_version with the length of the list and runs
 * the scripts from that index on, within one write transaction. A new database starts at 0 and
 * runs the four of them; one at version 2 runs those at index 2 and 3 and is then marked as 4.
 */
#include "server/Db/Schema.hpp"

namespace server::db {

// Change the schema by adding a script at the end. A database that has run an entry does not run
// it again, so editing, moving or removing one leaves existing databases different from new ones.
// A script must not begin or commit a transaction, as openSqlite already holds one. A NOT NULL
// column added to an existing table needs a default, as acquired_us and warehouse_slots have, or
// SQLite refuses it.
const std::vector<std::string>& schemaMigrations() {
    // Several rules are kept by the tables themselves. An e-mail and a pseudo_key belong to one
    // account, a (q, r) pair to one land, and an account has one storage row per item, status kind
    // and status value, so equal stock adds up in count. The three pw_ columns may be NULL, which
    // means an account without a password. main_land is a plain integer that the database does not
    // check against lands. AUTOINCREMENT keeps the id of a deleted offer from being given out
    // again.
    static const std::vector<std::string> migrations = {
        R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    pseudo TEXT NOT NULL,
    pseudo_key TEXT NOT NULL UNIQUE,
    pw_salt BLOB, pw_iterations INTEGER, pw_hash BLOB,
    token_version INTEGER NOT NULL DEFAULT 1,
    banned INTEGER NOT NULL DEFAULT 0,
    money INTEGER NOT NULL DEFAULT 0,
    extra_slots INTEGER NOT NULL DEFAULT 0,
    warehouse_credit INTEGER NOT NULL DEFAULT 0,
    main_land INTEGER,
    last_chat_us INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE lands (
    id INTEGER PRIMARY KEY,
    q INTEGER NOT NULL, r INTEGER NOT NULL,
    biome TEXT NOT NULL,
    size_w INTEGER NOT NULL, size_h INTEGER NOT NULL,
    building_area INTEGER NOT NULL,
    color_r INTEGER NOT NULL, color_g INTEGER NOT NULL, color_b INTEGER NOT NULL,
    base_price INTEGER NOT NULL,
    resources TEXT NOT NULL,
    owner INTEGER REFERENCES accounts(id),
    name TEXT,
    for_sale INTEGER NOT NULL DEFAULT 0,
    last_save_us INTEGER NOT NULL DEFAULT 0,
    UNIQUE (q, r)
);
CREATE INDEX lands_owner ON lands(owner);
CREATE TABLE land_ground (land_id INTEGER PRIMARY KEY REFERENCES lands(id), tile_map TEXT NOT NULL);
CREATE TABLE land_saves (land_id INTEGER PRIMARY KEY REFERENCES lands(id), save TEXT NOT NULL);
CREATE TABLE storage_rows (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    item_key TEXT NOT NULL,
    status_kind INTEGER NOT NULL,
    status_value INTEGER NOT NULL,
    count INTEGER NOT NULL,
    UNIQUE (account_id, item_key, status_kind, status_value)
);
CREATE TABLE successes_progress (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    success_id TEXT NOT NULL,
    rewarded INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, success_id)
);
CREATE TABLE chat_messages (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    time_post INTEGER NOT NULL UNIQUE,
    message TEXT NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE chat_rate (account_id INTEGER NOT NULL, time_us INTEGER NOT NULL);
CREATE INDEX chat_rate_account ON chat_rate(account_id, time_us);
CREATE TABLE trades (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    buyer INTEGER REFERENCES accounts(id),
    seller INTEGER REFERENCES accounts(id),
    item_key TEXT NOT NULL,
    count INTEGER NOT NULL,
    unit_price INTEGER NOT NULL,
    total INTEGER NOT NULL,
    seller_land INTEGER REFERENCES lands(id),
    time_us INTEGER NOT NULL,
    reported INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX trades_seller ON trades(seller, seller_land, reported);
CREATE TABLE money_events (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    delta INTEGER NOT NULL,
    reason TEXT NOT NULL,
    time_us INTEGER NOT NULL
);
)sql",
        R"sql(
ALTER TABLE lands ADD COLUMN acquired_us INTEGER NOT NULL DEFAULT 0;
CREATE TABLE offers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    seller INTEGER NOT NULL REFERENCES accounts(id),
    seller_land INTEGER NOT NULL REFERENCES lands(id),
    item_key TEXT NOT NULL,
    count INTEGER NOT NULL,
    unit_price INTEGER NOT NULL,
    created_us INTEGER NOT NULL,
    updated_us INTEGER NOT NULL
);
CREATE INDEX offers_item ON offers(item_key, unit_price, id);
CREATE INDEX offers_seller ON offers(seller, id);
CREATE INDEX offers_land ON offers(seller_land);
CREATE TABLE journeys (
    id INTEGER PRIMARY KEY,
    owner INTEGER NOT NULL REFERENCES accounts(id),
    path TEXT NOT NULL,
    vehicle_key TEXT NOT NULL,
    tile_start INTEGER NOT NULL REFERENCES lands(id),
    tile_end INTEGER NOT NULL REFERENCES lands(id),
    time_start INTEGER NOT NULL,
    time_end INTEGER NOT NULL
);
CREATE INDEX journeys_end ON journeys(time_end);
CREATE TABLE public_demand (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    item_key TEXT NOT NULL,
    asked_us INTEGER NOT NULL,
    PRIMARY KEY (account_id, item_key)
);
CREATE INDEX public_demand_time ON public_demand(asked_us);
)sql",
        R"sql(
CREATE TABLE price_multipliers (item_id TEXT PRIMARY KEY, m TEXT NOT NULL);
CREATE TABLE price_snapshots (
    hour INTEGER NOT NULL,
    item_id TEXT NOT NULL,
    unit_price INTEGER NOT NULL,
    PRIMARY KEY (hour, item_id)
);
)sql",
        // The storage slots that the warehouses of a land's stored save give; counted again from
        // the saves at the next start (meta 'warehouse_slots').
        R"sql(
ALTER TABLE lands ADD COLUMN warehouse_slots INTEGER NOT NULL DEFAULT 0;
)sql",
    };
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    return migrations;
}

} // namespace server::db
