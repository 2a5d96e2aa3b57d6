#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct ItemType {
    std::string id;
    int cell = 0;
    std::string category;
    int maxStack = 0;
    std::optional<double> energy;
};

struct ItemListError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int firstItemCell = 17;
inline constexpr int lastCell = 120;

// The nine categories, in rank order.
const std::vector<std::string>& itemCategories();

// Parses and checks the server's item list ({"item_types": [...]}). Every id must have a painter
// and every painter an id. Throws ItemListError naming the faulty entry.
std::vector<ItemType> parseItemList(std::string_view json, const std::set<std::string>& paintedIds);
std::vector<ItemType> loadItemList(const std::filesystem::path& file, const std::set<std::string>& paintedIds);

} // namespace assetgen
