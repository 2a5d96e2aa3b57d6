/*
 * Checks how rows of an item list become item types and categories, first with small lists made in
 * the test and then with the shared list. The row and listOf helpers build valid JSON that a test
 * alters at one point, loadAllItemType reads it, and the DataLoader getters show the result. The
 * ItemList fixture empties the catalogue before and after each test, since its content is static
 * and ids may be loaded only once. The ItemListFile tests look at the shared JSON itself and load
 * it in the last one.
 */
#include "Core/DataLoader/DataLoader.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Serves as the expected order in two places: the iteration over loaded categories and the
// grouping of rows in the shared list. A new category must be added at its rank.
const std::vector<std::string> rankOrder{"Raw materials", "Industry", "Logistics", "Buildings", "Vehicles",
                                         "Clothes",       "Farming",  "Skins",     "Dyes"};

// Makes a row with exactly the four fields a load requires. The defaults are valid, so a test has
// to state only what it wants to differ.
nlohmann::json row(const std::string& id, const std::string& cate, unsigned cell = 17, unsigned maxStack = 100) {
    return {{"item_enum", id}, {"index_texture", cell}, {"max_stack", maxStack}, {"categorie", cate}};
}

nlohmann::json listOf(std::vector<nlohmann::json> rows) {
    return {{"item_types", rows}};
}

// Keeps the order in which getCategories iterates, because that order is what the callers compare.
std::vector<std::string> categoryNames() {
    std::vector<std::string> names;
    for (const auto& [name, cate] : DataLoader::getCategories())
        names.push_back(name);
    return names;
}

// Each test builds its own small list on an emptied catalogue.
class ItemList : public ::testing::Test {
protected:
    void SetUp() override { DataLoader::clear(); }
    void TearDown() override { DataLoader::clear(); }
};

TEST_F(ItemList, CategoriesIterateInRankOrderWhateverTheListOrder) {
    // Rows are added from the last rank to the first, so ITEM_0 belongs to Dyes and ITEM_8 to Raw
    // materials. Categories kept in order of appearance would come out reversed.
    std::vector<nlohmann::json> rows;
    for (auto it = rankOrder.rbegin(); it != rankOrder.rend(); ++it)
        rows.push_back(row("ITEM_" + std::to_string(rows.size()), *it));
    DataLoader::loadAllItemType(listOf(rows));
    EXPECT_EQ(categoryNames(), rankOrder);

    DataLoader::clear();
    DataLoader::loadAllItemType(listOf({row("DYE_RED", "Dyes"), row("LOG", "Raw materials")}));
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"Raw materials", "Dyes"}));
    // A category comes into being with its first item, so a known name without items gives null.
    EXPECT_FALSE(DataLoader::getCategorieType("Industry"));
}

TEST_F(ItemList, RowsBecomeItemTypesInTheirCategory) {
    auto coal = row("COAL", "Raw materials", 22, 100);
    coal["energy"] = 100;
    auto plank = row("PLANK", "Industry", 41, 100);
    // The presence of the energy field makes an item a fuel, not its amount: PLANK with 0 is still
    // a fuel, while GEAR without the field is not.
    plank["energy"] = 0;
    auto extra = row("GEAR", "Industry", 51, 80);
    extra["base_value"] = 19;
    // Fields the loader does not need must not stop it, so a row may carry more than the item type
    // keeps.
    extra["colour"] = "grey";
    DataLoader::loadAllItemType(listOf({coal, extra, plank}));

    const auto gear = DataLoader::getItemType("GEAR");
    EXPECT_EQ(gear->getTypeEnum(), "GEAR");
    EXPECT_EQ(gear->getIndexTexture(), 51u);
    EXPECT_EQ(gear->getMaxStack(), 80u);
    EXPECT_FALSE(gear->isFuel());
    ASSERT_TRUE(DataLoader::getItemType("COAL")->isFuel());
    EXPECT_EQ(*DataLoader::getItemType("COAL")->getEnergy(), 100.0f);
    ASSERT_TRUE(DataLoader::getItemType("PLANK")->isFuel());
    EXPECT_EQ(*DataLoader::getItemType("PLANK")->getEnergy(), 0.0f);

    const auto industry = DataLoader::getCategorieType("Industry");
    ASSERT_TRUE(industry);
    ASSERT_EQ(industry->getChildrenItems().size(), 2u);
    // Children stand in list order. GEAR comes before PLANK in the rows and so takes index 0.
    EXPECT_EQ(industry->getChildrenItems()[0], gear);
    EXPECT_EQ(industry->getChildrenItems()[1], DataLoader::getItemType("PLANK"));
    EXPECT_EQ(gear->getCate(), industry);
    EXPECT_EQ("GEAR"_it, gear);
}

