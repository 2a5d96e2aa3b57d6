/*
 * Holds the arithmetic and filter rules for lands: the price by number of lands, whether a land
 * passes the player's filter, and how far a journey has come in frames. The results depend on the
 * arguments alone.
 */
#include "WorldMap/LandRules.hpp"

#include "Utils/UPS.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

LandPrice landPrice(std::uint64_t basePrice, std::size_t nbLands) {
    // Counts 0 and 1 both give the base price. For base 100 and 3 lands the product is about
    // 323.99998, since 1.8f is slightly below 1.8, and 323 is shown.
    const std::size_t n = nbLands == 0 ? 1 : nbLands;
    const double factor = std::pow(static_cast<double>(1.8f), static_cast<double>(n - 1));
    LandPrice price;
    price.product = static_cast<double>(basePrice) * factor;
    const double truncated = std::trunc(price.product);
    // The literal rounds to 2^64 as a double; from there on the cast would be undefined, so the
    // price saturates.
    price.shown = truncated < 18446744073709551615.0 ? static_cast<std::uint64_t>(truncated)
                                                     : std::numeric_limits<std::uint64_t>::max();
    return price;
}

bool passesFilter(const LandStats& stats, const std::optional<std::string>& ownerPseudo, const LandFilter& filter,
                  std::size_t nbLands) {
    if (filter.owned) {
        if (!ownerPseudo || (!filter.pseudo.empty() && *ownerPseudo != filter.pseudo))
            return false;
    } else {
        if (ownerPseudo)
            return false;
        // Compares the untruncated product: 323.99998 fails a maximum of 323 although 323 is
        // shown.
        if (filter.maxPrice != 0 && landPrice(stats.basePrice, nbLands).product > filter.maxPrice)
            return false;
    }
    // Multiplied before the integer division: 5 x 5 at 50 percent gives 12.
    if (filter.minArea != 0 && stats.shape.x * stats.shape.y * stats.buildingAreaPercentage / 100u < filter.minArea)
        return false;
    for (const auto& [kind, required] : filter.minResources) {
        if (required == 0)
            continue;
        const auto it = stats.resources.find(kind);
        if (it == stats.resources.end() || it->second < required)
            return false;
    }
    return true;
}

JourneyProgress journeyProgress(sf::Time duration, float progress) {
    const float clamped = std::clamp(progress, 0.f, 1.f);
    JourneyProgress shown;
    // Exactly half way still counts as outbound.
    shown.outbound = clamped <= 0.5f;
    shown.maximum = timeToFrameCloser(duration);
    shown.value = timeToFrameCloser(duration * clamped);
    return shown;
}
