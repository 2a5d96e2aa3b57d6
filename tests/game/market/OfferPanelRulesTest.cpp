// The offer panel's rules without a window: the offer read whole or not at all, the purchase's total and stacks,
// the own-offer view's storage count and range, the amount rule and the price box.
#include "catalogue/CatalogueFixture.hpp"
#include "panels/PanelsScene.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using panels_support::Stack;

// With kI64Min, the ends at which amountRule stops a typed number too long for 64 bits. The amount
// cases below expect exactly these values, not 0 and not a wrapped number.
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// The cases name items by id, such as IRON_PLATE, so the catalogue is loaded once before the first
// test of the suite and shared by all of them.
class OfferPanelRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue_support::loadFixture(); }

    // A complete offer body, built anew on each call so that a case can break its own copy. The
    // unit price is 2^32 - 1, the largest one accepted, and the key "other" shows that an
    // additional key does not get the offer refused.
    static json offer() {
        return {{"seller_land", {3, -2}},
                {"seller_id", 77},
                {"is_sold",
                 {{"item_type_meta_data", {{"item_enum", "IRON_PLATE"}, {"meta_data", json::array()}}}, {"nb", 50}}},
                {"unit_price", 4294967295ULL},
                {"server_time", {{"us", 90'000'000}}},
                {"last_update", {{"us", 0}}},
                {"seller_pseudo", "Merchant"},
                {"other", "ignored"}};
    }
    // Makes a CloudStorage by the reader's own path: body text, edited as JSON, dumped and read
    // back by readStorage. `unsalable` holds indices into `stacks`; each must be below the number
    // of stacks, because operator[] on a JSON array grows it with nulls.
    static CloudStorage storage(const std::vector<Stack>& stacks, std::int64_t serverTime,
                                const std::vector<std::size_t>& unsalable = {}) {
        json body = json::parse(panels_support::storageBody(stacks, 50, serverTime));
        for (const std::size_t i : unsalable)
            body["storage"]["stacks"][i]["is"]["item_type_meta_data"]["meta_data"].push_back(
                {{"Unsalable", json::object()}});
        // The kind check below does not stop the test, so a body that is refused shows up as a
        // failure here and then again in the count of the caller.
        const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, body.dump());
        EXPECT_EQ(reply.kind, MapService::StorageReply::Kind::Storage);
        return reply.storage;
    }
};

