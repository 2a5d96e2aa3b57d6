#pragma once

#include "server/Data/ItemList.hpp"
#include "server/Items/ItemCodec.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace server::data {

struct SuccessDef {
    std::string id;
    std::string title;
    std::string description;
    bool claimedByClient = false; // the client's word is accepted; others come from server records
    std::vector<items::Counted> reward;
};

struct Starter {
    uint64_t money = 0;
    std::vector<items::Counted> storage;
};

// The hand-written data files, read and validated at start.
struct GameData {
    ItemList items;
    std::vector<SuccessDef> successes;
    Starter starter;

    const SuccessDef* findSuccess(const std::string& id) const;
};

// Loads item_types.json, successes.json and starter.json from dir; throws DataError naming the file.
GameData loadGameData(const std::filesystem::path& dir);
std::vector<SuccessDef> loadSuccesses(const ItemList& items, const std::filesystem::path& file);
Starter loadStarter(const ItemList& items, const std::filesystem::path& file);

// Text ids may not hold the characters the client's translation and toasts treat specially.
bool isValidTextId(const std::string& text);

} // namespace server::data
