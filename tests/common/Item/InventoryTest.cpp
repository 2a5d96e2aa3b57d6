/*
 * Checks the rules of an inventory: stacks limited by their item's maximum, an optional limit on
 * slots, and a bound on the stacks that one addition or one JSON reading may open. Adding fills
 * the stacks already there before it opens new ones, and removing works from the back. Tests
 * mostly build a content with gear, screw and bronzeGear, act on it, then compare the result of
 * stacksOf, which shows the order and the split of the stacks. The queries and the computed copies
 * are also checked to leave their source unchanged.
 */
#include "Item/Inventory.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "Item/ItemType.hpp"
#include "Utils/InputBounds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class InventoryRules : public ::testing::Test {
protected:
    // Loaded before each test, because the _it literals and the ids in the JSON need the
    // catalogue.
    void SetUp() override { catalogue_support::loadFixture(); }
};

// (id, count) per stack, for readable expectations. Both ids used here stack to 100.
using Stacks = std::vector<std::pair<std::string, std::uint32_t>>;

Stacks stacksOf(const Inventory& inv) {
    Stacks out;
    for (const auto& s : inv.getItemsWithConstraint()) {
        std::string id = s.getIT()->getTypeEnum();
        // The star tells a stack with a quality from a plain one of the same item, which must stay
        // apart.
        if (s.getITMD().m_metaData.m_quality)
            id += "*";
        out.emplace_back(id, s.getNb());
    }
    return out;
}

ItemStack gear(std::uint32_t n) {
    return ItemStack("GEAR"_it, n);
}
ItemStack screw(std::uint32_t n) {
    return ItemStack("SCREW"_it, n);
}
ItemStack bronzeGear(std::uint32_t n) {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{QualityEnum::BRONZE};
    return ItemStack(ItemTypeMetaData("GEAR"_it, md), n);
}

TEST_F(InventoryRules, AddingTopsUpThenOpensStacks) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> maxSlot;
        std::vector<ItemStack> adds;
        Stacks expected;
    };
    // In the first case, 150 opens 100 and 50, then 70 tops the second up to 100 and leaves 20.
    // With two slots taken by 30 gears and 10 screws, 200 more screws only find room for 90. In
    // the metadata case, the last 5 gears pass over the bronze stack and join the first 10.
    const std::vector<Case> cases{
        {"150 then 70", std::nullopt, {gear(150), gear(70)}, {{"GEAR", 100}, {"GEAR", 100}, {"GEAR", 20}}},
        {"one slot keeps 100", 1, {gear(150)}, {{"GEAR", 100}}},
        {"full slots still top up", 2, {gear(30), screw(10), gear(50), screw(200)}, {{"GEAR", 80}, {"SCREW", 100}}},
        {"metadata opens its own stack",
         std::nullopt,
         {gear(10), bronzeGear(5), gear(5)},
         {{"GEAR", 15}, {"GEAR*", 5}}},
        {"no slot at all", 0, {gear(10)}, {}},
        {"count 0 adds nothing", std::nullopt, {gear(0)}, {}},
    };
    for (const auto& c : cases) {
        Inventory inv(c.maxSlot);
        for (const auto& s : c.adds)
            inv.addItem(s);
        EXPECT_EQ(stacksOf(inv), c.expected) << c.what;
    }
}

TEST_F(InventoryRules, AddAllYouCanOfLeavesTheRest) {
    Inventory inv(1);
    ItemStack given = gear(150);
    inv.addAllYouCanOf(given);
    // The argument is reduced by what was added: 150 - 100 = 50 remain with the caller, whereas
    // addItem takes its stack as const and leaves no such count.
    EXPECT_EQ(given.getNb(), 50u);
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 100}}));
}

// The offline computation adds one item at a time: addOne must do what addAllYouCanOf does with a stack of one.
TEST_F(InventoryRules, AddOneAddsAsAStackOfOne) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> maxSlot;
        std::vector<ItemStack> held;
    };
    const std::vector<Case> cases{
        {"empty", std::nullopt, {}},
        {"room in a stack", std::nullopt, {gear(40)}},
        {"full stack, free slot", 2, {gear(100)}},
        {"full stack, no free slot", 1, {gear(100)}},
        {"full first stack, room in the next", std::nullopt, {gear(100), screw(5), gear(7)}},
        {"only other items, no free slot", 2, {screw(100), bronzeGear(3)}},
        {"no slot at all", 0, {}},
    };
    for (const auto& c : cases) {
        // The three items meet each content differently: one may top up a stack while another
        // needs a free slot.
        for (const ItemStack& one : {gear(1), bronzeGear(1), screw(1)}) {
            Inventory viaStack(c.maxSlot);
            for (const auto& s : c.held)
                viaStack.addItem(s);
            // Copied before anything is added, so that both ways start from the same content.
            Inventory viaOne = viaStack;
            ItemStack stack = one;
            viaStack.addAllYouCanOf(stack);
            // addOne must return true exactly when the stack of one was used up.
            EXPECT_EQ(viaOne.addOne(one.getITMD()), stack.getNb() == 0) << c.what;
            EXPECT_EQ(stacksOf(viaOne), stacksOf(viaStack)) << c.what;
        }
    }
}

