#pragma once

// Land ownership on the world map: prices, names, and giving a land up.

#include "server/Game/Context.hpp"
#include "server/World/WorldGen.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server::worldmap {

// The price of the next land, as the client shows it: trunc(base × 1.8f^(n − 1)), n lands owned
// (0 counts as 1).
uint64_t nextLandPrice(uint64_t basePrice, uint64_t landsOwned);

enum class NameError { Invalid };

// Trims blanks at both ends; an empty result is "no name". Refuses more than 40 code points,
// control characters and text that is not UTF-8.
std::variant<std::optional<std::string>, NameError> normaliseLandName(const std::string& raw);

// The stored statistics of one land.
std::optional<world::LandStats> loadLandStats(db::Transaction& tx, uint64_t landId);

// Withdraws the land's offers (their items return to the seller's storage as available now),
// marks its unreported sales reported, clears owner and name, and gives it a fresh save.
void abandonLand(ServerContext& s, db::Transaction& tx, uint64_t landId);

} // namespace server::worldmap
