#pragma once

// The server's catalogue, built from the shipped item list as the server builds it at start.

#include "server/App/Instance.hpp"
#include "server/Data/ItemList.hpp"

namespace fuzz {

inline void loadServerCatalogue() {
    const auto file = server::dataFilesDir() / "item_types.json";
    server::data::buildCatalogue(server::data::ItemList::load(file), file.string());
}

} // namespace fuzz
