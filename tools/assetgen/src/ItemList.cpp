#include "assetgen/ItemList.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace assetgen {

const std::vector<std::string>& itemCategories() {
    static const std::vector<std::string> categories = {
        "Raw materials", "Industry", "Logistics", "Buildings", "Vehicles", "Clothes", "Farming", "Skins", "Dyes"};
    return categories;
}

std::vector<ItemType> parseItemList(std::string_view text, const std::set<std::string>& paintedIds) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ItemListError(std::string("item list is not valid JSON: ") + e.what());
    }
    if (!root.is_object() || !root.contains("item_types") || !root["item_types"].is_array())
        throw ItemListError("item list must be an object with an array \"item_types\"");

    std::vector<ItemType> items;
    std::map<std::string, size_t> ids;
    std::map<int, std::string> cells;
    const auto& categories = itemCategories();
    size_t index = 0;
    for (const auto& entry : root["item_types"]) {
        const std::string where = "item entry " + std::to_string(index++);
        if (!entry.is_object() || !entry.contains("item_enum") || !entry["item_enum"].is_string())
            throw ItemListError(where + ": missing string \"item_enum\"");
        ItemType item;
        item.id = entry["item_enum"].get<std::string>();
        const std::string name = where + " (" + item.id + ")";
        if (!entry.contains("index_texture") || !entry["index_texture"].is_number_integer())
            throw ItemListError(name + ": missing integer \"index_texture\"");
        if (!entry.contains("max_stack") || !entry["max_stack"].is_number_integer())
            throw ItemListError(name + ": missing integer \"max_stack\"");
        if (!entry.contains("categorie") || !entry["categorie"].is_string())
            throw ItemListError(name + ": missing string \"categorie\"");
        item.cell = entry["index_texture"].get<int>();
        item.maxStack = entry["max_stack"].get<int>();
        item.category = entry["categorie"].get<std::string>();
        if (entry.contains("energy")) {
            if (!entry["energy"].is_number())
                throw ItemListError(name + ": \"energy\" must be a number");
            item.energy = entry["energy"].get<double>();
        }
        if (ids.count(item.id))
            throw ItemListError(name + ": duplicate id");
        if (item.cell < firstItemCell || item.cell > lastCell)
            throw ItemListError(name + ": cell " + std::to_string(item.cell) + " is outside " +
                                std::to_string(firstItemCell) + "-" + std::to_string(lastCell));
        if (auto it = cells.find(item.cell); it != cells.end())
            throw ItemListError(name + ": cell " + std::to_string(item.cell) + " is already used by " + it->second);
        if (std::find(categories.begin(), categories.end(), item.category) == categories.end())
            throw ItemListError(name + ": unknown category \"" + item.category + "\"");
        if (item.maxStack < 1)
            throw ItemListError(name + ": \"max_stack\" must be at least 1");
        if (!paintedIds.count(item.id))
            throw ItemListError(name + ": no painter draws this id");
        ids[item.id] = items.size();
        cells[item.cell] = item.id;
        items.push_back(std::move(item));
    }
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
    text << in.rdbuf();
    try {
        return parseItemList(text.str(), paintedIds);
    } catch (const ItemListError& e) {
        throw ItemListError(file.string() + ": " + e.what());
    }
}

} // namespace assetgen
