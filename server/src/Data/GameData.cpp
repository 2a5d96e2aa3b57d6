/*
 * Loads a folder of game data into one GameData: the item list, then the successes and the starter
 * set, whose inventories are read against that list. Any broken rule throws a DataError naming the
 * file and, for successes, the entry, so a caller gets complete data or none.
 */
#include "server/Data/GameData.hpp"

#include "server/Data/DataError.hpp"

#include <fstream>

namespace server::data {
namespace {

// Turns the error half of the readInventory result into a DataError; where tells which part of the
// file was being read.
std::vector<items::Counted> readInventoryOrThrow(const ItemList& items, const nlohmann::json& j,
                                                 const std::string& file, const std::string& where) {
    auto inv = items::readInventory(items, j);
    if (auto* e = std::get_if<items::ItemError>(&inv))
        throw DataError(file, where + ": " + items::errorText(*e));
    return std::get<std::vector<items::Counted>>(inv);
}

} // namespace

bool isValidTextId(const std::string& text) {
    // Rejects empty text and the characters { } < > &; loadSuccesses holds ids, titles and
    // descriptions to it.
    return !text.empty() && text.find_first_of("{}<>&") == std::string::npos;
}

// Searches in list order. The pointer leads into successes, so it lasts until that vector changes
// or goes away.
const SuccessDef* GameData::findSuccess(const std::string& id) const {
    for (const auto& s : successes)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::vector<SuccessDef> loadSuccesses(const ItemList& items, const std::filesystem::path& file) {
    const std::string name = file.string();
    auto doc = readJsonFile(file);
    if (!doc.is_object() || !doc.contains("successes") || !doc["successes"].is_array())
        throw DataError(name, "expected an object with the array \"successes\"");
    std::vector<SuccessDef> out;
    for (size_t i = 0; i < doc["successes"].size(); ++i) {
        const auto& s = doc["successes"][i];
        std::string where = "entry " + std::to_string(i);
        // The object test comes before the key lookup, so an entry that is not an object fails on
        // "id" with an ordinary message.
        for (const char* k : {"id", "title", "description", "earned"})
            if (!s.is_object() || !s.contains(k) || !s[k].is_string())
                throw DataError(name, where + ": \"" + k + "\" must be a text");
        SuccessDef d;
        // Later messages add the id to the position, as in "entry 2 (first_sale)".
        d.id = s["id"].get<std::string>();
        where += " (" + d.id + ")";
        d.title = s["title"].get<std::string>();
        d.description = s["description"].get<std::string>();
        if (!isValidTextId(d.id) || !isValidTextId(d.title) || !isValidTextId(d.description))
            throw DataError(name, where + ": a text id is empty or holds one of { } < > &");
        const std::string earned = s["earned"].get<std::string>();
        if (earned != "server" && earned != "client")
            throw DataError(name, where + ": \"earned\" must be \"server\" or \"client\"");
        d.claimedByClient = earned == "client";
        if (!s.contains("reward"))
            throw DataError(name, where + ": missing \"reward\"");
        d.reward = readInventoryOrThrow(items, s["reward"], name, where + " reward");
        // findSuccess stops at the first match, so a second entry with the same id could not be
        // reached through it.
        for (const auto& o : out)
            if (o.id == d.id)
                throw DataError(name, where + ": repeated id");
        out.push_back(std::move(d));
    }
    return out;
}

Starter loadStarter(const ItemList& items, const std::filesystem::path& file) {
    const std::string name = file.string();
    auto doc = readJsonFile(file);
    // Negative and fractional numbers fail is_number_unsigned. The upper bound keeps the amount
    // well within int64_t, to which createAccount casts it. The object test here also covers the
    // "storage" lookup below.
    if (!doc.is_object() || !doc.contains("money") || !doc["money"].is_number_unsigned() ||
        doc["money"].get<uint64_t>() > 1'000'000'000'000'000ULL)
        throw DataError(name, "\"money\" must be an unsigned integer of at most 10^15");
    if (!doc.contains("storage"))
        throw DataError(name, "missing \"storage\"");
    Starter st;
    st.money = doc["money"].get<uint64_t>();
    st.storage = readInventoryOrThrow(items, doc["storage"], name, "storage");
    return st;
}

GameData loadGameData(const std::filesystem::path& dir) {
    // The order matters: buildCatalogue checks the items before the other two files are read
    // against them.
    GameData d{ItemList::load(dir / "item_types.json"), {}, {}};
    buildCatalogue(d.items, (dir / "item_types.json").string());
    d.successes = loadSuccesses(d.items, dir / "successes.json");
    d.starter = loadStarter(d.items, dir / "starter.json");
    return d;
}

} // namespace server::data
