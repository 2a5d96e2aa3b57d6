/*
 * Exercises the land's entity life cycle on small fixture lands: ids, creation from items,
 * building rules, destruction, refunds and stepping. Creating an entity only makes a preview; it
 * gets an id and a place on the tile map when it is built, which the fixture's helpers do in one
 * call. Destroying one must also undo its links, so the tests look at the neighbours left behind
 * as well as at the entity. Refunds and smoke requests gather on the land until they are taken or
 * cleared.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Systems/Processing.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>

using land_support::item;
using land_support::LandFixture;

namespace {

// Only for built entities: the id is optional and is dereferenced without a check, and a preview
// has none.
std::uint32_t idOf(LandFixture& f, ecs::entity e) {
    return *f.reg().get<C_FromPresetEntity>(e).m_id;
}

TEST(LandCore, IdsAreTheSmallestFreeAndReused) {
    LandFixture f;
    // Asking for the next id does not reserve it: the first chest placed below still receives 0.
    EXPECT_EQ(f.land.getNewEnttId(), 0u);
    const ecs::entity a = f.place(PresetEntity::CHEST, {0, 0});
    const ecs::entity b = f.place(PresetEntity::CHEST, {1, 0});
    const ecs::entity c = f.place(PresetEntity::CHEST, {2, 0});
    EXPECT_EQ(idOf(f, a), 0u);
    EXPECT_EQ(idOf(f, c), 2u);
    EXPECT_EQ(f.land.getNewEnttId(), 3u);
    // Frees id 1 between the used ids 0 and 2, so the next id is 1 again and not 3.
    f.land.destroyEntity(b);
    EXPECT_EQ(f.land.getNewEnttId(), 1u);
    // The freed id must not lead to the destroyed chest while nobody has taken it over.
    EXPECT_EQ(f.land.getEntityById(1), ecs::null);
    const ecs::entity d = f.place(PresetEntity::CHEST, {3, 0});
    EXPECT_EQ(idOf(f, d), 1u);
    EXPECT_EQ(f.land.getEntityById(1), d);
    EXPECT_EQ(f.land.getEntityById(2), c);
    // An id beyond those in use gives null rather than reading out of range.
    EXPECT_EQ(f.land.getEntityById(7), ecs::null);
    // A preview has no id.
    const ecs::entity preview = f.land.createEntity(PresetEntity::CHEST);
    EXPECT_FALSE(f.reg().get<C_FromPresetEntity>(preview).m_id);
}

TEST(LandCore, AnItemThatPlacesNothingCreatesNothing) {
    LandFixture f;
    const std::size_t alive = f.reg().alive();
    // The count of live entities alone would miss one that was created and destroyed again, so the
    // slots are compared too.
    const std::size_t slots = f.reg().slots();
    EXPECT_EQ(f.land.createEntity(item("IRON_PLATE")), ecs::null);
    EXPECT_EQ(f.reg().alive(), alive);
    EXPECT_EQ(f.reg().slots(), slots);
}

TEST(LandCore, QualityAndSkinComeFromTheItem) {
    LandFixture f;
    ItemTypeMetaData gold = item("CHEST");
    // The quality travels in the item's metadata, and the container's size must follow it, not the
    // default of the kind.
    gold.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    const ecs::entity chest = f.land.createEntity(gold);
    const auto info = DataLoader::getPresetEntityType(PresetEntity::CHEST)->getItemContainerInfo();
    EXPECT_EQ(f.reg().get<C_ItemContainer>(chest).m_inv.getMaxSlot(), info->getNbSlot(QualityEnum::GOLD));

    ItemTypeMetaData skinned = item("CHEST");
    skinned.m_metaData.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    const ecs::entity wood = f.land.createEntity(skinned);
    const auto& skin = f.reg().get<C_Customizable>(wood).m_skin;
    ASSERT_TRUE(skin);
    // The skin is kept as a stack of one item, ready to be handed back as an item of its own.
    EXPECT_EQ(skin->getNb(), 1u);
    EXPECT_EQ(skin->getIT(), DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD));
    // The skin item also remembers which kind of entity it belongs to, here the chest.
    ASSERT_TRUE(skin->getITMD().m_metaData.m_entityTarget);
    EXPECT_EQ(skin->getITMD().m_metaData.m_entityTarget->presetEntity, PresetEntity::CHEST);
    EXPECT_NE(f.reg().get<C_Sprite>(wood).m_sprite.getPath().string().find("wood"), std::string::npos);
}

TEST(LandCore, ASkinWithoutPictureIsDrawnAsThePlainPicture) {
    LandFixture f;
    ItemTypeMetaData abandoned = item("CHEST");
    abandoned.m_metaData.m_skinInside = MetaDataItem::SkinInside{SkinEnum::ABANDONED};
    const ecs::entity chest = f.land.createEntity(abandoned);
    ASSERT_NE(chest, ecs::null);
    EXPECT_EQ(f.reg().get<C_Sprite>(chest).m_sprite.getPath().string(), "data/entities/chest.png");
    // The missing picture changes only the drawing: the skin itself stays stored on the chest.
    EXPECT_TRUE(f.reg().get<C_Customizable>(chest).m_skin);
}

// The land is 8 x 8 tiles, numbered 0 to 7, and tile (5, 5) cannot be built on.
TEST(LandCore, CanBeBuiltTable) {
    LandFixture f(8, 8, {{5, 5}});
    // Sets an entity up at a tile without building it, then asks whether it could be built there.
    const auto at = [&](PresetEntity kind, sf::Vector2i tile) {
        const ecs::entity e = f.prepare(f.land.createEntity(kind), tile, Orientation::S_N);
        return f.land.canBeBuilt(e);
    };
    EXPECT_TRUE(at(PresetEntity::CHEST, {0, 0}));
    EXPECT_FALSE(at(PresetEntity::CHEST, {8, 0}));
    EXPECT_FALSE(at(PresetEntity::CHEST, {5, 5}));
    f.place(PresetEntity::CHEST, {1, 1});
    EXPECT_FALSE(at(PresetEntity::CHEST, {1, 1}));
    // The anchor tile (4, 4) is free, but the warehouse's footprint reaches the blocked (5, 5). In
    // the next case it runs over the right edge from column 5.
    EXPECT_FALSE(at(PresetEntity::WAREHOUSE, {4, 4}));
    EXPECT_FALSE(at(PresetEntity::WAREHOUSE, {5, 0}));
    EXPECT_TRUE(at(PresetEntity::WAREHOUSE, {0, 2}));
    // A resource is positioned in land units, not tiles, so its position is written straight into
    // the component.
    const auto resource = [&](sf::Vector2f pos) {
        const ecs::entity e = f.land.createEntity(PresetEntity::ROCK);
        f.reg().get<C_Resource>(e).m_pos = pos;
        return f.land.canBeBuilt(e);
    };
    EXPECT_TRUE(resource({100.f, 100.f}));
    // 5 x 96 + 1 = 481 lies just inside the blocked tile, which spans 480 to 576 on both axes. In
    // the next case 778 is past the land's width of 768.
    EXPECT_FALSE(resource({5 * 96.f + 1.f, 5 * 96.f + 1.f}));
    EXPECT_FALSE(resource({8 * 96.f + 10.f, 10.f}));
    EXPECT_FALSE(resource({-200.f, 10.f}));
}

// The balancer has inserters on both sides, two bringing items in and one taking them out. Chest B
// serves as a source and as a target, so both of its lists have to be cleared.
TEST(LandCore, DestroyingAMachineDestroysItsInserters) {
    LandFixture f;
    const ecs::entity chestA = f.place(PresetEntity::CHEST, {0, 0});
    const ecs::entity chestB = f.place(PresetEntity::CHEST, {2, 0});
    const ecs::entity balancer = f.place(PresetEntity::BALANCER, {1, 0});
    const ecs::entity in1 = f.connect({0, 0}, {1, 0});
    const ecs::entity in2 = f.connect({2, 0}, {1, 0});
    const ecs::entity out = f.connect({1, 0}, {2, 0});
    f.land.destroyEntity(balancer);
    EXPECT_FALSE(f.reg().valid(in1));
    EXPECT_FALSE(f.reg().valid(in2));
    EXPECT_FALSE(f.reg().valid(out));
    // An entry left here would be a handle to an inserter that no longer exists.
    EXPECT_TRUE(f.reg().get<C_Processing>(chestA).getOutputs().empty());
    EXPECT_TRUE(f.reg().get<C_Processing>(chestB).getInputs().empty());
    EXPECT_TRUE(f.reg().get<C_Processing>(chestB).getOutputs().empty());
    // Destroying the same handle a second time must do nothing.
    f.land.destroyEntity(balancer);
}

// Destroying the path entity takes its belts and the inserters at both ends with it, but spares
// the chests they served.
TEST(LandCore, DestroyingABeltPathSmokesOncePerBelt) {
    LandFixture f;
    std::vector<ecs::entity> belts;
    for (int y = 5; y >= 2; --y)
        belts.push_back(f.place(PresetEntity::BELT, {3, y}));
    const ecs::entity chest = f.place(PresetEntity::CHEST, {3, 1});
    const ecs::entity source = f.place(PresetEntity::CHEST, {3, 6});
    const ecs::entity ins1 = f.connect({3, 2}, {3, 1});
    const ecs::entity ins2 = f.connect({3, 6}, {3, 5});
    const ecs::entity path = f.reg().get<C_Belt>(belts.front()).m_beltPathAssigned;
    // Drops requests made while the scene was set up, so that the count below comes from the
    // destruction alone.
    f.land.smokes.clear();
    f.land.destroyEntity(path);
    for (const ecs::entity b : belts)
        EXPECT_FALSE(f.reg().valid(b));
    EXPECT_FALSE(f.reg().valid(path));
    EXPECT_FALSE(f.reg().valid(ins1));
    EXPECT_FALSE(f.reg().valid(ins2));
    EXPECT_TRUE(f.reg().valid(chest));
    EXPECT_TRUE(f.reg().valid(source));
    // Four belts give four requests of one tile each: neither the path nor the two inserters add
    // any.
    EXPECT_EQ(f.land.smokes.size(), 4u);
    for (const SmokeRequest& s : f.land.smokes)
        EXPECT_EQ(s.tiles.size(), 1u);
    for (int y = 2; y <= 5; ++y)
        EXPECT_EQ(f.land.getTileMap().getEntityAt({3, y}), ecs::null);
}

// The drill's list of resources must follow the ore, and the ore's look must follow the building
// on top of it.
TEST(LandCore, OreUnderABuildingIsTintedAndComesBackWithARescan) {
    LandFixture f;
    const ecs::entity ore = f.placeResource(PresetEntity::IRON, {9 * 96.f, 9 * 96.f});
    const ecs::entity drill = f.place(PresetEntity::MINERAL_DRILL, {2, 2});
    ASSERT_EQ(f.reg().get<C_ResourceCollector>(drill).getProds().size(), 1u);
    // The ore stands at (864, 864) and its sprite reaches under tile (10, 10), which starts at
    // 960.
    const ecs::entity chest = f.place(PresetEntity::CHEST, {10, 10});
    EXPECT_TRUE(f.reg().get<C_Resource>(ore).m_behindTiledEntity);
    EXPECT_EQ(f.reg().get<C_Sprite>(ore).m_sprite.getColor().a, 125);
    f.reg().get<C_ResourceCollector>(drill).getProds().front().nbFrameLeft = 7;
    f.land.destroyEntity(chest);
    EXPECT_FALSE(f.reg().get<C_Resource>(ore).m_behindTiledEntity);
    EXPECT_EQ(f.reg().get<C_Sprite>(ore).m_sprite.getColor(), sf::Color::White);
    // The drill must drop the ore from its list, or it would go on collecting from a destroyed
    // entity.
    f.land.destroyEntity(ore);
    EXPECT_TRUE(f.reg().get<C_ResourceCollector>(drill).getProds().empty());
}

TEST(LandCore, ABeltThatMovesAPaidInserterToTheMiddleRefundsIt) {
    LandFixture f;
    f.place(PresetEntity::CHEST, {5, 5});
    f.place(PresetEntity::BELT, {6, 5}, Orientation::W_E);
    ItemTypeMetaData paid = item("INSERTER");
    // Created from an item, not from a bare kind, so there is something to give back when it goes.
    const ecs::entity ins = f.land.createEntity(paid);
    f.land.buildEntity(ins);
    Systems::Processing::connectInserter(f.reg(), ins, {6, 5}, {5, 5}, std::nullopt, f.land.getTileMap());
    // An item in the inserter's hand has to come back too, and it is listed after the inserter
    // itself.
    f.reg().get<C_Inserter>(ins).m_itmdTransmitting = item("IRON_PLATE");
    // Extends the belt to the east, so (6, 5) is no longer the end of its path and the inserter
    // attached there cannot stay.
    f.place(PresetEntity::BELT, {7, 5}, Orientation::W_E);
    EXPECT_FALSE(f.reg().valid(ins));
    const Inventory refund = f.land.takePendingRefund();
    ASSERT_EQ(refund.getItemsWithConstraint().size(), 2u);
    EXPECT_EQ(refund.getItemsWithConstraint()[0].getIT()->getTypeEnum(), "INSERTER");
    EXPECT_EQ(refund.getItemsWithConstraint()[1].getIT()->getTypeEnum(), "IRON_PLATE");
    // Taking the refund empties it, so the same items cannot be handed out twice.
    EXPECT_TRUE(f.land.getPendingRefund().getItemsWithConstraint().empty());
}

TEST(LandCore, APendingCriticalRequestStopsTheFactoryNotTheClock) {
    LandFixture f;
    const ecs::entity source = f.place(PresetEntity::CHEST, {0, 0});
    f.place(PresetEntity::CHEST, {1, 0});
    f.reg().get<C_ItemContainer>(source).m_inv.addItem(ItemStack(item("IRON_PLATE"), 5));
    const ecs::entity ins = f.connect({0, 0}, {1, 0});
    f.land.setPendingCriticalRequest(true);
    // Three steps of 20 ms give the 60 ms expected below: time runs on while the inserter's hand
    // stays empty.
    f.step(3);
    EXPECT_EQ(f.land.getFrameComputed(), 3u);
    EXPECT_EQ(f.land.getTimeUPSRelative(), sf::milliseconds(60));
    EXPECT_FALSE(f.reg().get<C_Inserter>(ins).m_itmdTransmitting);
    f.land.setPendingCriticalRequest(false);
    // One step is enough for the pick-up, so the idle hand before was due to the pending request
    // and not to a slow start.
    f.step();
    EXPECT_TRUE(f.reg().get<C_Inserter>(ins).m_itmdTransmitting);
}

} // namespace
