#pragma once

// The server's item list that the whole project shares, and the catalogue built from it.

#include "Core/DataLoader/DataLoader.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace catalogue_support {

inline const nlohmann::json& itemList() {
    static const nlohmann::json list = [] {
        std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
        if (!file)
            throw std::runtime_error("cannot open server/data/item_types.json");
        return nlohmann::json::parse(file);
    }();
    return list;
}

// Loads the full catalogue unless it is already complete (other tests may have emptied it).
inline void loadFixture() {
    DataLoader::loadAll(itemList());
}

} // namespace catalogue_support
