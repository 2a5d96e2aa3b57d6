// What a destroy and a recipe change give back, computed from small lands without the GUI: the entities that go
// (the selection and every inserter attached to it), the items, and the cloud storage slots of warehouses.
#include "land/LandFixture.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_BeltPath.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Item/ItemType.hpp"
#include "Systems/ToolboxRefunds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using land_support::item;
using Systems::ToolboxRefunds::entitiesToDestroy;
using Systems::ToolboxRefunds::refundOf;
using Stacks = std::vector<std::pair<std::string, std::uint32_t>>;

// Item id (with " gold", " dye", " skin" for those parts of the metadata) and count, in order.
Stacks stacks(const Inventory& inv) {
    // Keeps the inventory's own order and leaves equal ids as separate entries, so a comparison
    // with an expected list checks order and stacking as well as counts.
    Stacks out;
    for (const ItemStack& s : inv.getItemsWithoutConstraint()) {
        std::string id = s.getIT()->getTypeEnum();
        const MetaDataItem& md = s.getITMD().m_metaData;
        // The quality is written as " q" and the number of its enum value, so an expected id has
        // to be built from the same number. Suffixes follow in the order quality, dye, skin.
        if (md.m_quality)
            id += " q" + std::to_string(static_cast<int>(md.m_quality->quality));
        if (md.m_dyeInside)
            id += " dye";
        if (md.m_skinInside)
            id += " skin";
        out.emplace_back(id, s.getNb());
    }
    return out;
}

ItemTypeMetaData gold(const std::string& id) {
    ItemTypeMetaData itmd = item(id);
    itmd.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return itmd;
}

// Each test starts on its own empty 24 by 12 land, so positions and inserters of one test cannot
// affect another.
class ToolboxRefunds : public ::testing::Test {
protected:
    land_support::LandFixture land{24, 12};
    ecs::registry& reg() { return land.reg(); }
    // Runs the whole chain: the selection is widened by entitiesToDestroy, the result is priced by
    // refundOf, and its items are flattened for comparison. Tests that pass {e} straight to
    // refundOf skip the widening and look at that one entity.
    Stacks refund(const std::vector<ecs::entity>& selection) {
        return stacks(refundOf(reg(), entitiesToDestroy(reg(), selection)).items);
    }
};

TEST_F(ToolboxRefunds, ChestGivesItsInventoryThenItsBuildingItem) {
    // placeItem leaves the chest with the item it was built from, which is what puts CHEST at the
    // head of the refund. The chest made with place further down has no such item.
    const ecs::entity chest = land.placeItem(item("CHEST"), {1, 1});
    auto& inv = reg().get<C_ItemContainer>(chest).m_inv;
    inv.addItem(ItemStack(item("IRON_PLATE"), 7));
    inv.addItem(ItemStack(item("LOG"), 3));
    EXPECT_EQ(refund({chest}), (Stacks{{"CHEST", 1}, {"IRON_PLATE", 7}, {"LOG", 3}}));

    // Built from its kind, not from an item: the contents only.
    const ecs::entity kindChest = land.place(PresetEntity::CHEST, {4, 1});
    reg().get<C_ItemContainer>(kindChest).m_inv.addItem(ItemStack(item("STONE"), 2));
    EXPECT_EQ(refund({kindChest}), (Stacks{{"STONE", 2}}));
}

TEST_F(ToolboxRefunds, CustomizedBuildingGivesItsItemWithDyeAndSkin) {
    const ecs::entity e = land.placeItem(item("BUILDING_ASS"), {1, 1});
    // The component is added only if the entity has none yet, so the test holds whether or not
    // placing the building already created one.
    auto* existing = reg().try_get<C_Customizable>(e);
    auto& c = existing ? *existing : reg().emplace<C_Customizable>(e);
    c.m_skin = ItemStack(ItemTypeMetaData(DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD)), 1);
    c.m_dye = ItemStack(ItemTypeMetaData(DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum::RED)), 1);
    const Inventory items = refundOf(reg(), {e}).items;
    // A single stack shows that the dye and the skin come back inside the metadata of the
    // building's item and not as two more stacks.
    ASSERT_EQ(items.getItemsWithoutConstraint().size(), 1u);
    const MetaDataItem md = items.getItemsWithoutConstraint().front().getITMD().m_metaData;
    ASSERT_TRUE(md.m_dyeInside && md.m_skinInside);
    EXPECT_EQ(md.m_dyeInside->dyeEnum, DyeEnum::RED);
    EXPECT_EQ(md.m_skinInside->skinEnum, SkinEnum::WOOD);
}

