/*
 * Decides whether an inserter may link two tiles, and words the reason when it may not. checkPair
 * looks only at what stands on the tiles, while checkLink also needs the inserter, for its reach,
 * and tests belt paths and existing links. checkLink reads the start's C_Processing without
 * testing for it, so the pair should have passed checkPair first. In both, the first rule broken
 * decides the refusal that describe() turns into text.
 */
#include "Systems/InserterPlacement.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Core/LanguageManager.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Utils/MyMaths.hpp"

namespace Systems::InserterPlacement {

namespace {

// Null stands both for an entity that is no belt and for a belt without a valid path, so the belt
// rules are skipped for either.
const C_BeltPath* pathOf(const ecs::registry& reg, ecs::entity belt) {
    const auto* c_belt = reg.try_get<C_Belt>(belt);
    if (c_belt == nullptr || !reg.valid(c_belt->m_beltPathAssigned))
        return nullptr;
    return reg.try_get<C_BeltPath>(c_belt->m_beltPathAssigned);
}

// Compares exact tiles, so an inserter between the same two buildings on other tiles does not
// match.
bool links(const ecs::registry& reg, const std::vector<ecs::entity>& queue, sf::Vector2i from, sf::Vector2i to) {
    for (const ecs::entity i : queue) {
        const auto* c = reg.try_get<C_Inserter>(i);
        if (c != nullptr && c->m_tileFrom == from && c->m_tileTo == to)
            return true;
    }
    return false;
}

} // namespace

std::string describe(const Refused& refused) {
    switch (refused.refusal) {
        case Refusal::SameBuilding:
            return tr("You have to choose two different buildings");
        case Refusal::NoProcessing:
            return tr("This building can't have inserter");
        case Refusal::TooFar:
            return tr("The max distance of this inserter is") + " " + std::to_string(refused.maxDistance);
        case Refusal::FromMiddleOfPath:
            return tr("You cannot put an inserter from the middle of a belt path");
        case Refusal::ToMiddleOfPath:
            return tr("You cannot put an inserter to the middle of a belt path");
        case Refusal::SameBeltPath:
            return tr("You cannot put an inserter between two belts of the same belt path");
        case Refusal::CircularBeltPath:
            return tr("You cannot put an inserter on a circular belt path");
        case Refusal::AlreadyLinked:
            return tr("There is already an inserter here");
    }
    return {};
}

PairCheck checkPair(const LandCore& land, sf::Vector2i startTile, sf::Vector2i endTile) {
    const ecs::registry& reg = land.getRegistry();
    const ecs::entity end = land.getTileMap().getEntityAt(endTile);
    // Tested before the comparison below, so that two empty tiles give NoEnd and not SameBuilding.
    if (!reg.valid(end))
        return {PairResult::NoEnd, std::nullopt};
    const ecs::entity start = land.getTileMap().getEntityAt(startTile);
    // Compares entities, not tiles: two different tiles covered by one building are refused too.
    if (start == end)
        return {PairResult::Refused, Refused{Refusal::SameBuilding}};
    if (!reg.valid(start) || !reg.all_of<C_Processing>(start) || !reg.all_of<C_Processing>(end))
        return {PairResult::Refused, Refused{Refusal::NoProcessing}};
    return {PairResult::Accepted, std::nullopt};
}

std::optional<Refused> checkLink(const LandCore& land, sf::Vector2i startTile, sf::Vector2i endTile,
                                 ecs::entity inserter) {
    const ecs::registry& reg = land.getRegistry();
    const TileMapTerrain& tm = land.getTileMap();
    const ecs::entity start = tm.getEntityAt(startTile);
    const ecs::entity end = tm.getEntityAt(endTile);

    std::optional<QualityEnum> quality;
    if (const auto* q = reg.try_get<C_Quality>(inserter))
        quality = q->m_quality;
    const unsigned int maxDistance = reg.get<C_Inserter>(inserter).m_info->getMaxTileDistance(quality);
    // The Chebyshev distance is the larger of the two axis differences: from (2, 3) to (5, 4) it
    // is 3, so a maximum of 3 still accepts it.
    if (MyMaths::chebyshevDist(startTile, endTile) > maxDistance)
        return Refused{Refusal::TooFar, maxDistance};

    const C_BeltPath* startPath = pathOf(reg, start);
    const C_BeltPath* endPath = pathOf(reg, end);
    // A path may be left only at its last belt and entered only at its first.
    if (startPath != nullptr && !Systems::BeltPath::beltPathEndsWith(*startPath, start))
        return Refused{Refusal::FromMiddleOfPath};
    if (endPath != nullptr && !Systems::BeltPath::beltPathStartsWith(*endPath, end))
        return Refused{Refusal::ToMiddleOfPath};
    // After the two checks above, this is the case of a path's last belt feeding its own first.
    // Two null paths are equal as well, hence the null test.
    if (startPath != nullptr && startPath == endPath)
        return Refused{Refusal::SameBeltPath};
    if ((startPath != nullptr && Systems::BeltPath::isBeltPathCircular(*startPath, reg, tm)) ||
        (endPath != nullptr && Systems::BeltPath::isBeltPathCircular(*endPath, reg, tm)))
        return Refused{Refusal::CircularBeltPath};

    const C_Processing& processing = reg.get<C_Processing>(start);
    // The second search swaps the tiles, so an inserter running the opposite way between them also
    // blocks the link.
    if (links(reg, processing.getOutputs(), startTile, endTile) ||
        links(reg, processing.getInputs(), endTile, startTile))
        return Refused{Refusal::AlreadyLinked};
    return std::nullopt;
}

} // namespace Systems::InserterPlacement
