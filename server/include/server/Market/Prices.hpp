#pragma once

// The automatic buyer's price model: base values of plain items, item values with metadata, and a
// multiplier per item type that sales lower and each full hour brings back towards 1.

#include "server/Data/ItemList.hpp"
#include "server/Game/Context.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server::market {

// One way to make an item: inputs, output count, duration in simulation steps.
struct RecipeRow {
    std::vector<std::pair<std::string, uint64_t>> inputs;
    std::string output;
    uint64_t outputCount = 1;
    uint64_t nbFrame = 0;
};

// The items whose value comes only from the item list.
const std::vector<std::string>& rawValueItems();

// Base values: raw items from the list; made items take the cheapest recipe,
// ceil(1.2 × (Σ count × value + steps / 3000) / output count), passes repeated until stable (at most
// 100); a value in the list overrides the computed one. Throws DataError naming an item left
// without a value of at least 1.
std::map<std::string, uint64_t> deriveBaseValues(const data::ItemList& items, const std::vector<RecipeRow>& recipes);

// The assembling and furnace recipes of the shared catalogue, without those that make skinned or dyed items.
std::vector<RecipeRow> catalogueRecipes();

// Value of an item with metadata (canonical key), or nothing when it is unsalable.
std::optional<uint64_t> itemValue(const std::map<std::string, uint64_t>& base, const std::string& key);

inline constexpr double kMinMultiplier = 0.2;
inline constexpr int64_t kHourUs = 3600LL * 1'000'000;
inline constexpr size_t kSnapshotHours = 48;

// m ← 1 − 0.8 × (1 − m), once per hour.
double recoverOneHour(double m);
// One unit sold lowers m by 1 / (20 × max_stack), down to 0.2.
double afterSales(double m, uint64_t units, uint32_t maxStack);

// Brings the multipliers up to the current hour, writing one snapshot of every item's unit price
// per hour passed. Returns the multiplier of every item id (1 when never sold). Without persist
// (read-only requests) the same values are computed and nothing is written; the next writing
// request stores them.
std::map<std::string, double> currentMultipliers(RequestContext& rc, bool persist = true);

// floor(value × m).
uint64_t unitPrice(uint64_t value, double m);

// Base values of this server, computed once from its item list and the shared recipes.
const std::map<std::string, uint64_t>& baseValues(const ServerContext& s);

} // namespace server::market
