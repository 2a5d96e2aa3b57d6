/*
 * Checks how many storage slots an account has: 40, plus those of warehouses that are both
 * announced by the client and present in the stored save of its land. Tests change the two sides
 * separately, through /map/save_map and /map/add_storage_slot, and read nb_slot after each step.
 * The last test checks the counting alone, on the JSON text of an entities array.
 */
#include "../Market/MarketFixture.hpp"
#include "server/Game/SaveCheck.hpp"
#include "server/Game/Storage.hpp"
#include "server/WorldMap/Travel.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

namespace server::test {
namespace {

// A null quality leaves the metadata empty, which makes a plain warehouse worth one slot.
json warehouse(int id, const char* quality) {
    json meta = json::array();
    if (quality)
        meta.push_back({{"Quality", {{"quality", quality}}}});
    return {
        {"c_fromPresetEntity", {{"id", id}, {"itmd_built_from", {{"item_enum", "WAREHOUSE"}, {"meta_data", meta}}}}},
        {"c_ori", "S_N"}};
}

// Storage slots come only from warehouses placed on the account's lands, as its stored saves show
// them; the client's announcements count within that.
class StorageSlots : public MarketTest {
protected:
    // Kept as the common base of the saves below.
    StorageSlots() { original = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"]; }
    // Saves Alice's land (0, 0) with these warehouses added to its entities.
    void saveWith(std::initializer_list<json> warehouses) {
        // Starts from the first save and not from the last one stored, so warehouses do not pile
        // up between calls and an empty list removes them all.
        json doc = json::parse(zstream::decompress(*base64_decode_strict(original)));
        for (const auto& w : warehouses)
            doc["entities"].push_back(w);
        const std::string b64 = base64_encode(zstream::gzip(doc.dump()));
        // An accepted save has an empty body. A failure here leaves only this helper; the calling
        // test goes on.
        ASSERT_EQ(call("/map/save_map", json{{"coo_land", {0, 0}}, {"save", b64}}, aliceToken).body, "");
    }
    uint32_t slots() { return storage(aliceToken)["nb_slot"]; }
    std::string original;
};

// Announcing a warehouse that was merely taken out of the storage or sold must leave the count at
// 40, since no save shows it standing on the land.
TEST_F(StorageSlots, MovesSalesAndAnnouncementsCreateNoSlot) {
    // Out, announce, back in: four times, then the same with the warehouse sold to the automatic buyer.
    for (int i = 0; i < 4; ++i) {
        const json one = json{{"inv", invOf({stackOf("WAREHOUSE", 1)})}};
        ASSERT_EQ(errorOf(call("/map/remove_available_items_from_storage", one, aliceToken)), "");
        EXPECT_EQ(call("/map/add_storage_slot", json(1), aliceToken).status, 200);
        EXPECT_EQ(slots(), 40u) << "cycle " << i;
        ASSERT_EQ(errorOf(call("/map/add_available_items_in_storage", one, aliceToken)), "");
        EXPECT_EQ(slots(), 40u) << "cycle " << i;
    }
    const json lot = invOf({stackOf("WAREHOUSE", 1)});
    // Price and travel time come from the server's own market route and vehicle data, so the sale
    // does not depend on numbers written into the test.
    const uint64_t price = post("/market/get_auto_market_price", lot, aliceToken)["price"];
    const int64_t full = (worldmap::vehicleKindOf("VAN")->getTimePerPxl(std::nullopt) * 1000.0f).asMicroseconds();
    ASSERT_EQ(call("/market/sell_to_npc",
                   json{{"inv_sold", lot},
                        {"vehicle", stackOf("VAN", 1)},
                        {"asked_total_price", price},
                        {"full_travel_time", {{"us", full}}}},
                   aliceToken)
                  .body,
              "");
    EXPECT_EQ(call("/map/add_storage_slot", json(1), aliceToken).status, 200);
    EXPECT_EQ(slots(), 40u);
    // The largest signed 32-bit value, on top of the announcements already made; the sum must not
    // overflow into a wrong count.
    EXPECT_EQ(call("/map/add_storage_slot", json(2147483647), aliceToken).status, 200);
    EXPECT_EQ(slots(), 40u) << "an announcement above the placed warehouses is clamped";
}

TEST_F(StorageSlots, PlacedWarehousesBoundTheAnnouncedSlotsInEitherOrder) {
    struct Step {
        const char* what;
        int announce;      // 0: none
        int placed;        // -1: no save; else the save holds a plain warehouse (1) and/or a gold one (4)
        uint32_t expected; // nb_slot after the step
    };
    // Each expected value is 40 plus the smaller of the announced sum and the placed slots, and
    // never under 40. The announced 4 count for nothing until the save brings the gold warehouse,
    // then give 44. With 5 placed but 4 announced it stays 44, and one more announcement gives 45.
    // Announcing 100 more changes nothing, as only 5 are placed. When the gold one goes, the
    // placed side drops to 1 and the count to 41 before the client says so.
    const Step steps[] = {
        {"a gold warehouse announced before its save", 4, -1, 40},
        {"its save arrives", 0, 4, 44},
        {"a plain one saved before its announcement", 0, 5, 44},
        {"its announcement", 1, -1, 45},
        {"more than placed", 100, -1, 45},
        {"the gold one destroyed, saved first", 0, 1, 41},
        {"then announced", -4, -1, 41},
        {"everything destroyed", -200, 0, 40},
        {"slots never go below the base", -5, -1, 40},
    };
    for (const auto& s : steps) {
        if (s.placed == 0)
            saveWith({});
        else if (s.placed == 1)
            saveWith({warehouse(900, nullptr)});
        else if (s.placed == 4)
            saveWith({warehouse(900, "GOLD")});
        else if (s.placed == 5)
            saveWith({warehouse(900, "GOLD"), warehouse(901, nullptr)});
        // Within one step the announcement follows the save.
        if (s.announce != 0) {
            EXPECT_EQ(call("/map/add_storage_slot", json(s.announce), aliceToken).status, 200) << s.what;
        }
        EXPECT_EQ(slots(), s.expected) << s.what;
    }
    // Bob's slots do not come from Alice's land.
    EXPECT_EQ(call("/map/add_storage_slot", json(3), bobToken).status, 200);
    EXPECT_EQ(storage(bobToken)["nb_slot"], 40u);
}

// Losing slots must not cost the player items: the stacks above the limit stay, but nothing that
// needs a new stack gets in.
TEST_F(StorageSlots, FewerSlotsThanStacksKeepsEveryStackAndTakesNoNewOne) {
    saveWith({warehouse(900, "GOLD")});
    ASSERT_EQ(call("/map/add_storage_slot", json(4), aliceToken).status, 200);
    ASSERT_EQ(slots(), 44u);
    // Fill the storage to its 44 slots with stacks of 100 logs.
    const uint64_t used = storage(aliceToken)["stacks"].size();
    // Fills the free slots exactly: with 12 stacks in use, 32 remain and 3200 logs are added.
    ASSERT_EQ(errorOf(call("/map/add_available_items_in_storage",
                           json{{"inv", invOf({stackOf("LOG", 100 * (44 - used))})}}, aliceToken)),
              "");
    const json full = storage(aliceToken)["stacks"];
    // Removes the gold warehouse, which leaves 44 stacks on 40 slots.
    saveWith({});
    EXPECT_EQ(slots(), 40u);
    EXPECT_EQ(storage(aliceToken)["stacks"], full) << "no stack is deleted";
    EXPECT_EQ(
        errorOf(call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("STEEL", 1)})}}, aliceToken)),
        "Not enough space in cloud storage");
}

