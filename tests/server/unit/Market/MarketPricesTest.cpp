/*
 * Checks the market's price arithmetic on small tables worked out by hand, without starting a
 * server. Item lists and recipe rows become base values; a base value and an item's meta data
 * become that item's worth; sales push a price multiplier down, hours bring it back, and the
 * multiplier times a base value is cut to a whole unit price. The two builders at the top feed the
 * base value tests, while the item value table uses its own map.
 */
#include "server/Market/Prices.hpp"

#include "server/Data/DataError.hpp"

#include <gtest/gtest.h>

namespace server::market {
namespace {

using nlohmann::json;

// A small list: the raw items carry values, made ones may.
data::ItemList smallList(json extra = json::array()) {
    json rows = json::array();
    auto row = [&](const std::string& id, std::optional<uint64_t> value) {
        // The index is the number of rows so far, so items are numbered 0, 1, 2 and on in the
        // order they are added.
        json r = {{"item_enum", id}, {"index_texture", rows.size()}, {"max_stack", 100u}, {"categorie", "Industry"}};
        // The key is left out, not set to null, for an item that must get its value from a recipe.
        if (value)
            r["base_value"] = *value;
        rows.push_back(r);
    };
    row("IRON_ORE", 5);
    row("COAL", 5);
    row("IRON_PLATE", std::nullopt);
    row("GEAR", std::nullopt);
    row("STEEL", std::nullopt);
    for (const auto& e : extra)
        rows.push_back(e);
    return data::ItemList::fromJson({{"item_types", rows}}, "items.json");
}

std::vector<RecipeRow> smallRecipes() {
    // The last field adds 1 to the cost per 3000: 6000 adds 2 to 5 + 5, and 1500 adds 0.5 to 2 ×
    // 8. The cost is divided by the amount made before it is rounded up, so 1.2 × 44 / 2 = 26.4
    // gives 27.
    return {
        {{{"IRON_ORE", 1}}, "IRON_PLATE", 1, 3000},              // ceil(1.2 × (5 + 1)) = 8
        {{{"IRON_ORE", 1}, {"COAL", 1}}, "IRON_PLATE", 1, 6000}, // ceil(1.2 × 12) = 15: dearer
        {{{"IRON_PLATE", 2}}, "GEAR", 1, 1500},                  // ceil(1.2 × 16.5) = 20
        {{{"GEAR", 1}, {"IRON_PLATE", 3}}, "STEEL", 2, 0},       // ceil(1.2 × 44 / 2) = 27
    };
}

TEST(MarketPrices, BaseValuesTakeTheCheapestRecipeAcrossPasses) {
    auto v = deriveBaseValues(smallList(), smallRecipes());
    EXPECT_EQ(v.at("IRON_ORE"), 5u);
    EXPECT_EQ(v.at("IRON_PLATE"), 8u);
    EXPECT_EQ(v.at("GEAR"), 20u);
    EXPECT_EQ(v.at("STEEL"), 27u);
}

TEST(MarketPrices, AValueInTheListOverridesTheRecipes) {
    data::ItemList list = smallList();
    auto recipes = smallRecipes();
    // The recipe rows are listed in reverse: the result does not depend on their order.
    std::reverse(recipes.begin(), recipes.end());
    // STEEL now comes before GEAR, and GEAR before IRON_PLATE, so one pass from the top finds
    // ingredients that have no value yet. The plate recipe worth 15 also precedes the one worth 8,
    // and the first value found must not stick.
    auto v = deriveBaseValues(list, recipes);
    EXPECT_EQ(v.at("STEEL"), 27u);
    // The same five items as smallList, but IRON_PLATE has a listed value of 50 that must win over
    // the 8 its recipes give.
    json rows =
        json::array({{{"item_enum", "IRON_ORE"},
                      {"index_texture", 0u},
                      {"max_stack", 100u},
                      {"categorie", "Industry"},
                      {"base_value", 5u}},
                     {{"item_enum", "COAL"},
                      {"index_texture", 1u},
                      {"max_stack", 100u},
                      {"categorie", "Industry"},
                      {"base_value", 5u}},
                     {{"item_enum", "IRON_PLATE"},
                      {"index_texture", 2u},
                      {"max_stack", 100u},
                      {"categorie", "Industry"},
                      {"base_value", 50u}},
                     {{"item_enum", "GEAR"}, {"index_texture", 3u}, {"max_stack", 100u}, {"categorie", "Industry"}},
                     {{"item_enum", "STEEL"}, {"index_texture", 4u}, {"max_stack", 100u}, {"categorie", "Industry"}}});
    auto w = deriveBaseValues(data::ItemList::fromJson({{"item_types", rows}}, "items.json"), smallRecipes());
    EXPECT_EQ(w.at("IRON_PLATE"), 50u);
    // Items made from it use the listed value: ceil(1.2 × (2 × 50 + 0.5)).
    EXPECT_EQ(w.at("GEAR"), 121u);
}

TEST(MarketPrices, AnItemWithoutAnyValueStopsTheStart) {
    data::ItemList list = smallList();
    auto recipes = smallRecipes();
    recipes.erase(recipes.begin() + 2); // nothing makes GEAR any more, so STEEL has no value either
    try {
        deriveBaseValues(list, recipes);
        FAIL() << "no error";
    } catch (const data::DataError& e) {
        // The error has to name the item, so that whoever edits the list can find it.
        EXPECT_NE(std::string(e.what()).find("GEAR"), std::string::npos) << e.what();
    }
}

struct ValueCase {
    const char* name;
    json meta;
    std::optional<uint64_t> value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class MarketItemValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(MarketItemValue, FromBaseValueAndMetaData) {
    // Skins and dyes are priced as items of their own: skin_enum GOLD is looked up as SKIN_GOLD,
    // dye_enum RED as DYE_RED.
    const std::map<std::string, uint64_t> base = {{"FURNACE", 11}, {"SKIN_GOLD", 7}, {"DYE_RED", 3}, {"SAND", 1}};
    const auto& c = GetParam();
    // The case name picks the item: a name that starts with "Sand" tests SAND, any other tests
    // FURNACE.
    const std::string id = std::string(c.name).rfind("Sand", 0) == 0 ? "SAND" : "FURNACE";
    EXPECT_EQ(itemValue(base, json{{"item_enum", id}, {"meta_data", c.meta}}.dump()), c.value);
}

// Quality multiplies the item's own value alone, by 1.5, 2.5 or 5, and skin and dye are added
// unmultiplied: 11 × 1.5 + 7 + 3 = 26.5, cut to 26. Multiplying the sum would give 21 × 1.5 = 31.
INSTANTIATE_TEST_SUITE_P(
    Table, MarketItemValue,
    ::testing::Values(ValueCase{"Plain", json::array(), 11},
                      ValueCase{"Bronze", json::array({{{"Quality", {{"quality", "BRONZE"}}}}}), 16},
                      ValueCase{"Silver", json::array({{{"Quality", {{"quality", "SILVER"}}}}}), 27},
                      ValueCase{"Gold", json::array({{{"Quality", {{"quality", "GOLD"}}}}}), 55},
                      ValueCase{"Skin", json::array({{{"SkinInside", {{"skin_enum", "GOLD"}}}}}), 18},
                      ValueCase{"SkinDyeBronze",
                                json::array({{{"SkinInside", {{"skin_enum", "GOLD"}}}},
                                             {{"DyeInside", {{"dye_enum", "RED"}}}},
                                             {{"Quality", {{"quality", "BRONZE"}}}}}),
                                26},
                      ValueCase{"Unsalable", json::array({{{"Unsalable", json::object()}}}), std::nullopt},
                      ValueCase{"SandAtLeastOne", json::array(), 1}));

TEST(MarketPrices, SalesLowerTheMultiplierAndHoursBringItBack) {
    struct Case {
        double m;
        uint64_t units;
        uint32_t maxStack;
        double after;
    };
    // Units count in stacks, so 100 of 100 and 1 of 1 lower the multiplier alike. Ten stacks from
    // 0.3 stop at the floor of 0.2.
    for (const Case& c :
         {Case{1.0, 100, 100, 0.95}, Case{1.0, 1, 1, 0.95}, Case{0.3, 1000, 100, 0.2}, Case{1.0, 0, 100, 1.0}})
        EXPECT_NEAR(afterSales(c.m, c.units, c.maxStack), c.after, 1e-12) << c.units;
    // An hour closes a fifth of the gap to 1: from 0.5 the gap shrinks to 0.4, which gives 0.6.
    EXPECT_NEAR(recoverOneHour(0.5), 0.6, 1e-12);
    EXPECT_NEAR(recoverOneHour(recoverOneHour(0.2)), 1 - 0.8 * 0.8 * 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(recoverOneHour(1.0), 1.0);
    // Unit prices are cut, not rounded: 11 × 0.95 = 10.45 gives 10, and 1 × 0.2 gives 0.
    EXPECT_EQ(unitPrice(11, 0.95), 10u);
    EXPECT_EQ(unitPrice(1, 0.2), 0u);
}

} // namespace
} // namespace server::market
