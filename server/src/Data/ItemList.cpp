#include "server/Data/ItemList.hpp"

#include "server/Data/DataError.hpp"
#include "server/Data/GameNames.hpp"

#include "Core/DataLoader/DataLoader.hpp"

#include <fstream>
#include <limits>
#include <set>

namespace server::data {
namespace {

bool isU32(const nlohmann::json& v) {
    return v.is_number_unsigned() && v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
}

} // namespace

ItemList ItemList::fromJson(const nlohmann::json& doc, const std::string& fileName) {
    if (!doc.is_object() || !doc.contains("item_types") || !doc["item_types"].is_array())
        throw DataError(fileName, "expected an object with the array \"item_types\"");
    ItemList list;
    std::set<uint32_t> cells;
    const auto& arr = doc["item_types"];
    for (size_t i = 0; i < arr.size(); ++i) {
        const auto& r = arr[i];
        std::string where = "row " + std::to_string(i);
        if (!r.is_object())
            throw DataError(fileName, where + ": not an object");
        if (!r.contains("item_enum") || !r["item_enum"].is_string() || r["item_enum"].get<std::string>().empty())
            throw DataError(fileName, where + ": \"item_enum\" must be a non-empty text");
        ItemRow row;
        row.id = r["item_enum"].get<std::string>();
        where += " (" + row.id + ")";
        if (!r.contains("index_texture") || !isU32(r["index_texture"]))
            throw DataError(fileName, where + ": \"index_texture\" must be an unsigned 32-bit integer");
        if (!r.contains("max_stack") || !isU32(r["max_stack"]) || r["max_stack"].get<uint64_t>() == 0)
            throw DataError(fileName, where + ": \"max_stack\" must be an integer from 1");
        if (!r.contains("categorie") || !r["categorie"].is_string() ||
            !contains(kCategories, r["categorie"].get<std::string>()))
            throw DataError(fileName, where + ": \"categorie\" must be one of the nine category names");
        row.indexTexture = r["index_texture"].get<uint32_t>();
        row.maxStack = r["max_stack"].get<uint32_t>();
        row.category = r["categorie"].get<std::string>();
        if (r.contains("energy")) {
            if (!r["energy"].is_number() || r["energy"].get<double>() < 0)
                throw DataError(fileName, where + ": \"energy\" must be a number from 0");
            row.energy = r["energy"].get<double>();
        }
        if (r.contains("base_value")) {
            if (!r["base_value"].is_number_unsigned())
                throw DataError(fileName, where + ": \"base_value\" must be an unsigned integer");
            row.baseValue = r["base_value"].get<uint64_t>();
        }
        if (list.m_byId.count(row.id))
            throw DataError(fileName, where + ": repeated item id");
        if (!cells.insert(row.indexTexture).second)
            throw DataError(fileName, where + ": repeated \"index_texture\"");
        list.m_byId.emplace(row.id, list.m_rows.size());

        nlohmann::json out = {{"item_enum", row.id},
                              {"index_texture", row.indexTexture},
                              {"max_stack", row.maxStack},
                              {"categorie", row.category}};
        if (row.energy)
            out["energy"] = r["energy"];
        list.m_replyJson["item_types"].push_back(std::move(out));
        list.m_rows.push_back(std::move(row));
    }
    if (list.m_rows.empty())
        throw DataError(fileName, "the item list is empty");
    list.m_reply = list.m_replyJson.dump();
    return list;
}

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DataError(file.string(), "cannot be read");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded())
        throw DataError(file.string(), "not valid JSON");
    return doc;
}

ItemList ItemList::load(const std::filesystem::path& file) {
    return fromJson(readJsonFile(file), file.string());
}

const ItemRow* ItemList::find(std::string_view id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_rows[it->second];
}

void buildCatalogue(const ItemList& items, const std::string& fileName) {
    // Every item the fixed links name must be in the list, with the category the checks rely on.
    auto need = [&](std::string_view id, std::string_view category) {
        const ItemRow* row = items.find(id);
        if (!row)
            throw DataError(fileName, "missing item \"" + std::string(id) + "\"");
        if (!category.empty() && row->category != category)
            throw DataError(fileName, "item \"" + std::string(id) + "\" must be in \"" + std::string(category) + "\"");
    };
    for (size_t i = 0; i < 21; ++i)
        need(kPresetEntities[i], "");
    for (auto v : kVehicles)
        need(v, "Vehicles");
    for (auto s : kSkins)
        need("SKIN_" + std::string(s), "Skins");
    for (auto d : kDyes)
        need("DYE_" + std::string(d), "Dyes");
    // The shared catalogue names every item its compiled tables need; building it is the full check.
    try {
        DataLoader::loadAll(items.replyJson());
    } catch (const std::exception& e) {
        throw DataError(fileName, std::string("the catalogue cannot be built: ") + e.what());
    }
}

} // namespace server::data