TEST_F(StorageSlots, TheStorageReplyIsBoundedBySlots) {
    // A storage grown by the old unbounded slots: 10 000 000 extra slots and 200 000 stacks of vans.
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        tx.prepare("UPDATE accounts SET extra_slots = 10000000 WHERE id = " + std::to_string(alice))->run();
        game::storage::addToRow(tx, alice, items::plainKey("VAN"), game::storage::kAvailableAt, 0, 200000);
    });
    // The ten million extra slots count for nothing without placed warehouses. The reply lists at
    // most a fixed number of stacks beyond the slots, however many vans the row holds.
    const json st = storage(aliceToken);
    EXPECT_EQ(st["nb_slot"], 40u);
    EXPECT_LE(st["stacks"].size(), 40u + kStorageStacksOverSlots);
}

TEST_F(StorageSlots, TheStartCountsPlacedWarehousesFromTheStoredSaves) {
    // Silver gives 3 slots and bronze 2, so 5 are placed.
    saveWith({warehouse(900, "SILVER"), warehouse(901, "BRONZE")});
    ASSERT_EQ(call("/map/add_storage_slot", json(5), aliceToken).status, 200);
    ASSERT_EQ(slots(), 45u);
    // A database from before the count: no land's warehouses counted yet.
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        tx.prepare("UPDATE lands SET warehouse_slots = 0")->run();
        tx.prepare("DELETE FROM meta WHERE key = 'warehouse_slots'")->run();
    });
    // With the stored counts at zero the announced 5 have nothing to match.
    EXPECT_EQ(slots(), 40u);
    // Reads the stored saves again and restores the counts. The announced 5 were not touched, so
    // 45 returns without a new announcement.
    game::countPlacedWarehouses(srv.ctx());
    EXPECT_EQ(slots(), 45u);
}

