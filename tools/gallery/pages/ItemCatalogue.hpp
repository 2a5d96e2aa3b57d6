#pragma once

// The catalogue from the item list the build compiles in, for the tile pages.

#include "Core/DataLoader/DataLoader.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace gallery {

inline void loadCatalogue() {
    std::ifstream file(QM_ITEM_LIST);
    if (!file)
        throw std::runtime_error("Couldn't load " + std::string(QM_ITEM_LIST));
    DataLoader::loadAll(nlohmann::json::parse(file));
}

} // namespace gallery
