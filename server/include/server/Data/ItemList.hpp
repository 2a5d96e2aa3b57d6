#pragma once

#include "Item/ItemListReader.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server::data {

using ItemRow = ItemListRow;

// The server's item list: the catalogue it serves and checks items against.
class ItemList {
public:
    // Reads the list with the shared strict reader; throws DataError naming the file and the row.
    static ItemList fromJson(const nlohmann::json& doc, const std::string& fileName);
    static ItemList load(const std::filesystem::path& file);

    const ItemRow* find(std::string_view id) const;
    const std::vector<ItemRow>& rows() const { return m_rows; }
    // The body of "/game/get_item_types", built once.
    const std::string& replyText() const { return m_reply; }
    const nlohmann::json& replyJson() const { return m_replyJson; }

private:
    std::vector<ItemRow> m_rows;
    std::map<std::string, size_t, std::less<>> m_byId;
    nlohmann::json m_replyJson;
    std::string m_reply;
};

// Builds the shared catalogue from the reply form of the list; throws DataError when it fails.
void buildCatalogue(const ItemList& items, const std::string& fileName);

} // namespace server::data
