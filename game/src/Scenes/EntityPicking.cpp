/*
 * Finds the entity under a map point and tells whether an entity may be selected. pickAt tries
 * inserters first, then whatever occupies the tile, then resource sprites, and returns ecs::null
 * when nothing matches. The current selection changes the outcome, since it decides which
 * inserters can be hit and whether a belt or its whole path is returned. pickAt doesn't apply
 * isSelectable, so callers must check that themselves.
 */
#include "Scenes/EntityPicking.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_Sprite.hpp"
#include "Systems/Processing.hpp"
#include "Utils/vectorUtils.hpp"

#include <algorithm>
#include <vector>

namespace EntityPicking {

namespace {

// The first valid inserter of the list under the point; entries that are no living inserter are skipped.
ecs::entity inserterUnder(const ecs::registry& reg, const std::vector<ecs::entity>& candidates, sf::Vector2f p) {
    for (const ecs::entity e : candidates) {
        if (!reg.valid(e))
            continue;
        const auto* inserter = reg.try_get<C_Inserter>(e);
        if (inserter != nullptr && Systems::Utils::isMouseOn(*inserter, p))
            return e;
    }
    return ecs::null;
}

const C_Processing* processingOf(const ecs::registry& reg, ecs::entity e) {
    return reg.valid(e) ? reg.try_get<C_Processing>(e) : nullptr;
}

// With detailedIO every inserter can be hit; otherwise only those attached to the selection. The
// selection must be valid or null, which pickAt ensures before calling.
ecs::entity pickInserter(const ecs::registry& reg, sf::Vector2f p, ecs::entity selected, bool detailedIO) {
    if (detailedIO) {
        for (const ecs::entity e : reg.view<C_Inserter>())
            if (Systems::Utils::isMouseOn(reg.get<C_Inserter>(e), p))
                return e;
        return ecs::null;
    }
    if (selected == ecs::null)
        return ecs::null;
    if (const auto* path = reg.try_get<C_BeltPath>(selected)) {
        if (path->m_path.empty())
            return ecs::null;
        // For a belt path, only the inputs of its first belt and the outputs of its last belt
        // count. A miss at the first end goes on to the other.
        if (const auto* first = processingOf(reg, path->m_path.front().entity))
            if (const ecs::entity e = inserterUnder(reg, first->getInputs(), p); e != ecs::null)
                return e;
        if (const auto* last = processingOf(reg, path->m_path.back().entity))
            return inserterUnder(reg, last->getOutputs(), p);
        return ecs::null;
    }
    if (const auto* processing = reg.try_get<C_Processing>(selected))
        return inserterUnder(reg, vecAlgo::vecOr(processing->getInputs(), processing->getOutputs()), p);
    return ecs::null;
}

bool isBeltOf(const ecs::registry& reg, ecs::entity belt, ecs::entity path) {
    const auto* b = reg.valid(belt) ? reg.try_get<C_Belt>(belt) : nullptr;
    return b != nullptr && b->m_beltPathAssigned == path;
}

} // namespace

ecs::entity pickAt(const ecs::registry& reg, const TileMapTerrain& tm, sf::Vector2f cooMap, ecs::entity selected,
                   bool detailedIO) {
    if (!reg.valid(selected))
        selected = ecs::null;
    if (const ecs::entity inserter = pickInserter(reg, cooMap, selected, detailedIO); inserter != ecs::null)
        return inserter;

    const ecs::entity onTile = tm.getEntityAt(TileMapTerrain::getCooTileByCooMap(cooMap));
    if (reg.valid(onTile)) {
        if (const auto* belt = reg.try_get<C_Belt>(onTile)) {
            const ecs::entity path = belt->m_beltPathAssigned;
            const auto* bp = reg.valid(path) ? reg.try_get<C_BeltPath>(path) : nullptr;
            // The first pick on a path of two or more belts gives the path. Once that path or one
            // of its belts is selected, the next pick gives the single belt under the point. A
            // path of one belt always gives the belt.
            if (bp != nullptr && path != selected && bp->m_path.size() >= 2 && !isBeltOf(reg, selected, path))
                return path;
        }
        return onTile;
    }

    // Resources are hit by the bounds of their sprite rather than by tile, and only when the tile
    // holds no valid entity.
    for (const ecs::entity e : reg.view<C_Sprite, C_Resource>())
        if (reg.get<C_Sprite>(e).m_sprite.getGlobalBounds().contains(cooMap))
            return e;
    return ecs::null;
}

bool isSelectable(const ecs::registry& reg, ecs::entity entity) {
    if (!reg.valid(entity))
        return false;
    if (reg.all_of<C_BeltPath>(entity))
        return true;
    // Anything other than a belt path needs a preset type that allows selection; an entity without
    // one is refused.
    const auto* from = reg.try_get<C_FromPresetEntity>(entity);
    return from != nullptr && from->m_presetEntityType && from->m_presetEntityType->isSelectable();
}

} // namespace EntityPicking