TEST_F(ToolboxRefunds, WarehouseSlotsFollowTheQualityOfItsItem) {
    // The base count is read from the loaded data, so the cases follow a change to it. The 3 extra
    // slots for gold are fixed here.
    const unsigned int base =
        DataLoader::getPresetEntityType(PresetEntity::WAREHOUSE)->getWarehouseInfo()->getNbSlotAdded(std::nullopt);
    const struct {
        const char* name;
        ItemTypeMetaData built;
        std::uint32_t slots;
    } cases[] = {{"gold", gold("WAREHOUSE"), base + 3}, {"no quality", item("WAREHOUSE"), base}};
    int x = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ecs::entity w = land.placeItem(c.built, {x, 1});
        // Puts the two warehouses at x = 1 and x = 7, both still standing when the second is
        // examined.
        x += 6;
        const auto refund = refundOf(reg(), {w});
        EXPECT_EQ(refund.slots, c.slots);
        EXPECT_EQ(refund.items.getItemsWithoutConstraint().size(), 1u);
    }
    // With a base of 0 the "no quality" case would also pass for a refund that never counts any
    // slots.
    EXPECT_GT(base, 0u);
}

TEST_F(ToolboxRefunds, MachinesGiveTheirNonEmptySlotsAndTheImproverItsWaitingItems) {
    const ecs::entity a = land.place(PresetEntity::BUILDING_ASS, {1, 1});
    // The recipe comes first because the lines below write to two input slots and one output slot
    // by index and read the item types from them.
    land_support::setRecipeOf(reg(), a, DataLoader::getRecipe(RecipeEnum::BELT));
    auto& machine = reg().get<C_RecipeProcessing>(a);
    machine.m_inputs[0].setNb(5);
    machine.m_inputs[1].setNb(0);
    machine.m_outputs[0].setNb(2);
    Stacks expected;
    // The ids are taken from the slots, so the test does not depend on what the recipe uses. The
    // input is expected before the output, and no building item, since the machine was placed by
    // kind.
    expected.emplace_back(machine.m_inputs[0].getIT()->getTypeEnum(), 5);
    expected.emplace_back(machine.m_outputs[0].getIT()->getTypeEnum(), 2);
    EXPECT_EQ(refund({a}), expected) << "a slot at 0 is skipped";

    const ecs::entity q = land.place(PresetEntity::QUALITY_IMPROVER, {8, 1});
    land_support::setRecipeOf(reg(), q, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    auto& improver = reg().get<C_QualityImprover>(q);
    // Empties the recipe's inputs so that the three fields set next are the sole source of the
    // refund.
    for (ItemStack& s : improver.m_inputs)
        s.setNb(0);
    // Three different contents tell the fields apart: the gold chest of the output is expected
    // first, then the plain chest, then the wheel. The two chests stay separate stacks because
    // their quality differs.
    improver.m_inputToImprove = ItemStack(item("CHEST"), 1);
    improver.m_saveItmdToImprove = item("WHEEL");
    improver.m_output = ItemStack(gold("CHEST"), 1);
    EXPECT_EQ(
        refund({q}),
        (Stacks{{"CHEST q" + std::to_string(static_cast<int>(QualityEnum::GOLD)), 1}, {"CHEST", 1}, {"WHEEL", 1}}));
}

TEST_F(ToolboxRefunds, EveryAttachedInserterGoesWithItsCarriedItemAndOnlyABuiltOneGivesItsItem) {
    const ecs::entity chest = land.place(PresetEntity::CHEST, {1, 1});
    land.place(PresetEntity::CHEST, {5, 1});
    land.place(PresetEntity::CHEST, {1, 5});
    // One inserter takes from the chest and the other delivers to it, so both directions have to
    // count as attached.
    const ecs::entity toRight = land.connect({1, 1}, {5, 1});
    const ecs::entity below = land.connect({1, 5}, {1, 1});
    reg().get<C_Inserter>(toRight).m_itmdTransmitting = item("COAL");
    reg().get<C_Inserter>(below).m_itmdTransmitting = item("LOG");
    // One of them built from an item by the player.
    reg().get<C_FromPresetEntity>(below).m_itmdBuiltFrom = item("INSERTER");

    const std::vector<ecs::entity> going = entitiesToDestroy(reg(), {chest});
    // The chest and its two inserters: the chests at the far ends stay.
    ASSERT_EQ(going.size(), 3u);
    EXPECT_EQ(going.front(), chest);
    EXPECT_TRUE(std::find(going.begin(), going.end(), toRight) != going.end());
    EXPECT_TRUE(std::find(going.begin(), going.end(), below) != going.end());
    Stacks got = stacks(refundOf(reg(), going).items);
    // Sorted because this test does not fix which inserter is handled first.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Stacks{{"COAL", 1}, {"INSERTER", 1}, {"LOG", 1}}));

    // Selected twice, or with its own inserter in the selection: each entity once.
    EXPECT_EQ(entitiesToDestroy(reg(), {chest, below, chest}).size(), 3u);
}

TEST_F(ToolboxRefunds, BeltPathGivesEveryBeltsItemAndWhatLiesOnIt) {
    std::vector<ecs::entity> belts;
    for (int x = 3; x < 7; ++x)
        belts.push_back(land.placeItem(item("BELT"), {x, 4}, Orientation::W_E));
    ecs::entity path = ecs::null;
    // Finds the path entity that the belts were joined into. The check for 4 belts below confirms
    // that they form one path and not several short ones.
    for (const ecs::entity e : reg().view<C_BeltPath>())
        path = e;
    ASSERT_NE(path, ecs::null);
    auto& bp = reg().get<C_BeltPath>(path);
    ASSERT_EQ(bp.m_path.size(), 4u);
    ASSERT_TRUE(Systems::BeltPath::receiveItem(bp, reg(), item("COAL")));
    // An inserter feeding the first belt and one taking from the last.
    land.place(PresetEntity::CHEST, {1, 4});
    land.place(PresetEntity::CHEST, {8, 4});
    const ecs::entity in = land.connect({1, 4}, {3, 4});
    const ecs::entity out = land.connect({6, 4}, {8, 4});
    reg().get<C_FromPresetEntity>(in).m_itmdBuiltFrom = item("INSERTER");
    reg().get<C_FromPresetEntity>(out).m_itmdBuiltFrom = item("INSERTER");

    const std::vector<ecs::entity> going = entitiesToDestroy(reg(), {path});
    // Here the order is part of the check: the selected path first, then its inserters.
    EXPECT_EQ(going, (std::vector<ecs::entity>{path, in, out}));
    EXPECT_EQ(refund({path}), (Stacks{{"BELT", 4}, {"COAL", 1}, {"INSERTER", 2}}));

    // A single belt: its own item and what lies on it.
    const auto onFirst = Systems::BeltPath::getInvOnBelt(bp, belts.front());
    // The contents are read from the belt itself, so the test need not know where the coal lies.
    // One INSERTER is expected because the other is attached to the last belt, (6, 4).
    Stacks expected{{"BELT", 1}};
    for (const auto& s : stacks(onFirst))
        expected.push_back(s);
    expected.emplace_back("INSERTER", 1);
    EXPECT_EQ(refund({belts.front()}), expected);
}

} // namespace
