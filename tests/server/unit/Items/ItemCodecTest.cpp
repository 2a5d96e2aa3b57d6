#include "server/App/Instance.hpp"
#include "server/Data/GameData.hpp"
#include "server/Items/ItemCodec.hpp"

#include <gtest/gtest.h>

namespace server::items {
using server::dataFilesDir;
namespace {

using nlohmann::json;

const data::ItemList& realList() {
    static const data::ItemList list = data::ItemList::load(dataFilesDir() / "item_types.json");
    return list;
}

struct Case {
    const char* what;
    const char* stack;
    std::optional<ItemError> error; // nothing: accepted
};

TEST(ItemCodec, StackTable) {
    const Case cases[] = {
        {"plain", R"({"item_type_meta_data":{"item_enum":"IRON_PLATE","meta_data":[]},"nb":5})", {}},
        {"chest with skin and quality in order",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"SkinInside":{"skin_enum":"WOOD"}},{"Quality":{"quality":"GOLD"}}]},"nb":3})",
         {}},
        {"skin made for chests",
         R"({"item_type_meta_data":{"item_enum":"SKIN_GOLD","meta_data":[{"EntityTarget":{"preset_entity":"CHEST"}}]},"nb":1})",
         {}},
        {"vehicle with quality and dye",
         R"({"item_type_meta_data":{"item_enum":"VAN","meta_data":[{"DyeInside":{"dye_enum":"RED"}},{"Quality":{"quality":"SILVER"}}]},"nb":1})",
         {}},
        {"unsalable anything",
         R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[{"Unsalable":{}}]},"nb":1000000})",
         {}},
        {"all parts in order",
         R"({"item_type_meta_data":{"item_enum":"DYE_RED","meta_data":[{"EntityTarget":{"preset_entity":"FURNACE"}},{"Unsalable":{}}]},"nb":1})",
         {}},
        {"unknown id", R"({"item_type_meta_data":{"item_enum":"NOPE","meta_data":[]},"nb":1})", ItemError::UnknownItem},
        {"nb zero", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":0})", ItemError::InvalidItem},
        {"nb above a million", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":1000001})",
         ItemError::InvalidItem},
        {"nb negative", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":-1})",
         ItemError::BadRequest},
        {"nb float", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":1.0})", ItemError::BadRequest},
        {"nb text", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":"1"})", ItemError::BadRequest},
        {"nb past u32", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":4294967296})",
         ItemError::BadRequest},
        {"meta_data null", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":null},"nb":1})",
         ItemError::BadRequest},
        {"missing nb", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]}})", ItemError::BadRequest},
        {"extra stack member", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[]},"nb":1,"x":1})",
         ItemError::InvalidItem},
        {"extra item member", R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[],"x":1},"nb":1})",
         ItemError::InvalidItem},
        {"unknown quality name",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Quality":{"quality":"PLATINUM"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"quality as number",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Quality":{"quality":2}}]},"nb":1})",
         ItemError::InvalidItem},
        {"unknown skin",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"SkinInside":{"skin_enum":"SILK"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"unknown entity kind",
         R"({"item_type_meta_data":{"item_enum":"SKIN_GOLD","meta_data":[{"EntityTarget":{"preset_entity":"CASTLE"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"parts out of order",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Quality":{"quality":"GOLD"}},{"SkinInside":{"skin_enum":"WOOD"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"repeated part",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Quality":{"quality":"GOLD"}},{"Quality":{"quality":"GOLD"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"two parts in one element",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Unsalable":{},"Quality":{"quality":"GOLD"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"unsalable with null",
         R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[{"Unsalable":null}]},"nb":1})",
         ItemError::InvalidItem},
        {"extra member in part",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"Quality":{"quality":"GOLD","x":1}}]},"nb":1})",
         ItemError::InvalidItem},
        {"quality on a plate",
         R"({"item_type_meta_data":{"item_enum":"IRON_PLATE","meta_data":[{"Quality":{"quality":"GOLD"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"quality on a drill (places an entity)",
         R"({"item_type_meta_data":{"item_enum":"MINERAL_DRILL","meta_data":[{"Quality":{"quality":"BRONZE"}}]},"nb":1})",
         {}},
        {"skin on a drill (not customizable)",
         R"({"item_type_meta_data":{"item_enum":"MINERAL_DRILL","meta_data":[{"SkinInside":{"skin_enum":"WOOD"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"dye on coal",
         R"({"item_type_meta_data":{"item_enum":"COAL","meta_data":[{"DyeInside":{"dye_enum":"RED"}}]},"nb":1})",
         ItemError::InvalidItem},
        {"entity target on a chest",
         R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"EntityTarget":{"preset_entity":"CHEST"}}]},"nb":1})",
         ItemError::InvalidItem},
    };
    for (const auto& c : cases) {
        auto r = readStack(realList(), json::parse(c.stack));
        if (!c.error) {
            ASSERT_TRUE(std::holds_alternative<Counted>(r)) << c.what;
            // The key is the canonical dump of the item received.
            EXPECT_EQ(json::parse(std::get<Counted>(r).item.key), json::parse(c.stack)["item_type_meta_data"])
                << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<ItemError>(r)) << c.what;
            EXPECT_EQ(std::get<ItemError>(r), *c.error) << c.what;
        }
    }
}

