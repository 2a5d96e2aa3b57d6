/*
 * Holds the entities of one land and keeps the registry, the tile map, the id index and the
 * selection in agreement. createEntity makes an entity that is not on the map yet; buildEntity
 * gives it an id, tiles and a place in a belt path; destroyEntity takes these back before the
 * handle dies. Changes to belts can strand inserters, which are removed and turned into a refund
 * that waits in m_pendingRefund for takePendingRefund. updateUPS advances the simulation by one
 * fixed update.
 */
#include "Scenes/LandCore.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Destroyable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Scenes/LandPictures.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/InfoWindowHooks.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Sprite.hpp"
#include "Systems/Update.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/UPS.hpp"

#include <algorithm>

namespace {

// Alpha 125 of 255 lets a covered resource show at about half strength; white leaves its colours
// as they are.
const sf::Color behindTint(255, 255, 255, 125);

// Empty for an entity made from a preset and for an item without quality; createEntity passes the
// empty value on to the infos as it is.
std::optional<QualityEnum> qualityOfItem(const std::optional<ItemTypeMetaData>& itmd) {
    if (itmd && itmd->m_metaData.m_quality)
        return itmd->m_metaData.m_quality->quality;
    return std::nullopt;
}

} // namespace

LandCore::LandCore(LandPictures& pictures, Systems::InfoWindowHooks& hooks) : m_pictures(pictures), m_hooks(hooks) {}

