#pragma once

// Lands built with the live land's own operations (placing from items of a quality, recipes as setting one
// does, inserters connected with or without a filter, chest contents and fuel set on the components), warmed
// up by a seeded number of live steps and saved. Each land is a list of modules stacked north to south on one
// grass map; a random land draws its modules, qualities, filters and warm-up from its seed.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace live_support {

// The names of the table's lands, in table order.
const std::vector<std::string>& liveLandNames();

// The raw save of a named land (its warm-up and patches included); std::invalid_argument for an unknown name.
nlohmann::json buildLiveLand(const std::string& name);

// A land of two to four modules drawn from the seed.
nlohmann::json randomLiveLand(std::uint64_t seed);

// The raw save read and written once by the live loader: the start of every comparison.
nlohmann::json canonicalSave(const nlohmann::json& save);

} // namespace live_support
