#pragma once

// The rules the world-map screen applies to one land, kept apart from its widgets: the price of a land for
// sale, the land search's filter, and what the vehicle panel shows of a journey.

#include "DataEntity/EntityType.hpp"
#include "WorldMap/Tile.hpp"

#include <SFML/System/Time.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// basePrice x 1.8f^(n - 1) for a player holding n lands, as the server charges it: the power and the product
// in double from the single-precision factor. No land yet counts as one. `shown` is the product truncated,
// saturated at the largest u64 (the server's rule too).
struct LandPrice {
    double product = 0.0;
    std::uint64_t shown = 0;
};
LandPrice landPrice(std::uint64_t basePrice, std::size_t nbLands);

// The land search's filter as its window holds it; a 0 bound is no bound.
struct LandFilter {
    // Owned lands (of `pseudo`, or of anyone when it is empty), else lands for sale.
    bool owned = false;
    std::string pseudo;
    std::uint32_t maxPrice = 0;
    std::uint32_t minArea = 0;
    std::vector<std::pair<PresetEntity, std::uint32_t>> minResources;
};
// Whether a land passes: the owner or the price (against the untruncated product), then the building area
// (in u32, rounding down) and every non-zero resource requirement.
bool passesFilter(const LandStats& stats, const std::optional<std::string>& ownerPseudo, const LandFilter& filter,
                  std::size_t nbLands);

// The vehicle panel's reading of a journey: the progress clamped to [0, 1] (before the start it is negative,
// after the end above 1), outbound up to half way, and the bar in 20 ms steps.
struct JourneyProgress {
    bool outbound = true;
    std::uint32_t value = 0;
    std::uint32_t maximum = 0;
};
JourneyProgress journeyProgress(sf::Time duration, float progress);
