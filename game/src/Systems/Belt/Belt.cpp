/*
 * Works out which tiles a belt may connect to and finds the neighbour it would join. The geometry
 * comes from the belt's tile, orientation and underground type; an open underground end looks
 * along a line of tiles instead of a single one. The two search functions mirror each other: they
 * go through the candidate tiles nearest first and accept a belt only when it could also connect
 * back. They read the registry and the tile map and change neither.
 */
#include "Systems/Belt/Belt.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Tileable.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/vectorUtils.hpp"

namespace Systems::Belt {

namespace {

constexpr int undergroundReach = 5;

struct BeltGeometry {
    sf::Vector2i p;
    sf::Vector2i u;
    sf::Vector2i v;
    UndergroundType type;
};

BeltGeometry geometryOf(ecs::entity belt, const ecs::registry& reg) {
    const auto& [c_belt, c_tileable, c_ori] = reg.get<C_Belt, C_Tileable, C_Orientation>(belt);
    const Orientation ori = c_ori.getOrientation();
    return {c_tileable.getPosTile(), ori.getRelInput(), ori.getRelOutput(), c_belt.m_undergroundType};
}

bool isPairedWithValid(const C_Belt& c, const ecs::registry& reg) {
    return reg.valid(c.m_connectedUnderground);
}

// A built belt on a path.
const C_Belt* candidateAt(sf::Vector2i tile, const ecs::registry& reg, const TileMapTerrain& tm, ecs::entity& out) {
    // The entity is written to out even when the result is null, so callers must test the returned
    // pointer before they use it.
    out = tm.getEntityAt(tile);
    if (!reg.valid(out) || !reg.all_of<C_Belt, C_Tileable, C_Orientation>(out))
        return nullptr;
    const C_Belt& c = reg.get<C_Belt>(out);
    // A belt that no path owns yet is ignored, because addBelt goes on to read the path of
    // whatever is found.
    if (!reg.valid(c.m_beltPathAssigned))
        return nullptr;
    return &c;
}

// Whether the tile pE lies at or beyond the paired underground end of candidate c, so that the
// connection would bypass the pair.
bool reachesPastPairedEnd(ecs::entity c, const C_Belt& cC, sf::Vector2i pE, const ecs::registry& reg) {
    if (!isPairedWithValid(cC, reg))
        return false;
    const sf::Vector2i pC = reg.get<C_Tileable>(c).getPosTile();
    const sf::Vector2i pX = reg.get<C_Tileable>(cC.m_connectedUnderground).getPosTile();
    // With c at tile 0 and its partner at tile 4, a belt at tile 2 gives 2 < 4 and may take over
    // the pair, while one at tile 4 or 5 is refused.
    return !(MyMaths::manhattanDist(pC, pE) < MyMaths::manhattanDist(pC, pX));
}

} // namespace

std::optional<sf::Vector2i> getTileInput(ecs::entity belt, const ecs::registry& reg) {
    const BeltGeometry g = geometryOf(belt, reg);
    // An exit is fed through the passage, so it has no adjacent input tile; getTileValidInput
    // lists the tiles its entry may stand on.
    if (g.type == UndergroundType::EXIT)
        return std::nullopt;
    return g.p + g.u;
}

std::optional<sf::Vector2i> getTileOutput(ecs::entity belt, const ecs::registry& reg) {
    const BeltGeometry g = geometryOf(belt, reg);
    if (g.type == UndergroundType::ENTRY)
        return std::nullopt;
    return g.p + g.v;
}

std::vector<sf::Vector2i> getTileValidInput(ecs::entity belt, const ecs::registry& reg) {
    const BeltGeometry g = geometryOf(belt, reg);
    if (g.type != UndergroundType::EXIT)
        return {g.p + g.u};
    std::vector<sf::Vector2i> tiles;
    // Tiles are listed from the closest outwards, and getFirstValidInputBelt relies on that order
    // to pick the nearest entry.
    for (int k = 1; k <= undergroundReach; ++k)
        tiles.push_back(g.p + g.u * k);
    return tiles;
}

std::vector<sf::Vector2i> getTileValidOutput(ecs::entity belt, const ecs::registry& reg) {
    const BeltGeometry g = geometryOf(belt, reg);
    if (g.type != UndergroundType::ENTRY)
        return {g.p + g.v};
    std::vector<sf::Vector2i> tiles;
    for (int k = 1; k <= undergroundReach; ++k)
        tiles.push_back(g.p + g.v * k);
    return tiles;
}

ecs::entity getFirstValidOutputBelt(ecs::entity belt, const ecs::registry& reg, const TileMapTerrain& tm) {
    const C_Belt& cE = reg.get<C_Belt>(belt);
    const sf::Vector2i pE = reg.get<C_Tileable>(belt).getPosTile();
    for (const sf::Vector2i& t : getTileValidOutput(belt, reg)) {
        ecs::entity c = ecs::null;
        const C_Belt* cC = candidateAt(t, reg, tm, c);
        if (cC == nullptr || c == belt)
            continue;
        if (!undergroundTypeCanConnect(cE.m_undergroundType, cC->m_undergroundType))
            continue;
        // The link must hold from both sides: the candidate has to list this belt's tile among its
        // own inputs, which rules out belts that merely lie alongside or face another way.
        if (!vecAlgo::isIn(getTileValidInput(c, reg), pE))
            continue;
        // Only an entry meeting an exit can run across an existing passage, so the pair test is
        // limited to that case.
        if (cE.m_undergroundType == UndergroundType::ENTRY && cC->m_undergroundType == UndergroundType::EXIT &&
            reachesPastPairedEnd(c, *cC, pE, reg))
            continue;
        return c;
    }
    return ecs::null;
}

ecs::entity getFirstValidInputBelt(ecs::entity belt, const ecs::registry& reg, const TileMapTerrain& tm) {
    const C_Belt& cE = reg.get<C_Belt>(belt);
    const sf::Vector2i pE = reg.get<C_Tileable>(belt).getPosTile();
    for (const sf::Vector2i& t : getTileValidInput(belt, reg)) {
        ecs::entity c = ecs::null;
        const C_Belt* cC = candidateAt(t, reg, tm, c);
        if (cC == nullptr || c == belt)
            continue;
        // The arguments are always in flow order, upstream type first, so here the candidate comes
        // before the belt, the reverse of the output search.
        if (!undergroundTypeCanConnect(cC->m_undergroundType, cE.m_undergroundType))
            continue;
        if (!vecAlgo::isIn(getTileValidOutput(c, reg), pE))
            continue;
        if (cC->m_undergroundType == UndergroundType::ENTRY && cE.m_undergroundType == UndergroundType::EXIT &&
            reachesPastPairedEnd(c, *cC, pE, reg))
            continue;
        return c;
    }
    return ecs::null;
}

} // namespace Systems::Belt
