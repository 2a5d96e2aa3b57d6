/*
 * Tells the build mode what a cloud storage offers for building, what one build takes out of it,
 * how many slots a build adds and where to propose the next placement. The functions keep no state
 * and work from their arguments and the data loader's presets. Only nextPlacementPoint reads the
 * land, starting from the entity just built.
 */
#include "Systems/BuildModeStorage.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Map/TileSize.hpp"
#include "Systems/Belt/Belt.hpp"
#include "Utils/MyMaths.hpp"

namespace Systems::BuildModeStorage {

namespace {

bool placesAnEntity(const ItemStack& stack) {
    return DataLoader::tryGetPresetEntityTypeFromItemType(stack.getIT()) != nullptr;
}

} // namespace

Inventory buildableContent(const CloudStorage& storage, sf::Time serverTime) {
    return storage.getValidInventory(serverTime).getFilteredKeep(&placesAnEntity);
}

Inventory itemsToTake(const std::vector<ItemTypeMetaData>& builtFrom) {
    Inventory inv(std::nullopt);
    for (const ItemTypeMetaData& item : builtFrom)
        inv.addItem(ItemStack(item, 1));
    return inv;
}

// An item that places nothing, or places something without warehouse info, adds 0. An item without
// quality metadata passes on an empty optional.
std::uint32_t slotsAdded(const ItemTypeMetaData& builtFrom) {
    const auto kind = DataLoader::tryGetPresetEntityTypeFromItemType(builtFrom.getIT());
    if (!kind || !kind->getWarehouseInfo())
        return 0;
    std::optional<QualityEnum> quality;
    if (const auto& q = builtFrom.m_metaData.m_quality)
        quality = q->quality;
    return kind->getWarehouseInfo()->getNbSlotAdded(quality);
}

sf::Vector2i tileBeside(sf::Vector2i referenceTile, const std::vector<sf::Vector2i>& relativeTiles) {
    if (relativeTiles.empty())
        return referenceTile + sf::Vector2i(1, 0);
    // The result is the middle tile of an equal footprint that touches this one on the right. For
    // a 3x3 footprint with its top left at (9, 4), x is 9 + 3 + 1 = 13 and y is 4 + 1 = 5.
    const sf::Vector2i topLeft = referenceTile + MyMaths::getTopLeftCoo(relativeTiles);
    const sf::Vector2u size = MyMaths::getTileSizeAbs(relativeTiles);
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    return {topLeft.x + w + (w - 1) / 2, topLeft.y + (h - 1) / 2};
}

sf::Vector2f nextPlacementPoint(const LandCore& land, ecs::entity built) {
    const ecs::registry& reg = land.getRegistry();
    if (const auto* tileable = reg.try_get<C_Tileable>(built)) {
        sf::Vector2i t = tileable->getPosTile();
        if (reg.all_of<C_Belt>(built)) {
            const auto firstFree = [&](const std::vector<sf::Vector2i>& tiles) -> std::optional<sf::Vector2i> {
                for (const sf::Vector2i& tile : tiles)
                    if (land.getTileMap().getEntityAt(tile) == ecs::null)
                        return tile;
                return std::nullopt;
            };
            // A free output tile wins over a free input tile. When neither exists, t stays the
            // belt's own tile.
            if (const auto ahead = firstFree(Systems::Belt::getTileValidOutput(built, reg)))
                t = *ahead;
            else if (const auto behind = firstFree(Systems::Belt::getTileValidInput(built, reg)))
                t = *behind;
        } else {
            t = tileBeside(t, tileable->getTileSheet().getRelativesTiles());
        }
        return {tilePx * static_cast<float>(t.x), tilePx * static_cast<float>(t.y)};
    }
    // An entity without C_Tileable must have a C_Sprite here; the point is the sprite's top right
    // corner.
    const sf::FloatRect b = reg.get<C_Sprite>(built).m_sprite.getGlobalBounds();
    return {b.left + b.width, b.top};
}

} // namespace Systems::BuildModeStorage
