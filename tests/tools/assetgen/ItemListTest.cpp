/*
 * Feeds item lists written as JSON text to parseItemList and checks the parsed fields, or the
 * message of the ItemListError. The helpers entry and list assemble the text, so a case states
 * only what differs from a valid list. The last test loads the real list from the source tree
 * against the real painters.
 */
#include "assetgen/ItemList.hpp"

#include "assetgen/ItemSheet.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

// Ids and painters must match in both directions, so a valid list in these tests has exactly these
// three ids.
const std::set<std::string> kPainted = {"LOG", "COAL", "CHEST"};

// The text in extra is pasted in unescaped just before the closing brace, so it has to begin with
// a comma, as in , "energy": 50.
std::string entry(const std::string& id, int cell, const std::string& category = "Raw materials", int stack = 100,
                  const std::string& extra = "") {
    return R"({"item_enum": ")" + id + R"(", "index_texture": )" + std::to_string(cell) + R"(, "max_stack": )" +
           std::to_string(stack) + R"(, "categorie": ")" + category + "\"" + extra + "}";
}

std::string list(const std::vector<std::string>& entries) {
    std::string s = R"({"item_types": [)";
    for (size_t i = 0; i < entries.size(); ++i)
        s += (i ? "," : "") + entries[i];
    return s + "]}";
}

TEST(ItemList, ReadsAValidList) {
    const auto items = parseItemList(list({entry("LOG", 17, "Raw materials", 100, R"(, "energy": 50)"),
                                           entry("COAL", 22), entry("CHEST", 61, "Logistics", 50)}),
                                     kPainted);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, "LOG");
    EXPECT_EQ(items[0].energy, 50.0);
    // Energy is optional: an entry without the key gives an empty value, not zero.
    EXPECT_FALSE(items[1].energy.has_value());
    EXPECT_EQ(items[2].cell, 61);
    EXPECT_EQ(items[2].maxStack, 50);
}

// Each case has one fault, and the expected text is only a fragment of the message, mostly the id
// in brackets followed by the broken rule. Cells 16 and 121 are refused on either side of the
// usable range, and leaving out COAL leaves a painter without an item.
TEST(ItemList, BrokenListsNameTheFaultyEntry) {
    const struct {
        const char* name;
        std::string json;
        std::string message;
    } cases[] = {
        {"not JSON", "{\"item_types\": [", "not valid JSON"},
        {"no array", R"({"items": []})", "\"item_types\""},
        {"duplicate id", list({entry("LOG", 17), entry("LOG", 18), entry("COAL", 22), entry("CHEST", 61)}),
         "(LOG): repeated item id"},
        {"duplicate cell", list({entry("LOG", 17), entry("COAL", 17), entry("CHEST", 61)}),
         "(COAL): repeated \"index_texture\" 17, already used by LOG"},
        {"cell of a resource icon", list({entry("LOG", 16), entry("COAL", 22), entry("CHEST", 61)}),
         "(LOG): cell 16 is outside"},
        {"cell past the sheet", list({entry("LOG", 17), entry("COAL", 121), entry("CHEST", 61)}),
         "(COAL): cell 121 is outside"},
        {"unknown category", list({entry("LOG", 17, "Food"), entry("COAL", 22), entry("CHEST", 61)}),
         "(LOG): \"categorie\" must be one of"},
        {"empty stacks", list({entry("LOG", 17), entry("COAL", 22, "Raw materials", 0), entry("CHEST", 61)}),
         "(COAL): \"max_stack\" must be an integer from 1"},
        {"energy not a number",
         list({entry("LOG", 17, "Raw materials", 100, R"(, "energy": "lots")"), entry("COAL", 22), entry("CHEST", 61)}),
         "(LOG): \"energy\" must be a number"},
        {"id without a painter", list({entry("LOG", 17), entry("COAL", 22), entry("CHEST", 61), entry("SPOON", 70)}),
         "(SPOON): no painter"},
        {"painter without an id", list({entry("LOG", 17), entry("CHEST", 61)}), "painter for COAL"},
        {"missing cell", list({R"({"item_enum": "LOG", "max_stack": 1, "categorie": "Dyes"})"}),
         "(LOG): \"index_texture\" must be"},
    };
    for (const auto& c : cases) {
        try {
            parseItemList(c.json, kPainted);
            // ADD_FAILURE records the failure and carries on, so one wrongly accepted list does
            // not hide the remaining cases.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ItemListError& e) {
            // The full message is printed on a mismatch, since the search alone would not show
            // what was reported.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(ItemList, TheRepositoryListMatchesThePainters) {
    // The shipped list must load with the sheet's painters, or the build stops.
    const auto items =
        loadItemList((build_paths::sourceDir() / "server/data/item_types.json").string(), paintedItemIds());
    // The count is fixed, so adding or removing a shipped item means changing this number too.
    EXPECT_EQ(items.size(), 100u);
}

} // namespace
} // namespace assetgen
