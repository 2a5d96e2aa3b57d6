/*
 * Checks how a JSON item list becomes typed rows and how a bad list is refused. A helper builds a
 * valid row, and the tests add, replace or erase single keys before passing the document to
 * readItemList. Refusals must arrive as ItemListError with a text that points to the row and key
 * at fault. The last test runs the reader over the list the server uses.
 */
#include "Item/ItemListReader.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using nlohmann::json;

// Holds the four keys a row must have; energy and base_value are optional and are added by the
// tests that need them.
json row(const std::string& id, std::uint32_t cell, const std::string& category = "Industry") {
    return {{"item_enum", id}, {"index_texture", cell}, {"max_stack", 50}, {"categorie", category}};
}

TEST(ItemListReader, ReadsRowsInFileOrder) {
    json fuel = row("COAL", 20, "Raw materials");
    fuel["energy"] = 4;
    fuel["base_value"] = 7;
    // The inner braces hold objects rather than string-first pairs, so the JSON library builds an
    // array from them.
    const auto rows = readItemList({{"item_types", {row("GEAR", 40), fuel}}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "GEAR");
    EXPECT_EQ(rows[0].indexTexture, 40u);
    EXPECT_EQ(rows[0].maxStack, 50u);
    EXPECT_EQ(rows[0].category, "Industry");
    EXPECT_FALSE(rows[0].energy);
    EXPECT_FALSE(rows[0].baseValue);
    EXPECT_EQ(rows[1].energy, 4.0);
    EXPECT_EQ(rows[1].baseValue, 7u);
}

TEST(ItemListReader, BrokenListsNameTheRow) {
    // Puts a valid COAL row first, so the changed GEAR row is row 1 and a message with a fixed
    // index of 0 would fail.
    const auto with = [](const char* key, json value) {
        json r = row("GEAR", 40);
        r[key] = std::move(value);
        return json{{"item_types", {row("COAL", 20), r}}};
    };
    // Here the GEAR row stands alone, so errors name row 0.
    const auto without = [](const char* key) {
        json r = row("GEAR", 40);
        r.erase(key);
        return json{{"item_types", {r}}};
    };
    const struct {
        const char* what;
        json doc;
        // The expected text is a fragment of the message. A row is named with its id once that id
        // is readable, as in "row 1 (GEAR)", but by index alone when the id itself is bad. Numbers
        // are checked by JSON type as well as range: 40.0 is refused as a float, and 1ull << 32 is
        // one more than 32 bits can hold.
        const char* mention;
    } cases[] = {
        {"root an array", json::array(), "\"item_types\""},
        {"no list", {{"items", json::array()}}, "\"item_types\""},
        {"empty list", {{"item_types", json::array()}}, "empty"},
        {"row not an object", {{"item_types", {1}}}, "row 0: not an object"},
        {"empty id", with("item_enum", ""), "row 1: \"item_enum\""},
        {"id a number", with("item_enum", 5), "row 1: \"item_enum\""},
        {"no cell", without("index_texture"), "row 0 (GEAR): \"index_texture\""},
        {"negative cell", with("index_texture", -1), "row 1 (GEAR): \"index_texture\""},
        {"cell past 32 bits", with("index_texture", 1ull << 32), "\"index_texture\""},
        {"cell a float", with("index_texture", 40.0), "\"index_texture\""},
        {"stack of 0", with("max_stack", 0), "row 1 (GEAR): \"max_stack\""},
        {"stack a text", with("max_stack", "5"), "\"max_stack\""},
        {"unknown category", with("categorie", "Toys"), "row 1 (GEAR): \"categorie\""},
        {"no category", without("categorie"), "\"categorie\""},
        {"negative energy", with("energy", -1), "row 1 (GEAR): \"energy\""},
        {"energy a text", with("energy", "lots"), "\"energy\""},
        {"negative value", with("base_value", -3), "\"base_value\""},
        {"value a float", with("base_value", 2.5), "\"base_value\""},
        {"repeated id", {{"item_types", {row("GEAR", 40), row("GEAR", 41)}}}, "row 1 (GEAR): repeated item id"},
        {"repeated cell", {{"item_types", {row("GEAR", 40), row("BOLT", 40)}}}, "already used by GEAR"},
    };
    for (const auto& c : cases) {
        try {
            (void)readItemList(c.doc);
            // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ItemListError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(ItemListReader, ReadsTheShippedList) {
    std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
    // The size must be updated whenever an item is added or removed. An unopened file fails too,
    // since parsing an empty stream throws.
    EXPECT_EQ(readItemList(json::parse(file)).size(), 100u);
}

} // namespace
