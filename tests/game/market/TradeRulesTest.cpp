// The rules of buying several offers, selling to the automatic buyer and charting the price history, without a
// window: the Buy checks and the request they build, the total line in 64 bits, the offer details read, the sale
// checks, times and successes, the sale reply, the price history read and charted.
#include "../panels/ItemChoiceSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/ItemType.hpp"
#include "Network/Reply.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/Logging.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using MarketRules::BuyOffer;
using nlohmann::json;

// The value at which totals stop when a product or a sum no longer fits in 64 bits.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// stack() looks its ids up in the catalogue, so the catalogue has to be loaded before any test
// body builds an item.
class TradeRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue_support::loadFixture(); }
};

// Builds a stack from an id of the loaded catalogue. Without `quality` the metadata stays as the
// item type gives it, which is what the tests call a plain item.
ItemStack stack(const char* id, std::uint32_t nb, std::optional<QualityEnum> quality = std::nullopt) {
    ItemTypeMetaData itmd(DataLoader::getItemType(id));
    if (quality)
        itmd.m_metaData.m_quality = MetaDataItem::Quality{*quality};
    return ItemStack(itmd, nb);
}

// The route shared by the rows that have one. row() takes its first land as the buyer's, so it
// must not be empty.
const std::vector<sf::Vector2i> kPath{{0, 0}, {1, 0}, {2, 0}};

// One row of the purchase page as the Buy button would find it. `count` is both the size of the
// stack sold and the amount bought, and `vehicle` may be nullopt for a row where none is chosen
// yet.
BuyOffer row(std::uint64_t id, std::uint32_t count, std::uint64_t unitPrice, std::optional<ItemStack> vehicle,
             bool withPath = true, const char* item = "IRON_PLATE") {
    BuyOffer offer;
    offer.idOffer = id;
    offer.isSold = stack(item, count);
    offer.unitPrice = unitPrice;
    offer.vehicle = std::move(vehicle);
    // Land, route and travel time are set together or not at all. Without them the row keeps the
    // defaults of BuyOffer, which purchase() reports as a missing path.
    if (withPath) {
        offer.indexPath = kPath;
        offer.buyerLand = kPath.front();
        offer.oneWayTravelTime = sf::seconds(90);
    }
    return offer;
}

// Counts the records of exactly this level; more severe ones are not included. The comparison adds
// 1 or 0.
std::size_t countAt(const Logging::Capture& capture, Logging::Level level) {
    std::size_t count = 0;
    for (const Logging::Record& record : capture.records())
        count += record.level == level;
    return count;
}

