/*
 * Describes a kind of vehicle: its pictures by skin, its speed and its slots. Speed and slot count
 * both depend on quality through the same set of multipliers.
 */
#include "DataEntity/VehicleType.hpp"

#include "DataEntity/QualityScale.hpp"

#include <stdexcept>
#include <utility>

namespace {

// getTimePerPxl divides by these, so none may be zero; values above 1 make a vehicle faster.
constexpr qualityScale::Multipliers vehicleScale{1.25f, 1.5f, 2.0f};

} // namespace

VehicleType::VehicleType(VehicleEnum typeEnum, VehicleBaseEnum vehicleBaseEnum, sf::String name, float sizeX,
                         const SpriteSheetSFML& ss, const std::unordered_map<SkinEnum, SpriteSheetSFML>& skins,
                         sf::Time timePerPxl, unsigned int nbSlotMax)
    : m_typeEnum(typeEnum), m_vehicleBaseEnum(vehicleBaseEnum), m_name(std::move(name)), m_sizeX(sizeX), m_ss(ss),
      m_skins(skins), m_timePerPxl(timePerPxl), m_nbSlotMax(nbSlotMax) {}

const SpriteSheetSFML& VehicleType::getSpriteSheet(std::optional<SkinEnum> skinEnum) const {
    // Asking for no skin gives the base picture, while a skin missing from the map throws instead
    // of falling back to it.
    if (!skinEnum)
        return m_ss;
    const auto it = m_skins.find(*skinEnum);
    if (it == m_skins.end())
        throw std::out_of_range("VehicleType::getSpriteSheet: this vehicle kind has no picture for that skin");
    return it->second;
}

sf::Time VehicleType::getTimePerPxl(std::optional<QualityEnum> quality) const {
    const auto mul = qualityScale::multiplierFor(quality, vehicleScale);
    // Less time per pixel means more speed: at a multiplier of 2, 10 ms becomes 5 ms. Without a
    // multiplier the base time stands.
    return mul ? m_timePerPxl / *mul : m_timePerPxl;
}

unsigned int VehicleType::getNbSlotMax(std::optional<QualityEnum> quality) const {
    return qualityScale::scaledCount(m_nbSlotMax, quality, vehicleScale);
}
