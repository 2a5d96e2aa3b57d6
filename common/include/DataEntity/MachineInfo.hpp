/*
 * Keeps base values fixed at construction and works out the quality-adjusted ones on each call, so
 * one record can serve entities of different qualities. Counts and cooldowns are multiplied and
 * cut to whole numbers, speeds and chance factors stay fractional, and a few counts gain a flat
 * step per quality instead. An absent quality gives the base back. Recipe lists and yields do not
 * depend on quality.
 */
#pragma once

// Parameters of an entity kind's machines and containers. Quality-dependent values are read through getters
// taking the entity's optional quality.

#include "DataEntity/EntityType.hpp"
#include "DataEntity/QualityScale.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Map/TileType.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// Forward declarations are enough because recipes are only held through shared_ptr here; code that
// dereferences one must include that recipe's own header.
class Recipe;
class FurnaceRecipe;
class QualityRecipe;

class ItemContainerInfo {
public:
    explicit ItemContainerInfo(unsigned int nbSlotMax) : m_nbSlotMax(nbSlotMax) {}
    // The product is cut to a whole number, so a small base may gain nothing: 5 slots stay 5 with
    // BRONZE (5.5), then become 6 with SILVER (6.25) and 10 with GOLD.
    unsigned int getNbSlot(std::optional<QualityEnum> quality) const {
        return qualityScale::scaledCount(m_nbSlotMax, quality, qualityScale::machineSpeed);
    }

private:
    unsigned int m_nbSlotMax;
};

class WarehouseInfo {
public:
    explicit WarehouseInfo(unsigned int nbSlotAdded) : m_nbSlotAdded(nbSlotAdded) {}
    // Adds 1, 2 or 3 for BRONZE, SILVER and GOLD, so even a small base grows at each step, which a
    // truncated multiplier would not ensure.
    unsigned int getNbSlotAdded(std::optional<QualityEnum> quality) const {
        return qualityScale::raisedCount(m_nbSlotAdded, quality);
    }

private:
    unsigned int m_nbSlotAdded;
};

class BalancerInfo {
public:
    explicit BalancerInfo(unsigned int CDFrameNewItem) : m_CDFrameNewItem(CDFrameNewItem) {}
    // Better quality means fewer frames: 50 becomes 45, 37 (from 37.5) and 25. A base of 1 becomes
    // 0 with BRONZE, SILVER or GOLD.
    unsigned int getCDFrameNewItem(std::optional<QualityEnum> quality) const {
        return qualityScale::scaledCount(m_CDFrameNewItem, quality, qualityScale::cooldown);
    }

private:
    unsigned int m_CDFrameNewItem;
};

class InserterInfo {
public:
    InserterInfo(unsigned int maxTileDistance, unsigned int CDFrame, sf::Color armColor)
        : m_maxTileDistance(maxTileDistance), m_CDFrame(CDFrame), m_armColor(armColor) {}
    // Grows by flat steps, not by a multiplier: a base of 1 reaches 2, 3 and 4 tiles.
    unsigned int getMaxTileDistance(std::optional<QualityEnum> quality) const {
        return qualityScale::raisedCount(m_maxTileDistance, quality);
    }
    // Shrinks with quality: 30 frames become 27, 22 (from 22.5) and 15.
    unsigned int getCDFrame(std::optional<QualityEnum> quality) const {
        return qualityScale::scaledCount(m_CDFrame, quality, qualityScale::cooldown);
    }
    sf::Color getColor() const { return m_armColor; }

private:
    unsigned int m_maxTileDistance;
    unsigned int m_CDFrame;
    sf::Color m_armColor;
};

class RecipeProcessingInfo {
public:
    RecipeProcessingInfo(std::vector<std::shared_ptr<const Recipe>> availableRecipes, float factorSpeed)
        : m_availableRecipes(std::move(availableRecipes)), m_factorSpeed(factorSpeed) {}
    // The reference is valid only while this record lives; copy the shared pointers to keep
    // recipes longer.
    const std::vector<std::shared_ptr<const Recipe>>& getAvailableRecipes() const { return m_availableRecipes; }
    // Not truncated, unlike the counts: 1.5 becomes about 1.65, then 1.875 and 3.
    float getFactorSpeed(std::optional<QualityEnum> quality) const {
        return qualityScale::factor(m_factorSpeed, quality, qualityScale::machineSpeed);
    }

private:
    std::vector<std::shared_ptr<const Recipe>> m_availableRecipes;
    float m_factorSpeed;
};