// Every faulty case must leave the purchase empty, so a caller that ignored the fault would still
// have no offers to send.
TEST_F(TradeRules, BuyChecksTheRowsInOrderAndSendsNothingOnTheFirstFault) {
    const std::string vehicleText = "You must select a valid vehicle for each offer";
    const std::string capacityText = "A vehicle can't carry all the item of one offer";
    const std::string pathText = "No path between you and the seller for one offer";
    // A page of offers, each on a route of `hops` lands: far sellers make a body the server refuses (64 KiB).
    const auto page = [](std::size_t hops) {
        // Each land differs from the one before, (0,0), (1,-1), (2,-2) and so on, so the length of
        // the body grows with `hops`.
        std::vector<sf::Vector2i> route;
        for (std::size_t i = 0; i < hops; ++i)
            route.emplace_back(static_cast<int>(i), -static_cast<int>(i));
        std::vector<BuyOffer> rows;
        // Forty rows that pass the vehicle, capacity and path checks: 10 plates fit in one slot of
        // a VAN. That leaves the size of the request as the one thing that can fail.
        for (std::uint64_t id = 1; id <= 40; ++id) {
            rows.push_back(row(id, 10, 5, stack("VAN", 1)));
            // Replaces the short route from row(). The buyer's land and travel time stay as they
            // were, since these cases depend on the length alone.
            rows.back().indexPath = route;
        }
        return rows;
    };
    // A `fault` of nullopt means that the purchase goes through with one offer per row.
    struct Case {
        const char* name;
        std::vector<BuyOffer> rows;
        std::optional<std::string> fault;
    };
    // The case of three rows fixes the order: row 2 lacks a path and row 3 a vehicle, and the path
    // text wins, so rows are checked one after another and not one rule over all rows. 301 plates
    // fill 4 stacks, one too many for a plain VAN but not for a GOLD one. Routes of 200 lands make
    // 40 x 200 = 8,000 lands in one request, against 800 for the short ones.
    const Case cases[] = {
        {"no vehicle", {row(1, 10, 5, std::nullopt)}, vehicleText},
        {"an item of no vehicle kind", {row(1, 10, 5, stack("COAL", 1))}, vehicleText},
        // 250 of a stack of 100 fill 3 stacks: a VAN has 3 slots, a FAST_CAR 2.
        {"3 stacks in 3 slots", {row(1, 250, 5, stack("VAN", 1))}, std::nullopt},
        {"3 stacks in 2 slots", {row(1, 250, 5, stack("FAST_CAR", 1))}, capacityText},
        {"2 stacks in 2 slots", {row(1, 200, 5, stack("FAST_CAR", 1))}, std::nullopt},
        {"4 stacks in a plain VAN", {row(1, 301, 5, stack("VAN", 1))}, capacityText},
        {"4 stacks in a GOLD VAN", {row(1, 301, 5, stack("VAN", 1, QualityEnum::GOLD))}, std::nullopt},
        {"no path", {row(1, 10, 5, stack("VAN", 1), false)}, pathText},
        {"the first failing row gives its text",
         {row(1, 10, 5, stack("VAN", 1)), row(2, 10, 5, stack("VAN", 1), false), row(3, 10, 5, std::nullopt)},
         pathText},
        {"no row", {}, std::nullopt},
        {"a page of offers on short routes", page(20), std::nullopt},
        {"a page of offers on long routes", page(200), "Too many items for one request: select fewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarketRules::Purchase purchase = MarketRules::purchase(c.rows);
        EXPECT_EQ(purchase.fault, c.fault);
        // A fault clears what earlier rows had already added: in the three-row case row 1 is
        // valid, yet no offer and a total of 0 remain. An empty list of rows is no fault and
        // yields no offers.
        if (c.fault) {
            EXPECT_TRUE(purchase.offers.empty());
            EXPECT_EQ(purchase.askedTotalPrice, 0u);
        } else {
            EXPECT_EQ(purchase.offers.size(), c.rows.size());
        }
    }
}

// The two rows differ in id, land, route, time, vehicle and quality, so a value taken from the
// wrong row would show.
TEST_F(TradeRules, TheRequestCarriesEveryRowsChoicesAndItsRecordsPriceIn64Bits) {
    std::vector<BuyOffer> rows{row(7, 30, 5, stack("VAN", 1)),
                               row(9, 1000, 3'000'000, stack("TRUCK", 1, QualityEnum::GOLD))};
    // The second row gets its own route, starting at its own land, in place of the shared kPath.
    rows[1].buyerLand = {4, 2};
    rows[1].indexPath = std::vector<sf::Vector2i>{{4, 2}, {5, 2}};
    // A time that is no whole number of seconds; rounding to seconds or milliseconds on the way
    // would change it.
    rows[1].oneWayTravelTime = sf::microseconds(123'456'789);
    rows[1].isSold = stack("COAL", 1000);
    const MarketRules::Purchase purchase = MarketRules::purchase(rows);
    // Both checks stop the test on failure, because the lines below index the offers directly.
    ASSERT_FALSE(purchase.fault);
    ASSERT_EQ(purchase.offers.size(), 2u);
    const MarketService::DataAcceptOffer& first = purchase.offers[0];
    EXPECT_EQ(first.idOffer, 7u);
    EXPECT_EQ(first.amountBought, 30u);
    // The price asked is amount times unit price, here 30 x 5 = 150.
    EXPECT_EQ(first.askedPrice, 150u);
    EXPECT_EQ(first.buyerLand, kPath.front());
    EXPECT_EQ(first.indexPath, kPath);
    EXPECT_EQ(first.oneWayTravelTime, sf::seconds(90));
    // Compares the item type and its metadata, not the number of vehicles in the stack.
    EXPECT_EQ(first.vehicle.getITMD(), stack("VAN", 1).getITMD());
    const MarketService::DataAcceptOffer& second = purchase.offers[1];
    EXPECT_EQ(second.idOffer, 9u);
    // 1000 x 3,000,000 is beyond the signed 32-bit range of about 2.147 billion.
    EXPECT_EQ(second.askedPrice, 3'000'000'000ULL);
    EXPECT_EQ(second.buyerLand, sf::Vector2i(4, 2));
    EXPECT_EQ(second.oneWayTravelTime, sf::microseconds(123'456'789));
    EXPECT_EQ(second.vehicle.getITMD(), stack("TRUCK", 1, QualityEnum::GOLD).getITMD());
    // The sum of both offers: 150 + 3,000,000,000.
    EXPECT_EQ(purchase.askedTotalPrice, 3'000'000'150ULL);
}

// Amount, price and average are summed over the rows, and the price saturates apart from the
// amount.
TEST_F(TradeRules, TheTotalLineSumsIn64BitsAndSaturatesBeyond) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
        std::uint64_t amount;
        std::uint64_t price;
        double average;
    };
    // 30 x 5 + 20 x 7 = 290 over 50 items averages 5.8. With no item the average is 0, which
    // avoids a division by zero. In the last case each product fits in 64 bits but their sum does
    // not: the price stops at kMax, the amount stays exact, and the average is taken from the
    // stopped price.
    const Case cases[] = {
        {"30 at 5 and 20 at 7", {{30, 5}, {20, 7}}, 50, 290, 5.8},
        {"three rows past 2^32",
         {{1000, 3'000'000}, {1000, 3'000'000}, {1000, 3'000'000}},
         3000,
         9'000'000'000ULL,
         3'000'000.0},
        {"no item", {{0, 5}}, 0, 0, 0.0},
        {"the largest unit prices", {{4294967295u, 4294967295u}}, 4294967295u, 18446744065119617025ULL, 4294967295.0},
        {"a sum past 64 bits saturates",
         {{4294967295u, 4294967295u}, {4294967295u, 4294967295u}},
         8589934590ULL,
         kMax,
         static_cast<double>(kMax) / 8589934590.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows carry no vehicle, so the total has to work before one is chosen; the checks of
        // purchase() play no part in it.
        std::vector<BuyOffer> rows;
        for (const auto& [count, price] : c.rows)
            rows.push_back(row(rows.size() + 1, count, price, std::nullopt));
        const MarketRules::PurchaseTotal total = MarketRules::purchaseTotal(rows);
        EXPECT_EQ(total.amount, c.amount);
        EXPECT_EQ(total.price, c.price);
        EXPECT_DOUBLE_EQ(total.average, c.average);
    }
    // kMax / 2 is 2^63 - 1, and three times that is past 64 bits, so the product saturates.
    EXPECT_EQ(MarketRules::totalPrice(3, kMax / 2), kMax);
    // An amount or price of 0 gives 0 even beside the largest factor, so it must be handled before
    // any overflow test that divides by it.
    EXPECT_EQ(MarketRules::totalPrice(0, kMax), 0u);
}

// The same function as on the offer panel, checked here with the stack size of 100 that the
// purchase cases rely on.
TEST_F(TradeRules, StacksNeededIsTheIntegerCeiling) {
    EXPECT_EQ(MarketRules::stacksFilled(250, 100), 3u);
    EXPECT_EQ(MarketRules::stacksFilled(200, 100), 2u);
    EXPECT_EQ(MarketRules::stacksFilled(0, 100), 0u);
    EXPECT_EQ(MarketRules::stacksFilled(1, 100), 1u);
    // Exact where single precision is not: 2^24 + 1 items of a stack of 1.
    EXPECT_EQ(MarketRules::stacksFilled(16'777'217u, 1), 16'777'217u);
    // 4294967295 / 100 is 42949672.95, rounded up to 42949673. Adding 99 before dividing would
    // wrap in 32 bits and give 0, so the sum needs a wider type or the remainder must be tested
    // instead.
    EXPECT_EQ(MarketRules::stacksFilled(4294967295u, 100), 42949673u);
    // A stack size of 0 is treated as 1, so no division by zero occurs.
    EXPECT_EQ(MarketRules::stacksFilled(5, 0), 5u);
}

// These details come without "is_sold": the purchase page's reader needs six keys and does not ask
// for the item.
TEST_F(TradeRules, OfferDetailsAreReadWholeOrNotAtAll) {
    const json good{{"seller_land", {3, -4}},
                    {"seller_id", 12},
                    {"unit_price", 4294967295u},
                    {"seller_pseudo", "<b>Ann</b>"},
                    {"server_time", {{"us", 90'000'000}}},
                    {"last_update", {{"us", 30'000'000}}}};
    const MarketRules::OfferDetails details = MarketRules::readOfferDetails(good);
    EXPECT_EQ(details.sellerLand, sf::Vector2i(3, -4));
    EXPECT_EQ(details.sellerId, 12u);
    EXPECT_EQ(details.unitPrice, 4294967295u);
    // The name is handed on character for character, tags included; the reader neither strips nor
    // escapes it.
    EXPECT_EQ(details.sellerPseudo, "<b>Ann</b>");
    EXPECT_EQ(details.serverTime - details.lastUpdate, sf::seconds(60));
    // Each of the six keys is required on its own; removing one from a fresh copy is enough for
    // the reader to throw.
    for (const char* key : {"seller_land", "seller_id", "unit_price", "seller_pseudo", "server_time", "last_update"}) {
        SCOPED_TRACE(key);
        json missing = good;
        missing.erase(key);
        EXPECT_THROW(MarketRules::readOfferDetails(missing), Reply::Malformed);
    }
    // The unit price is 32 bits wide, as the offer panel's reader of the same route reads it.
    for (const json& price : {json(-5), json(4294967296u), json(5'000'000'000u)}) {
        // The price -5 lies below the range, 4294967296 is the first value above it, and
        // 5,000,000,000 is well past it.
        SCOPED_TRACE(price.dump());
        json wide = good;
        wide["unit_price"] = price;
        EXPECT_THROW(MarketRules::readOfferDetails(wide), Reply::Malformed);
        // Adds the item that readOffer also reads, so that the price is the one thing left for it
        // to refuse.
        wide["is_sold"] = {{"item_type_meta_data", {{"item_enum", "COAL"}, {"meta_data", json::array()}}}, {"nb", 3}};
        EXPECT_THROW(MarketRules::readOffer(wide), Reply::Malformed);
    }
}

// The server may send any 64-bit time, and subtracting two of them can overflow, which is
// undefined for signed integers. The difference is therefore stopped at the ends of the range
// before it becomes text.
TEST_F(TradeRules, TheLastUpdateOfAnyTwoTimesOfAReplyIsShownSaturated) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t serverTime;
        std::int64_t lastUpdate;
        const char* text;
    };
    // `top` less -1 is 2^63, one more than fits, and `bottom` less 1 is one below the lowest
    // value. The largest difference, 9223372036854775807 us, divided by 3,600,000,000 us an hour
    // gives the 2562047788h shown. A last update later than the server time shows as negative, so
    // -60 s becomes "-1m".
    const Case cases[] = {
        {90'000'000, 30'000'000, "1m"},
        {30'000'000, 90'000'000, "-1m"},
        // The differences that do not fit in 64 bits stop at the end of the range.
        {top, -1, "2562047788h"},
        {top, bottom, "2562047788h"},
        {bottom, 1, "-2562047788h"},
        {bottom, top, "-2562047788h"},
        {0, bottom, "2562047788h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serverTime << " - " << c.lastUpdate);
        // The times go through the reader instead of straight into lastUpdateText, so this also
        // proves that it passes the extreme values on unchanged.
        const json reply{{"seller_land", {3, -4}},
                         {"seller_id", 12},
                         {"unit_price", 5},
                         {"seller_pseudo", "Ann"},
                         {"server_time", {{"us", c.serverTime}}},
                         {"last_update", {{"us", c.lastUpdate}}}};
        const MarketRules::OfferDetails details = MarketRules::readOfferDetails(reply);
        EXPECT_EQ(MarketRules::lastUpdateText(details.serverTime, details.lastUpdate), c.text);
    }
}

// Selling has texts of its own: a missing vehicle and an item that is no vehicle are told apart
// here, while purchase() gives one text for both.
TEST_F(TradeRules, SaleChecksGiveTheirTextInOrder) {
    const Inventory none(std::nullopt);
    const Inventory one({stack("IRON_PLATE", 10)}, std::nullopt);
    Inventory three(std::nullopt);
    // 300 plates at 100 a stack fill the 3 slots of a plain VAN exactly.
    three.addItem(stack("IRON_PLATE", 300));
    Inventory four = three;
    // One piece of COAL cannot share a stack with plates, so it needs a fourth slot even though
    // the last stack is a single item.
    four.addItem(stack("COAL", 1));
    struct Case {
        const char* name;
        // A reference, so the inventories declared above must outlive the table; they do, being
        // locals of the same test.
        const Inventory& sold;
        std::optional<ItemStack> vehicle;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"nothing listed", none, stack("VAN", 1), "You must sell something"},
        {"no vehicle", one, std::nullopt, "You must select a vehicle"},
        {"an item of no vehicle kind", one, stack("COAL", 1), "You must select a valid vehicle"},
        {"3 stacks in a VAN of 3 slots", three, stack("VAN", 1), std::nullopt},
        {"4 stacks in a VAN of 3 slots", four, stack("VAN", 1), "This vehicle can't carry so many items"},
        {"4 stacks in a GOLD VAN", four, stack("VAN", 1, QualityEnum::GOLD), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarketRules::saleFault(c.sold, c.vehicle), c.fault);
    }
}

// The full travel time is the vehicle's time per pixel times 1000. The VAN's 33m 20s is 2000 s, so
// it takes 2 s per pixel, and a GOLD one takes 1000 s.
TEST_F(TradeRules, AGoldVehicleIsAwayHalfAsLong) {
    const auto van = DataLoader::tryGetVehicleTypeFromItemType(DataLoader::getItemType("VAN"));
    // Stops the test here if VAN is no vehicle in the catalogue, since the next line dereferences
    // the result.
    ASSERT_TRUE(van);
    const sf::Time plain = MarketRules::fullTravelTime(*van, stack("VAN", 1));
    EXPECT_EQ(timeToStringAll(plain), "33m 20s");
    EXPECT_EQ(plain, van->getTimePerPxl(std::nullopt) * 1000.f);
    // Compared as whole microseconds, so the half has to be exact and not merely close.
    EXPECT_EQ(MarketRules::fullTravelTime(*van, stack("VAN", 1, QualityEnum::GOLD)).asMicroseconds() * 2,
              plain.asMicroseconds());
}

// The value is passed beside the inventory and not worked out from it: one COAL earns "Good
// seller" at 10000, and an outfit is tested at a value of 5.
TEST_F(TradeRules, SaleSuccessesFollowTheValueAndThePlainItemsSold) {
    const auto inventory = [](std::vector<ItemStack> stacks) {
        Inventory inv(std::nullopt);
        for (const ItemStack& s : stacks)
            inv.addItem(s);
        return inv;
    };
    // Two PANTS where one would do: a surplus of a piece does not spoil the outfit.
    const Inventory outfit = inventory({stack("SHIRT", 1), stack("PANTS", 2), stack("SNEAKERS", 1), stack("HAT", 1)});
    ItemStack dyedHat = stack("HAT", 1);
    // The unsalable mark makes this HAT differ from the plain one, so the outfit that holds it
    // earns nothing.
    dyedHat.getITMD().m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    struct Case {
        const char* name;
        Inventory sold;
        std::uint64_t value;
        std::vector<std::string> successes;
    };
    // The texts are compared as a list, so their order counts as well: seller, outfit, dress. Each
    // piece must be there in its plain form, which is why a GOLD hat leaves the outfit incomplete.
    const Case cases[] = {
        {"9999", inventory({stack("COAL", 1)}), 9999, {}},
        {"10000", inventory({stack("COAL", 1)}), 10000, {"Good seller"}},
        {"a plain outfit", outfit, 5, {"Full outfit"}},
        {"a hat of quality",
         inventory({stack("SHIRT", 1), stack("PANTS", 1), stack("SNEAKERS", 1), stack("HAT", 1, QualityEnum::GOLD)}),
         5,
         {}},
        {"an unsalable hat", inventory({stack("SHIRT", 1), stack("PANTS", 1), stack("SNEAKERS", 1), dyedHat}), 5, {}},
        {"three of four", inventory({stack("SHIRT", 1), stack("PANTS", 1), stack("SNEAKERS", 1)}), 5, {}},
        {"all of them at 10000",
         inventory({stack("VESPERINE_DRESS", 1), stack("SHIRT", 1), stack("PANTS", 1), stack("SNEAKERS", 1),
                    stack("HAT", 3)}),
         10000,
         {"Good seller", "Full outfit", "Vesperine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarketRules::saleSuccesses(c.sold, c.value), c.successes);
    }
}

// When one piece of the outfit is unknown to the catalogue, that success is dropped with a single
// warning, and the others are still given.
TEST_F(TradeRules, ACatalogueWithoutTheHatChecksNoOutfitAndWarnsOnce) {
    // The item types alone: the recipes name the hat.
    std::vector<json> rows;
    // Copies each item type except HAT into the list that stands in for the catalogue.
    for (const json& row : catalogue_support::itemList()["item_types"])
        if (row["item_enum"] != "HAT")
            rows.push_back(row);
    // A named local, so the override lasts until the test ends; a temporary would be gone before
    // the stacks are built.
    const panels_test::CatalogueOverride noHat(rows);
    Inventory sold(std::nullopt);
    // Built after the override, so these item types come from the same catalogue that
    // saleSuccesses will search.
    for (const char* id : {"SHIRT", "PANTS", "SNEAKERS", "VESPERINE_DRESS"})
        sold.addItem(stack(id, 1));
    // Started after the setup, so a warning from replacing the catalogue is not counted.
    Logging::Capture capture;
    // The value of 10000 and the dress still earn their texts, although SHIRT, PANTS and SNEAKERS
    // are all sold and the outfit goes unmentioned.
    EXPECT_EQ(MarketRules::saleSuccesses(sold, 10000), (std::vector<std::string>{"Good seller", "Vesperine"}));
    EXPECT_EQ(countAt(capture, Logging::Level::Warning), 1u);
}

// Decides what one reply to a sale means: "error" refuses it, "new_price" offers another price,
// and other valid JSON or an empty body counts as sold.
TEST_F(TradeRules, SaleRepliesAreSalesNewPricesRefusalsOrUnusable) {
    using Kind = MarketRules::SaleReply::Kind;
    struct Case {
        std::string body;
        Kind kind;
        std::uint64_t newPrice;
        std::string detail;
    };
    // The new price covers the full unsigned 64-bit range. A negative number or a text makes the
    // reply Unusable instead of Sold, so a bad price is never taken for a finished sale.
    const Case cases[] = {
        {"", Kind::Sold, 0, ""},
        {"{}", Kind::Sold, 0, ""},
        {R"({"done": true})", Kind::Sold, 0, ""},
        {R"({"error": "Wrong travel time"})", Kind::Refused, 0, "Wrong travel time"},
        {R"({"new_price": 281})", Kind::NewPrice, 281, ""},
        {R"({"new_price": 18446744073709551615})", Kind::NewPrice, kMax, ""},
        {R"({"new_price": -3})", Kind::Unusable, 0, "\"new_price\" is no unsigned integer"},
        {R"({"new_price": "12"})", Kind::Unusable, 0, "\"new_price\" is no unsigned integer"},
        // JSON without "error" and "new_price" is a sale, whatever its type.
        {"[1, 2]", Kind::Sold, 0, ""},
        {"null", Kind::Sold, 0, ""},
        {"7", Kind::Sold, 0, ""},
        {"<html>", Kind::Unusable, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const MarketRules::SaleReply reply = MarketRules::readSale(c.body);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.newPrice, c.newPrice);
        // An Unusable case with an empty `detail` leaves the text unchecked: for "<html>" it
        // depends on how the parsing failed. In the other cases the detail must match, even when
        // it is empty.
        if (c.kind != Kind::Unusable || !c.detail.empty()) {
            EXPECT_EQ(reply.detail, c.detail);
        }
    }
}

// A reader's outcome on one body: its value as text, or none when it throws Reply::Malformed.
template <class Read> std::optional<std::string> outcome(Read read, const std::string& body) {
    // Both classify and the reader run inside the try, so a body refused at either step gives
    // nullopt. An exception of another type is not caught and fails the test.
    try {
        const auto value = read(Reply::classify(body));
        // The reader's return type picks the text at compile time, because the branches would not
        // all compile for each type. An empty optional reads "done" for an offer or a success and
        // "null" for a price, which keeps a valid null apart from the nullopt of a refusal.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::optional<MarketRules::Offer>>)
            return value ? "offer " + std::to_string(value->sellerId) : "done";
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::optional<std::string>>)
            return value ? *value : "done";
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::optional<std::uint64_t>>)
            return value ? std::to_string(*value) : "null";
        else
            return std::to_string(value);
    } catch (const Reply::Malformed&) {
        // Here nullopt means that the reply was refused, never that a value was absent.
        return std::nullopt;
    }
}

// Runs the five readers through one table and compares their results as text.
TEST_F(TradeRules, TheOneValueRepliesReadTheirKeyWholeOrNotAtAll) {
    // Adjacent raw strings join into one JSON text: a whole offer, for the purchase reply that
    // carries a new one.
    const std::string offer =
        R"({"seller_land": [1, 2], "seller_id": 7, "is_sold": {"item_type_meta_data": {"item_enum": "IRON_PLATE",)"
        R"( "meta_data": []}, "nb": 10}, "unit_price": 4, "server_time": {"us": 5}, "last_update": {"us": 1},)"
        R"( "seller_pseudo": "Merchant"})";
    struct Case {
        const char* route;
        // The readers return different types; each is wrapped by outcome() so that all fit this
        // one signature.
        std::function<std::optional<std::string>(const std::string&)> read;
        std::string body;
        std::optional<std::string> readAs;
    };
    const auto money = [](const std::string& b) { return outcome(MarketRules::readMoney, b); };
    const auto lowest = [](const std::string& b) { return outcome(MarketRules::readLowestPrice, b); };
    const auto automatic = [](const std::string& b) { return outcome(MarketRules::readAutoPrice, b); };
    const auto purchase = [](const std::string& b) { return outcome(MarketRules::readPurchase, b); };
    const auto put = [](const std::string& b) { return outcome(MarketRules::readPutOnMarket, b); };
    // The same body can mean different things by route. An empty one is refused for money but is a
    // finished purchase, and a null price is valid as the lowest price but refused as the
    // automatic one. An array is refused for a purchase, though readSale takes it as sold.
    const Case cases[] = {
        {"money", money, R"({"money": 2000})", "2000"},
        {"money", money, R"({"money": 18446744073709551615})", "18446744073709551615"},
        {"money", money, R"({"money": -1})", std::nullopt},
        {"money", money, R"({"money": 1.5})", std::nullopt},
        {"money", money, "", std::nullopt},
        {"money", money, "[2000]", std::nullopt},
        {"lowest", lowest, R"({"lowest_price": 27231})", "27231"},
        {"lowest", lowest, R"({"lowest_price": null})", "null"},
        {"lowest", lowest, R"({})", std::nullopt},
        {"lowest", lowest, R"({"lowest_price": "5"})", std::nullopt},
        {"automatic", automatic, R"({"price": 3040})", "3040"},
        {"automatic", automatic, R"({"price": null})", std::nullopt},
        {"purchase", purchase, "", "done"},
        {"purchase", purchase, "{}", "done"},
        {"purchase", purchase, R"({"new_offer": )" + offer + "}", "offer 7"},
        {"purchase", purchase, R"({"new_offer": {"seller_id": 7}})", std::nullopt},
        {"purchase", purchase, "[]", std::nullopt},
        {"put on market", put, "", "done"},
        {"put on market", put, "{}", "done"},
        {"put on market", put, R"({"success_achieved": "First offer"})", "First offer"},
        // Anything else is logged and ignored: the offer is made.
        {"put on market", put, R"({"success_achieved": 3})", "done"},
        {"put on market", put, "7", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + ": " + c.body);
        EXPECT_EQ(c.read(c.body), c.readAs);
    }
}

// Mixes good entries with an unknown id, a number sent as text for GEAR and a text inside GEAR's
// history, so one body exercises both the skipping and the keeping.
json historyBody() {
    return {{"sever_time", {{"us", 5}}},
            {"current_item_values", {{"IRON_PLATE", 9.5}, {"COAL", 4}, {"NO_SUCH_ITEM", 3}, {"GEAR", "7"}}},
            {"base_values", {{"IRON_PLATE", 10}, {"COAL", 5}, {"GEAR", 2}}},
            {"history_item_values",
             {{"IRON_PLATE", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"NO_SUCH_ITEM", {1}}, {"GEAR", {1, "x", 3}}}}};
}

// One bad entry costs that entry alone, whereas a missing or mistyped table refuses the whole
// body.
TEST_F(TradeRules, ThePriceHistorySkipsUnknownIdsAndNonNumbers) {
    // Has to exist before the body is read, or the warnings of the reader would not be recorded.
    Logging::Capture capture;
    const MarketRules::PriceHistory values = MarketRules::readPriceHistory(historyBody());
    const auto iron = DataLoader::getItemType("IRON_PLATE");
    const auto coal = DataLoader::getItemType("COAL");
    const auto gear = DataLoader::getItemType("GEAR");
    // IRON_PLATE and COAL remain: NO_SUCH_ITEM is not in the catalogue, and GEAR's "7" is a text.
    // COAL's whole number 4 is accepted as a float.
    EXPECT_EQ(values.current.size(), 2u);
    EXPECT_FLOAT_EQ(values.current.at(iron), 9.5f);
    EXPECT_FLOAT_EQ(values.current.at(coal), 4.f);
    // GEAR keeps its base value although its current value and history are dropped; the three
    // tables are read independently.
    EXPECT_EQ(values.base.size(), 3u);
    EXPECT_FLOAT_EQ(values.base.at(gear), 2.f);
    // GEAR's history is dropped as a whole, not cut down to its two numbers, since a gap would
    // shift the later points.
    EXPECT_EQ(values.history.size(), 1u);
    EXPECT_EQ(values.history.at(iron).size(), 9u);
    // The text current value and the array holding a text.
    EXPECT_EQ(countAt(capture, Logging::Level::Warning), 2u);

    // Each of the three tables must be present and be an object; an empty array does not pass for
    // an empty table.
    for (const char* key : {"current_item_values", "base_values", "history_item_values"}) {
        SCOPED_TRACE(key);
        json missing = historyBody();
        missing.erase(key);
        EXPECT_THROW(MarketRules::readPriceHistory(missing), Reply::Malformed);
        json mistyped = historyBody();
        mistyped[key] = json::array();
        EXPECT_THROW(MarketRules::readPriceHistory(mistyped), Reply::Malformed);
    }
    EXPECT_THROW(MarketRules::readPriceHistory(json::array()), Reply::Malformed);
}

// The points are the history in order followed by the current value, and the vertical axis depends
// on the base value alone.
TEST_F(TradeRules, TheChartRunsOverThePointsAndFromAFifthToFiveAndAHalfBases) {
    const MarketRules::PriceHistory values = MarketRules::readPriceHistory(historyBody());
    struct Case {
        const char* id;
        std::size_t points;
        sf::Vector2f last;
        float xmax;
        float ymin;
        float ymax;
        float ystep;
    };
    // With a base of 10 the axis runs from 10 / 5 = 2 to 10 x 5.5 = 55, in steps of (55 - 2) / 10
    // = 5.3. COAL's base of 5 gives 1, 27.5 and 2.65 in the same way.
    const Case cases[] = {
        // 9 values and base 10: 10 points, the last the current value.
        {"IRON_PLATE", 10, {9.f, 9.5f}, 10.f, 2.f, 55.f, 5.3f},
        // No history: one point.
        {"COAL", 1, {0.f, 4.f}, 1.f, 1.f, 27.5f, 2.65f},
        // Listed nowhere: one point at 0 and a flat axis at 0.
        {"PANTS", 1, {0.f, 0.f}, 1.f, 0.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const MarketRules::PriceChart chart = MarketRules::priceChart(values, DataLoader::getItemType(c.id));
        // Stops the test on a wrong count, as back() below needs at least one point.
        ASSERT_EQ(chart.points.size(), c.points);
        // x is simply the index of the point, so the spacing is even whatever time lies between
        // the values.
        for (std::size_t k = 0; k < chart.points.size(); ++k)
            EXPECT_FLOAT_EQ(chart.points[k].x, static_cast<float>(k));
        EXPECT_EQ(chart.points.back(), c.last);
        EXPECT_FLOAT_EQ(chart.xmin, 0.f);
        // The horizontal axis ends at the number of points, one past the last index: 10 points end
        // at x = 9 on an axis to 10.
        EXPECT_FLOAT_EQ(chart.xmax, c.xmax);
        // One step spans the whole horizontal axis.
        EXPECT_FLOAT_EQ(chart.xstep, c.xmax);
        EXPECT_FLOAT_EQ(chart.ymin, c.ymin);
        EXPECT_FLOAT_EQ(chart.ymax, c.ymax);
        EXPECT_FLOAT_EQ(chart.ystep, c.ystep);
    }
    // Index 3 holds the fourth history value, 4, so the history is charted from its first element
    // onwards.
    EXPECT_EQ(MarketRules::priceChart(values, DataLoader::getItemType("IRON_PLATE")).points[3], sf::Vector2f(3.f, 4.f));
    // Each side is raised to at least 100 on its own: a width of 50 becomes 100 while the height
    // of 300 stays. A size of zero, as before a layout, thus still gives a chart of 100 x 100.
    EXPECT_EQ(MarketRules::chartDimension({50.f, 300.f}), sf::Vector2f(100.f, 300.f));
    EXPECT_EQ(MarketRules::chartDimension({0.f, 0.f}), sf::Vector2f(100.f, 100.f));
    EXPECT_EQ(MarketRules::chartDimension({640.f, 480.f}), sf::Vector2f(640.f, 480.f));
}

} // namespace