TEST_F(InventoryRules, ConstructorMergesAndCutsByTheLimit) {
    const Inventory inv({gear(30), gear(50), screw(250)}, 2);
    // 30 + 50 gears share one stack, which leaves one slot: 100 of the 250 screws fit and the
    // other 150 are dropped.
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 80}, {"SCREW", 100}}));
}

TEST_F(InventoryRules, RemovingTakesFromTheBack) {
    struct Case {
        const char* what;
        std::vector<ItemStack> content;
        ItemStack removed;
        bool all;
        std::uint32_t left;
        Stacks expected;
    };
    // 220 gears are held as 100, 100 and 20, so taking 120 empties the last two stacks. In the
    // short case the 4 gears held are taken although 10 were asked: the result is false and 6
    // remain to be found.
    const std::vector<Case> cases{
        {"120 of 100+100+20", {gear(220)}, gear(120), true, 0, {{"GEAR", 100}}},
        {"absent item", {gear(10)}, screw(10), false, 10, {{"GEAR", 10}}},
        {"short", {gear(4)}, gear(10), false, 6, {}},
        {"other metadata untouched", {gear(5), bronzeGear(5)}, bronzeGear(3), true, 0, {{"GEAR", 5}, {"GEAR*", 2}}},
        {"emptied stack goes", {gear(5), screw(5), gear(5)}, screw(5), true, 0, {{"GEAR", 10}}},
    };
    for (const auto& c : cases) {
        Inventory inv;
        for (const auto& s : c.content)
            inv.addItem(s);
        // A copy, because removeAllYouCanOf lowers the count of the stack it is given.
        ItemStack asked = c.removed;
        EXPECT_EQ(inv.removeAllYouCanOf(asked), c.all) << c.what;
        EXPECT_EQ(asked.getNb(), c.left) << c.what;
        EXPECT_EQ(stacksOf(inv), c.expected) << c.what;
    }
}

TEST_F(InventoryRules, RemovingSeveralKeepsWhatWasTaken) {
    Inventory inv({gear(10), screw(3)}, std::nullopt);
    EXPECT_FALSE(inv.canRemoveItems(Inventory({gear(5), screw(5)}, std::nullopt)));
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 10}, {"SCREW", 3}}));
    // A refusal here is not a rollback: the 5 gears and the 3 screws are gone although the result
    // is false. A caller that wants all or nothing has to ask canRemoveItems first.
    EXPECT_FALSE(inv.removeItems(Inventory({gear(5), screw(5)}, std::nullopt)));
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 5}}));
}

TEST_F(InventoryRules, GiveItemTakesOneFromTheLastMatchingStack) {
    Inventory inv({gear(2), screw(1), bronzeGear(1)}, std::nullopt);
    // With no item named, the last stack gives, here the bronze gear.
    auto any = inv.giveItem(std::nullopt);
    ASSERT_TRUE(any.has_value());
    EXPECT_EQ(*any, bronzeGear(1).getITMD());
    auto g = inv.giveItem(gear(1).getITMD());
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(*g, gear(1).getITMD());
    // The bronze stack held a single item and went away with it, so the request below finds none.
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 1}, {"SCREW", 1}}));
    EXPECT_FALSE(inv.giveItem(bronzeGear(1).getITMD()).has_value());
    EXPECT_FALSE(Inventory().giveItem(std::nullopt).has_value());
}

TEST_F(InventoryRules, Queries) {
    const Inventory empty;
    // A count of 0 is always met, even by an inventory without the item.
    EXPECT_TRUE(empty.hasItem(gear(0)));
    EXPECT_TRUE(empty.hasItems(Inventory()));
    EXPECT_TRUE(empty.canRemoveItems(Inventory()));
    EXPECT_TRUE(empty.isSameItmd());

    const Inventory gears({gear(120)}, std::nullopt);
    EXPECT_TRUE(gears.isSameItmd());
    // The count is taken over all stacks: 120 gears are held as 100 and 20.
    EXPECT_TRUE(gears.hasItem(gear(120)));
    EXPECT_FALSE(gears.hasItem(gear(121)));
    EXPECT_FALSE(Inventory({gear(1), screw(1)}, std::nullopt).isSameItmd());
    // Same item but different metadata: the two do not count as the same.
    EXPECT_FALSE(Inventory({gear(1), bronzeGear(1)}, std::nullopt).isSameItmd());
}