// Adds the components that the kind has an info for, plus a few that every entity or every
// non-resource gets. The result has no id, holds no tile and belongs to no belt path, so dropping
// it needs no more than destroying the handle. Returns null when the item places no entity, so
// callers must test the result.
ecs::entity LandCore::createEntity(const std::variant<PresetEntity, ItemTypeMetaData>& from) {
    std::shared_ptr<const PresetEntityType> kind;
    std::optional<ItemTypeMetaData> itmd;
    if (const auto* preset = std::get_if<PresetEntity>(&from)) {
        kind = DataLoader::getPresetEntityType(*preset);
    } else {
        itmd = std::get<ItemTypeMetaData>(from);
        kind = DataLoader::tryGetPresetEntityTypeFromItemType(itmd->getIT());
    }
    // Tested before m_reg.create, so a failed call leaves no empty entity behind.
    if (!kind)
        return ecs::null;
    const std::optional<QualityEnum> quality = qualityOfItem(itmd);

    const ecs::entity e = m_reg.create();
    m_reg.emplace<C_FromPresetEntity>(e, C_FromPresetEntity{std::nullopt, itmd, kind});
    if (!kind->isResource())
        m_reg.emplace<C_Destroyable>(e);
    m_reg.emplace<C_Outline>(e);
    if (quality) {
        C_Quality q;
        q.m_quality = *quality;
        m_reg.emplace<C_Quality>(e, std::move(q));
    }
    if (const auto info = kind->getTileableInfo())
        m_reg.emplace<C_Tileable>(e, info, e, std::ref(*this));
    if (const auto info = kind->getOrientationInfo())
        m_reg.emplace<C_Orientation>(e, info, e, std::ref(*this));
    if (const auto info = kind->getResourceCollectorInfo())
        m_reg.emplace<C_ResourceCollector>(e, info, quality, e, std::ref(*this));
    if (const auto info = kind->getBeltInfo())
        m_reg.emplace<C_Belt>(e, C_Belt{info, ecs::null, info->getSpawnUndergroundType(), ecs::null});
    if (const auto info = kind->getSpriteInfo()) {
        C_Sprite s;
        s.m_spriteInfo = info;
        m_reg.emplace<C_Sprite>(e, std::move(s));
    }
    if (kind->isResource())
        m_reg.emplace<C_Resource>(e);
    if (const auto info = kind->getItemContainerInfo()) {
        C_ItemContainer c;
        c.m_info = info;
        c.m_inv = Inventory(std::optional<std::uint32_t>(info->getNbSlot(quality)));
        m_reg.emplace<C_ItemContainer>(e, std::move(c));
    }
    if (const auto info = kind->getBalancerInfo()) {
        C_Balancer c;
        c.m_balancerInfo = info;
        c.m_CDFrameNewItem = info->getCDFrameNewItem(quality);
        // The countdown starts at its full length, which depends on the quality.
        c.m_nbFrameLeftNewItem = c.m_CDFrameNewItem;
        m_reg.emplace<C_Balancer>(e, std::move(c));
    }
    if (const auto info = kind->getRecipeProcessingInfo()) {
        C_RecipeProcessing c;
        c.m_info = info;
        m_pictures.show(c.m_visuNoRecipe, LandPicture::NoRecipe);
        m_reg.emplace<C_RecipeProcessing>(e, std::move(c));
    }
    if (const auto info = kind->getQualityImproverInfo()) {
        C_QualityImprover c;
        c.m_info = info;
        m_pictures.show(c.m_visuNoRecipe, LandPicture::NoRecipe);
        m_reg.emplace<C_QualityImprover>(e, std::move(c));
    }
    if (const auto info = kind->getFurnaceInfo()) {
        C_Furnace c;
        c.m_info = info;
        m_pictures.show(c.m_visuNoRecipe, LandPicture::NoRecipe);
        m_reg.emplace<C_Furnace>(e, std::move(c));
    }
    if (const auto info = kind->getProcessingInfo())
        m_reg.emplace<C_Processing>(e, info, e, std::ref(*this));
    if (kind->isCustomizable()) {
        C_Customizable& c = m_reg.emplace<C_Customizable>(e);
        if (itmd) {
            // The skin and dye items rebuilt below are tagged with this entity's preset as their
            // target; the item it was built from carries just the enum of each.
            const MetaDataItem::EntityTarget target{kind->getPresetEntity()};
            if (const auto& skin = itmd->m_metaData.m_skinInside) {
                if (const auto it = DataLoader::tryGetItemTypeFromSkinEnum(skin->skinEnum)) {
                    ItemTypeMetaData skinItem(it);
                    skinItem.m_metaData.m_entityTarget = target;
                    c.m_skin = ItemStack(skinItem, 1);
                }
            }
            if (const auto& dye = itmd->m_metaData.m_dyeInside) {
                if (const auto it = DataLoader::tryGetItemTypeFromDyeEnum(dye->dyeEnum)) {
                    ItemTypeMetaData dyeItem(it);
                    dyeItem.m_metaData.m_entityTarget = target;
                    c.m_dye = ItemStack(dyeItem, 1);
                }
            }
            // The sprite was added above, before skin and dye were known, so its pictures are
            // rebuilt and then positioned. Nothing to do when the item had neither.
            if ((c.m_skin || c.m_dye) && m_reg.all_of<C_Sprite>(e)) {
                Systems::Sprite::updateSprites(e, m_reg);
                Systems::Sprite::updatePos(e, m_reg);
            }
        }
    }
    if (const auto info = kind->getInserterInfo()) {
        C_Inserter c;
        c.m_info = info;
        m_reg.emplace<C_Inserter>(e, std::move(c));
    }
    // Left to the end, when the entity has all its components.
    if (auto* c = m_reg.try_get<C_Processing>(e))
        c->updateCurrentPosProcessing();
    return e;
}

// Finds an id without reserving it: two calls with no setEntityId between them return the same
// number. No id below m_lowestFreeId is free, so the search can start there. With 0, 1 and 2 taken
// the answer is 3; once 1 is released it is 1.
std::uint32_t LandCore::getNewEnttId() const {
    std::uint32_t id = m_lowestFreeId;
    while (m_idIndex.contains(id))
        ++id;
    return id;
}