class FurnaceInfo {
public:
    // Copies the caller's list, but the recipes themselves stay shared through their pointers.
    FurnaceInfo(const std::vector<std::shared_ptr<const FurnaceRecipe>>& availableRecipes, float factorSpeed)
        : m_availableRecipes(availableRecipes), m_factorSpeed(factorSpeed) {}
    const std::vector<std::shared_ptr<const FurnaceRecipe>>& getAvailableRecipes() const { return m_availableRecipes; }
    float getFactorSpeed(std::optional<QualityEnum> quality) const {
        return qualityScale::factor(m_factorSpeed, quality, qualityScale::machineSpeed);
    }

private:
    std::vector<std::shared_ptr<const FurnaceRecipe>> m_availableRecipes;
    float m_factorSpeed;
};

class QualityImproverInfo {
public:
    QualityImproverInfo(std::vector<std::shared_ptr<const QualityRecipe>> availableRecipes, float factorSpeed,
                        float factorChance)
        : m_availableRecipes(std::move(availableRecipes)), m_factorSpeed(factorSpeed), m_factorChance(factorChance) {}
    // Returns a new vector on each call, so begin and end iterators must come from one stored
    // result, not from two calls.
    std::vector<std::shared_ptr<const QualityRecipe>> getAvailableRecipes() const { return m_availableRecipes; }
    // Uses the steeper improver multipliers (1.25, 1.5, 2), where a furnace's speed gets 1.1, 1.25
    // and 2.
    float getFactorSpeed(std::optional<QualityEnum> quality) const {
        return qualityScale::factor(m_factorSpeed, quality, qualityScale::improverAndCollector);
    }
    float getFactorChance(std::optional<QualityEnum> quality) const {
        return qualityScale::factor(m_factorChance, quality, qualityScale::improverAndCollector);
    }

private:
    std::vector<std::shared_ptr<const QualityRecipe>> m_availableRecipes;
    float m_factorSpeed;
    float m_factorChance;
};

// Collected tiles relative to the collector's origin, for S_N; turned like footprints.
struct MatrixResourceCollectorTiled {
    std::vector<sf::Vector2i> relativeCoos;
};

class ResourceCollectorInfo {
public:
    // (item yielded, steps one source needs per item)
    using Yields = std::vector<std::pair<ItemTypeMetaData, unsigned int>>;
    using ResourcesCollected = std::unordered_map<PresetEntity, Yields>;
    using TilesCollected = std::unordered_map<TileEnum, Yields>;
    // A radius in land pixels, or a tile list.
    using ParamAreaCollected = std::variant<MatrixResourceCollectorTiled, float>;

    // The members are initialised in declaration order, which is why the speed factor, the first
    // parameter, comes last in the list.
    ResourceCollectorInfo(float speedFactor, ResourcesCollected listResourceCollected,
                          TilesCollected listTerrainCollected, ParamAreaCollected paramAreaCollected)
        : m_listResourceCollected(std::move(listResourceCollected)),
          m_listTerrainCollected(std::move(listTerrainCollected)), m_paramAreaCollected(std::move(paramAreaCollected)),
          m_speedFactor(speedFactor) {}

    float getSpeedFactor(std::optional<QualityEnum> quality) const {
        return qualityScale::factor(m_speedFactor, quality, qualityScale::improverAndCollector);
    }
    // A radius grows like a machine's speed; a tile list stays the same.
    ParamAreaCollected getParamAreaCollected(std::optional<QualityEnum> quality) const;
    // The argument's type picks the overload, and the yields come back by value, so the caller may
    // change its copy freely.
    Yields getISProducedFor(PresetEntity presetEntity) const;
    Yields getISProducedFor(TileEnum tileEnum) const;
    const ResourcesCollected& getCollectedResources() const { return m_listResourceCollected; }
    const TilesCollected& getCollectedTiles() const { return m_listTerrainCollected; }

private:
    ResourcesCollected m_listResourceCollected;
    TilesCollected m_listTerrainCollected;
    // Check which alternative is held before reading it: std::get on the other one throws
    // std::bad_variant_access.
    ParamAreaCollected m_paramAreaCollected;
    float m_speedFactor;
};