TEST_F(InventoryRules, CanAddItemsLetsLaterItemsCompeteForSlots) {
    const Inventory inv({gear(90)}, 2);
    // 10 gears complete the stack of 90, and the second slot is left for the screws.
    EXPECT_TRUE(inv.canAddItems(Inventory({gear(10), screw(100)}, std::nullopt)));
    // 20 gears complete the stack and put 10 in the second slot, so the screws have nowhere to go,
    // though either item alone would fit.
    EXPECT_FALSE(inv.canAddItems(Inventory({gear(20), screw(100)}, std::nullopt)));
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 90}}));
}

TEST_F(InventoryRules, MergedViewAndFilter) {
    Inventory inv;
    inv.addItem(gear(100));
    inv.addItem(screw(5));
    // A third stack of gears only opens once the first is full.
    inv.addItem(gear(30));
    std::vector<std::pair<std::string, std::uint32_t>> merged;
    for (const auto& s : inv.getItemsWithoutConstraint())
        merged.emplace_back(s.getIT()->getTypeEnum(), s.getNb());
    // The merged view gives one entry per item, with a total that may exceed the maximum stack.
    EXPECT_EQ(merged, (Stacks{{"GEAR", 130}, {"SCREW", 5}}));
    const auto kept = inv.getFilteredKeep([](const ItemStack&) { return true; });
    // Keeping everything still splits the gears at 100, and both gear stacks come before the
    // screws.
    EXPECT_EQ(stacksOf(kept), (Stacks{{"GEAR", 100}, {"GEAR", 30}, {"SCREW", 5}}));
    const auto onlyScrews = inv.getFilteredKeep([](const ItemStack& s) { return s.getIT() == "SCREW"_it; });
    EXPECT_EQ(stacksOf(onlyScrews), (Stacks{{"SCREW", 5}}));
}

TEST_F(InventoryRules, GetMaxCanAddKeepsWhatFits) {
    struct Case {
        std::uint32_t chestSlots;
        Stacks expected;
    };
    // The chest holds 90 gears; offered: gears 30, screws 100 + 60.
    const std::vector<Case> cases{
        {1, {{"GEAR", 10}}},
        {2, {{"GEAR", 30}}},
        {3, {{"GEAR", 30}, {"SCREW", 100}}},
        {4, {{"GEAR", 30}, {"SCREW", 100}, {"SCREW", 60}}},
    };
    const Inventory offered({gear(30), screw(150), screw(10)}, std::nullopt);
    for (const auto& c : cases) {
        const Inventory chest({gear(90)}, c.chestSlots);
        const auto fits = chest.getMaxCanAdd(offered);
        EXPECT_EQ(stacksOf(fits), c.expected) << c.chestSlots;
        // The result describes what fits and does not inherit the chest's limit.
        EXPECT_EQ(fits.getMaxSlot(), std::nullopt);
        EXPECT_EQ(stacksOf(chest), (Stacks{{"GEAR", 90}}));
    }
}

TEST_F(InventoryRules, ScaledCountsTruncateInSinglePrecision) {
    struct Case {
        std::uint32_t count;
        float scale;
        Stacks expected;
    };
    // Each product is cut down, 7 x 0.5 = 3.5 giving 3. A product below 1 or a negative scale
    // leaves no stack at all, rather than one of count 0.
    const std::vector<Case> cases{
        {7, 0.5f, {{"GEAR", 3}}},  {1, 0.99f, {}},  {250, 1.0f, {{"GEAR", 100}, {"GEAR", 100}, {"GEAR", 50}}},
        {10, 0.3f, {{"GEAR", 3}}}, {10, -1.0f, {}}, {0, 2.0f, {}},
    };
    for (const auto& c : cases) {
        Inventory inv;
        inv.addItem(gear(c.count));
        EXPECT_EQ(stacksOf(inv.getScaled(c.scale)), c.expected) << c.count << " x " << c.scale;
    }
}