// Puts the bad row between two good ones. LOG before it must survive, and AFTER must not be
// reached.
TEST_F(ItemList, BadRowsStopTheLoadAndKeepEarlierRows) {
    struct Case {
        const char* what;
        nlohmann::json bad;
        // The two out of range cases are separate because nlohmann's out_of_range does not derive
        // from std::out_of_range, so neither check would accept the other.
        enum { TypeError, OutOfRange, StdOutOfRange, InvalidArgument } error;
    };
    auto without = [](const char* key) {
        auto r = row("BAD", "Industry");
        r.erase(key);
        return r;
    };
    auto with = [](const char* key, nlohmann::json value) {
        auto r = row("BAD", "Industry");
        r[key] = std::move(value);
        return r;
    };
    // Numbers need a range check of their own, since a plain nlohmann conversion to unsigned wraps
    // silently: -5 would become 4294967291, and 5000000000 does not fit in 32 bits either. A
    // max_stack of 0 is refused as a type error.
    const std::vector<Case> cases{
        {"no categorie", without("categorie"), Case::OutOfRange},
        {"no max_stack", without("max_stack"), Case::OutOfRange},
        {"no index_texture", without("index_texture"), Case::OutOfRange},
        {"no item_enum", without("item_enum"), Case::OutOfRange},
        {"max_stack as text", with("max_stack", "100"), Case::TypeError},
        {"energy null", with("energy", nullptr), Case::TypeError},
        {"item_enum as number", with("item_enum", 7), Case::TypeError},
        {"max_stack 0", with("max_stack", 0), Case::TypeError},
        {"max_stack negative", with("max_stack", -5), Case::OutOfRange},
        {"index_texture too large", with("index_texture", 5000000000LL), Case::OutOfRange},
        {"unknown category", with("categorie", "Weapons"), Case::StdOutOfRange},
        {"category in lower case", with("categorie", "industry"), Case::StdOutOfRange},
        {"duplicate id", row("LOG", "Industry"), Case::InvalidArgument},
    };
    for (const auto& c : cases) {
        // Without this, LOG from the previous case would make the first row a duplicate and hide
        // the error under test.
        DataLoader::clear();
        const auto list = listOf({row("LOG", "Raw materials"), c.bad, row("AFTER", "Industry")});
        switch (c.error) {
            case Case::TypeError:
                EXPECT_THROW(DataLoader::loadAllItemType(list), nlohmann::json::type_error) << c.what;
                break;
            case Case::OutOfRange:
                EXPECT_THROW(DataLoader::loadAllItemType(list), nlohmann::json::out_of_range) << c.what;
                break;
            case Case::StdOutOfRange:
                EXPECT_THROW(DataLoader::loadAllItemType(list), std::out_of_range) << c.what;
                break;
            case Case::InvalidArgument:
                EXPECT_THROW(DataLoader::loadAllItemType(list), std::invalid_argument) << c.what;
                break;
        }
        EXPECT_EQ(DataLoader::getItemTypes().size(), 1u) << c.what;
        EXPECT_TRUE(DataLoader::getItemTypes().contains("LOG")) << c.what;
        // Most bad rows name Industry, so this also shows that a refused row leaves no empty
        // category behind.
        EXPECT_EQ(categoryNames(), (std::vector<std::string>{"Raw materials"})) << c.what;
        // The duplicate keeps the first type, alone in its category.
        EXPECT_EQ(DataLoader::getItemType("LOG")->getCate()->getChildrenItems().size(), 1u) << c.what;
    }
}

TEST_F(ItemList, UnknownCategoryIsRefusedAlsoAsTheFirstRow) {
    EXPECT_THROW(DataLoader::loadAllItemType(listOf({row("X", "Weapons")})), std::out_of_range);
    EXPECT_TRUE(DataLoader::getCategories().empty());
    EXPECT_TRUE(DataLoader::getItemTypes().empty());
}

// The root must be an object with an item_types array. An array as root or an object in place of
// the rows is a type error, and a missing key is out of range. An empty array is valid and loads
// nothing.
TEST_F(ItemList, MalformedRootsAreRefused) {
    EXPECT_THROW(DataLoader::loadAllItemType(nlohmann::json::array()), nlohmann::json::type_error);
    EXPECT_THROW(DataLoader::loadAllItemType(nlohmann::json::object()), nlohmann::json::out_of_range);
    EXPECT_THROW(DataLoader::loadAllItemType({{"item_types", {{"a", 1}}}}), nlohmann::json::type_error);
    DataLoader::loadAllItemType({{"item_types", nlohmann::json::array()}});
    EXPECT_TRUE(DataLoader::getCategories().empty());
}

TEST_F(ItemList, AbsentIdThrowsAndAddsNothing) {
    DataLoader::loadAllItemType(listOf({row("LOG", "Raw materials")}));
    EXPECT_THROW(DataLoader::getItemType("GEAR"), std::invalid_argument);
    EXPECT_THROW("GEAR"_it, std::invalid_argument);
    // A failed lookup must not create an entry, as operator[] of a map would, so the counts stay
    // at 1.
    EXPECT_EQ(DataLoader::getItemTypes().size(), 1u);
    EXPECT_EQ(DataLoader::getItemType("LOG")->getTypeEnum(), "LOG");
    EXPECT_FALSE(DataLoader::getCategorieType("Dyes"));
    EXPECT_FALSE(DataLoader::getCategorieType("Weapons"));
    EXPECT_EQ(DataLoader::getCategories().size(), 1u);
}

