/*
 * Describes a vehicle kind through base values and pictures set at construction, with no setters
 * afterwards. Size, name and base kind read back unchanged, while travel time and slot count are
 * asked for with the vehicle's quality, and the picture with an optional skin.
 */
#pragma once

// The ten vehicle kinds that carry goods between lands.

#include "Graphics/SFML/SpriteSheetSFML.hpp"
#include "Item/MetaDataItem.hpp"

#include <SFML/System/String.hpp>
#include <SFML/System/Time.hpp>

#include <optional>
#include <unordered_map>
#include <vector>

enum class VehicleEnum : int { VAN = 0, TRUCK, FAST_CAR, RAFT, YACHT, CARGO, DRONE, BIPLANE, PLANE, JET };

enum class VehicleBaseEnum : int { LAND = 0, NAVAL = 1, AERIAL = 2 };

// Nothing ties this list to the enumeration, so a new kind must be added to both. It is filled at
// run time, so other static initialisers should not read it.
inline const std::vector<VehicleEnum> allVehicles{
    VehicleEnum::VAN,   VehicleEnum::TRUCK, VehicleEnum::FAST_CAR, VehicleEnum::RAFT,  VehicleEnum::YACHT,
    VehicleEnum::CARGO, VehicleEnum::DRONE, VehicleEnum::BIPLANE,  VehicleEnum::PLANE, VehicleEnum::JET,
};

class VehicleType {
public:
    VehicleType(VehicleEnum typeEnum, VehicleBaseEnum vehicleBaseEnum, sf::String name, float sizeX,
                const SpriteSheetSFML& ss, const std::unordered_map<SkinEnum, SpriteSheetSFML>& skins,
                sf::Time timePerPxl, unsigned int nbSlotMax);

    VehicleEnum getTypeEnum() const { return m_typeEnum; }
    VehicleBaseEnum getBaseEnum() const { return m_vehicleBaseEnum; }
    float getSizeX() const { return m_sizeX; }
    sf::String getName() const { return m_name; }
    // Throws std::out_of_range for a skin the kind has no picture for.
    const SpriteSheetSFML& getSpriteSheet(std::optional<SkinEnum> skinEnum) const;
    const std::unordered_map<SkinEnum, SpriteSheetSFML>& getSkins() const { return m_skins; }
    // A time per pixel, so a smaller value means a faster vehicle.
    sf::Time getTimePerPxl(std::optional<QualityEnum> quality) const;
    unsigned int getNbSlotMax(std::optional<QualityEnum> quality) const;

private:
    VehicleEnum m_typeEnum;
    VehicleBaseEnum m_vehicleBaseEnum;
    sf::String m_name;
    float m_sizeX;
    SpriteSheetSFML m_ss;
    std::unordered_map<SkinEnum, SpriteSheetSFML> m_skins;
    sf::Time m_timePerPxl;
    unsigned int m_nbSlotMax;
};
