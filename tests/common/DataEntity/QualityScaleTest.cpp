/*
 * Pins how quality changes the figures that machine and vehicle descriptions report. Each test
 * hands a getter and four expected values to a shared helper, which calls the getter for no
 * quality, bronze, silver and gold in that order. The expected arrays therefore depend on the
 * order of the shared quality list. Counts are whole numbers with the fraction dropped, while
 * factors are compared as exact floats. The remaining cases cover what quality leaves alone: tile
 * areas and the choice of a vehicle's picture.
 */
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/VehicleType.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <variant>

namespace {

// None, BRONZE, SILVER, GOLD.
const std::array<std::optional<QualityEnum>, 4> qualities{std::nullopt, QualityEnum::BRONZE, QualityEnum::SILVER,
                                                          QualityEnum::GOLD};

// The position in expected is the quality, so reordering the quality list would silently change
// what each array means. The failure message gives that index because an optional quality has no
// readable form of its own.
template <class Getter, class T> void expectPerQuality(Getter get, const std::array<T, 4>& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(get(qualities[i]), expected[i]) << what << " quality index " << i;
}

TEST(QualityScale, CountsTruncateInSinglePrecision) {
    using U = std::array<unsigned, 4>;
    // Slots grow by 1.1, 1.25 and 2, and the fraction is dropped: 30 * 1.25 = 37.5 gives 37.
    expectPerQuality([](auto q) { return ItemContainerInfo(30).getNbSlot(q); }, U{30, 33, 37, 60}, "chest 30");
    // Cooldowns shrink instead, to 0.9, 0.75 and 0.5 of the base: 50 * 0.75 = 37.5 gives 37, not
    // 38.
    expectPerQuality([](auto q) { return InserterInfo(1, 50, sf::Color::White).getCDFrame(q); }, U{50, 45, 37, 25},
                     "inserter cooldown 50");
    expectPerQuality([](auto q) { return BalancerInfo(100).getCDFrameNewItem(q); }, U{100, 90, 75, 50}, "balancer 100");
    expectPerQuality([](auto q) { return BalancerInfo(50).getCDFrameNewItem(q); }, U{50, 45, 37, 25}, "balancer 50");
    expectPerQuality([](auto q) { return InserterInfo(1, 50, sf::Color::White).getMaxTileDistance(q); }, U{1, 2, 3, 4},
                     "reach 1");
    expectPerQuality([](auto q) { return WarehouseInfo(1).getNbSlotAdded(q); }, U{1, 2, 3, 4}, "warehouse 1");
}

// The scale differs between records: assemblers and furnaces follow 1.1, 1.25 and 2, improvers
// 1.25, 1.5 and 2. Sharing one scale between them would break these cases.
TEST(QualityScale, FactorsGrowPerRecord) {
    using F = std::array<float, 4>;
    expectPerQuality([](auto q) { return RecipeProcessingInfo({}, 1.0f).getFactorSpeed(q); },
                     F{1.0f, 1.1f, 1.25f, 2.0f}, "assembler");
    expectPerQuality([](auto q) { return FurnaceInfo({}, 1.0f).getFactorSpeed(q); }, F{1.0f, 1.1f, 1.25f, 2.0f},
                     "furnace");
    expectPerQuality([](auto q) { return QualityImproverInfo({}, 1.0f, 1.0f).getFactorSpeed(q); },
                     F{1.0f, 1.25f, 1.5f, 2.0f}, "improver speed");
    // The base chance is multiplied by the improver scale: 0.5 * 1.25 = 0.625, up to 1.0 for gold.
    expectPerQuality([](auto q) { return QualityImproverInfo({}, 1.0f, 0.5f).getFactorChance(q); },
                     F{0.5f, 0.625f, 0.75f, 1.0f}, "improver chance");
    const ResourceCollectorInfo drill(1.0f, {}, {}, 750.0f);
    expectPerQuality([&](auto q) { return drill.getSpeedFactor(q); }, F{1.0f, 1.25f, 1.5f, 2.0f}, "collector");
    // The collector's radius follows the 1.1, 1.25, 2 scale although its speed does not: 750 *
    // 1.25 = 937.5, kept with its fraction.
    expectPerQuality([&](auto q) { return std::get<float>(drill.getParamAreaCollected(q)); },
                     F{750.0f, 825.0f, 937.5f, 1500.0f}, "radius 750");
}

TEST(QualityScale, TileAreaIgnoresQuality) {
    // An area given as tile offsets has no radius to scale, so the same list must come back for
    // each quality. std::get would throw if the variant held the float alternative instead.
    const ResourceCollectorInfo pump(1.0f, {}, {}, MatrixResourceCollectorTiled{{{8, 0}, {9, 0}}});
    for (const auto q : qualities)
        EXPECT_EQ(std::get<MatrixResourceCollectorTiled>(pump.getParamAreaCollected(q)).relativeCoos,
                  (std::vector<sf::Vector2i>{{8, 0}, {9, 0}}));
    // With nothing registered at construction, a lookup by tile or by entity must yield an empty
    // result rather than throw.
    EXPECT_TRUE(pump.getISProducedFor(TileEnum::SAND).empty());
    EXPECT_TRUE(pump.getISProducedFor(PresetEntity::TREE).empty());
}

TEST(QualityScale, VehicleSlotsAndTimePerPixel) {
    const auto vehicle = [](unsigned slots) {
        return VehicleType(VehicleEnum::VAN, VehicleBaseEnum::LAND, "VAN", 75.f, SpriteSheetSFML("v.png"), {},
                           sf::milliseconds(2000), slots);
    };
    using U = std::array<unsigned, 4>;
    expectPerQuality([&](auto q) { return vehicle(20).getNbSlotMax(q); }, U{20, 25, 30, 40}, "20 slots");
    // Slots scale by 1.25, 1.5 and 2 and round down: 7 * 1.25 = 8.75 gives 8, and 7 * 1.5 = 10.5
    // gives 10.
    expectPerQuality([&](auto q) { return vehicle(7).getNbSlotMax(q); }, U{7, 8, 10, 14}, "7 slots");
    expectPerQuality([&](auto q) { return vehicle(3).getNbSlotMax(q); }, U{3, 3, 4, 6}, "3 slots");
    // With a single slot, bronze and silver gain nothing, since 1.25 and 1.5 both truncate to 1.
    expectPerQuality([&](auto q) { return vehicle(1).getNbSlotMax(q); }, U{1, 1, 1, 2}, "1 slot");
    using T = std::array<sf::Time, 4>;
    // Time per pixel is divided by the same factors, so a better vehicle is faster: 2000 / 1.25 =
    // 1600 ms.
    expectPerQuality(
        [&](auto q) { return vehicle(1).getTimePerPxl(q); },
        T{sf::milliseconds(2000), sf::milliseconds(1600), sf::milliseconds(2000) / 1.5f, sf::milliseconds(1000)},
        "2000 ms");
    // Fixes the silver value in numbers, as the expectation above computes it with the same
    // division: 2 s / 1.5 is 1333333 whole microseconds.
    EXPECT_EQ((sf::milliseconds(2000) / 1.5f).asMicroseconds(), 1333333);
}

TEST(QualityScale, VehiclePictures) {
    SpriteSheetSFML plain("data/vehicle/jet.png");
    const VehicleType jet(VehicleEnum::JET, VehicleBaseEnum::AERIAL, "JET", 150.f, plain,
                          {{SkinEnum::GOLD, SpriteSheetSFML("data/vehicle/jet_gold.png")}}, sf::milliseconds(100), 2);
    EXPECT_EQ(jet.getSpriteSheet(std::nullopt).getPath(), "data/vehicle/jet.png");
    EXPECT_EQ(jet.getSpriteSheet(SkinEnum::GOLD).getPath(), "data/vehicle/jet_gold.png");
    // A skin without a picture of its own is an error; it does not fall back to the plain sheet.
    EXPECT_THROW(jet.getSpriteSheet(SkinEnum::BONE), std::out_of_range);
}

} // namespace
