/*
 * Keeps sprite sheets keyed by texture number, skin, orientation and underground type, and finds
 * the one for a requested combination. An exact match is preferred; failing that, a sheet for
 * another orientation is turned into place. Entries are searched in insertion order, so the first
 * that fits wins.
 */
#include "DataEntity/SpriteInfo.hpp"

#include <set>
#include <stdexcept>

void SpriteInfo::addRefSpriteSheet(const RefSpriteSheet& refSprite) {
    m_refSprites.push_back(refSprite);
}

SpriteSheetSFML SpriteInfo::getSpriteSheet(std::optional<unsigned int> numTexture, std::optional<SkinEnum> skin,
                                           std::optional<Orientation> orientation,
                                           std::optional<UndergroundType> undergroundType) const {
    // Two empty optionals compare equal, so a request without a skin matches only entries without
    // one.
    for (const auto& ref : m_refSprites)
        if (ref.numTexture == numTexture && ref.skin == skin && ref.orientation == orientation &&
            ref.undergroundType == undergroundType)
            return ref.spriteSheet;
    if (orientation) {
        for (const auto& ref : m_refSprites) {
            if (ref.numTexture != numTexture || ref.skin != skin || ref.undergroundType != undergroundType ||
                !ref.orientation)
                continue;
            if (const auto k = ref.orientation->getNb90Rot(*orientation)) {
                // The copy is turned, not the stored sheet, whose angle later calls rely on. Three
                // quarter turns give 270 degrees.
                SpriteSheetSFML sheet = ref.spriteSheet;
                sheet.rotate(static_cast<float>(*k) * 90.0f);
                return sheet;
            }
        }
    }
    throw std::runtime_error("SpriteInfo::getSpriteSheet: no picture for this variant, skin, orientation and "
                             "underground type");
}

unsigned int SpriteInfo::getNbDifferentNumTexture() const {
    std::set<unsigned int> numbers;
    for (const auto& ref : m_refSprites)
        if (ref.numTexture)
            numbers.insert(*ref.numTexture);
    // The set counts a number once: entries numbered 0, 0, 1 and one without a number give 2.
    return static_cast<unsigned int>(numbers.size());
}

std::optional<unsigned int> SpriteInfo::getNb90RotWithRef(Orientation orientation) const {
    for (const auto& ref : m_refSprites) {
        if (!ref.orientation)
            continue;
        // Zero turns is a real answer, distinct from the nullopt returned when no entry can be
        // turned to this orientation.
        if (const auto k = ref.orientation->getNb90Rot(orientation))
            return *k;
    }
    return std::nullopt;
}