// Moves the entity to the given id and frees the one it had. The entity needs a
// C_FromPresetEntity. The index entry is overwritten without a test, so the caller must know that
// the id is free: buildEntity gets it from getNewEnttId, and the save reader looks it up first.
void LandCore::setEntityId(ecs::entity entity, std::uint32_t id) {
    auto& c = m_reg.get<C_FromPresetEntity>(entity);
    if (c.m_id)
        releaseId(entity);
    c.m_id = id;
    m_idIndex[id] = entity;
    // Restores the rule that m_lowestFreeId itself is free. With 0, 2 and 3 taken, giving out 1
    // moves it from 1 to 4.
    while (m_idIndex.contains(m_lowestFreeId))
        ++m_lowestFreeId;
}

void LandCore::releaseId(ecs::entity entity) {
    const auto* c = m_reg.try_get<C_FromPresetEntity>(entity);
    if (c == nullptr || !c->m_id)
        return;
    const auto it = m_idIndex.find(*c->m_id);
    // m_id stays set on the component after a release, so a second call can come with an id that
    // now belongs to another entity. The comparison keeps that entity's entry in place.
    if (it != m_idIndex.end() && it->second == entity) {
        m_idIndex.erase(it);
        m_lowestFreeId = std::min(m_lowestFreeId, *c->m_id);
    }
}

// Trusts the index entry no further than the component confirms it: the entity must be alive and
// still carry this id, otherwise the result is null.
ecs::entity LandCore::getEntityById(std::uint32_t id) const {
    const auto it = m_idIndex.find(id);
    if (it == m_idIndex.end() || !m_reg.valid(it->second))
        return ecs::null;
    const auto* c = m_reg.try_get<C_FromPresetEntity>(it->second);
    return c != nullptr && c->m_id == id ? it->second : ecs::null;
}

// Adds tints and removes none, which suits the moment after tiles were filled. It walks all
// resources, not just those near the change.
void LandCore::markResourcesUnderTiled() {
    for (const ecs::entity r : m_reg.view<C_Sprite, C_Resource>()) {
        if (!Systems::Outline::isUnderAnTiledEntt(r, m_reg, m_tileMap))
            continue;
        m_reg.get<C_Resource>(r).m_behindTiledEntity = true;
        m_reg.get<C_Sprite>(r).m_sprite.setColor(behindTint);
    }
}

// The counterpart for freed tiles: resources still covered by something else keep their tint, and
// the others become fully white.
void LandCore::unmarkResourcesNoLongerUnder() {
    for (const ecs::entity r : m_reg.view<C_Sprite, C_Resource>()) {
        if (Systems::Outline::isUnderAnTiledEntt(r, m_reg, m_tileMap))
            continue;
        m_reg.get<C_Resource>(r).m_behindTiledEntity = false;
        m_reg.get<C_Sprite>(r).m_sprite.setColor(sf::Color::White);
    }
}

// Needed after a resource appears or disappears. On removal it must run once the resource has left
// the registry, or collectors could pick it up again.
void LandCore::rescanCollectors() {
    for (const ecs::entity c : m_reg.view<C_ResourceCollector>())
        m_reg.get<C_ResourceCollector>(c).updateAllResourceIn();
}