TEST_F(InventoryRules, OneCallOpensAtMostTheBoundOfStacksLimitOrNot) {
    constexpr std::uint32_t kHuge = 4'000'000'000u;
    // A limit of 4e9 slots must behave like no limit: neither may let one call open 40 million
    // stacks of gears.
    for (const std::optional<std::uint32_t> maxSlot : {std::optional<std::uint32_t>{}, std::optional(kHuge)}) {
        SCOPED_TRACE(maxSlot ? "4e9 slots" : "no limit");
        Inventory inv(maxSlot);
        ItemStack many = gear(kHuge);
        // Two calls' worth, merged into one count: more than one call opens.
        const Inventory twice({gear(kHuge), gear(kHuge)}, std::nullopt);
        // The bound holds for each stack added, not for the inventory as a whole, so two huge
        // stacks open twice as many.
        ASSERT_EQ(twice.getItemsWithConstraint().size(), 2 * kMaxInventoryStacks);
        // Twice the bound would be needed, even though the slots themselves would allow it.
        EXPECT_FALSE(inv.canAddItems(twice));
        inv.addAllYouCanOf(many);
        EXPECT_EQ(inv.getItemsWithConstraint().size(), kMaxInventoryStacks);
        // Gears stack to 100, so the call took 100 times the bound.
        EXPECT_EQ(many.getNb(), kHuge - 100 * kMaxInventoryStacks) << "the rest is left, not added";
        // Scaling the merged count opens no more.
        EXPECT_EQ(inv.getScaled(1000.f).getItemsWithConstraint().size(), kMaxInventoryStacks);
        // Another call tops up nothing (the stacks are full) and opens its own bounded share.
        inv.addItem(screw(kHuge));
        EXPECT_EQ(inv.getItemsWithConstraint().size(), 2 * kMaxInventoryStacks);
    }
}

TEST_F(InventoryRules, SlotLimitCutsFromTheBack) {
    Inventory inv({gear(10), screw(10), bronzeGear(10)}, std::nullopt);
    // Taking the limit away cuts nothing.
    inv.setMaxSlot(std::nullopt);
    EXPECT_EQ(inv.getItemsWithConstraint().size(), 3u);
    // Lowering the limit drops the stacks past it at once, from the end.
    inv.setMaxSlot(1);
    EXPECT_EQ(stacksOf(inv), (Stacks{{"GEAR", 10}}));
    EXPECT_EQ(inv.getMaxSlot(), 1u);
}

TEST_F(InventoryRules, JsonWritesLimitOnlyWhenPresent) {
    // Compared as text, which works because nlohmann::json writes object keys in sorted order by
    // default.
    EXPECT_EQ(nlohmann::json(Inventory()).dump(), R"({"items":[]})");
    EXPECT_EQ(nlohmann::json(Inventory({gear(2)}, 3)).dump(),
              R"({"items":[{"item_type_meta_data":{"item_enum":"GEAR","meta_data":[]},"nb":2}],"max_slot":3})");
}

TEST_F(InventoryRules, JsonReadsEveryAcceptedForm) {
    const std::string g30 = R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 30})";
    const std::string g50 = R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 50})";
    const std::string s5 = R"({"item_type_meta_data": {"item_enum": "SCREW", "meta_data": []}, "nb": 5})";
    const std::string c1 = R"({"item_type_meta_data": {"item_enum": "CHEST", "meta_data": []}, "nb": 1})";
    struct Case {
        std::string json;
        Stacks expected;
        std::optional<std::uint32_t> maxSlot;
    };
    // A bare array, an object with items and null are all read, and a null max_slot means no
    // limit. Equal items merge, 30 + 50 giving 80. With two slots, the chest comes third and is
    // dropped without an error.
    const std::vector<Case> cases{
        {"[" + g30 + "," + g50 + "]", {{"GEAR", 80}}, std::nullopt},
        {R"({"items": [)" + g30 + "," + g50 + "]}", {{"GEAR", 80}}, std::nullopt},
        {R"({"items": [)" + g30 + R"(], "max_slot": null})", {{"GEAR", 30}}, std::nullopt},
        {R"({"items": [)" + g30 + "," + s5 + "," + c1 + R"(], "max_slot": 2})", {{"GEAR", 30}, {"SCREW", 5}}, 2},
        {"null", {}, std::nullopt},
        {"[]", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto inv = nlohmann::json::parse(c.json).get<Inventory>();
        EXPECT_EQ(stacksOf(inv), c.expected) << c.json;
        EXPECT_EQ(inv.getMaxSlot(), c.maxSlot) << c.json;
    }
    // A count above the maximum stack is split on reading.
    const auto split =
        nlohmann::json::parse(R"([{"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 130}])")
            .get<Inventory>();
    EXPECT_EQ(stacksOf(split), (Stacks{{"GEAR", 100}, {"GEAR", 30}}));
}

