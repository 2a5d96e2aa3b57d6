/*
 * Turns the item list JSON into rows, a lookup by id and a reply text prepared once, then builds
 * the shared catalogue from it. load reads the file and hands it to fromJson; buildCatalogue runs
 * afterwards on the finished list. Failures to read, parse or match the fixed tables become a
 * DataError with the file name.
 */
#include "server/Data/ItemList.hpp"

#include "server/Data/DataError.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/ItemLinks.hpp"
#include "Item/MetaDataItem.hpp"

#include <fstream>

namespace server::data {

ItemList ItemList::fromJson(const nlohmann::json& doc, const std::string& fileName) {
    ItemList list;
    try {
        list.m_rows = readItemList(doc);
    } catch (const ItemListError& e) {
        throw DataError(fileName, e.what());
    }
    // Rows and source entries are paired by position, so this relies on readItemList keeping one
    // row per entry in file order.
    const auto& source = doc["item_types"];
    for (size_t i = 0; i < list.m_rows.size(); ++i) {
        const ItemRow& row = list.m_rows[i];
        // Stores the position in m_rows, which find turns back into a row.
        list.m_byId.emplace(row.id, i);
        nlohmann::json out = {{"item_enum", row.id},
                              {"index_texture", row.indexTexture},
                              {"max_stack", row.maxStack},
                              {"categorie", row.category}};
        // The number as written, so an integer energy stays an integer.
        if (row.energy)
            out["energy"] = source[i]["energy"];
        list.m_replyJson["item_types"].push_back(std::move(out));
    }
    // Dumped after the loop, when the JSON holds each row, so text and JSON agree.
    list.m_reply = list.m_replyJson.dump();
    return list;
}

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DataError(file.string(), "cannot be read");
    // Parsing without exceptions marks bad input as discarded, which then becomes a DataError with
    // the file name.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded())
        throw DataError(file.string(), "not valid JSON");
    return doc;
}

ItemList ItemList::load(const std::filesystem::path& file) {
    return fromJson(readJsonFile(file), file.string());
}

// Gives nullptr for an unknown id. The pointer leads into m_rows and must not outlive the list.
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
        // An empty category accepts any category; the preset entities below use that.
        if (!category.empty() && row->category != category)
            throw DataError(fileName, "item \"" + std::string(id) + "\" must be in \"" + std::string(category) + "\"");
    };
    // Presets for which presetEntityPlacedBy gives nothing need no item. The others need one under
    // the preset's own name.
    for (const auto& [entity, name] : presetEntityNames())
        if (presetEntityPlacedBy(name))
            need(name, "");
    for (const VehicleEnum v : allVehicles)
        need(vehicleItemId(v), "Vehicles");
    for (const SkinEnum s : allSkins)
        need(skinItemId(s), "Skins");
    for (const DyeEnum d : allDyes)
        need(dyeItemId(d), "Dyes");
    // The shared catalogue names every item its compiled tables need; building it is the full check.
    try {
        // Takes the JSON built by fromJson, not the source file, so the catalogue sees the same
        // fields as the reply.
        DataLoader::loadAll(items.replyJson());
    } catch (const std::exception& e) {
        throw DataError(fileName, std::string("the catalogue cannot be built: ") + e.what());
    }
}

} // namespace server::data
