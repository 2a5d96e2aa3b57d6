#pragma once

// The three ways a parameter grows with an entity's or vehicle's quality. An absent quality is the base.
// Everything is single precision, truncated toward zero, as the game's tables expect (50 x 0.9 gives 45).

#include "Item/MetaDataItem.hpp"

#include <cstdint>
#include <optional>

namespace qualityScale {

struct Multipliers {
    float bronze;
    float silver;
    float gold;
};

inline constexpr Multipliers cooldown{0.9f, 0.75f, 0.5f};
inline constexpr Multipliers machineSpeed{1.1f, 1.25f, 2.0f};
inline constexpr Multipliers improverAndCollector{1.25f, 1.5f, 2.0f};

inline std::optional<float> multiplierFor(std::optional<QualityEnum> quality, const Multipliers& m) {
    if (quality == QualityEnum::BRONZE)
        return m.bronze;
    if (quality == QualityEnum::SILVER)
        return m.silver;
    if (quality == QualityEnum::GOLD)
        return m.gold;
    return std::nullopt;
}

inline float factor(float base, std::optional<QualityEnum> quality, const Multipliers& m) {
    const auto mul = multiplierFor(quality, m);
    return mul ? base * *mul : base;
}

inline std::uint32_t scaledCount(std::uint32_t base, std::optional<QualityEnum> quality, const Multipliers& m) {
    const auto mul = multiplierFor(quality, m);
    return mul ? static_cast<std::uint32_t>(static_cast<float>(base) * *mul) : base;
}

inline std::uint32_t raisedCount(std::uint32_t base, std::optional<QualityEnum> quality) {
    if (quality == QualityEnum::BRONZE)
        return base + 1;
    if (quality == QualityEnum::SILVER)
        return base + 2;
    if (quality == QualityEnum::GOLD)
        return base + 3;
    return base;
}

} // namespace qualityScale