// Item types and categories must not keep each other alive: the leak checker would report every
// catalogue a test program loads.
TEST_F(ItemList, ClearFreesTheItemTypesAndTheirCategories) {
    DataLoader::loadAllItemType(listOf({row("LOG", "Raw materials"), row("GEAR", "Industry")}));
    const std::weak_ptr<const ItemType> gear = DataLoader::getItemType("GEAR");
    const std::weak_ptr<const CategorieType> industry = DataLoader::getCategorieType("Industry");
    // Shows that the weak pointers start out alive, otherwise the expiry checks after the clear
    // would pass without meaning anything.
    ASSERT_FALSE(gear.expired());
    ASSERT_FALSE(industry.expired());
    DataLoader::clear();
    EXPECT_TRUE(gear.expired());
    EXPECT_TRUE(industry.expired());

    // An item type kept past the clear outlives its category.
    DataLoader::loadAllItemType(listOf({row("LOG", "Raw materials")}));
    const auto log = DataLoader::getItemType("LOG");
    DataLoader::clear();
    EXPECT_FALSE(log->getCate());
    // The category lookup gives null after the clear, and so does getCate. Two nulls must not
    // count as a match, so is has to answer false.
    EXPECT_FALSE(log->is(DataLoader::getCategorieType("Raw materials")));
}

// The shared list: 100 ids, cells 17 to 116 in file order, grouped by category rank.
TEST(ItemListFile, CellsFollowTheCategoryRanks) {
    const auto& rows = catalogue_support::itemList().at("item_types");
    ASSERT_EQ(rows.size(), 100u);
    std::set<std::string> ids;
    std::size_t rank = 0;
    unsigned cell = 17;
    for (const auto& r : rows) {
        const auto cate = r.at("categorie").get<std::string>();
        // The rank only moves forward. A row of Industry after one of Logistics would search from
        // rank 2 to the end, reach 9 and fail the assertion, so each category must form a single
        // block.
        while (rank < rankOrder.size() && rankOrder[rank] != cate)
            ++rank;
        ASSERT_LT(rank, rankOrder.size()) << r.dump();
        // The cell goes up by one for each row, from 17 to 17 + 99 = 116, so an item inserted in
        // the middle means renumbering the rows after it.
        EXPECT_EQ(r.at("index_texture").get<unsigned>(), cell++) << r.dump();
        EXPECT_GE(r.at("max_stack").get<unsigned>(), 1u) << r.dump();
        EXPECT_TRUE(ids.insert(r.at("item_enum").get<std::string>()).second) << r.dump();
    }
}

TEST(ItemListFile, FuelsAndBaseValues) {
    std::map<std::string, float> fuels;
    std::set<std::string> valued;
    for (const auto& r : catalogue_support::itemList().at("item_types")) {
        if (r.contains("energy"))
            fuels[r.at("item_enum").get<std::string>()] = r.at("energy").get<float>();
        if (r.contains("base_value")) {
            EXPECT_GE(r.at("base_value").get<int>(), 1) << r.dump();
            valued.insert(r.at("item_enum").get<std::string>());
        }
    }
    // Compares the whole map, so a fuel added to the list without being entered here fails just as
    // a changed energy does.
    EXPECT_EQ(fuels, (std::map<std::string, float>{
                         {"COAL", 100}, {"LOG", 25}, {"PLANK", 15}, {"GASOLINE", 250}, {"NUCLEAR_FUEL", 5000}}));
    // Every item that no recipe makes, or that collectors yield, carries its own value.
    for (const char* id :
         {"ALU_ORE", "CLAY", "COAL", "COPPER_ORE", "DIAMOND", "GOLD_ORE", "IRON_ORE", "LOG", "OIL_BARREL", "SAND",
          "STONE", "URANIUM_ORE", "WATER_BARREL", "DYE_RED", "DYE_MULTICOLOR", "DYE_DISTORTION", "DYE_GLITCHY"})
        EXPECT_TRUE(valued.contains(id)) << id;
}

TEST(ItemListFile, LoadsIntoTheCatalogue) {
    // The load refuses ids that are already present, so leftovers from an earlier test would stop
    // it at the first row. This test has no fixture and must clear at the end too.
    DataLoader::clear();
    DataLoader::loadAllItemType(catalogue_support::itemList());
    EXPECT_EQ(DataLoader::getItemTypes().size(), 100u);
    EXPECT_EQ(categoryNames(), rankOrder);
    const auto belt = DataLoader::getItemType("BELT");
    const auto& logistics = DataLoader::getCategorieType("Logistics")->getChildrenItems();
    EXPECT_NE(std::find(logistics.begin(), logistics.end(), belt), logistics.end());
    EXPECT_EQ("BELT"_it, belt);
    DataLoader::clear();
}

} // namespace
