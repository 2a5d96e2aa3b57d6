/*
 * Orients belt previews as a line is drawn, turns a single preview on request, and decides whether
 * a click selects one belt or its whole path. BuildModeRules works out the directions, and the
 * code here applies them to the registry components. While drawing, the belt before the newest one
 * is turned first and the newest then continues it, so the order of the previews matters.
 */
#include "Systems/BuildModeBelts.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Tileable.hpp"
#include "Systems/Belt/Belt.hpp"
#include "Systems/BuildModeRules.hpp"

#include <algorithm>

namespace Systems::BuildModeBelts {

namespace {

// Whether the belt's present orientation links it to a neighbouring belt, on its input side first.
bool isLinked(const LandCore& land, const ecs::registry& reg, ecs::entity belt, ecs::entity previousPreview) {
    const sf::Vector2i tile = reg.get<C_Tileable>(belt).getPosTile();
    if (const auto input = Systems::Belt::getTileInput(belt, reg)) {
        ecs::entity o = land.getTileMap().getEntityAt(*input);
        // The previous preview is considered only when the tile map gives nothing for the input
        // tile, so an entity on the map takes precedence.
        if (o == ecs::null && reg.valid(previousPreview) && reg.all_of<C_Tileable>(previousPreview) &&
            reg.get<C_Tileable>(previousPreview).getPosTile() == *input)
            o = previousPreview;
        // A link needs both ends to agree: the neighbour's output must be this very tile. A belt
        // that merely stands alongside does not count.
        if (reg.valid(o) && reg.all_of<C_Belt>(o) && Systems::Belt::getTileOutput(o, reg) == tile)
            return true;
    }
    if (const auto output = Systems::Belt::getTileOutput(belt, reg)) {
        const ecs::entity o = land.getTileMap().getEntityAt(*output);
        if (reg.valid(o) && reg.all_of<C_Belt>(o) && Systems::Belt::getTileInput(o, reg) == tile)
            return true;
    }
    return false;
}

bool isBelt(const ecs::registry& reg, ecs::entity e) {
    return reg.valid(e) && reg.all_of<C_Belt, C_Tileable, C_Orientation>(e);
}

Orientation orientationOf(const ecs::registry& reg, ecs::entity e) {
    return reg.get<C_Orientation>(e).getOrientation();
}

// e continues `before` straight; an underground e alternates with it.
void continueFrom(ecs::registry& reg, ecs::entity before, ecs::entity e) {
    C_Belt& belt = reg.get<C_Belt>(e);
    belt.m_undergroundType = Systems::BuildModeRules::alternateUnderground(reg.get<C_Belt>(before).m_undergroundType,
                                                                           belt.m_undergroundType);
    reg.get<C_Orientation>(e).setOrientation(Systems::BuildModeRules::continueBelt(orientationOf(reg, before)));
}

} // namespace

// The newest preview must be last in previews, and t is the tile the one before it is turned
// towards. Returns that earlier preview if its orientation was set, otherwise null, even though
// the newest may have changed.
ecs::entity orientNewPreview(LandCore& land, const std::vector<ecs::entity>& previews, ecs::entity lastPlaced,
                             sf::Vector2i t) {
    ecs::registry& reg = land.getRegistry();
    const std::size_t n = previews.size();
    if (n == 0)
        return ecs::null;
    const ecs::entity e = previews[n - 1];
    if (n == 1) {
        // With a single preview the only model is the last placed entity; without one the preview
        // keeps its orientation.
        if (!reg.valid(lastPlaced))
            return ecs::null;
        if (isBelt(reg, e) && isBelt(reg, lastPlaced))
            continueFrom(reg, lastPlaced, e);
        else if (reg.all_of<C_Orientation>(e) && reg.all_of<C_Orientation>(lastPlaced))
            reg.get<C_Orientation>(e).setOrientation(orientationOf(reg, lastPlaced));
        return ecs::null;
    }
    const ecs::entity q = previews[n - 2];
    if (!isBelt(reg, q) || !isBelt(reg, e))
        return ecs::null;
    const sf::Vector2i qTile = reg.get<C_Tileable>(q).getPosTile();
    ecs::entity turned = ecs::null;
    if (n == 2) {
        reg.get<C_Orientation>(q).setOrientation(
            Systems::BuildModeRules::turnFirstBelt(orientationOf(reg, q), qTile, t));
        turned = q;
    } else if (const ecs::entity r = previews[n - 3]; isBelt(reg, r)) {
        // The middle belt must still take its input from r, so only its output may turn. Without a
        // result it stays as it is, and the newest belt continues it straight.
        if (const auto o = Systems::BuildModeRules::turnMiddleBelt(orientationOf(reg, r), qTile, t)) {
            reg.get<C_Orientation>(q).setOrientation(*o);
            turned = q;
        }
    }
    // Has to come after the turn above, because it reads the orientation q has just been given.
    continueFrom(reg, q, e);
    return turned;
}

void rotatePreview(LandCore& land, ecs::entity preview, ecs::entity previousPreview) {
    ecs::registry& reg = land.getRegistry();
    auto* orientation = reg.try_get<C_Orientation>(preview);
    if (orientation == nullptr)
        return;
    bool linked = false;
    const auto* belt = reg.try_get<C_Belt>(preview);
    if (belt != nullptr && belt->m_undergroundType == UndergroundType::NONE && reg.all_of<C_Tileable>(preview)) {
        // Twelve is four input sides times the three other sides for the output.
        const int cycle = orientation->getOrientationInfo()->getOrientationType() == OrientationType::T_4 ? 4 : 12;
        // Turns before testing, so a linked belt moves on to its next linked orientation. The last
        // round tests the starting orientation again, which is kept if it is the only linked one.
        for (int turns = 0; !linked && turns < cycle; ++turns) {
            orientation->nextOrientationClockwise();
            linked = isLinked(land, reg, preview, previousPreview);
        }
    }
    if (!linked)
        orientation->nextOrientationClockwise();
}

// May remove the path from selected, but adds nothing; the returned entity is the one to select.
ecs::entity entityToSelect(const ecs::registry& reg, ecs::entity hit, std::vector<ecs::entity>& selected) {
    if (!reg.valid(hit))
        return hit;
    const auto* belt = reg.try_get<C_Belt>(hit);
    if (belt == nullptr || !reg.valid(belt->m_beltPathAssigned))
        return hit;
    const ecs::entity path = belt->m_beltPathAssigned;
    // A hit on a belt whose path is already selected narrows the selection from the path to that
    // belt.
    if (const auto it = std::find(selected.begin(), selected.end(), path); it != selected.end()) {
        selected.erase(it);
        return hit;
    }
    const auto* c_bp = reg.try_get<C_BeltPath>(path);
    if (c_bp == nullptr || c_bp->m_path.size() <= 1)
        return hit;
    // Once one belt of the path is selected, further hits give single belts, so the path is not
    // offered alongside its own belts.
    const bool aBeltOfPathSelected = std::any_of(selected.begin(), selected.end(), [&](ecs::entity s) {
        return std::any_of(c_bp->m_path.begin(), c_bp->m_path.end(),
                           [&](const C_BeltPath::BeltInBP& b) { return b.entity == s; });
    });
    return aBeltOfPathSelected ? hit : path;
}

} // namespace Systems::BuildModeBelts
