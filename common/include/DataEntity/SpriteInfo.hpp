#pragma once

// How an entity kind is drawn: prototype pictures keyed by variant, skin, orientation and belt type.
// A picture stored for one orientation serves the orientations reached from it by quarter turns.

#include "DataEntity/GeometryInfo.hpp"
#include "Graphics/SFML/SpriteSheetSFML.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/Orientation.hpp"

#include <cstdint>
#include <optional>
#include <vector>

class SpriteInfo {
public:
    struct RefSpriteSheet {
        explicit RefSpriteSheet(const SpriteSheetSFML& spriteSheet) : spriteSheet(spriteSheet) {}
        RefSpriteSheet(const SpriteSheetSFML& spriteSheet, std::optional<unsigned int> numTexture)
            : spriteSheet(spriteSheet), numTexture(numTexture) {}
        RefSpriteSheet(const SpriteSheetSFML& spriteSheet, std::optional<SkinEnum> skin)
            : spriteSheet(spriteSheet), skin(skin) {}
        RefSpriteSheet(const SpriteSheetSFML& spriteSheet, std::optional<Orientation> orientation)
            : spriteSheet(spriteSheet), orientation(orientation) {}
        RefSpriteSheet(const SpriteSheetSFML& spriteSheet, std::optional<Orientation> orientation,
                       std::optional<SkinEnum> skin)
            : spriteSheet(spriteSheet), orientation(orientation), skin(skin) {}
        RefSpriteSheet(const SpriteSheetSFML& spriteSheet, std::optional<Orientation> orientation,
                       std::optional<UndergroundType> undergroundType)
            : spriteSheet(spriteSheet), orientation(orientation), undergroundType(undergroundType) {}

        SpriteSheetSFML spriteSheet;
        std::optional<Orientation> orientation;
        std::optional<UndergroundType> undergroundType;
        std::optional<unsigned int> numTexture;
        std::optional<SkinEnum> skin;
    };

    SpriteInfo() = default;
    void addRefSpriteSheet(const RefSpriteSheet& refSprite);
    const std::vector<RefSpriteSheet>& getRefSprites() const { return m_refSprites; }

    // A copy of the fitting prototype, turned clockwise when it comes from another orientation.
    // Throws std::runtime_error naming the lookup when nothing fits.
    SpriteSheetSFML getSpriteSheet(std::optional<unsigned int> numTexture, std::optional<SkinEnum> skin,
                                   std::optional<Orientation> orientation,
                                   std::optional<UndergroundType> undergroundType) const;
    unsigned int getNbDifferentNumTexture() const;
    std::optional<unsigned int> getNb90RotWithRef(Orientation orientation) const;

private:
    std::vector<RefSpriteSheet> m_refSprites;
};
