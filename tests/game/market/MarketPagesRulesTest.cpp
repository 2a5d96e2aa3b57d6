// The market pages' rules without a window: the chart's axes and place, the tile grids, the reading of the search,
// own-offers and demand replies, the purchase spread over several offers, the amount box, the choosers' rows, the
// starter prices and the check of the land before a starter purchase.
#include "land/LandFixture.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_Preview.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/ItemType.hpp"
#include "Network/Reply.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using MarketRules::Chooser;
using MarketRules::Take;
using nlohmann::json;

// An item stack in the shape the replies carry. The meta data is spelled as an empty array,
// because empty braces would not make one.
json jsonStack(const std::string& item, std::uint32_t nb) {
    return {{"item_type_meta_data", {{"item_enum", item}, {"meta_data", json::array()}}}, {"nb", nb}};
}

// Each test gets a fixture of its own, so what one test places on its 16 x 16 land is not there
// for the next.
class MarketPagesRules : public ::testing::Test {
protected:
    // The land fixture loads the catalogue from the server's item list.
    land_support::LandFixture land{16, 16};
};

TEST_F(MarketPagesRules, ChartAxesFollowTheHistoryAndTheChartFillsNinetyPercentOfItsCanvas) {
    struct Case {
        std::vector<float> history;
        MarketRules::ChartAxes axes;
    };
    // The x axis ends at the number of points and the y axis a tenth above the highest value, with
    // a y step of a tenth of that: five points with a highest of 20 give 5, 22 and 2.2. An empty
    // history gets a fixed 10 by 10 frame.
    const Case cases[] = {
        {{4, 20, 7, 20, 1}, {0, 5, 0, 22, 5, 2.2f}},
        {{}, {0, 10, 0, 10, 1, 10}},
        // A later equal value does not replace the highest; a single point.
        {{3}, {0, 1, 0, 3.3f, 1, 0.33f}},
        // Zeros give a step of 0, which the chart draws without ticks.
        {{0, 0}, {0, 2, 0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        // The lengths 5, 0, 1 and 2 all differ, so the length is enough to name the failing case.
        SCOPED_TRACE(c.history.size());
        const MarketRules::ChartAxes a = MarketRules::chartAxes(c.history);
        EXPECT_FLOAT_EQ(a.xMin, c.axes.xMin);
        EXPECT_FLOAT_EQ(a.xMax, c.axes.xMax);
        EXPECT_FLOAT_EQ(a.yMin, c.axes.yMin);
        EXPECT_FLOAT_EQ(a.yMax, c.axes.yMax);
        EXPECT_FLOAT_EQ(a.xStep, c.axes.xStep);
        EXPECT_FLOAT_EQ(a.yStep, c.axes.yStep);
    }

    struct Place {
        sf::Vector2f canvas;
        MarketRules::ChartPlace place;
    };
    // Each side is 90 % of the canvas but at least 100, and the rest is split evenly on both
    // sides. A canvas of 400 x 200 gives 360 x 180 at (20, 10); a width of 60 gives 100 at (60 -
    // 100) / 2 = -20.
    const Place places[] = {
        {{400, 200}, {{360, 180}, {20, 10}}},
        {{100, 100}, {{100, 100}, {0, 0}}},
        // Below 100 pixels the chart overflows, centred.
        {{60, 300}, {{100, 270}, {-20, 15}}},
    };
    for (const Place& p : places)
        EXPECT_EQ(MarketRules::chartPlace(p.canvas), p.place) << p.canvas.x << " x " << p.canvas.y;
}

TEST_F(MarketPagesRules, TileGridsLayRowsLeftToRightThenTopToBottom) {
    // The gaps are 2 % of the width, one more of them than tiles, and the tiles share what is
    // left: (1 - 5 x 0.02) / 4 = 0.225, and (1 - 11 x 0.02) / 10 = 0.078.
    EXPECT_FLOAT_EQ(MarketRules::tileWidthFraction(4), 0.225f);
    EXPECT_FLOAT_EQ(MarketRules::tileWidthFraction(10), 0.078f);

    // The order book: nine offers lie 4, 4 and 1.
    const sf::Vector2f book(1000, 500);
    std::vector<int> rows(3, 0);
    for (std::size_t i = 0; i < 9; ++i) {
        const sf::Vector2f at = MarketRules::tilePosition(book, i, MarketRules::kBookTilesPerRow);
        const float expectedX = 20.f + static_cast<float>(i % 4) * (225.f + 20.f);
        // The vertical gap is 2 % of the height, here 10, while a tile is as high as it is wide,
        // 225. The ninth offer, index 8, therefore lies at x 20 and y 10 + 2 x 235 = 480.
        const float expectedY = 10.f + static_cast<float>(i / 4) * (225.f + 10.f);
        EXPECT_FLOAT_EQ(at.x, expectedX) << i;
        EXPECT_FLOAT_EQ(at.y, expectedY) << i;
        // Gets the row back from the position: y 480 gives 470 / 235 = 2. The added half rounds to
        // the nearest row, so a small float error does not drop a tile into the row above, and
        // at() throws if a tile lies past the third row.
        ++rows.at(static_cast<std::size_t>((at.y - 10.f) / 235.f + 0.5f));
    }
    EXPECT_EQ(rows, (std::vector<int>{4, 4, 1}));

    // The demand grid: ten a row, the eleventh at 2 % on the second row.
    const sf::Vector2f page(1000, 600);
    // Neighbours are 98 apart, a tile of 78 and a gap of 20; the last one ends at 980 and leaves
    // the same gap on the right.
    const std::vector<float> xs = {20, 118, 216, 314, 412, 510, 608, 706, 804, 902};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // A tolerance rather than float equality, as the position is put together from fractions
        // that are not exact in binary.
        EXPECT_NEAR(MarketRules::tilePosition(page, i, 10).x, xs[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(MarketRules::tilePosition(page, i, 10).y, 12.f) << i;
    }
    EXPECT_FLOAT_EQ(MarketRules::tilePosition(page, 10, 10).x, 20.f);
    // The top gap, one tile and the gap between the rows: 12 + 78 + 12 = 102, with 12 being 2 % of
    // 600.
    EXPECT_FLOAT_EQ(MarketRules::tilePosition(page, 10, 10).y, 12.f + 78.f + 12.f);
}

TEST_F(MarketPagesRules, TheSearchReplyIsReadWholeOrRefused) {
    // The seller's id and the price lie above 32 bits and one land coordinate is negative, so a
    // narrowed or unsigned reading would show in the checks below.
    const json offer = {{"id", 7},
                        {"seller_id", 5'000'000'000ULL},
                        {"seller_land", {3, -4}},
                        {"is_sold", jsonStack("IRON_PLATE", 12)},
                        {"unit_price", 5'000'000'000ULL}};
    const json good = {{"server_time", {{"us", 9}}}, {"nb_total", 1}, {"history", {1, 2.5, 3}}, {"offers", {offer}}};
    // Read without the guard: an exception here fails the test by itself.
    const MarketRules::SearchReply reply = MarketRules::readSearch(good);
    EXPECT_EQ(reply.nbTotal, 1u);
    EXPECT_EQ(reply.history, (std::vector<float>{1.f, 2.5f, 3.f}));
    ASSERT_EQ(reply.offers.size(), 1u);
    EXPECT_EQ(reply.offers[0].id, 7u);
    EXPECT_EQ(reply.offers[0].sellerId, 5'000'000'000ULL);
    EXPECT_EQ(reply.offers[0].sellerLand, sf::Vector2i(3, -4));
    EXPECT_EQ(reply.offers[0].isSold.getNb(), 12u);
    EXPECT_EQ(reply.offers[0].unitPrice, 5'000'000'000ULL);

    const auto without = [&](const char* key) {
        json j = good;
        j.erase(key);
        return j;
    };
    // Gives a copy of the good reply with one field of its offer changed. A null value stands for
    // removing the key, so this helper cannot put a null into a field.
    const auto offerWith = [&](const char* key, const json& value) {
        json j = good;
        if (value.is_null())
            j["offers"][0].erase(key);
        else
            j["offers"][0][key] = value;
        return j;
    };
    // Each body differs from the good one in a single point, so a refusal can be put down to that
    // point.
    const std::vector<std::pair<std::string, json>> broken = {
        {"no server_time", without("server_time")},
        {"no nb_total", without("nb_total")},
        {"no history", without("history")},
        {"no offers", without("offers")},
        {"nb_total beyond 32 bits",
         [&] {
             json j = good;
             // Above 4'294'967'295, the largest 32-bit value. The total of a search has to fit in
             // 32 bits, whereas the total of the all-offers reply is read as 64 bits.
             j["nb_total"] = 5'000'000'000ULL;
             return j;
         }()},
        {"a history text",
         [&] {
             json j = good;
             j["history"] = {1, "2"};
             return j;
         }()},
        {"an offer without id", offerWith("id", nullptr)},
        {"an offer without seller", offerWith("seller_id", nullptr)},
        {"a land of one number", offerWith("seller_land", {1})},
        {"a negative price", offerWith("unit_price", -1)},
        {"an unknown item", offerWith("is_sold", jsonStack("NOT_AN_ITEM", 1))},
    };
    for (const auto& [what, body] : broken) {
        SCOPED_TRACE(what);
        // The lambda hands nothing back, so a refusal has to leave the reader as an exception,
        // which the guard turns into false.
        EXPECT_FALSE(Reply::guard("/market/get_prices_and_offers_for", [&] { MarketRules::readSearch(body); }));
    }
}

// Each offer of a list is a tile or a row: a reply holding more of them than the server sends is unusable.
TEST_F(MarketPagesRules, ListsPastWhatTheServerSendsAreUnusable) {
    const json offer = {{"id", 7},
                        {"seller_id", 5},
                        {"seller_land", {3, -4}},
                        {"is_sold", jsonStack("IRON_PLATE", 12)},
                        {"unit_price", 5}};
    const json own = {{"id", 3}, {"unit_price", 5}, {"seller_land", {0, 0}}, {"is_sold", jsonStack("COAL", 5)}};
    const json dye = {{"item_enum", "DYE_GLITCHY"}, {"meta_data", json::array()}};
    // Fills a list with copies of one element. Repeated ids do not make a list unusable, so the
    // length is the one thing that varies between the cases.
    const auto repeated = [](const json& element, std::size_t count) {
        json list = json::array();
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(element);
        return list;
    };
    // The total stays 1 however long the list is; the full page is still read, so the two are not
    // held against each other.
    const auto search = [&](std::size_t count) {
        return json{
            {"server_time", {{"us", 9}}}, {"nb_total", 1}, {"history", {1}}, {"offers", repeated(offer, count)}};
    };
    struct Case {
        const char* name;
        // The reading is deferred so that it runs inside the guard, where its exception is caught.
        std::function<std::size_t()> read;
        bool usable;
    };
    // Every limit is tried at its exact value and one past it, which fixes it as the last length
    // accepted.
    const Case cases[] = {
        {"a search page", [&] { return MarketRules::readSearch(search(kMaxOffersPerPage)).offers.size(); }, true},
        {"a search page and one", [&] { return MarketRules::readSearch(search(kMaxOffersPerPage + 1)).offers.size(); },
         false},
        {"every open offer",
         [&] {
             return MarketRules::readOwnOffers({{"offers", repeated(own, kMaxOpenOffers)}}).size();
         },
         true},
        {"one offer past them",
         [&] {
             return MarketRules::readOwnOffers({{"offers", repeated(own, kMaxOpenOffers + 1)}}).size();
         },
         false},
        {"the whole demand",
         [&] {
             return MarketRules::readDemand({{"public_demand", repeated(dye, kMaxDemandList)}}).size();
         },
         true},
        {"one item past it",
         [&] {
             return MarketRules::readDemand({{"public_demand", repeated(dye, kMaxDemandList + 1)}}).size();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reader that throws never reaches the assignment, so 0 remains. The second check thus
        // tells a list that was really read from a guard that merely returned true.
        std::size_t read = 0;
        EXPECT_EQ(Reply::guard("list", [&] { read = c.read(); }), c.usable);
        EXPECT_EQ(read != 0, c.usable);
    }
}

TEST_F(MarketPagesRules, APurchaseTakesTheOtherPlayersOffersInListOrder) {
    const std::uint64_t me = 42;
    // The own offer stands first and is the largest. The others hold 4 + 3 + 20 = 27 together, the
    // most that can be bought here.
    const std::vector<MarketRules::Supply> book = {{me, 50}, {1, 4}, {2, 3}, {3, 20}};
    struct Case {
        std::uint64_t amount;
        std::optional<std::vector<Take>> takes;
    };
    // A take names an offer by its index in the whole book, own offers counted, so the first one
    // is index 1. For 10 pieces: 4, then 3, then 3 of the 20. An amount of 28 gives no purchase at
    // all rather than a partial one, while 0 gives an empty purchase, which is not the same as
    // none.
    const Case cases[] = {
        {10, std::vector<Take>{{1, 4}, {2, 3}, {3, 3}}},
        {27, std::vector<Take>{{1, 4}, {2, 3}, {3, 20}}},
        {28, std::nullopt},
        {0, std::vector<Take>{}},
        {std::numeric_limits<std::uint64_t>::max(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::selectPurchase(book, me, c.amount), c.takes) << c.amount;

    // Another order, another choice: the first listed first, whatever the price.
    const std::vector<MarketRules::Supply> reordered = {{3, 20}, {me, 50}, {2, 3}, {1, 4}};
    EXPECT_EQ(MarketRules::selectPurchase(reordered, me, 10), (std::vector<Take>{{0, 10}}));
    // The first offer is emptied for 20, the own one at index 1 is passed over, and the missing 2
    // come from index 2 although it holds 3.
    EXPECT_EQ(MarketRules::selectPurchase(reordered, me, 22), (std::vector<Take>{{0, 20}, {2, 2}}));
    // Only own offers: nothing to buy.
    EXPECT_EQ(MarketRules::selectPurchase({{me, 5}}, me, 1), std::nullopt);

    std::vector<MarketRules::SearchOffer> offers(3);
    offers[0].sellerId = me;
    offers[0].isSold = ItemStack("COAL"_it, 50);
    offers[1].sellerId = 1;
    offers[1].isSold = ItemStack("COAL"_it, 4'000'000'000U);
    offers[2].sellerId = 2;
    offers[2].isSold = ItemStack("COAL"_it, 4'000'000'000U);
    // Two stacks of 4'000'000'000 each fit in 32 bits but their sum does not, so the count has to
    // be added up in 64 bits. The own 50 are left out.
    EXPECT_EQ(MarketRules::buyableCount(offers, me), 8'000'000'000ULL);
}

TEST_F(MarketPagesRules, TheAmountBoxKeepsWithinTheSliderAndReadsHugeNumbersAsBeyondTheMaximum) {
    // The fix has two optional parts, the text to write back into the box and the value to move
    // the slider to. Each is given only where it differs from what is there already.
    struct Case {
        std::string text;
        std::uint64_t value;
        MarketRules::AmountFix fix;
    };
    // Slider [1, 120].
    const Case cases[] = {
        {"500", 1, {"120", 120}},        {"120", 120, {std::nullopt, std::nullopt}},
        {"37", 1, {std::nullopt, 37}},   {"", 5, {"1", 1}},
        {"0", 1, {"1", std::nullopt}},   {"9999999999999999999999999", 1, {"120", 120}},
        {"abc", 1, {"1", std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketRules::searchAmountRule(c.text, 1, 120, c.value), c.fix) << '"' << c.text << '"';
    // The bounds of an empty book.
    EXPECT_EQ(MarketRules::searchAmountRule("3", 0, 0, 0), (MarketRules::AmountFix{"0", std::nullopt}));
}

TEST_F(MarketPagesRules, TheChoosersListNoneThenTheCataloguesItemsAndWriteOnlyTheirOwnPart) {
    // Lists a chooser's rows as item names; a row without an item is the one that clears the
    // choice.
    const auto ids = [](Chooser chooser) {
        std::vector<std::string> out;
        for (const MarketRules::ChooserRow& row : MarketRules::chooserRows(chooser))
            out.push_back(row.it ? row.it->getTypeEnum() : "None");
        return out;
    };
    const std::vector<std::string> entities = ids(Chooser::EntityTarget);
    // The empty row and the 21 preset entities that come before TREE.
    ASSERT_EQ(entities.size(), 22u);
    std::vector<std::string> expected = {"None"};
    // The expected rows are built from the entity list itself, so their order is checked too. The
    // walk ends at TREE: neither it nor what follows it has a row.
    for (const PresetEntity pe : allPresetEntities) {
        if (pe == PresetEntity::TREE)
            break;
        expected.push_back(DataLoader::tryGetItemTypeFromPresetEntity(pe)->getTypeEnum());
    }
    EXPECT_EQ(entities, expected);
    // Pins the row that is picked by its index further down.
    EXPECT_EQ(entities[4], "MINERAL_DRILL");
    EXPECT_EQ(ids(Chooser::Skin), (std::vector<std::string>{"None", "SKIN_WOOD", "SKIN_ABANDONED", "SKIN_BONE",
                                                            "SKIN_GOLD", "SKIN_STONE"}));
    EXPECT_EQ(ids(Chooser::Dye),
              (std::vector<std::string>{"None", "DYE_RED", "DYE_MULTICOLOR", "DYE_DISTORTION", "DYE_GLITCHY"}));

    MetaDataItem md;
    // No chooser covers the quality, so it shows whether applying a choice touches anything
    // besides its own part.
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    // Row 4 is MINERAL_DRILL, SKIN_GOLD and DYE_GLITCHY in the three lists, counting the empty row
    // as 0. All three go into the same meta data, so a choice that overwrote an earlier one would
    // show.
    MarketRules::applyChoice(md, Chooser::EntityTarget, MarketRules::chooserRows(Chooser::EntityTarget)[4]);
    MarketRules::applyChoice(md, Chooser::Skin, MarketRules::chooserRows(Chooser::Skin)[4]);
    MarketRules::applyChoice(md, Chooser::Dye, MarketRules::chooserRows(Chooser::Dye)[4]);
    EXPECT_EQ(md.m_entityTarget, MetaDataItem::EntityTarget{PresetEntity::MINERAL_DRILL});
    EXPECT_EQ(md.m_skinInside, MetaDataItem::SkinInside{SkinEnum::GOLD});
    EXPECT_EQ(md.m_dyeInside, MetaDataItem::DyeInside{DyeEnum::GLITCHY});
    // "None" of the skin clears the skin alone.
    MarketRules::applyChoice(md, Chooser::Skin, MarketRules::chooserRows(Chooser::Skin)[0]);
    EXPECT_FALSE(md.m_skinInside);
    EXPECT_EQ(md.m_entityTarget, MetaDataItem::EntityTarget{PresetEntity::MINERAL_DRILL});
    EXPECT_EQ(md.m_dyeInside, MetaDataItem::DyeInside{DyeEnum::GLITCHY});
    EXPECT_EQ(md.m_quality, MetaDataItem::Quality{QualityEnum::GOLD});
}

TEST_F(MarketPagesRules, OwnOffersSkipBrokenElementsAndTheDemandIsReadWhole) {
    const json card = {
        {"id", 3}, {"unit_price", 4294967295ULL}, {"seller_land", {0, 0}}, {"is_sold", jsonStack("COAL", 5)}};
    // Of the five elements, index 1 has nothing but an id, index 2 gets an unknown item below and
    // index 3 is a number. Indexes 0 and 4 remain, with ids 3 and 9, in their order.
    json withBroken = {{"offers", {card, {{"id", 4}}, card, 7, card}}};
    withBroken["offers"][2]["is_sold"] = jsonStack("NOT_AN_ITEM", 1);
    withBroken["offers"][4]["id"] = 9;
    const std::vector<MarketRules::OwnOffer> offers = MarketRules::readOwnOffers(withBroken);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].id, 3u);
    EXPECT_EQ(offers[0].unitPrice, 4294967295ULL);
    EXPECT_EQ(offers[1].id, 9u);
    // Skipping applies to single elements. Without an "offers" list the whole reply is refused, so
    // an error reply does not pass for having no offers.
    EXPECT_FALSE(Reply::guard("own", [] { MarketRules::readOwnOffers(json{{"error", "Not logged in"}}); }));
    EXPECT_FALSE(Reply::guard("own", [] { MarketRules::readOwnOffers(json{{"offers", 1}}); }));

    const json dye = {{"item_enum", "DYE_GLITCHY"}, {"meta_data", json::array()}};
    // The same item twice gives two entries: the reading does not merge duplicates.
    const std::vector<ItemTypeMetaData> wanted = MarketRules::readDemand({{"public_demand", {dye, dye}}});
    EXPECT_EQ(wanted,
              (std::vector<ItemTypeMetaData>{ItemTypeMetaData("DYE_GLITCHY"_it), ItemTypeMetaData("DYE_GLITCHY"_it)}));
    // In the first body a valid item precedes the unknown one and is still not returned, unlike
    // with own offers, where the rest of the list is kept.
    for (const json& body :
         {json{{"public_demand", {dye, {{"item_enum", "NOT_AN_ITEM"}, {"meta_data", json::array()}}}}},
          json{{"public_demand", 1}}, json{{"error", "Not logged in"}}})
        EXPECT_FALSE(Reply::guard("demand", [&] { MarketRules::readDemand(body); })) << body.dump();
}

TEST_F(MarketPagesRules, StarterOffersCostAtMostTheMoneyForTheFirstFour) {
    struct Case {
        std::uint64_t money;
        std::uint32_t low;
    };
    // The low price is the smaller of 100 and the money: 250 gives 100, 30 gives 30, and with no
    // money the four cost 0. An amount beyond 32 bits still gives 100.
    const Case cases[] = {{250, 100}, {100, 100}, {30, 30}, {0, 0}, {5'000'000'000ULL, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        const auto offers = MarketRules::starterOffers(c.money);
        // Checked before the loop and fatal, so that a wrong number of offers is reported as such.
        ASSERT_EQ(offers.size(), 6u);
        std::vector<std::string> ids;
        std::vector<std::uint32_t> prices;
        for (const auto& offer : offers) {
            ids.push_back(offer.stack.getIT()->getTypeEnum());
            prices.push_back(offer.price);
            EXPECT_EQ(offer.stack.getNb(), 1u);
            // Every starter item carries the unsalable mark, which is also what the land check
            // goes by when it looks into containers.
            EXPECT_TRUE(offer.stack.getITMD().m_metaData.m_unsalable);
        }
        EXPECT_EQ(ids,
                  (std::vector<std::string>{"MINERAL_DRILL", "INSERTER", "CHEST", "DRONE", "PARTS_ASS", "FURNACE"}));
        // The last two cost 300 whatever the money is, so they may be out of reach.
        EXPECT_EQ(prices, (std::vector<std::uint32_t>{c.low, c.low, c.low, c.low, 300, 300}));
    }
}

TEST_F(MarketPagesRules, TheLandCheckRefusesWhatStandsOrWaitsOnThisLandOnly) {
    // The items asked about carry the unsalable mark, as those of the starter offers do.
    ItemTypeMetaData unsalableDrill("MINERAL_DRILL"_it);
    unsalableDrill.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    ItemTypeMetaData unsalableDrone("DRONE"_it);
    unsalableDrone.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    ItemTypeMetaData unsalableChest("CHEST"_it);
    unsalableChest.m_metaData.m_unsalable = MetaDataItem::Unsalable{};

    EXPECT_FALSE(MarketRules::alreadyOnLand(land.reg(), unsalableDrill)) << "an empty land";

    // A chest holding the salable drill item does not count; the unsalable one does.
    const ecs::entity chest = land.place(PresetEntity::CHEST, {1, 1});
    // The same item type without the mark: a stack in a container is compared with its meta data.
    land.reg().get<C_ItemContainer>(chest).m_inv.addItem(ItemStack("MINERAL_DRILL"_it, 3));
    EXPECT_FALSE(MarketRules::alreadyOnLand(land.reg(), unsalableDrill));
    EXPECT_TRUE(MarketRules::alreadyOnLand(land.reg(), unsalableChest)) << "the chest itself stands here";
    // The salable drills stay in the chest, so the answer can change only through this one marked
    // piece.
    land.reg().get<C_ItemContainer>(chest).m_inv.addItem(ItemStack(unsalableDrill, 1));
    EXPECT_TRUE(MarketRules::alreadyOnLand(land.reg(), unsalableDrill));

    // A drill placed on this land refuses; one on another land (another registry) does not.
    land_support::LandFixture other(16, 16);
    other.place(PresetEntity::MINERAL_DRILL, {4, 4});
    land_support::LandFixture here(16, 16);
    // Asked before anything is placed here, so the drill on the other land is the only one that
    // could have been found.
    EXPECT_FALSE(MarketRules::alreadyOnLand(here.reg(), unsalableDrill));
    // A placed drill counts by its entity alone; nothing marks it as unsalable.
    EXPECT_TRUE(MarketRules::alreadyOnLand(other.reg(), unsalableDrill));

    // A build-mode preview counts.
    const ecs::entity preview = here.place(PresetEntity::MINERAL_DRILL, {8, 8});
    // Turns the placed drill into a preview by adding the component, so a check that left previews
    // out would answer false here.
    here.reg().emplace<C_Preview>(preview);
    EXPECT_TRUE(MarketRules::alreadyOnLand(here.reg(), unsalableDrill));

    // The drone places nothing: never refused, even with one in a chest.
    land.reg().get<C_ItemContainer>(chest).m_inv.addItem(ItemStack(unsalableDrone, 1));
    // This is the chest in which the marked drill was enough for a refusal, so the difference lies
    // in the item and not in the place searched.
    EXPECT_FALSE(MarketRules::alreadyOnLand(land.reg(), unsalableDrone));
}

} // namespace