TEST_F(InventoryRules, JsonRefusesMalformedInventories) {
    EXPECT_THROW(nlohmann::json::parse(R"({"max_slot": 2})").get<Inventory>(), nlohmann::json::out_of_range);
    EXPECT_THROW(nlohmann::json::parse(R"({"items": 3})").get<Inventory>(), nlohmann::json::type_error);
    EXPECT_THROW(nlohmann::json::parse(R"({"items": [], "max_slot": "2"})").get<Inventory>(),
                 nlohmann::json::type_error);
    // -2 is a number, so the type is accepted and the refusal concerns its range.
    EXPECT_THROW(nlohmann::json::parse(R"({"items": [], "max_slot": -2})").get<Inventory>(),
                 nlohmann::json::out_of_range);
}

// VAN stacks to 5: a large count of it opens many stacks.
std::string vans(std::uint64_t nb) {
    return R"({"item_type_meta_data": {"item_enum": "VAN", "meta_data": []}, "nb": )" + std::to_string(nb) + "}";
}

TEST_F(InventoryRules, JsonReadingAppliesTheLimitWhileAdding) {
    // Cutting after adding would first open 859 million stacks.
    const auto inv =
        nlohmann::json::parse(R"({"items": [)" + vans(4294967295u) + "," + vans(3) + R"(], "max_slot": 2})")
            .get<Inventory>();
    // Both slots are filled by the first entry, and the 3 vans that follow find no room.
    EXPECT_EQ(stacksOf(inv), (Stacks{{"VAN", 5}, {"VAN", 5}}));
    EXPECT_EQ(inv.getMaxSlot(), std::optional<std::uint32_t>(2));
}

TEST_F(InventoryRules, JsonReadingRefusesMoreStacksThanTheGameHolds) {
    struct Case {
        std::string json;
        bool refused;
    };
    // Vans stack to 5, so 5 times the bound fills exactly the allowed number of stacks. With 5
    // vans fewer, one stack is free: two single gears share it and pass, but a screw and a gear
    // need two stacks and are refused.
    const std::vector<Case> cases{
        {"[" + vans(5 * kMaxInventoryStacks) + "]", false},
        // The last stack is topped up: still within the bound.
        {"[" + vans(5 * kMaxInventoryStacks - 2) + "," + vans(2) + "]", false},
        {"[" + vans(5 * kMaxInventoryStacks + 1) + "]", true},
        {R"({"items": [)" + vans(5 * kMaxInventoryStacks - 5) + "," + nlohmann::json(gear(1)).dump() + "," +
             nlohmann::json(gear(1)).dump() + "]}",
         false},
        {R"({"items": [)" + vans(5 * kMaxInventoryStacks - 5) + "," + nlohmann::json(screw(1)).dump() + "," +
             nlohmann::json(gear(1)).dump() + "]}",
         true},
        {R"({"items": [)" + vans(4294967295u) + "]}", true},
        // A limit above the bound does not lift it.
        {R"({"items": [)" + vans(5 * kMaxInventoryStacks + 1) + R"(], "max_slot": 4000})", true},
    };
    for (const auto& c : cases) {
        // Shortened, to keep the trace readable.
        SCOPED_TRACE(c.json.substr(0, 120));
        const auto json = nlohmann::json::parse(c.json);
        if (!c.refused) {
            EXPECT_LE(json.get<Inventory>().getItemsWithConstraint().size(), kMaxInventoryStacks);
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it
        // must name the items field.
        try {
            json.get<Inventory>();
            // Reached only when the reading did not throw.
            ADD_FAILURE() << "not refused";
        } catch (const nlohmann::json::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("\"items\""), std::string::npos) << e.what();
        }
    }
}

TEST_F(InventoryRules, JsonRoundTripKeepsStacksAndLimit) {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    md.m_unsalable = MetaDataItem::Unsalable{};
    const Inventory inv({gear(230), ItemStack(ItemTypeMetaData("CHEST"_it, md), 7)}, 5);
    // Goes through the text form, so that the reading starts from what would really be sent or
    // stored.
    const auto back = nlohmann::json::parse(nlohmann::json(inv).dump()).get<Inventory>();
    // Comparing the JSON covers the metadata and the limit as well as the counts.
    EXPECT_EQ(nlohmann::json(back).dump(), nlohmann::json(inv).dump());
    // 230 gears make 3 stacks and the chests one more, within the limit of 5, so nothing was cut.
    EXPECT_EQ(back.getItemsWithConstraint().size(), 4u);
}

} // namespace
