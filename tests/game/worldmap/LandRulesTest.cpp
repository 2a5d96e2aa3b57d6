/*
 * Checks the world map's rules for a land's price, the land filter and a journey's progress, with
 * no window or server. Each test runs one function over a table of cases and names the failing
 * case in its message. The price rule carries over into the filter: a second land is shown at
 * 1799, yet a maximum of 1799 refuses it, because the filter goes by the price before it is cut to
 * a whole number.
 */
#include "WorldMap/LandRules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The base price is multiplied by 1.8f once for each land held beyond the first, and the shown
// price drops the fraction. For three lands, 1000 x 1.8f x 1.8f is a little under 3240 and shows
// 3239.
TEST(LandPrice, GrowsBySinglePrecisionOnePointEightPerLandHeldAsTheServerCharges) {
    struct Case {
        std::uint64_t basePrice;
        std::size_t nbLands;
        std::uint64_t shown;
    };
    // In the last case nine factors make about 198 times the base, some 1.98e20, while the largest
    // 64-bit value is about 1.84e19.
    const Case cases[] = {
        {1000, 1, 1000},
        // 1000 x 1.79999995... is just below 1800.
        {1000, 2, 1799},
        {1000, 3, 3239},
        {1000, 4, 5831},
        // No land yet counts as one, never a wrapped exponent.
        {1000, 0, 1000},
        {0, 5, 0},
        // Beyond u64 saturates.
        {std::numeric_limits<std::uint64_t>::max(), 3, std::numeric_limits<std::uint64_t>::max()},
        {1'000'000'000'000'000'000ull, 10, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case& c : cases) {
        const LandPrice price = landPrice(c.basePrice, c.nbLands);
        EXPECT_EQ(price.shown, c.shown) << c.basePrice << " with " << c.nbLands << " lands";
        // Only the shown price is capped; the product stays a double and must not become infinite.
        EXPECT_TRUE(std::isfinite(price.product)) << c.basePrice << " with " << c.nbLands << " lands";
    }
    // 1.8f is slightly below 1.8, and widening it to double keeps that gap. A factor written as a
    // double would give 1800 and fail both checks.
    EXPECT_DOUBLE_EQ(landPrice(1000, 2).product, 1000.0 * static_cast<double>(1.8f));
    EXPECT_LT(landPrice(1000, 2).product, 1800.0);
}

TEST(LandFilter, OwnerPriceAreaAndResourcesDecideEachLand) {
    // One land serves all cases: 100 tiles of which 55 % can be built on, four trees, two iron and
    // no gold.
    LandStats sale;
    sale.shape = {10, 10};
    sale.buildingAreaPercentage = 55;
    sale.basePrice = 1000;
    sale.resources = {{PresetEntity::TREE, 4}, {PresetEntity::IRON, 2}};
    // A land without an owner is one for sale, so the empty optional stands for that.
    const std::optional<std::string> forSale;
    const std::optional<std::string> merchant = "Merchant";

    // A maximum of 0 means no limit, as the cases with freeUpTo(0) show.
    const auto freeUpTo = [](std::uint32_t maxPrice) {
        LandFilter f;
        f.maxPrice = maxPrice;
        return f;
    };
    const auto ownedBy = [](std::string pseudo) {
        LandFilter f;
        f.owned = true;
        f.pseudo = std::move(pseudo);
        return f;
    };
    // This helper and the next take a filter by copy and return it changed, so calls can be
    // nested. The last case does so: one tree is met by four, but three iron is not met by two.
    const auto withArea = [](LandFilter f, std::uint32_t area) {
        f.minArea = area;
        return f;
    };
    const auto needing = [](LandFilter f, PresetEntity kind, std::uint32_t count) {
        f.minResources.emplace_back(kind, count);
        return f;
    };
    struct Case {
        const char* what;
        std::optional<std::string> owner;
        LandFilter filter;
        std::size_t nbLands;
        bool passes;
    };
    const Case cases[] = {
        {"owned, empty pseudo: any owner", merchant, ownedBy(""), 1, true},
        {"owned, empty pseudo: not a land for sale", forSale, ownedBy(""), 1, false},
        {"owned, the exact pseudo", merchant, ownedBy("Merchant"), 1, true},
        {"owned, another case", merchant, ownedBy("merchant"), 1, false},
        {"owned, a leading blank", merchant, ownedBy(" Merchant"), 1, false},
        {"owned, a trailing blank", merchant, ownedBy("Merchant "), 1, false},
        {"free: never an owned land", merchant, freeUpTo(0), 1, false},
        {"free, no maximum", forSale, freeUpTo(0), 1, true},
        {"free, the price is the maximum", forSale, freeUpTo(1000), 1, true},
        {"free, one below the price", forSale, freeUpTo(999), 1, false},
        {"free, two lands: 1799.99... fails 1799", forSale, freeUpTo(1799), 2, false},
        {"free, two lands: passes 1800", forSale, freeUpTo(1800), 2, true},
        {"free, no land yet counts as one", forSale, freeUpTo(1000), 0, true},
        {"10 x 10 at 55 %: area 55 passes 55", forSale, withArea(freeUpTo(0), 55), 1, true},
        {"10 x 10 at 55 %: fails 56", forSale, withArea(freeUpTo(0), 56), 1, false},
        {"the area applies to owned lands too", merchant, withArea(ownedBy(""), 56), 1, false},
        {"a counter at 0 ignores a missing kind", forSale, needing(freeUpTo(0), PresetEntity::GOLD, 0), 1, true},
        {"a missing kind fails a requirement", forSale, needing(freeUpTo(0), PresetEntity::GOLD, 1), 1, false},
        {"enough of a kind", forSale, needing(freeUpTo(0), PresetEntity::TREE, 4), 1, true},
        {"too few of a kind", forSale, needing(freeUpTo(0), PresetEntity::TREE, 5), 1, false},
        {"every requirement must hold", forSale,
         needing(needing(freeUpTo(0), PresetEntity::TREE, 1), PresetEntity::IRON, 3), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passesFilter(sale, c.owner, c.filter, c.nbLands), c.passes) << c.what;
}

TEST(JourneyProgress, ClampsTheProgressForTheStatusAndTheBar) {
    // A 100 s round trip: 5000 steps of 20 ms.
    const sf::Time duration = sf::seconds(100);
    struct Case {
        float progress;
        bool outbound;
        std::uint32_t value;
    };
    // The value is rounded to the nearest step: 0.5001 of 5000 is 2500.5 and gives 2501. Exactly
    // half way still counts as outbound. A progress of -0.2 is treated as 0 and one of 1.3 as 1.
    const Case cases[] = {
        {0.f, true, 0},      {0.3f, true, 1500}, {0.5f, true, 2500}, {0.5001f, false, 2501},
        {0.7f, false, 3500}, {1.f, false, 5000}, {-0.2f, true, 0},   {1.3f, false, 5000},
    };
    for (const Case& c : cases) {
        const JourneyProgress shown = journeyProgress(duration, c.progress);
        EXPECT_EQ(shown.outbound, c.outbound) << c.progress;
        EXPECT_EQ(shown.value, c.value) << c.progress;
        EXPECT_EQ(shown.maximum, 5000u) << c.progress;
    }
}

} // namespace
