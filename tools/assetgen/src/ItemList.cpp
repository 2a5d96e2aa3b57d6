/*
 * Reads the item list from JSON and accepts it only if it matches the set of painters in both
 * directions. loadItemList reads the file and hands its text to parseItemList, and the failures
 * they detect themselves surface as ItemListError.
 */
#include "assetgen/ItemList.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>

namespace assetgen {

std::vector<ItemType> parseItemList(std::string_view text, const std::set<std::string>& paintedIds) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ItemListError(std::string("item list is not valid JSON: ") + e.what());
    }
    std::vector<ItemType> items;
    std::set<std::string> ids;
    const auto rows = readItemList(root);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ItemListRow& row = rows[i];
        // The row number counts from 0 and leads each message about a single row.
        const std::string name = "row " + std::to_string(i) + " (" + row.id + ")";
        if (row.indexTexture < firstItemCell || row.indexTexture > lastCell)
            throw ItemListError(name + ": cell " + std::to_string(row.indexTexture) + " is outside " +
                                std::to_string(firstItemCell) + "-" + std::to_string(lastCell));
        if (!paintedIds.count(row.id))
            throw ItemListError(name + ": no painter draws this id");
        // Checked before the cast to int below, which could not hold a larger value.
        if (row.maxStack > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            throw ItemListError(name + ": \"max_stack\" is too large");
        ids.insert(row.id);
        items.push_back(
            {row.id, static_cast<int>(row.indexTexture), row.category, static_cast<int>(row.maxStack), row.energy});
    }
    // The reverse check: a painter without a row is an error too, so the accepted ids equal
    // paintedIds exactly.
    for (const std::string& id : paintedIds)
        if (!ids.count(id))
            throw ItemListError("painter for " + id + " has no entry in the item list");
    return items;
}

std::vector<ItemType> loadItemList(const std::filesystem::path& file, const std::set<std::string>& paintedIds) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ItemListError("cannot read item list " + file.string());
    std::ostringstream text;
    // An empty file yields empty text, which the parser then rejects as invalid JSON.
    text << in.rdbuf();
    try {
        return parseItemList(text.str(), paintedIds);
    } catch (const ItemListError& e) {
        // Rethrown as a new error so that the message names the file, which parseItemList does not
        // know.
        throw ItemListError(file.string() + ": " + e.what());
    }
}

} // namespace assetgen
