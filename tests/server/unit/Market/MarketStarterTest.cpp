/*
 * Sends a table of starter-item purchases to one route and checks both the buyer and a bystander.
 * The parameterised test sets Alice's money, takes snapshots, makes the call, then follows one of
 * two paths: a purchase must charge the expected amount, deliver the exact stack and be refused
 * the second time, while a refusal must leave her snapshot as it was. A separate test covers a
 * storage without a free slot.
 */
#include "MarketFixture.hpp"

namespace server::test {
namespace {

// The nested braces build an array with one object in it: [{"Unsalable":{}}].
const json kUnsalable = json::array({{{"Unsalable", json::object()}}});

// The defaults describe one unsalable item, so a refused row in the table needs to change only the
// part it is about.
json starter(const std::string& id, uint64_t price, uint64_t nb = 1, json meta = kUnsalable) {
    return {{"is_bought", stackOf(id, nb, std::move(meta))}, {"price", price}};
}

struct StarterCase {
    const char* name;
    uint64_t money;
    json body;
    const char* error; // empty: bought
    // Stays 0 in the refused rows, where it is not read.
    uint64_t paid = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const StarterCase& c, std::ostream* os) {
    *os << c.name;
}

// MarketTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MarketStarter : public MarketTest, public ::testing::WithParamInterface<StarterCase> {};

TEST_P(MarketStarter, PaysOrRefusesLeavingOthersUnchanged) {
    const auto& c = GetParam();
    // Must come before the snapshot, or the refused cases would compare against the old balance.
    setMoney(srv, alice, c.money);
    json before = snapshot(aliceToken), other = snapshot(bobToken);
    Reply r = call("/market/accept_npc_offer", c.body, aliceToken);
    EXPECT_EQ(errorOf(r), c.error) << r.body;
    EXPECT_EQ(snapshot(bobToken), other);
    if (std::string(c.error).empty()) {
        EXPECT_EQ(money(aliceToken), c.money - c.paid);
        bool found = false;
        const json st = storage(aliceToken);
        // Compares the whole stack, so a wrong count or lost metadata fails as well as a wrong
        // item.
        for (const auto& s : st["stacks"])
            found = found || s["is"] == c.body["is_bought"];
        EXPECT_TRUE(found);
        // Only once.
        setMoney(srv, alice, c.money);
        // The balance was put back just above, so the second refusal comes from the item already
        // held and not from spent money.
        EXPECT_EQ(errorOf(call("/market/accept_npc_offer", c.body, aliceToken)),
                  "You already have this item in your cloud storage");
    } else {
        EXPECT_EQ(snapshot(aliceToken), before);
    }
}

// Spending everything is allowed, as 40 of 40 and 0 of 0 show. FURNACE at 300 with 299 in hand
// lacks money, but INSERTER at 100 with 40 in hand is reported as a changed price.
INSTANTIATE_TEST_SUITE_P(
    Table, MarketStarter,
    ::testing::Values(StarterCase{"Drill", 2000, starter("MINERAL_DRILL", 100), "", 100},
                      StarterCase{"DroneWithLittleMoney", 40, starter("DRONE", 40), "", 40},
                      StarterCase{"ChestWithNoMoney", 0, starter("CHEST", 0), "", 0},
                      StarterCase{"Furnace", 2000, starter("FURNACE", 300), "", 300},
                      StarterCase{"FurnaceTooDear", 299, starter("FURNACE", 300), "Not enough money"},
                      StarterCase{"OldPrice", 40, starter("INSERTER", 100), "Price changed"},
                      StarterCase{"ZeroPrice", 2000, starter("PARTS_ASS", 0), "Price changed"},
                      StarterCase{"NotAStarterItem", 2000, starter("VAN", 100), "Invalid item"},
                      StarterCase{"Salable", 2000, starter("CHEST", 100, 1, json::array()), "Invalid item"},
                      StarterCase{"TwoOfThem", 2000, starter("CHEST", 100, 2), "Invalid item"},
                      StarterCase{"Unknown", 2000, starter("NOPE", 100), "Unknown item"},
                      StarterCase{"PriceFloat", 2000,
                                  json{{"is_bought", stackOf("CHEST", 1, kUnsalable)}, {"price", 1.0}},
                                  "Bad request"}));

TEST_F(MarketTest, AStarterItemNeedsASlot) {
    const json drone = stackOf("DRONE", 1, kUnsalable);
    // Sets the slot limit to the number of stacks Alice holds now, so the storage is exactly full
    // and one more stack cannot fit.
    srv.ctx().config.baseSlots = static_cast<uint32_t>(storage(aliceToken)["stacks"].size());
    json before = snapshot(aliceToken);
    EXPECT_EQ(errorOf(call("/market/accept_npc_offer", json{{"is_bought", drone}, {"price", 100}}, aliceToken)),
              "Not enough space in cloud storage");
    EXPECT_EQ(snapshot(aliceToken), before);
}

} // namespace
} // namespace server::test
