#pragma once

#include "server/Game/Context.hpp"
#include "server/World/WorldGen.hpp"

#include <optional>

namespace server::game {

// Creates and stores the world when the database has none; never regenerates it.
void ensureWorld(ServerContext& s);

struct LandRow {
    uint64_t id = 0;
    world::Coo coo;
    std::string biome;
    uint32_t buildingArea = 0;
    std::optional<uint64_t> owner;
    bool forSale = false;
    int64_t lastSaveUs = 0;
};

std::optional<LandRow> findLand(db::Transaction& tx, world::Coo coo);

// The free land a new account starts on, or nothing when none is left.
std::optional<uint64_t> pickStarterLand(db::Transaction& tx);

} // namespace server::game
