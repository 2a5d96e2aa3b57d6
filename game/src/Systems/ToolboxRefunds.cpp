/*
 * Works out what the player gets back when buildings are removed: the building items, what the
 * buildings hold, and the storage slots to account for. entitiesToDestroy widens a selection with
 * the inserters attached to it, each entity once. refundOf then walks such a list and reads
 * whichever components an entity has, so one entity can add to the refund through several
 * branches. Both only read the registry and skip invalid entities, so they have to run while the
 * entities still exist.
 */
#include "Systems/ToolboxRefunds.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Utils/vectorUtils.hpp"

namespace Systems::ToolboxRefunds {

namespace {

void addNonEmpty(Inventory& refund, const std::vector<ItemStack>& slots) {
    // A slot can keep its item kind at count zero, as machine outputs do between batches, so empty
    // stacks are dropped here.
    for (const ItemStack& stack : slots)
        if (stack.getNb() != 0)
            refund.addItem(stack);
}

void addNonEmpty(Inventory& refund, const std::optional<ItemStack>& slot) {
    if (slot && slot->getNb() != 0)
        refund.addItem(*slot);
}

// The building item as the player gets it back: with the dye, then the skin, applied to the building.
ItemTypeMetaData buildingItem(const ecs::registry& reg, ecs::entity e, const ItemTypeMetaData& builtFrom) {
    ItemTypeMetaData item = builtFrom;
    const auto* custo = reg.try_get<C_Customizable>(e);
    if (custo == nullptr)
        return item;
    // Dye and skin are written over the copy independently. An item that maps to no known dye or
    // skin leaves that part as it was in builtFrom.
    if (custo->m_dye)
        if (const auto dye = DataLoader::tryGetDyeEnumFromItemType(custo->m_dye->getIT()))
            item.m_metaData.m_dyeInside = MetaDataItem::DyeInside{*dye};
    if (custo->m_skin)
        if (const auto skin = DataLoader::tryGetSkinEnumFromItemType(custo->m_skin->getIT()))
            item.m_metaData.m_skinInside = MetaDataItem::SkinInside{*skin};
    return item;
}

std::uint32_t warehouseSlots(const C_FromPresetEntity& preset) {
    if (!preset.m_presetEntityType)
        return 0;
    const auto warehouse = preset.m_presetEntityType->getWarehouseInfo();
    if (!warehouse)
        return 0;
    // The slot count depends on the quality of the item the warehouse was built from; with none
    // recorded, getNbSlotAdded receives an empty optional.
    std::optional<QualityEnum> quality;
    if (preset.m_itmdBuiltFrom && preset.m_itmdBuiltFrom->m_metaData.m_quality)
        quality = preset.m_itmdBuiltFrom->m_metaData.m_quality->quality;
    return warehouse->getNbSlotAdded(quality);
}

void addInsertersOf(const ecs::registry& reg, ecs::entity e, std::vector<ecs::entity>& out) {
    const auto* processing = reg.valid(e) ? reg.try_get<C_Processing>(e) : nullptr;
    if (processing == nullptr)
        return;
    // Neighbours of other kinds are passed over, and an inserter linking two selected buildings is
    // added once.
    for (const ecs::entity inserter : vecAlgo::vecOr(processing->getInputs(), processing->getOutputs()))
        if (reg.valid(inserter) && reg.all_of<C_Inserter>(inserter))
            vecAlgo::addUniqueIn(out, inserter);
}

} // namespace

void addContents(Inventory& refund, const C_RecipeProcessing& c) {
    addNonEmpty(refund, c.m_inputs);
    addNonEmpty(refund, c.m_outputs);
}

void addContents(Inventory& refund, const C_Furnace& c) {
    addNonEmpty(refund, c.m_inputs);
    addNonEmpty(refund, c.m_outputs);
}

// During a batch the item being improved sits only in m_saveItmdToImprove: the update step empties
// m_inputToImprove when it starts and clears the saved copy when it fills m_output. Adding all
// three therefore counts no item twice. Recipe inputs the batch has consumed are already gone from
// m_inputs and do not come back.
void addContents(Inventory& refund, const C_QualityImprover& c) {
    addNonEmpty(refund, c.m_inputs);
    addNonEmpty(refund, c.m_output);
    addNonEmpty(refund, c.m_inputToImprove);
    if (c.m_saveItmdToImprove)
        refund.addItem(ItemStack(*c.m_saveItmdToImprove, 1));
}

std::vector<ecs::entity> entitiesToDestroy(ecs::registry& reg, const std::vector<ecs::entity>& selection) {
    std::vector<ecs::entity> out;
    for (const ecs::entity e : selection) {
        if (!reg.valid(e))
            continue;
        vecAlgo::addUniqueIn(out, e);
        if (const auto* path = reg.try_get<C_BeltPath>(e)) {
            // Only the two end belts of a path are searched for inserters. The size test below
            // spares a path of one belt a second search, its front and back being the same belt.
            if (!path->m_path.empty())
                addInsertersOf(reg, path->m_path.front().entity, out);
            if (path->m_path.size() > 1)
                addInsertersOf(reg, path->m_path.back().entity, out);
        }
        addInsertersOf(reg, e, out);
    }
    return out;
}

// The list is taken as it comes: an entity listed twice is refunded twice, so it needs the unique
// list that entitiesToDestroy builds.
Refund refundOf(ecs::registry& reg, const std::vector<ecs::entity>& entities) {
    Refund refund;
    Inventory& items = refund.items;
    for (const ecs::entity e : entities) {
        if (!reg.valid(e))
            continue;
        if (const auto* preset = reg.try_get<C_FromPresetEntity>(e)) {
            if (preset->m_itmdBuiltFrom)
                items.addItem(ItemStack(buildingItem(reg, e, *preset->m_itmdBuiltFrom), 1));
            refund.slots += warehouseSlots(*preset);
        }
        if (const auto* path = reg.try_get<C_BeltPath>(e)) {
            for (const C_BeltPath::BeltInBP& belt : path->m_path) {
                const auto* preset = reg.valid(belt.entity) ? reg.try_get<C_FromPresetEntity>(belt.entity) : nullptr;
                if (preset != nullptr && preset->m_itmdBuiltFrom)
                    items.addItem(ItemStack(*preset->m_itmdBuiltFrom, 1));
            }
            for (const C_BeltPath::ItemOnBelt& item : path->m_items)
                items.addItem(ItemStack(item.itmd, 1));
        }
        if (const auto* belt = reg.try_get<C_Belt>(e)) {
            // Items on a belt are stored in its path, so a belt asks for just the part lying on
            // it. Without a valid path it adds no items.
            const ecs::entity pathEntity = belt->m_beltPathAssigned;
            const auto* path = reg.valid(pathEntity) ? reg.try_get<C_BeltPath>(pathEntity) : nullptr;
            if (path != nullptr)
                items.addItems(Systems::BeltPath::getInvOnBelt(*path, e));
        }
        if (const auto* chest = reg.try_get<C_ItemContainer>(e))
            items.addItems(chest->m_inv);
        if (const auto* balancer = reg.try_get<C_Balancer>(e); balancer != nullptr && balancer->m_itmdInside)
            items.addItem(ItemStack(*balancer->m_itmdInside, 1));
        if (const auto* furnace = reg.try_get<C_Furnace>(e))
            addContents(items, *furnace);
        if (const auto* improver = reg.try_get<C_QualityImprover>(e))
            addContents(items, *improver);
        if (const auto* machine = reg.try_get<C_RecipeProcessing>(e))
            addContents(items, *machine);
        if (const auto* inserter = reg.try_get<C_Inserter>(e); inserter != nullptr && inserter->m_itmdTransmitting)
            items.addItem(ItemStack(*inserter->m_itmdTransmitting, 1));
    }
    return refund;
}

} // namespace Systems::ToolboxRefunds
