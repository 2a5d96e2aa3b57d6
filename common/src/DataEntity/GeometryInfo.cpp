/*
 * Stores tile shapes, processing points and belt paths for reference orientations and derives the
 * others by clockwise quarter turns. The processing and belt lookups try an exact match first,
 * then ask Orientation for the number of turns and rotate a stored value that often. When no
 * reference fits, those two throw, while getTileSheet hands back its reference sheet unturned.
 */
#include "DataEntity/GeometryInfo.hpp"

#include "Utils/MyMaths.hpp"

#include <stdexcept>

namespace {

// pi/2 rounded to single precision, as for item paths.
constexpr float quarterTurn = 1.5707964f;

// Points are turned about the centre of their tile, (0.5, 0.5), while the tile itself moves by the
// tile formula; both steps together turn the whole layout.
sf::Vector2f rotatePoint(const sf::Vector2f& p) {
    return MyMaths::rotatePointFromCenter(p, {0.5f, 0.5f}, quarterTurn);
}

// Repeats one quarter turn k times, so k = 0 returns the value unchanged and a type only has to
// know the single step.
template <class T> T turned(T value, std::uint32_t k) {
    for (std::uint32_t i = 0; i < k; ++i)
        value = value.getRotated90Clockwise();
    return value;
}

} // namespace

// The order of the arguments matters: NONE to ENTRY connects, ENTRY to NONE does not, since only
// an EXIT may follow an ENTRY.
bool undergroundTypeCanConnect(UndergroundType a, UndergroundType b) {
    switch (a) {
        case UndergroundType::NONE:
        case UndergroundType::EXIT:
            return b != UndergroundType::EXIT;
        case UndergroundType::ENTRY:
            return b == UndergroundType::EXIT;
    }
    return false;
}

// A size of {2, 1} gives the tiles (0, 0) and (1, 0); a zero or negative side gives none.
TileSheet::TileSheet(sf::Vector2i sizeRect) {
    for (int x = 0; x < sizeRect.x; ++x)
        for (int y = 0; y < sizeRect.y; ++y)
            m_relativeTiles.emplace_back(x, y);
}

// Maps (x, y) to (-y, x): (1, 0) becomes (0, 1), then (-1, 0). The origin tile stays in place, and
// turned sheets can hold negative coordinates.
TileSheet TileSheet::getRotated90Clockwise() const {
    std::vector<sf::Vector2i> tiles;
    tiles.reserve(m_relativeTiles.size());
    for (const auto& t : m_relativeTiles)
        tiles.emplace_back(-t.y, t.x);
    return TileSheet(std::move(tiles));
}

TileSheet TileableInfo::getTileSheet(Orientation ori) const {
    const auto k = Orientation::S_N.getNb90Rot(ori);
    return k ? turned(m_referenceTileSheet, *k) : m_referenceTileSheet;
}

// The tile is looked up in the coordinates of this object, so after a turn the caller must pass
// the turned tile.
std::optional<sf::Vector2f> PosProcessing::getCustomPosInputEnd(sf::Vector2i cooTileRelative) const {
    const auto it = m_positions.find(cooTileRelative);
    if (it == m_positions.end())
        return std::nullopt;
    return it->second.first;
}

std::optional<sf::Vector2f> PosProcessing::getCustomPosOutputStart(sf::Vector2i cooTileRelative) const {
    const auto it = m_positions.find(cooTileRelative);
    if (it == m_positions.end())
        return std::nullopt;
    return it->second.second;
}

PosProcessing PosProcessing::getRotated90Clockwise() const {
    Positions positions;
    for (const auto& [tile, points] : m_positions)
        positions.emplace(sf::Vector2i(-tile.y, tile.x),
                          std::pair{rotatePoint(points.first), rotatePoint(points.second)});
    return PosProcessing(std::move(positions));
}

void ProcessingInfo::addRefRefPosProcessing(const RefPosProcessing& refRefPosProcessing) {
    m_refPosProcessing.push_back(refRefPosProcessing);
}

PosProcessing ProcessingInfo::getRefPosProcessing(std::optional<Orientation> orientation,
                                                  std::optional<UndergroundType> undergroundType) const {
    for (const auto& ref : m_refPosProcessing)
        if (ref.orientation == orientation && ref.undergroundType == undergroundType)
            return ref.posProcessing;
    if (orientation) {
        for (const auto& ref : m_refPosProcessing) {
            if (!ref.orientation)
                continue;
            const auto k = ref.orientation->getNb90Rot(*orientation);
            if (!k)
                continue;
            // ENTRY and EXIT may borrow each other's positions, but an unset type matches only an
            // unset one, not NONE. The first fitting reference in the order of adding wins.
            const bool fits =
                ref.undergroundType == undergroundType ||
                (undergroundType == UndergroundType::ENTRY && ref.undergroundType == UndergroundType::EXIT) ||
                (undergroundType == UndergroundType::EXIT && ref.undergroundType == UndergroundType::ENTRY);
            if (fits)
                return turned(ref.posProcessing, *k);
        }
    }
    throw std::runtime_error("ProcessingInfo::getRefPosProcessing: no processing positions for this orientation "
                             "and underground type");
}

void BeltInfo::addRefPosPath(const RefPosPath& refPosPath) {
    m_refPosPaths.push_back(refPosPath);
}

// Unlike the processing lookup, the fallback ignores the underground type: the first added
// reference that can be turned to the orientation supplies the path.
PosPath BeltInfo::getPosPath(Orientation orientation, UndergroundType undergroundType) const {
    for (const auto& ref : m_refPosPaths)
        if (ref.orientation == orientation && ref.undergroundType == undergroundType)
            return ref.posPath;
    for (const auto& ref : m_refPosPaths)
        if (const auto k = ref.orientation.getNb90Rot(orientation))
            return turned(ref.posPath, *k);
    throw std::runtime_error("BeltInfo::getPosPath: no belt path for this orientation");
}