// Turns an entity from createEntity into a part of the land. It does not ask canBeBuilt, so the
// caller has to do that beforehand. An invalid handle is ignored.
void LandCore::buildEntity(ecs::entity entity) {
    if (!m_reg.valid(entity))
        return;
    setEntityId(entity, getNewEnttId());
    // Drops whatever tint the sprite had; the resource branch below may then lay the covered tint
    // on it, so the order matters.
    if (auto* s = m_reg.try_get<C_Sprite>(entity))
        s->m_sprite.setColor(sf::Color::White);
    // The tiles have to be filled before the outline tests below, which look in m_tileMap.
    if (const auto* t = m_reg.try_get<C_Tileable>(entity))
        m_tileMap.setEnttInTileMap(t->getTileSheet().getRelativesTiles(), t->getPosTile(), entity);
    // Two cases of covering are handled: a resource placed under an existing tiled entity here,
    // and a tiled entity placed over existing resources in the next block.
    if (m_reg.all_of<C_Resource>(entity)) {
        rescanCollectors();
        if (m_reg.all_of<C_Sprite>(entity) && Systems::Outline::isUnderAnTiledEntt(entity, m_reg, m_tileMap)) {
            m_reg.get<C_Resource>(entity).m_behindTiledEntity = true;
            m_reg.get<C_Sprite>(entity).m_sprite.setColor(behindTint);
        }
    }
    if (m_reg.all_of<C_Tileable>(entity))
        markResourcesUnderTiled();
    if (const auto* s = m_reg.try_get<C_Sprite>(entity)) {
        if (auto* c = m_reg.try_get<C_RecipeProcessing>(entity))
            Systems::Sprite::setPosVisuNoRecipe(*c, *s);
        if (auto* c = m_reg.try_get<C_Furnace>(entity))
            Systems::Sprite::setPosVisuNoRecipe(*c, *s);
        if (auto* c = m_reg.try_get<C_QualityImprover>(entity))
            Systems::Sprite::setPosVisuNoRecipe(*c, *s);
        if (auto* b = m_reg.try_get<C_Balancer>(entity)) {
            // Taken from the placed sprite's bounds, so a sprite moved later would leave the ring
            // behind. A sprite 96 wide gives 16 and 21 for the two sizes.
            const sf::FloatRect bounds = s->m_sprite.getGlobalBounds();
            b->m_circleProgressBar = CircleProgressBar(MyMaths::getMiddle(bounds), bounds.width / 6.f,
                                                       bounds.width / 6.f + 5.f, sf::Color(100, 100, 150, 255),
                                                       sf::Color(0, 0, 255, 255), sf::Color(100, 100, 100, 255), 50);
        }
    }
    // A new belt can lengthen or join paths, so a belt that was an end may now lie inside one.
    // Inserters attached there are no longer valid and are removed at once.
    if (m_reg.all_of<C_Belt>(entity)) {
        Systems::BeltPath::addBelt(*this, m_reg, entity);
        removeBadInserters();
    }
    sortSpriteProcessing();
}

// Finds the tiles from the component, so it must run before the entity is destroyed and while the
// position is the one it was built at.
void LandCore::clearTiles(ecs::entity entity) {
    if (const auto* t = m_reg.try_get<C_Tileable>(entity))
        m_tileMap.setEnttInTileMap(t->getTileSheet().getRelativesTiles(), t->getPosTile(), ecs::null);
}

void LandCore::emitSmokeOf(ecs::entity entity) {
    const auto* s = m_reg.try_get<C_Sprite>(entity);
    if (s == nullptr)
        return;
    SmokeRequest request;
    request.bounds = s->m_sprite.getGlobalBounds();
    // Smoke rises from the tiles when there are any. Otherwise the sprite's area gives a count,
    // rounded down: bounds of 192 by 96 give 18432 / 9216 = 2, and anything under 9216 gives 0.
    if (const auto* t = m_reg.try_get<C_Tileable>(entity))
        request.tiles = t->getAbsoluteCooTiles();
    else
        request.count = static_cast<std::size_t>(request.bounds.width * request.bounds.height / 9216.f);
    emitSmoke(request);
}

void LandCore::emitSmoke(const SmokeRequest&) {}

