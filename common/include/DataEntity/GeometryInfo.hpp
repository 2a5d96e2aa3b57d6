#pragma once

// Geometry of an entity kind, stored for the reference orientation S_N and turned by quarter turns on request:
// footprints, orientation type, processing positions (where items enter and leave) and belt paths.

#include "Utils/MyHash.hpp"
#include "Utils/Orientation.hpp"
#include "Utils/PosPath.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

enum class OrientationType : std::int32_t { T_4 = 0, T_12 = 1 };

// The number a land's save holds for a belt piece.
enum class UndergroundType : std::int32_t { NONE = 0, ENTRY = 1, EXIT = 2 };

// Whether a piece of type a may hand items to a following piece of type b.
bool undergroundTypeCanConnect(UndergroundType a, UndergroundType b);

class OrientationInfo {
public:
    explicit OrientationInfo(OrientationType orientationType) : m_orientationType(orientationType) {}
    OrientationType getOrientationType() const { return m_orientationType; }

private:
    OrientationType m_orientationType;
};

// Tiles covered, relative to the origin tile (x east, y south).
class TileSheet {
public:
    TileSheet() = default;
    // Column by column: x outer, y inner.
    explicit TileSheet(sf::Vector2i sizeRect);
    explicit TileSheet(std::vector<sf::Vector2i> relativeTiles) : m_relativeTiles(std::move(relativeTiles)) {}

    const std::vector<sf::Vector2i>& getRelativesTiles() const { return m_relativeTiles; }
    // (x, y) -> (-y, x), order kept.
    TileSheet getRotated90Clockwise() const;

private:
    std::vector<sf::Vector2i> m_relativeTiles;
};

class TileableInfo {
public:
    explicit TileableInfo(TileSheet referenceTileSheet) : m_referenceTileSheet(std::move(referenceTileSheet)) {}
    const TileSheet& getRefTileSheet() const { return m_referenceTileSheet; }
    // Turned from S_N; an orientation no quarter turn of S_N reaches gets the reference unchanged.
    TileSheet getTileSheet(Orientation ori) const;

private:
    TileSheet m_referenceTileSheet;
};

// Per listed tile: (input end, output start) in tile units. Unlisted tiles use the tile centre.
class PosProcessing {
public:
    using Positions = std::unordered_map<sf::Vector2i, std::pair<sf::Vector2f, sf::Vector2f>>;

    PosProcessing() = default;
    explicit PosProcessing(Positions customPos) : m_positions(std::move(customPos)) {}

    std::optional<sf::Vector2f> getCustomPosInputEnd(sf::Vector2i cooTileRelative) const;
    std::optional<sf::Vector2f> getCustomPosOutputStart(sf::Vector2i cooTileRelative) const;
    const Positions& getPositions() const { return m_positions; }
    PosProcessing getRotated90Clockwise() const;

private:
    Positions m_positions;
};

class ProcessingInfo {
public:
    struct RefPosProcessing {
        explicit RefPosProcessing(const PosProcessing& posProcessing) : posProcessing(posProcessing) {}
        RefPosProcessing(const PosProcessing& posProcessing, Orientation orientation)
            : posProcessing(posProcessing), orientation(orientation) {}
        RefPosProcessing(const PosProcessing& posProcessing, Orientation orientation, UndergroundType undergroundType)
            : posProcessing(posProcessing), orientation(orientation), undergroundType(undergroundType) {}

        PosProcessing posProcessing;
        std::optional<Orientation> orientation;
        std::optional<UndergroundType> undergroundType;
    };

    ProcessingInfo() = default;
    void addRefRefPosProcessing(const RefPosProcessing& refRefPosProcessing);
    const std::vector<RefPosProcessing>& getRefs() const { return m_refPosProcessing; }

    // Exact match first, then a reference turned to the orientation (an entry serves an exit and the reverse).
    // Throws std::runtime_error naming the lookup when nothing fits.
    PosProcessing getRefPosProcessing(std::optional<Orientation> orientation,
                                      std::optional<UndergroundType> undergroundType) const;

private:
    std::vector<RefPosProcessing> m_refPosProcessing;
};

class BeltInfo {
public:
    struct RefPosPath {
        PosPath posPath;
        Orientation orientation;
        UndergroundType undergroundType;
    };

    explicit BeltInfo(UndergroundType spawnUndergroundType) : m_spawnUndergroundType(spawnUndergroundType) {}
    void addRefPosPath(const RefPosPath& refPosPath);
    UndergroundType getSpawnUndergroundType() const { return m_spawnUndergroundType; }
    const std::vector<RefPosPath>& getRefPosPaths() const { return m_refPosPaths; }

    // Exact match first, then the first path whose orientation reaches the asked one, whatever its type.
    // Throws std::runtime_error naming the lookup when nothing fits.
    PosPath getPosPath(Orientation orientation, UndergroundType undergroundType) const;

private:
    UndergroundType m_spawnUndergroundType;
    std::vector<RefPosPath> m_refPosPaths;
};
