// What the cloud storage panel hands the market window: one merged, scaled stack for the public market, or
// nothing; the valid salable stacks, scaled, for the automatic buyer.
#include "catalogue/CatalogueFixture.hpp"

#include "Item/ItemType.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Systems/CloudStorageSales.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Systems::CloudStorageSales::autoMarketInventory;
using Systems::CloudStorageSales::publicMarketStack;

// The availability times in the table are judged against this: 0 lies before it, 1000 is exactly
// now and still counts as available, 5000 is yet to come.
const sf::Time now = sf::microseconds(1000);

// Filled by position in the table: {"COAL", 8} leaves the defaults, a salable stack available
// since 0, while a third value of std::nullopt makes it reserved.
struct Selected {
    const char* id;
    unsigned int count;
    // Empty: reserved by an offer; else available from that time on (microseconds).
    std::optional<std::int64_t> availableAt = 0;
    bool unsalable = false;
};

CloudStorage storageOf(const std::vector<Selected>& stacks) {
    CloudStorage storage;
    for (const Selected& s : stacks) {
        // Looks the type up by its id, so the fixture's data must be loaded before this runs.
        ItemTypeMetaData itmd(DataLoader::getItemType(s.id));
        if (s.unsalable)
            itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
        const StackStatus status =
            s.availableAt ? StackStatus(AvailableAt{sf::microseconds(*s.availableAt)}) : StackStatus(ReservedBy{7});
        storage.addStack({ItemStack(itmd, s.count), status});
    }
    return storage;
}

using Counts = std::vector<std::pair<std::string, unsigned int>>;

// Keeps the inventory's own order, so comparing two results checks the order of the stacks as well
// as their counts.
Counts countsOf(const Inventory& inv) {
    Counts out;
    for (const ItemStack& s : inv.getItemsWithoutConstraint())
        out.emplace_back(s.getIT()->getTypeEnum(), s.getNb());
    return out;
}

struct SaleCase {
    std::string name;
    std::vector<Selected> selection;
    float percent;
    // The public market's stack, if any.
    std::optional<std::pair<std::string, unsigned int>> offer;
    // The automatic buyer's inventory.
    Counts autoSale;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages,
// so it has to stay in the namespace of SaleCase.
void PrintTo(const SaleCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudStorageSales : public ::testing::TestWithParam<SaleCase> {
protected:
    // Runs once before the suite's first test. The table is built earlier than that, so it must
    // hold ids and not item types.
    static void SetUpTestSuite() { catalogue_support::loadFixture(); }
};

TEST_P(CloudStorageSales, PublicOfferAndAutomaticSale) {
    const SaleCase& c = GetParam();
    const CloudStorage selection = storageOf(c.selection);

    // One unfit stack voids the public offer altogether, whereas the automatic sale just leaves it
    // out: 20 plates beside 10 reserved ones at 50 % give no offer, but an automatic sale of 10.
    const std::optional<ItemStack> offer = publicMarketStack(selection, c.percent, now);
    // Ends the test on a mismatch, so that within the if both optionals hold a value.
    ASSERT_EQ(offer.has_value(), c.offer.has_value());
    if (offer) {
        EXPECT_EQ(offer->getIT()->getTypeEnum(), c.offer->first);
        EXPECT_EQ(offer->getNb(), c.offer->second);
    }
    // Outside the if, because the automatic sale may have stacks where there is no public offer.
    EXPECT_EQ(countsOf(autoMarketInventory(selection, c.percent, now)), c.autoSale);
}

// Test names may hold only letters, digits and underscores, so the generator at the end uses the
// index; the readable name comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Selections, CloudStorageSales,
    ::testing::Values(
        SaleCase{"two stacks of one kind at 50 %",
                 {{"IRON_PLATE", 20}, {"IRON_PLATE", 10}},
                 50.f,
                 std::pair{"IRON_PLATE", 15u},
                 {{"IRON_PLATE", 15}}},
        SaleCase{"a stack at 100 % stays whole", {{"COAL", 37}}, 100.f, std::pair{"COAL", 37u}, {{"COAL", 37}}},
        SaleCase{"3 at 50 % truncates to 1", {{"COAL", 3}}, 50.f, std::pair{"COAL", 1u}, {{"COAL", 1}}},
        SaleCase{"the same stacks marked unsalable",
                 {{"IRON_PLATE", 20, 0, true}, {"IRON_PLATE", 10, 0, true}},
                 50.f,
                 std::nullopt,
                 {}},
        SaleCase{
            "two kinds", {{"IRON_PLATE", 20}, {"COAL", 10}}, 50.f, std::nullopt, {{"IRON_PLATE", 10}, {"COAL", 5}}},
        SaleCase{"a reserved stack",
                 {{"IRON_PLATE", 20}, {"IRON_PLATE", 10, std::nullopt}},
                 50.f,
                 std::nullopt,
                 {{"IRON_PLATE", 10}}},
        SaleCase{"a stack not yet available",
                 {{"COAL", 8, 5000}, {"IRON_PLATE", 10}},
                 50.f,
                 std::nullopt,
                 {{"IRON_PLATE", 5}}},
        SaleCase{"a stack available exactly now", {{"COAL", 8, 1000}}, 100.f, std::pair{"COAL", 8u}, {{"COAL", 8}}},
        SaleCase{"the slider at 0", {{"IRON_PLATE", 30}}, 0.f, std::nullopt, {}},
        SaleCase{"7 at 10 % comes to nothing", {{"COAL", 7}}, 10.f, std::nullopt, {}},
        SaleCase{"an unsalable kind among salable ones",
                 {{"IRON_PLATE", 20, 0, true}, {"COAL", 10}, {"GEAR", 4}},
                 50.f,
                 std::nullopt,
                 {{"COAL", 5}, {"GEAR", 2}}},
        SaleCase{"nothing selected", {}, 100.f, std::nullopt, {}}),
    [](const ::testing::TestParamInfo<SaleCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