// Removes an entity and whatever points at it. A belt path entity takes all its belts with it,
// while a single belt just leaves its path. The cleanup steps read the entity's components, so
// they come before m_reg.destroy.
void LandCore::destroyEntity(ecs::entity entity) {
    if (!m_reg.valid(entity))
        return;
    if (m_reg.all_of<C_BeltPath>(entity)) {
        destroyBeltPath(entity);
        return;
    }
    // A belt that was created but not attached has no valid path and skips this.
    if (m_reg.all_of<C_Belt>(entity) && m_reg.valid(m_reg.get<C_Belt>(entity).m_beltPathAssigned))
        Systems::BeltPath::removeBelt(*this, m_reg, entity);
    clearTiles(entity);
    if (const auto* c = m_reg.try_get<C_Inserter>(entity)) {
        // The inserter is an output of the building it takes from and an input of the one it
        // delivers to, so each side forgets it under the opposite role.
        const ecs::entity in = c->m_enttInput;
        const ecs::entity out = c->m_enttOutput;
        if (auto* p = m_reg.try_get<C_Processing>(in))
            p->removeOutput(entity);
        if (auto* p = m_reg.try_get<C_Processing>(out))
            p->removeInput(entity);
    }
    if (auto* p = m_reg.try_get<C_Processing>(entity))
        p->removeAllIO();
    // Otherwise m_entitySelected would keep a dead handle.
    if (m_entitySelected == entity)
        deselectEntity();
    emitSmokeOf(entity);
    // Read now because the component is gone after the destroy, yet the rescan has to wait until
    // then.
    const bool wasResource = m_reg.all_of<C_Resource>(entity);
    releaseId(entity);
    m_reg.destroy(entity);
    if (wasResource)
        rescanCollectors();
    unmarkResourcesNoLongerUnder();
}

// Removes a whole path in one go, without calling removeBelt per belt, which would keep repairing
// a path that is about to vanish. The tints are refreshed once at the end, when all tiles are
// free.
void LandCore::destroyBeltPath(ecs::entity beltPathEntity) {
    if (!m_reg.valid(beltPathEntity) || !m_reg.all_of<C_BeltPath>(beltPathEntity))
        return;
    // A copy of the handles, so that the loops below do not depend on the path component while
    // belts are being destroyed.
    std::vector<ecs::entity> belts;
    for (const auto& b : m_reg.get<C_BeltPath>(beltPathEntity).m_path)
        belts.push_back(b.entity);
    if (!belts.empty()) {
        // Just the two ends are unlinked, since removeBadInserters lets no inserter stay on an
        // inner belt. With a single belt both ends are the same entity.
        for (const ecs::entity end : {belts.front(), belts.back()})
            if (auto* p = m_reg.try_get<C_Processing>(end))
                p->removeAllIO();
    }
    for (const ecs::entity belt : belts) {
        if (!m_reg.valid(belt))
            continue;
        clearTiles(belt);
        if (m_entitySelected == belt)
            deselectEntity();
        emitSmokeOf(belt);
        releaseId(belt);
        m_reg.destroy(belt);
    }
    if (m_entitySelected == beltPathEntity)
        deselectEntity();
    Systems::BeltPath::deleteBeltPath(m_reg, beltPathEntity);
    unmarkResourcesNoLongerUnder();
}

// A tiled entity needs every one of its tiles to accept it; a resource needs its one tile to be on
// the map and of buildable ground. An entity with neither component has nothing to test and
// passes.
bool LandCore::canBeBuilt(ecs::entity entity) const {
    if (!m_reg.valid(entity))
        return false;
    if (const auto* t = m_reg.try_get<C_Tileable>(entity)) {
        for (const sf::Vector2i& tile : t->getAbsoluteCooTiles())
            if (!m_tileMap.canBuildOnIt(tile))
                return false;
        return true;
    }
    if (const auto* r = m_reg.try_get<C_Resource>(entity)) {
        const sf::Vector2i tile = TileMapTerrain::getCooTileByCooMap(r->m_pos);
        const sf::Vector2i n = m_tileMap.getNbTile();
        // Must come before the casts below, where -1 would turn into 4294967295.
        if (tile.x < 0 || tile.y < 0 || tile.x >= n.x || tile.y >= n.y)
            return false;
        // Takes the row first, so y goes before x here.
        return m_tileMap.getTileType(static_cast<std::uint32_t>(tile.y), static_cast<std::uint32_t>(tile.x))
            ->isBuildable();
    }
    return true;
}

