#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server::data {

struct ItemRow {
    std::string id;
    uint32_t indexTexture = 0;
    uint32_t maxStack = 0;
    std::string category;
    std::optional<double> energy;
    std::optional<uint64_t> baseValue;
};

// The server's item list: the catalogue it serves and checks items against.
class ItemList {
public:
    // Validates every row; throws DataError naming the file and the row.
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
