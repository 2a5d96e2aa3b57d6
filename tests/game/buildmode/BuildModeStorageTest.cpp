/*
 * Turns hand-written storage replies, preview lists and placed buildings into the values build
 * mode works with, and compares them with expected ones. The reply text goes through the real
 * parser before it is filtered, so the wire format and the filter are tested together. Inventories
 * are flattened to pairs of item id and count before they are compared. The placement cases use
 * plain tile arithmetic first, then a small land with real entities, where earlier placements
 * change the later results.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Tileable.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Systems/BuildModeRules.hpp"
#include "Systems/BuildModeStorage.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using land_support::item;
using land_support::LandFixture;
namespace BS = Systems::BuildModeStorage;
using json = nlohmann::json;

namespace {

// The time is on the same scale as the server time of the reply: with a server time of 1000, a
// stack at 500 is available and one at 2000 is not yet.
json availableAt(std::int64_t us, const std::string& id, std::uint32_t nb) {
    return {{"is", ItemStack(item(id), nb)}, {"status", {{"AvailableAt", {{"us", us}}}}}};
}
json reserved(const std::string& id, std::uint32_t nb) {
    return {{"is", ItemStack(item(id), nb)}, {"status", {{"ReservedBy", 7}}}};
}
std::string storageReply(std::int64_t serverUs, const json& stacks) {
    return json{{"server_time", {{"us", serverUs}}}, {"storage", {{"nb_slot", 20}, {"stacks", stacks}}}}.dump();
}

// Keeps the order of the inventory and one pair per stack, so a comparison also fails on a wrong
// order or on stacks that should have merged.
std::vector<std::pair<std::string, std::uint32_t>> counts(const Inventory& inv) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const ItemStack& s : inv.getItemsWithConstraint())
        out.emplace_back(s.getITMD().getIT()->getTypeEnum(), s.getNb());
    return out;
}

class BuildModeStorage : public ::testing::Test {
protected:
    void SetUp() override { land_support::prepareProcess(); }
};

TEST_F(BuildModeStorage, TheStripShowsAvailablePlaceableStacksMerged) {
    using Counts = std::vector<std::pair<std::string, std::uint32_t>>;
    struct Case {
        const char* name;
        json stacks;
        Counts expected;
    };
    // Each reply is read at server time 1000. The two chest stacks, 2 at time 0 and 4 at 500, have
    // both come due and give one entry of 6. The last case spells out json::array because braces
    // around a single json value may copy it instead of wrapping it in an array.
    const std::vector<Case> cases = {
        {"reserved and non-placing stacks left out",
         {availableAt(0, "MINERAL_DRILL", 5), reserved("MINERAL_DRILL", 3), availableAt(0, "IRON_PLATE", 9)},
         {{"MINERAL_DRILL", 5}}},
        {"equal stacks merge", {availableAt(0, "CHEST", 2), availableAt(500, "CHEST", 4)}, {{"CHEST", 6}}},
        {"a later stack is hidden", {availableAt(0, "BELT", 10), availableAt(2000, "CHEST", 1)}, {{"BELT", 10}}},
        {"nothing placeable", json::array({availableAt(0, "IRON_PLATE", 9)}), {}},
    };
    for (const Case& c : cases) {
        const MapService::StorageReply r = MapService::readStorage("/map/get_storage", storageReply(1000, c.stacks));
        ASSERT_EQ(r.kind, MapService::StorageReply::Kind::Storage) << c.name;
        EXPECT_EQ(counts(BS::buildableContent(r.storage, r.serverTime)), c.expected) << c.name;
    }
}

TEST_F(BuildModeStorage, OneItemPerPreviewMergedUpToTheMaximumStack) {
    EXPECT_EQ(counts(BS::itemsToTake(std::vector<ItemTypeMetaData>(5, item("BELT")))),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"BELT", 5}}));
    // The limit comes from the item data, so the split into a full stack and a rest of 3 holds for
    // whatever maximum is loaded.
    const std::uint32_t max = item("BELT").getIT()->getMaxStack();
    EXPECT_EQ(counts(BS::itemsToTake(std::vector<ItemTypeMetaData>(max + 3, item("BELT")))),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"BELT", max}, {"BELT", 3}}));
    // Entries follow the first appearance of each item: the second chest joins the first one
    // although a belt stands between them.
    EXPECT_EQ(counts(BS::itemsToTake({item("CHEST"), item("BELT"), item("CHEST")})),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"CHEST", 2}, {"BELT", 1}}));
    EXPECT_FALSE(BS::itemsToTake({}).getMaxSlot().has_value());
}

TEST_F(BuildModeStorage, WarehousesAddSlotsByQuality) {
    ItemTypeMetaData gold = item("WAREHOUSE");
    gold.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    EXPECT_EQ(BS::slotsAdded(gold), BS::slotsAdded(item("WAREHOUSE")) + 3);
    EXPECT_GT(BS::slotsAdded(item("WAREHOUSE")), 0u);
    EXPECT_EQ(BS::slotsAdded(item("MINERAL_DRILL")), 0u);
    EXPECT_EQ(BS::slotsAdded(item("IRON_PLATE")), 0u);
}

TEST_F(BuildModeStorage, TheNextPreviewStandsBesideTheLastBuilding) {
    std::vector<sf::Vector2i> three;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            three.emplace_back(x, y);
    // Centred under the placing rule, (14, 11) puts the 3 x 3 footprint at (13, 10).
    EXPECT_EQ(BS::tileBeside({10, 10}, three), sf::Vector2i(14, 11));
    EXPECT_EQ(Systems::BuildModeRules::previewReferenceTile(BS::tileBeside({10, 10}, three), three),
              sf::Vector2i(13, 10));
    // An even footprint keeps the row: 10 + 2 columns gives 12. The 3 x 3 one adds its centre
    // offset of 1 both ways, 10 + 3 + 1 and 10 + 1.
    EXPECT_EQ(BS::tileBeside({10, 10}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}), sf::Vector2i(12, 10));
    EXPECT_EQ(BS::tileBeside({4, 2}, {{0, 0}}), sf::Vector2i(5, 2));

    LandFixture f(20, 20);
    const ecs::entity chest = f.place(PresetEntity::CHEST, {3, 3});
    // The point is the top left corner of the free tile, (384, 288) here, not its centre.
    EXPECT_EQ(BS::nextPlacementPoint(f.land, chest), sf::Vector2f(4 * 96.f, 3 * 96.f));
    // A belt: the first free tile in front, else behind, else its own.
    const ecs::entity belt = f.place(PresetEntity::BELT, {8, 8}, Orientation::S_N);
    // S_N heads north and y grows downwards, so the front of (8, 8) is (8, 7) and the tile behind
    // is (8, 9). Each chest placed below blocks one of them.
    EXPECT_EQ(BS::nextPlacementPoint(f.land, belt), sf::Vector2f(8 * 96.f, 7 * 96.f));
    f.place(PresetEntity::CHEST, {8, 7});
    EXPECT_EQ(BS::nextPlacementPoint(f.land, belt), sf::Vector2f(8 * 96.f, 9 * 96.f));
    f.place(PresetEntity::CHEST, {8, 9});
    EXPECT_EQ(BS::nextPlacementPoint(f.land, belt), sf::Vector2f(8 * 96.f, 8 * 96.f));
}

} // namespace
