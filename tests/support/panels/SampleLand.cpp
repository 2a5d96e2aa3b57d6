/*
 * Fills a land with one building of each sort the windows show, each put by hand into a chosen
 * state, and gives the matching cloud storage. The states are written straight into the components
 * after placing, so no simulation has to run to reach them. A test builds the land, has the client
 * answer the storage route, then opens the land in its scene.
 */
#include "panels/SampleLand.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "Item/ItemStack.hpp"
#include "Systems/Sprite.hpp"

namespace panels_support {

namespace {

ItemTypeMetaData with(const char* id, const MetaDataItem& meta) {
    return ItemTypeMetaData(DataLoader::getItemType(id), meta);
}

} // namespace

SampleTiles buildSampleLand(land_support::LandFixture& land) {
    const SampleTiles t;
    ecs::registry& reg = land.reg();

    // This reference points into the registry; the chest is filled completely before the next
    // building is placed.
    auto& chest = reg.get<C_ItemContainer>(land.place(PresetEntity::CHEST, t.chest)).m_inv;
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    // A skin for assembling machines.
    MetaDataItem skinFor;
    skinFor.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::BUILDING_ASS};
    chest.addItem(ItemStack(land_support::item("IRON_PLATE"), 40));
    chest.addItem(ItemStack(land_support::item("LOG"), 100));
    chest.addItem(ItemStack(land_support::item("STONE"), 25));
    chest.addItem(ItemStack(land_support::item("GEAR"), 12));
    chest.addItem(ItemStack(land_support::item("COPPER_PLATE"), 30));
    chest.addItem(ItemStack(with("WHEEL", gold), 4));
    chest.addItem(ItemStack(ItemTypeMetaData(DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD), skinFor), 1));
    land.place(PresetEntity::CHEST, t.secondChest);
    // Belts on x 5 to 8. Column 2 stays free between the chests and column 4 between the second
    // chest and the first belt, for the two connections below.
    for (int x = 5; x < 9; ++x)
        land.place(PresetEntity::BELT, {x, 8}, Orientation::W_E);
    land.connect(t.chest, t.secondChest);
    land.connect(t.secondChest, {5, 8});

    const ecs::entity assembler = land.place(PresetEntity::BUILDING_ASS, t.assembler);
    // The recipe comes before the amounts, which are set on its inputs by index.
    land_support::setRecipeOf(reg, assembler, DataLoader::getRecipe(RecipeEnum::BELT));
    auto& a = reg.get<C_RecipeProcessing>(assembler);
    a.m_inputs[0].setNb(5); // enough plates
    a.m_inputs[1].setNb(1); // one gear short
    a.m_producing = true;
    // 9000 of 15000 frames are done, so progress stands at 60 %.
    a.m_nbFrameLeft = 6000; // past half of 15000

    const ecs::entity furnace = land.place(PresetEntity::FURNACE, t.furnace);
    land_support::setRecipeOf(reg, furnace, DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON));
    auto& fu = reg.get<C_Furnace>(furnace);
    // Reads the energy from the recipe set just above, so the amount follows the recipe's data and
    // m_recipe must not be null here.
    fu.m_energy = fu.m_recipe->getConsumedEnergy();
    fu.m_inputs[0].setNb(5);
    fu.m_outputs[0].setNb(2);

    const ecs::entity improver = land.place(PresetEntity::QUALITY_IMPROVER, t.improver);
    land_support::setRecipeOf(reg, improver, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    reg.get<C_QualityImprover>(improver).m_inputToImprove = ItemStack(land_support::item("CHEST"), 1);

    // In pixels, at 96 a tile: with the drill at x 21 the ore lies at (2304, 288), three tiles
    // right of and three below the drill's anchor.
    land.placeResource(PresetEntity::IRON, {96.f * (static_cast<float>(t.drill.x) + 3.f), 96.f * 3.f});
    land.place(PresetEntity::MINERAL_DRILL, t.drill);

    land.placeItem(with("WAREHOUSE", gold), t.warehouse);

    // Built from its item, as a player's is: a destroy gives it back with its skin and dye.
    const ecs::entity custom = land.placeItem(land_support::item("BUILDING_ASS"), t.customized);
    // The component may already be there, and emplacing a second one on the same entity is not
    // allowed in EnTT.
    auto* existing = reg.try_get<C_Customizable>(custom);
    auto& c = existing ? *existing : reg.emplace<C_Customizable>(custom);
    c.m_skin = ItemStack(ItemTypeMetaData(DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD)), 1);
    c.m_dye = ItemStack(ItemTypeMetaData(DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum::RED)), 1);
    // Skin and dye were written directly into the component, so the sprites are updated once both
    // are in.
    Systems::Sprite::updateSprites(custom, reg);
    return t;
}

// The gears have no availability time, which makes them the one reserved stack; the others are
// available from time 0.
std::vector<Stack> sampleStorage() {
    return {Stack("IRON_PLATE", 50), Stack("COAL", 50),     Stack("CHEST", 5),
            Stack("BELT", 100),      Stack("INSERTER", 20), Stack("GEAR", 8, std::nullopt)};
}

// The body is made once, here: each reply shows the same stacks, whatever the test adds or takes
// meanwhile.
void answerSampleStorage(client_support::ScriptedClient& client) {
    client.answer(routeStorage, client_support::reply(200, storageBody(sampleStorage())));
}

} // namespace panels_support
