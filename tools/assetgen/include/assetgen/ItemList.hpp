#pragma once

#include "Item/ItemListReader.hpp"

#include <filesystem>
#include <optional>
#include <set>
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

using ::ItemListError;

inline constexpr int firstItemCell = 17;
inline constexpr int lastCell = 120;

// Reads the server's item list with the shared strict reader, then checks what the item sheet needs:
// every cell within the item cells, every id with a painter and every painter with an id.
// Throws ItemListError naming the faulty entry.
std::vector<ItemType> parseItemList(std::string_view json, const std::set<std::string>& paintedIds);
std::vector<ItemType> loadItemList(const std::filesystem::path& file, const std::set<std::string>& paintedIds);

} // namespace assetgen