TEST(ItemCodec, InventoryMergesByItemAndBoundsItsSize) {
    auto stack = [](const char* id, int n, json meta = json::array()) {
        return json{{"item_type_meta_data", {{"item_enum", id}, {"meta_data", meta}}}, {"nb", n}};
    };
    json inv = {{"items",
                 {stack("COAL", 60), stack("BELT", 5), stack("COAL", 70),
                  stack("COAL", 1, json::parse(R"([{"Unsalable":{}}])"))}},
                {"max_slot", 2}};
    auto r = readInventory(realList(), inv);
    ASSERT_TRUE(std::holds_alternative<std::vector<Counted>>(r));
    const auto& m = std::get<std::vector<Counted>>(r);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].item.id, "COAL");
    EXPECT_EQ(m[0].count, 130u);
    EXPECT_EQ(m[1].count, 5u);
    EXPECT_EQ(m[2].count, 1u);

    json big = {{"items", json::array()}};
    for (int i = 0; i < 1001; ++i)
        big["items"].push_back(stack("COAL", 1));
    EXPECT_EQ(std::get<ItemError>(readInventory(realList(), big)), ItemError::InvalidItem);
    big["items"].erase(big["items"].begin());
    EXPECT_TRUE(std::holds_alternative<std::vector<Counted>>(readInventory(realList(), big)));

    const char* shapes[] = {R"([])",
                            R"({"items":{}})",
                            R"({"max_slot":3})",
                            R"({"items":[],"max_slot":"3"})",
                            R"({"items":[],"max_slot":-1})",
                            R"({"items":[1]})"};
    for (const char* s : shapes)
        EXPECT_EQ(std::get<ItemError>(readInventory(realList(), json::parse(s))), ItemError::BadRequest) << s;
    EXPECT_TRUE(std::holds_alternative<std::vector<Counted>>(
        readInventory(realList(), json::parse(R"({"items":[],"max_slot":null})"))));
}

TEST(ItemCodec, WarehouseSlotsGrowWithQuality) {
    EXPECT_EQ(warehouseSlots(std::nullopt), 1u);
    EXPECT_EQ(warehouseSlots("BRONZE"), 2u);
    EXPECT_EQ(warehouseSlots("SILVER"), 3u);
    EXPECT_EQ(warehouseSlots("GOLD"), 4u);
}

TEST(ItemList, ServesTheListWithoutPriceModel) {
    const auto& list = realList();
    EXPECT_EQ(list.rows().size(), 100u);
    const json& reply = list.replyJson();
    std::set<uint32_t> cells;
    for (const auto& r : reply["item_types"]) {
        for (const auto& [k, v] : r.items())
            EXPECT_TRUE(k == "item_enum" || k == "index_texture" || k == "max_stack" || k == "categorie" ||
                        k == "energy")
                << k;
        cells.insert(r["index_texture"].get<uint32_t>());
        EXPECT_GE(r["index_texture"].get<uint32_t>(), 17u);
        EXPECT_LE(r["index_texture"].get<uint32_t>(), 116u);
    }
    EXPECT_EQ(cells.size(), 100u);
    EXPECT_NO_THROW(data::buildCatalogue(list, "item_types.json"));
}

TEST(ItemList, BrokenListNamesTheRow) {
    struct Bad {
        const char* doc;
        const char* mention;
    };
    const Bad bad[] = {
        {R"({"item_types":[{"item_enum":"A","index_texture":1,"max_stack":0,"categorie":"Industry"}]})", "row 0 (A)"},
        {R"({"item_types":[{"item_enum":"A","index_texture":1,"max_stack":1,"categorie":"Toys"}]})", "categorie"},
        {R"({"item_types":[{"item_enum":"A","index_texture":1,"max_stack":1,"categorie":"Industry"},{"item_enum":"A","index_texture":2,"max_stack":1,"categorie":"Industry"}]})",
         "repeated item id"},
        {R"({"item_types":[{"item_enum":"A","index_texture":-1,"max_stack":1,"categorie":"Industry"}]})",
         "index_texture"},
        {R"({"items":[]})", "item_types"},
    };
    for (const auto& b : bad) {
        try {
            data::ItemList::fromJson(json::parse(b.doc), "list.json");
            ADD_FAILURE() << b.doc;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("list.json"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(b.mention), std::string::npos) << e.what();
        }
    }
    auto small = data::ItemList::fromJson(
        json::parse(R"({"item_types":[{"item_enum":"COAL","index_texture":1,"max_stack":1,"categorie":"Industry"}]})"),
        "s");
    EXPECT_THROW(data::buildCatalogue(small, "s"), std::runtime_error);
}

} // namespace
} // namespace server::items