TEST(WarehouseSlotsOfEntities, CountsBuiltAndPresetWarehousesByQuality) {
    struct Case {
        const char* entities;
        std::optional<uint64_t> slots;
    };
    const Case cases[] = {
        {R"([])", 0},
        {R"([{"c_fromPresetEntity":{"id":1,"preset_entity":"WAREHOUSE"}}])", 1},
        {R"([{"c_fromPresetEntity":{"id":1,"preset_entity":"CHEST"}}])", 0},
        {R"([{"c_fromPresetEntity":{"id":1,"preset_entity":"\u0057AREHOUSE"}}])", 1},
        {R"([{"c_fromPresetEntity":{"id":1,"itmd_built_from":{"item_enum":"WAREHOUSE","meta_data":[]}}}])", 1},
        {R"([{"c_fromPresetEntity":{"id":1,"itmd_built_from":{"item_enum":"WAREHOUSE","meta_data":
             [{"Quality":{"quality":"SILVER"}}]}},"c_ori":"S_N"},
            {"c_fromPresetEntity":{"id":2,"itmd_built_from":{"item_enum":"WAREHOUSE","meta_data":
             [{"Quality":{"quality":"GOLD"}}]}}}])",
         7},
        {R"([{"c_fromPresetEntity":{"id":1,"itmd_built_from":{"item_enum":"WAREHOUSE","meta_data":
             [{"Quality":{"quality":"DIAMOND"}}]}}}])",
         1},
        {R"([{"c_fromPresetEntity":{"id":1,"itmd_built_from":{"item_enum":"CHEST","meta_data":[]}}},
             {"c_item_container":{"preset_entity":"WAREHOUSE"}}])",
         0},
        {R"([{"c_fromPresetEntity":{"id":1,"preset_entity":"CHEST"},
              "c_fromPresetEntity":{"id":1,"preset_entity":"WAREHOUSE"}},
             {"c_fromPresetEntity":{"id":2,"preset_entity":"WAREHOUSE"},"c_fromPresetEntity":{"id":2}},
             7, "WAREHOUSE", [{"c_fromPresetEntity":{"id":3,"preset_entity":"WAREHOUSE"}}],
             {"c_fromPresetEntity":"WAREHOUSE"}])",
         1},
        {R"({})", std::nullopt},
        {R"([{"c_fromPresetEntity":{"id":1,"preset_entity":"WAREHOUSE"}},)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::warehouseSlotsOfEntities(c.entities), c.slots) << c.entities;
}

} // namespace
} // namespace server::test
