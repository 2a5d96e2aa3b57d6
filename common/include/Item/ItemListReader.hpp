#pragma once

// The strict reader of the item list file ({"item_types": [...]}): every row is checked, so what it
// returns can be served and drawn as it stands.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct ItemListRow {
    std::string id; // "item_enum"
    std::uint32_t indexTexture = 0;
    std::uint32_t maxStack = 0;
    std::string category; // "categorie"
    std::optional<double> energy;
    std::optional<std::uint64_t> baseValue; // "base_value", the price model's input
};

// The message names the row and its id: "row 3 (GEAR): ...".
class ItemListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows in file order. Throws ItemListError unless: the root is an object with the array "item_types";
// the list is not empty; each row is an object with a non-empty text "item_enum", an unsigned 32-bit
// "index_texture", a "max_stack" from 1 to 2^32 - 1 and a "categorie" among the nine names; an
// "energy" is a number from 0 and a "base_value" an unsigned integer; no id and no "index_texture"
// is used twice.
std::vector<ItemListRow> readItemList(const nlohmann::json& doc);