// Reads the intact offer first, which proves that the later refusals come from the one key each
// case changes.
TEST_F(OfferPanelRules, AnOfferIsReadWholeOrRefused) {
    const MarketRules::Offer read = MarketRules::readOffer(offer());
    EXPECT_EQ(read.sellerLand, sf::Vector2i(3, -2));
    EXPECT_EQ(read.sellerId, 77u);
    EXPECT_EQ(read.soldIs.getIT()->getTypeEnum(), "IRON_PLATE");
    EXPECT_EQ(read.soldIs.getNb(), 50u);
    EXPECT_EQ(read.unitPrice, 4294967295ULL);
    // 90,000,000 us less 0 us is 90 s; both times come from the reply, so no local clock enters
    // the age of the offer.
    EXPECT_EQ(read.serverTime - read.lastUpdate, sf::seconds(90));
    EXPECT_EQ(read.sellerPseudo, "Merchant");

    // As null stands for removal, a case cannot put an explicit JSON null under a key.
    struct Case {
        std::string what;
        std::string key;
        json value; // null: the key is removed
    };
    // The price case sits one past the limit: 4294967296 is 2^32, while offer() passes with
    // 4294967295. The text "77" is refused although it spells the valid id, so no conversion
    // between JSON types takes place.
    const Case cases[] = {
        {"no land", "seller_land", nullptr},
        {"a land of one number", "seller_land", {3}},
        {"a negative seller", "seller_id", -1},
        {"a text seller", "seller_id", "77"},
        {"an unknown item",
         "is_sold",
         {{"item_type_meta_data", {{"item_enum", "NOT_AN_ITEM"}, {"meta_data", json::array()}}}, {"nb", 1}}},
        {"a price beyond 32 bits", "unit_price", 4294967296ULL},
        {"a float price", "unit_price", 1.5},
        {"a time without us", "server_time", json::object()},
        {"no last update", "last_update", nullptr},
        {"a pseudo that is no text", "seller_pseudo", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json broken = offer();
        if (c.value.is_null())
            broken.erase(c.key);
        else
            broken[c.key] = c.value;
        // readOffer throws on a bad body, and guard turns that into false. The same wrapper would
        // return true if the broken offer were read.
        EXPECT_FALSE(Reply::guard("/market/get_offer", [&] { MarketRules::readOffer(broken); }));
    }
}

// Products are exact as long as they fit in 64 bits: (2^32 - 1) squared is 18446744065119617025,
// just under 2^64. The last case, 2^40 x 2^30 = 2^70, does not fit and stops at the maximum
// instead of wrapping to 0.
TEST_F(OfferPanelRules, TheTotalIsTheExactProductAndGoodBuyerStartsAtTenThousand) {
    struct Case {
        std::uint64_t unitPrice;
        std::uint64_t amount;
        std::uint64_t total;
    };
    const Case cases[] = {
        {100'000, 50'000, 5'000'000'000ULL},
        {4'294'967'295ULL, 2, 8'589'934'590ULL},
        {4'294'967'295ULL, 4'294'967'295ULL, 18'446'744'065'119'617'025ULL},
        {7, 0, 0},
        {1ULL << 40, 1ULL << 30, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::totalPrice(c.unitPrice, c.amount), c.total) << c.unitPrice << " x " << c.amount;
    // The comparison is strict, so the constant has to lie at 9999: 9999 x 1 does not exceed it,
    // 5000 x 2 = 10000 does.
    EXPECT_FALSE(MarketRules::totalPrice(9999, 1) > MarketRules::kNoSuccessUpTo);
    EXPECT_TRUE(MarketRules::totalPrice(5000, 2) > MarketRules::kNoSuccessUpTo);
}

// The count is a division rounded up: 101 items at 50 a stack need 3 stacks, 0 items need none. A
// maximum stack of 0 counts as one item per stack, so 5 items give 5 and nothing is divided by
// zero.
TEST_F(OfferPanelRules, StacksAreCountedInIntegersAndEqualCountsPass) {
    struct Case {
        std::uint64_t amount;
        std::uint32_t maxStack;
        std::uint64_t stacks;
    };
    const Case cases[] = {
        {100, 50, 2},
        {101, 50, 3},
        {0, 50, 0},
        {1, 50, 1},
        // Where single precision would round: 2^24 + 1 items of one per stack.
        {16'777'217, 1, 16'777'217},
        {5, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::stacksFilled(c.amount, c.maxStack), c.stacks) << c.amount << " / " << c.maxStack;
    // A vehicle of 2 slots carries 100 plates of 50 a stack, not 101.
    EXPECT_FALSE(2 < MarketRules::stacksFilled(100, 50));
    EXPECT_TRUE(2 < MarketRules::stacksFilled(101, 50));
}

// Truncation goes towards zero, so -2.9 gives -2 where rounding down would give -3. NaN has to be
// caught before the cast, since converting it to an integer is undefined in C++.
TEST_F(OfferPanelRules, SliderValuesAndDistancesStayIntegers) {
    EXPECT_EQ(MarketRules::truncated(2.9f), 2);
    EXPECT_EQ(MarketRules::truncated(-2.9f), -2);
    EXPECT_EQ(MarketRules::truncated(1'000'000.f), 1'000'000);
    EXPECT_EQ(MarketRules::truncated(std::nanf("")), 0);
    // The distance adds both axes: |3 - (-1)| + |-2 - 4| = 4 + 6 = 10. The next check spans the
    // whole int range, 2^32 - 1, which a subtraction in int would overflow.
    EXPECT_EQ(MarketRules::landDistance({3, -2}, {-1, 4}), 10u);
    EXPECT_EQ(MarketRules::landDistance({std::numeric_limits<int>::min(), 0}, {std::numeric_limits<int>::max(), 0}),
              4'294'967'295ULL);
}

// A stack counts when its metadata equals that of the plain item and it is available by the given
// time. A quality, skin, dye or unsalable mark each takes the whole stack out of the count.
TEST_F(OfferPanelRules, TheStorageCountsOnlyTheSameItemAvailableAndSalable) {
    const ItemTypeMetaData plain{"IRON_PLATE"_it};
    struct Case {
        std::string what;
        std::vector<Stack> stacks;
        std::vector<std::size_t> unsalable;
        std::uint64_t count;
    };
    // Availability includes its own instant: with the clock at 100, a stack due at 100 counts and
    // one due at 101 does not. A time of nullopt marks a reserved stack.
    const Case cases[] = {
        {"three stacks", {{"IRON_PLATE", 50}, {"IRON_PLATE", 50}, {"IRON_PLATE", 20}}, {}, 120},
        {"another quality", {{"IRON_PLATE", 50, 0, QualityEnum::GOLD}}, {}, 0},
        {"a skin", {{"IRON_PLATE", 50, 0, std::nullopt, SkinEnum::WOOD}}, {}, 0},
        {"a dye", {{"IRON_PLATE", 50, 0, std::nullopt, std::nullopt, DyeEnum::RED}}, {}, 0},
        {"unsalable", {{"IRON_PLATE", 50}}, {0}, 0},
        {"reserved", {{"IRON_PLATE", 50, std::nullopt}}, {}, 0},
        {"not yet available", {{"IRON_PLATE", 50, 101}}, {}, 0},
        {"available right now", {{"IRON_PLATE", 50, 100}}, {}, 50},
        {"another item", {{"COAL", 50}}, {}, 0},
        {"none", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MarketRules::storageCount(storage(c.stacks, 100, c.unsalable), sf::microseconds(100), plain),
                  c.count);
    }
    // An offer of 10 while 7 are available and 5 more reserved or arriving.
    const CloudStorage mixed =
        storage({{"IRON_PLATE", 7}, {"IRON_PLATE", 3, std::nullopt}, {"IRON_PLATE", 2, 500}}, 100);
    // Of the 12 plates only the 7 available ones count, as 3 have no time and 2 come at 500. The
    // range therefore runs from -10, taking the whole offer back, to 7.
    EXPECT_EQ(MarketRules::ownOfferRange(10, MarketRules::storageCount(mixed, sf::microseconds(100), plain)),
              (MarketRules::AmountRange{-10, 7}));
}

// Each end is clamped on its own. 2^31 on offer still fits as the lowest 32-bit value, and 2^31 -
// 1 in storage as the highest; 2^40 on both sides stops at those same ends.
TEST_F(OfferPanelRules, TheOwnOfferRangeStaysWithinThirtyTwoBits) {
    struct Case {
        std::uint64_t onOffer;
        std::uint64_t inStorage;
        MarketRules::AmountRange range;
    };
    const Case cases[] = {
        {10, 7, {-10, 7}},
        {1'000'000, 120, {-1'000'000, 120}},
        {0, 0, {0, 0}},
        {2'147'483'648ULL, 2'147'483'647ULL, {std::numeric_limits<std::int32_t>::min(), 2'147'483'647}},
        {1ULL << 40, 1ULL << 40, {std::numeric_limits<std::int32_t>::min(), 2'147'483'647}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::ownOfferRange(c.onOffer, c.inStorage), c.range) << c.onOffer << ", " << c.inStorage;
}

// The outcome holds the number read, the end of the range to fall back to if that number lies
// outside, and whether the resulting amount differs from `value`. For "500" in -10..7 from 0 that
// is 500, 7 and true.
TEST_F(OfferPanelRules, TheAmountRuleEndsAtTheNearestEndOfTheRange) {
    struct Case {
        std::string text;
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t value;
        MarketRules::AmountOutcome outcome;
    };
    const Case cases[] = {
        {"500", -10, 7, 0, {500, 7, true}},
        {"-500", -10, 7, 0, {-500, -10, true}},
        {"7", -10, 7, 7, {7, std::nullopt, false}},
        {"3", -10, 7, 0, {3, std::nullopt, true}},
        // Emptied: the slider goes to 0, or nothing changes when it stands there.
        {"", -10, 7, 3, {0, std::nullopt, true}},
        {"", -10, 7, 0, {0, std::nullopt, false}},
        {"-", -10, 7, 0, {0, std::nullopt, false}},
        {"+", -10, 7, 2, {0, std::nullopt, true}},
        // Beyond 64 bits the text counts as its end, never as 0.
        {"99999999999999999999", -10, 7, 0, {kI64Max, 7, true}},
        {"-99999999999999999999", -10, 7, 0, {kI64Min, -10, true}},
        {"-1000000", -1'000'000, 120, 0, {-1'000'000, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarketRules::amountRule(c.text, c.minimum, c.maximum, c.value), c.outcome);
    }
}

// Blank text gives back the current price, here 12, while nullopt means the text is refused. A
// bare sign is refused too, unlike in amountRule, which takes it as 0.
TEST_F(OfferPanelRules, AnEmptyPriceBoxKeepsThePriceAndOnlyWholePricesAreTaken) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> price;
    };
    const Case cases[] = {
        {"", 12},
        {"  ", 12},
        {"7", 7},
        {"+7", 7},
        {"4294967295", 4'294'967'295U},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"7a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::newUnitPrice(c.text, 12), c.price) << "'" << c.text << "'";
}

} // namespace
