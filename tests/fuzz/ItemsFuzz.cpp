// The item list file: the strict reader and the catalogue built from it. A list the catalogue takes holds each
// of its items with the list's stack size; a list it refuses leaves nothing behind, so the shipped list loads
// after it.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemListReader.hpp"
#include "Item/ItemType.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded())
        return 0;

    std::optional<std::vector<ItemListRow>> rows;
    try {
        rows = readItemList(doc);
    } catch (const ItemListError&) {
    }

    DataLoader::clear();
    bool loaded = false;
    try {
        DataLoader::loadAll(doc);
        loaded = true;
    } catch (const std::exception&) {
    }
    if (loaded && rows) {
        for (const ItemListRow& row : *rows) {
            const auto type = DataLoader::getItemType(row.id);
            fuzz::require(type != nullptr, "every row of the list is in the catalogue");
            fuzz::require(type->getMaxStack() == row.maxStack, "the catalogue keeps the row's stack size");
        }
    }
    if (!loaded) {
        try {
            catalogue_support::loadFixture();
        } catch (const std::exception&) {
            fuzz::fail("the shipped list loads after a refused one");
        }
    }
    DataLoader::clear();
    return 0;
}