// An inserter may take from the last belt of a path and deliver to the first one. Inserters that
// break this are refunded and destroyed. For belts A, B, C in a row, one taking from C becomes bad
// when D is added behind C.
void LandCore::removeBadInserters() {
    // With source true the belt is the one the inserter takes from. An end that is not a belt is
    // fine; a belt without a path is bad, and so is one in a circular path, which has no first or
    // last belt.
    const auto badEnd = [&](ecs::entity beltEntt, bool source) {
        const auto* c_belt = m_reg.try_get<C_Belt>(beltEntt);
        if (c_belt == nullptr)
            return false;
        const auto* c_bp = m_reg.try_get<C_BeltPath>(c_belt->m_beltPathAssigned);
        if (c_bp == nullptr)
            return true;
        if (Systems::BeltPath::isBeltPathCircular(*c_bp, m_reg, m_tileMap))
            return true;
        return source ? !Systems::BeltPath::beltPathEndsWith(*c_bp, beltEntt)
                      : !Systems::BeltPath::beltPathStartsWith(*c_bp, beltEntt);
    };
    // Collected first, because destroying inside the loop would change the view being walked.
    std::vector<ecs::entity> bad;
    for (const ecs::entity e : m_reg.view<C_Inserter>()) {
        const C_Inserter& c = m_reg.get<C_Inserter>(e);
        if (badEnd(c.m_enttInput, true) || badEnd(c.m_enttOutput, false))
            bad.push_back(e);
    }
    for (const ecs::entity e : bad) {
        if (!m_reg.valid(e))
            continue;
        // An inserter that was not built from an item gives nothing back, not even the item it
        // carries.
        if (const auto& built = m_reg.get<C_FromPresetEntity>(e).m_itmdBuiltFrom) {
            m_pendingRefund.addItem(ItemStack(*built, 1));
            if (const auto& carried = m_reg.get<C_Inserter>(e).m_itmdTransmitting)
                m_pendingRefund.addItem(ItemStack(*carried, 1));
        }
        destroyEntity(e);
    }
}

// The member is assigned a new Inventory because a moved-from one has no promised content; the
// same items must not be handed out twice.
Inventory LandCore::takePendingRefund() {
    Inventory refund = std::move(m_pendingRefund);
    m_pendingRefund = Inventory();
    return refund;
}

// Adds to the pending refund instead of replacing it, as more may have gathered since
// takePendingRefund.
void LandCore::returnPendingRefund(const Inventory& refund) {
    m_pendingRefund.addItems(refund);
}

void LandCore::sortSpriteProcessing() {
    // Bottom edge, then left edge, of each sprite's bounds, computed once per sort.
    m_spriteSortKeys.clear();
    for (const ecs::entity e : m_reg.view<C_Sprite>()) {
        const sf::FloatRect b = m_reg.get<C_Sprite>(e).m_sprite.getGlobalBounds();
        // The table is indexed by entity slot, so it may have gaps for entities without a sprite;
        // those are not compared.
        if (m_spriteSortKeys.size() <= e.index())
            m_spriteSortKeys.resize(e.index() + 1);
        m_spriteSortKeys[e.index()] = {b.top + b.height, b.left};
    }
    // The bottom edge decides and the left edge breaks ties: a sprite with bottom 150 and left 900
    // comes before one with bottom 200 and left 0.
    m_reg.sort<C_Sprite>(
        [this](ecs::entity a, ecs::entity b) { return m_spriteSortKeys[a.index()] < m_spriteSortKeys[b.index()]; });
}

void LandCore::deselectEntity() {
    m_entitySelected = ecs::null;
}

void LandCore::updateUPS() {
    m_timeUPSRelative += timePerUpdate;
    // A pending critical request halts the systems, while the clock and the frame counter go on.
    if (!m_pendingCriticalRequest)
        Systems::Update::updateUPS(m_reg, m_timeUPSRelative, m_randomGen, m_hooks);
    ++m_frameComputed;
}
