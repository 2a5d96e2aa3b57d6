#pragma once

// The catalogue from the item list the build compiles in, for the tile pages.

#include "Core/DataLoader/DataLoader.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace gallery {

inline void loadCatalogue() {
    std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
    if (!file)
        throw std::runtime_error("Couldn't load " +
                                 (build_paths::sourceDir() / "server/data/item_types.json").string());
    DataLoader::loadAll(nlohmann::json::parse(file));
}

} // namespace gallery
