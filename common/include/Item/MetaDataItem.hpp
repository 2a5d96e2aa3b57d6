#pragma once

// What an item carries beyond its type: five independent optional parts.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

enum class PresetEntity : std::int32_t;

enum class QualityEnum : std::uint32_t { BRONZE = 0, SILVER = 1, GOLD = 2 };
enum class SkinEnum : std::int32_t { WOOD = 0, ABANDONED = 1, BONE = 2, GOLD = 3, STONE = 4 };
enum class DyeEnum : std::int32_t { RED = 0, MULTICOLOR = 1, DISTORTION = 2, GLITCHY = 3 };

inline constexpr std::array<QualityEnum, 3> allQualities{QualityEnum::BRONZE, QualityEnum::SILVER, QualityEnum::GOLD};
inline constexpr std::array<SkinEnum, 5> allSkins{SkinEnum::WOOD, SkinEnum::ABANDONED, SkinEnum::BONE, SkinEnum::GOLD,
                                                  SkinEnum::STONE};
inline constexpr std::array<DyeEnum, 4> allDyes{DyeEnum::RED, DyeEnum::MULTICOLOR, DyeEnum::DISTORTION,
                                                DyeEnum::GLITCHY};

// The word picture files use for a skin: "wood", "abandoned", "bones", "gold", "stone".
const char* skinFileWord(SkinEnum skin);

// Names in JSON. Writing an unknown value gives the first name; reading an unknown node gives the first value.
void to_json(nlohmann::json& j, const QualityEnum& e);
void from_json(const nlohmann::json& j, QualityEnum& e);
void to_json(nlohmann::json& j, const SkinEnum& e);
void from_json(const nlohmann::json& j, SkinEnum& e);
void to_json(nlohmann::json& j, const DyeEnum& e);
void from_json(const nlohmann::json& j, DyeEnum& e);

class MetaDataItem {
public:
    struct Unsalable {
        bool operator==(const Unsalable&) const = default;
    };
    struct EntityTarget {
        PresetEntity presetEntity;
        bool operator==(const EntityTarget&) const = default;
    };
    struct SkinInside {
        SkinEnum skinEnum;
        bool operator==(const SkinInside&) const = default;
    };
    struct DyeInside {
        DyeEnum dyeEnum;
        bool operator==(const DyeInside&) const = default;
    };
    struct Quality {
        QualityEnum quality;
        bool operator==(const Quality&) const = default;
    };

    std::optional<Unsalable> m_unsalable;
    std::optional<EntityTarget> m_entityTarget;
    std::optional<SkinInside> m_skinInside;
    std::optional<DyeInside> m_dyeInside;
    std::optional<Quality> m_quality;

    MetaDataItem() = default;

    bool operator==(const MetaDataItem&) const = default;
};

// [] when empty; one element per present part: entity target, unsalable, skin, dye, quality.
void to_json(nlohmann::json& j, const MetaDataItem& md);
// Sets the parts found in j on top of md; an unknown entity kind is logged and skipped.
void from_json(const nlohmann::json& j, MetaDataItem& md);

template <> struct std::hash<MetaDataItem> { std::size_t operator()(const MetaDataItem& md) const noexcept; };
