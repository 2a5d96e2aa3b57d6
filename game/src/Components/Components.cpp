/*
 * Holds what an entity needs to know about its place on the map: the tiles it covers and borders,
 * the way it faces, and the inserters linked to it. C_Tileable keeps its position and the tile
 * sheet of its orientation, from which the tile lists are derived on each call. C_Orientation
 * steps through the directions its type allows. C_Processing keeps two queues of inserters, and
 * picks its processing position from the orientation and belt components of the same entity.
 */
#include "Components/C_Orientation.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Tileable.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Inserter.hpp"
#include "Map/TileSize.hpp"
#include "Scenes/LandCore.hpp"
#include "Utils/vectorUtils.hpp"

#include <algorithm>
#include <array>

// The tile sheet is taken from the member and not from the parameter, which has been moved from by
// then. This needs m_tileableInfo to be declared before m_currentTileSheet.
C_Tileable::C_Tileable(std::shared_ptr<const TileableInfo> tileableInfo, ecs::entity entity,
                       std::reference_wrapper<LandCore> sc)
    : m_sc(sc), m_entity(entity), m_tileableInfo(std::move(tileableInfo)),
      m_currentTileSheet(m_tileableInfo->getRefTileSheet()) {}

// Picks the sheet for the orientation from the info instead of turning the current one, so
// repeated calls don't add up. Tiles asked for earlier are out of date afterwards.
void C_Tileable::setOrientation(Orientation orientation) {
    m_currentTileSheet = m_tileableInfo->getTileSheet(orientation);
}

std::vector<sf::Vector2i> C_Tileable::getAbsoluteCooTiles() const {
    std::vector<sf::Vector2i> tiles;
    tiles.reserve(m_currentTileSheet.getRelativesTiles().size());
    for (const sf::Vector2i& r : m_currentTileSheet.getRelativesTiles())
        tiles.push_back(m_posTile + r);
    return tiles;
}

sf::Vector2f C_Tileable::getPosCooMap() const {
    return {static_cast<float>(m_posTile.x) * tilePx, static_cast<float>(m_posTile.y) * tilePx};
}

// Returns the tiles that share an edge with the footprint, without diagonals. An entity covering
// (0, 0) and (1, 0) gets six: both ends and two each above and below.
std::vector<sf::Vector2i> C_Tileable::getTilesAround() const {
    const auto& offsets = m_currentTileSheet.getRelativesTiles();
    std::vector<sf::Vector2i> around;
    for (const sf::Vector2i& o : offsets) {
        for (const sf::Vector2i n :
             {o + sf::Vector2i(-1, 0), o + sf::Vector2i(1, 0), o + sf::Vector2i(0, -1), o + sf::Vector2i(0, 1)}) {
            if (vecAlgo::isIn(offsets, n))
                continue;
            // A free tile in a notch of the footprint borders several of its tiles, but may appear
            // only once.
            vecAlgo::addUniqueIn(around, m_posTile + n);
        }
    }
    return around;
}

C_Orientation::C_Orientation(std::shared_ptr<const OrientationInfo> orientationInfo, ecs::entity entity,
                             std::reference_wrapper<LandCore> sc)
    : m_entity(entity), m_sc(sc), m_orientationInfo(std::move(orientationInfo)) {}

// Moves on to the next direction. When both ends are the same side there is nothing to turn and
// the orientation stays.
void C_Orientation::nextOrientationClockwise() {
    const Orientation o = m_orientation;
    if (o.getFrom() == o.getTo())
        return;
    // Both ends advance by one side, wrapping from 3 to 0, so a straight piece stays straight and
    // a bend stays a bend.
    if (m_orientationInfo->getOrientationType() == OrientationType::T_4) {
        const auto turn = [](Orientation::Card c) {
            return static_cast<Orientation::Card>((static_cast<int>(c) + 1) % 4);
        };
        m_orientation = Orientation(turn(o.getFrom()), turn(o.getTo()));
        return;
    }
    // Other types go through every pair of different sides. The order keeps the starting side for
    // three steps before changing it, and E_N is followed by S_W again.
    static constexpr std::array<Orientation, 12> order{
        Orientation::S_W, Orientation::S_N, Orientation::S_E, Orientation::W_N, Orientation::W_E, Orientation::W_S,
        Orientation::N_E, Orientation::N_S, Orientation::N_W, Orientation::E_S, Orientation::E_W, Orientation::E_N};
    const auto it = std::find(order.begin(), order.end(), o);
    if (it == order.end())
        return;
    m_orientation = (it + 1 == order.end()) ? order.front() : *(it + 1);
}

C_Processing::C_Processing(std::shared_ptr<const ProcessingInfo> processingInfo, ecs::entity entity,
                           std::reference_wrapper<LandCore> sc)
    : m_entity(entity), m_sc(sc), m_processingInfo(std::move(processingInfo)) {}

void C_Processing::removeAllIO() {
    LandCore& sc = m_sc.get();
    // The entity and the land are copied to locals because this may no longer point to the
    // component once an inserter has been destroyed.
    const ecs::entity self = m_entity;
    ecs::registry& reg = sc.getRegistry();
    // The component may move while inserters are destroyed: look it up again at every turn.
    const auto drain = [&](bool inputs) {
        while (true) {
            auto* c = reg.try_get<C_Processing>(self);
            if (c == nullptr)
                return;
            InserterQueue& queue = inputs ? c->m_inputs : c->m_outputs;
            if (queue.empty())
                return;
            const ecs::entity inserter = queue.front();
            // The inserter leaves the queue before it is destroyed. Each turn therefore shortens
            // the queue, even for an entity that is no longer valid, and the queue reference isn't
            // used after destroyEntity.
            queue.erase(queue.begin());
            if (reg.valid(inserter) && reg.all_of<C_Inserter>(inserter))
                sc.destroyEntity(inserter);
        }
    };
    drain(true);
    drain(false);
}

// Reads the orientation and belt type as they are now, leaving empty what the entity lacks. The
// result is stored, so it has to be called again after either has changed.
void C_Processing::updateCurrentPosProcessing() {
    const ecs::registry& reg = m_sc.get().getRegistry();
    std::optional<Orientation> orientation;
    if (const auto* c = reg.try_get<C_Orientation>(m_entity))
        orientation = c->getOrientation();
    std::optional<UndergroundType> type;
    if (const auto* c = reg.try_get<C_Belt>(m_entity))
        type = c->m_undergroundType;
    m_currentPosProcessing = m_processingInfo->getRefPosProcessing(orientation, type);
}

// New links go to the front, so the queue runs from the latest link to the oldest.
// loadQueuesFromJson counts on this order.
void C_Processing::addInput(ecs::entity e) {
    m_inputs.insert(m_inputs.begin(), e);
}

void C_Processing::addOutput(ecs::entity e) {
    m_outputs.insert(m_outputs.begin(), e);
}

namespace {

// Removes one entry at most and accepts an entity that isn't in the queue, so unlinking twice does
// no harm.
void removeFirstIn(InserterQueue& queue, ecs::entity e) {
    const auto it = std::find(queue.begin(), queue.end(), e);
    if (it != queue.end())
        queue.erase(it);
}

} // namespace

void C_Processing::removeInput(ecs::entity e) {
    removeFirstIn(m_inputs, e);
}

void C_Processing::removeOutput(ecs::entity e) {
    removeFirstIn(m_outputs, e);
}
