/*
 * Turns a JSON document into checked item rows. Each row is tested field by field before its
 * values are read, then compared with the earlier rows for a repeated id or texture index. The
 * first problem throws ItemListError naming the row, so a caller receives the complete list or
 * nothing.
 */
#include "Item/ItemListReader.hpp"

#include "Item/CategorieType.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

// A whole number from 0, however the JSON value stores it (never a float).
bool isUnsigned(const nlohmann::json& v) {
    // JSON values built from signed C++ integers are stored as signed, even when positive, so both
    // storage kinds are accepted.
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

bool isU32(const nlohmann::json& v) {
    // The sign check must come first: a negative number read as uint64_t would wrap.
    return isUnsigned(v) && v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
}

bool isCategory(const std::string& name) {
    return std::find(itemCategoryNames.begin(), itemCategoryNames.end(), name) != itemCategoryNames.end();
}

} // namespace

std::vector<ItemListRow> readItemList(const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("item_types") || !doc["item_types"].is_array())
        throw ItemListError("expected an object with the array \"item_types\"");
    std::vector<ItemListRow> rows;
    std::set<std::string> ids;
    std::map<std::uint32_t, std::string> cells;
    const auto& list = doc["item_types"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        // Starts as the position alone and gains the id once that is known to be a text, so later
        // messages read like "row 3 (WOOD)".
        std::string where = "row " + std::to_string(i);
        if (!r.is_object())
            throw ItemListError(where + ": not an object");
        if (!r.contains("item_enum") || !r["item_enum"].is_string() || r["item_enum"].get<std::string>().empty())
            throw ItemListError(where + ": \"item_enum\" must be a non-empty text");
        ItemListRow row;
        row.id = r["item_enum"].get<std::string>();
        where += " (" + row.id + ")";
        if (!r.contains("index_texture") || !isU32(r["index_texture"]))
            throw ItemListError(where + ": \"index_texture\" must be an unsigned 32-bit integer");
        // Zero is refused because such an item could not be held: addInto adds nothing when the
        // maximum stack is 0.
        if (!r.contains("max_stack") || !isU32(r["max_stack"]) || r["max_stack"].get<std::uint64_t>() == 0)
            throw ItemListError(where + ": \"max_stack\" must be an integer from 1");
        if (!r.contains("categorie") || !r["categorie"].is_string() || !isCategory(r["categorie"].get<std::string>()))
            throw ItemListError(where + ": \"categorie\" must be one of the nine category names");
        // The range checks above guarantee that these conversions lose nothing.
        row.indexTexture = r["index_texture"].get<std::uint32_t>();
        row.maxStack = r["max_stack"].get<std::uint32_t>();
        row.category = r["categorie"].get<std::string>();
        // Energy and base value may be missing, in which case the row keeps its defaults; when
        // present they must be valid.
        if (r.contains("energy")) {
            if (!r["energy"].is_number() || r["energy"].get<double>() < 0)
                throw ItemListError(where + ": \"energy\" must be a number from 0");
            row.energy = r["energy"].get<double>();
        }
        if (r.contains("base_value")) {
            if (!isUnsigned(r["base_value"]))
                throw ItemListError(where + ": \"base_value\" must be an unsigned integer");
            row.baseValue = r["base_value"].get<std::uint64_t>();
        }
        if (!ids.insert(row.id).second)
            throw ItemListError(where + ": repeated item id");
        // emplace leaves an existing entry alone, so on a clash it->second is the id of the
        // earlier row.
        if (const auto [it, added] = cells.emplace(row.indexTexture, row.id); !added)
            throw ItemListError(where + ": repeated \"index_texture\" " + std::to_string(row.indexTexture) +
                                ", already used by " + it->second);
        // The row is moved from last, after its id has been copied into both lookup containers.
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        throw ItemListError("the item list is empty");
    return rows;
}
