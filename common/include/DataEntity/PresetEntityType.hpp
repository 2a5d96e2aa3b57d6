/*
 * Gathers what is known of an entity kind in one object that is filled step by step: the
 * constructor takes the kind and its name, setters attach flags and records, and readers go
 * through const getters. Records are shared pointers to const data, so kinds can share one and
 * readers cannot alter it through them. The inline setters overwrite without checking that records
 * agree with each other, so that is up to the code that fills the object.
 */
#pragma once

// The immutable descriptor of one entity kind: name, flags, optional resource icon and optional records.
// An empty record means the kind lacks that facet.

#include "DataEntity/EntityType.hpp"
#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/SpriteInfo.hpp"

#include <SFML/System/String.hpp>

#include <memory>
#include <optional>

// Copying a descriptor copies the pointers, not the records, so both copies share the same ones
// until a setter replaces one.
class PresetEntityType {
public:
    PresetEntityType(PresetEntity presetEntity, sf::String name);

    void setSelectable(bool isSelectable) { m_isSelectable = isSelectable; }
    void setCustomizable(bool isCustomizable) { m_isCustomizable = isCustomizable; }
    // Giving an index is what turns the kind into a resource, and no setter takes it back.
    void setResourceIndexTextureGui(unsigned int index) { m_resourceIndexTextureGui = index; }
    // The pointer is taken by value and moved in, which saves a second reference count update.
    // Passing null removes the facet. The other inline record setters work the same way.
    void setOrientationInfo(std::shared_ptr<const OrientationInfo> info) { m_orientationInfo = std::move(info); }
    void setBeltInfo(std::shared_ptr<const BeltInfo> info) { m_beltInfo = std::move(info); }
    void setItemContainerInfo(std::shared_ptr<const ItemContainerInfo> info) { m_itemContainerInfo = std::move(info); }
    void setRecipeProcessingInfo(std::shared_ptr<const RecipeProcessingInfo> info) {
        m_recipeProcessingInfo = std::move(info);
    }
    void setBalancerInfo(std::shared_ptr<const BalancerInfo> info) { m_balancerInfo = std::move(info); }
    void setInserterInfo(std::shared_ptr<const InserterInfo> info) { m_inserterInfo = std::move(info); }
    void setResourceCollectorInfo(std::shared_ptr<const ResourceCollectorInfo> info) {
        m_resourceCollectorInfo = std::move(info);
    }
    void setProcessingInfo(std::shared_ptr<const ProcessingInfo> info) { m_processingInfo = std::move(info); }
    // One reference without keys: every tile takes its centre.
    void setDefaultProcessingInfo();
    // One reference with orientation ref, so every orientation reached by quarter turns resolves.
    void setDefaultProcessingInfoOriented(Orientation ref);
    void setTileableInfo(std::shared_ptr<const TileableInfo> info) { m_tileableInfo = std::move(info); }
    void setSpriteInfo(std::shared_ptr<const SpriteInfo> info) { m_spriteInfo = std::move(info); }
    void setQualityImproverInfo(std::shared_ptr<const QualityImproverInfo> info) {
        m_qualityImproverInfo = std::move(info);
    }
    void setFurnaceInfo(std::shared_ptr<const FurnaceInfo> info) { m_furnaceInfo = std::move(info); }
    void setWarehouseInfo(std::shared_ptr<const WarehouseInfo> info) { m_warehouseInfo = std::move(info); }

    PresetEntity getPresetEntity() const { return m_presetEntity; }
    sf::String getName() const { return m_name; }
    bool isSelectable() const { return m_isSelectable; }
    bool isCustomizable() const { return m_isCustomizable; }
    // Derived from the index being present, not from its value, so index 0 also counts as a
    // resource.
    bool isResource() const { return m_resourceIndexTextureGui.has_value(); }
    // Empty for a kind that is not a resource; test it before dereferencing.
    std::optional<unsigned int> getResourceIndexTextureGui() const { return m_resourceIndexTextureGui; }

    // As with the other record getters, the result may be null and must be tested. The returned
    // pointer shares ownership, so the record outlives a later setter call or the descriptor
    // itself.
    std::shared_ptr<const OrientationInfo> getOrientationInfo() const { return m_orientationInfo; }
    // A non-null record can still lack a path: BeltInfo::getPosPath throws when no stored
    // orientation fits.
    std::shared_ptr<const BeltInfo> getBeltInfo() const { return m_beltInfo; }
    std::shared_ptr<const ItemContainerInfo> getItemContainerInfo() const { return m_itemContainerInfo; }
    std::shared_ptr<const RecipeProcessingInfo> getRecipeProcessingInfo() const { return m_recipeProcessingInfo; }
    std::shared_ptr<const BalancerInfo> getBalancerInfo() const { return m_balancerInfo; }
    std::shared_ptr<const InserterInfo> getInserterInfo() const { return m_inserterInfo; }
    std::shared_ptr<const ResourceCollectorInfo> getResourceCollectorInfo() const { return m_resourceCollectorInfo; }
    std::shared_ptr<const ProcessingInfo> getProcessingInfo() const { return m_processingInfo; }
    std::shared_ptr<const TileableInfo> getTileableInfo() const { return m_tileableInfo; }
    // Picture lookups in the record can throw too, so a non-null pointer does not promise a
    // picture for every combination of keys.
    std::shared_ptr<const SpriteInfo> getSpriteInfo() const { return m_spriteInfo; }
    std::shared_ptr<const QualityImproverInfo> getQualityImproverInfo() const { return m_qualityImproverInfo; }
    std::shared_ptr<const FurnaceInfo> getFurnaceInfo() const { return m_furnaceInfo; }
    std::shared_ptr<const WarehouseInfo> getWarehouseInfo() const { return m_warehouseInfo; }

private:
    PresetEntity m_presetEntity;
    sf::String m_name;
    // Both flags default to false, so a kind has to opt in through the setters.
    bool m_isSelectable = false;
    bool m_isCustomizable = false;
    std::optional<unsigned int> m_resourceIndexTextureGui;
    std::shared_ptr<const OrientationInfo> m_orientationInfo;
    std::shared_ptr<const BeltInfo> m_beltInfo;
    std::shared_ptr<const ItemContainerInfo> m_itemContainerInfo;
    // Assembling, furnace and quality recipes are different classes, so each has its own record
    // here; filling one leaves the other two untouched.
    std::shared_ptr<const RecipeProcessingInfo> m_recipeProcessingInfo;
    std::shared_ptr<const BalancerInfo> m_balancerInfo;
    std::shared_ptr<const InserterInfo> m_inserterInfo;
    std::shared_ptr<const ResourceCollectorInfo> m_resourceCollectorInfo;
    std::shared_ptr<const ProcessingInfo> m_processingInfo;
    std::shared_ptr<const TileableInfo> m_tileableInfo;
    std::shared_ptr<const SpriteInfo> m_spriteInfo;
    std::shared_ptr<const QualityImproverInfo> m_qualityImproverInfo;
    std::shared_ptr<const FurnaceInfo> m_furnaceInfo;
    // Kept apart from m_itemContainerInfo, whose slot count is multiplied by quality while this
    // record's count grows by flat steps.
    std::shared_ptr<const WarehouseInfo> m_warehouseInfo;
};
