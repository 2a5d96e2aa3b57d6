// The market window's rules without a window: page counts and arrows, the tab marking of every page, the reading of
// the all-offers reply, the make-offer checks and the presets read back from the settings file.
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/ItemType.hpp"
#include "Network/Reply.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using MarketRules::Page;
using MarketRules::Tab;
using nlohmann::json;

class MarketRulesTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so all its tests share one catalogue. The item
    // literals and the names in the replies are used after it.
    static void SetUpTestSuite() { catalogue_support::loadFixture(); }
};

// The stack as replies carry it, and also the form in which a preset stores its item, so the
// preset test compares with it directly.
json stackJson(const std::string& item, std::uint32_t nb) {
    return {{"item_type_meta_data", {{"item_enum", item}, {"meta_data", json::array()}}}, {"nb", nb}};
}

TEST_F(MarketRulesTest, PagesCountFortyOffersEachAndTheArrowsStopAtBothEnds) {
    struct Case {
        std::uint64_t nbTotal;
        unsigned int page;
        unsigned int count;
        MarketRules::Arrows arrows;
    };
    // Arrows are given as previous, then next: previous works on any page but the first, next
    // while page + 1 is below the count. 41 offers make two pages, so page 0 has next and page 1
    // has previous. No offers still make one page.
    const Case cases[] = {
        {0, 0, 1, {false, false}},
        {1, 0, 1, {false, false}},
        {40, 0, 1, {false, false}},
        {41, 0, 2, {false, true}},
        {41, 1, 2, {true, false}},
        {80, 1, 2, {true, false}},
        {81, 1, 3, {true, true}},
        // Offers gone between two pages: no page further.
        {41, 2, 2, {true, false}},
        {0, 3, 1, {true, false}},
        // Beyond 32 bits, the count is right up to the last page that can be asked for.
        {1'000'000'000ULL, 0, 25'000'000, {false, true}},
        {5'000'000'000ULL, 0, 107'374'183, {false, true}},
        // Exact where single precision is not.
        {671'088'641ULL, 0, 16'777'217, {false, true}},
        // The last page is the last whose first offer's index, page x 40, fits in 32 bits.
        {4'294'967'280ULL, 0, 107'374'182, {false, true}},
        {4'294'967'281ULL, 0, 107'374'183, {false, true}},
        {4'294'967'295ULL, 107'374'182, 107'374'183, {true, false}},
        {171'798'691'840ULL, 107'374'182, 107'374'183, {true, false}},
        {std::numeric_limits<std::uint64_t>::max(), 107'374'181, 107'374'183, {true, true}},
        {std::numeric_limits<std::uint64_t>::max(), 107'374'182, 107'374'183, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nbTotal << " offers, page " << c.page);
        // The total travels through the reply reader rather than straight into the page count, so
        // a narrowing in either of the two would show.
        const json reply = {{"nb_total", c.nbTotal}, {"server_time", {{"us", 7}}}, {"offers", json::array()}};
        MarketRules::AllOffers read;
        ASSERT_TRUE(Reply::guard("test", [&] { read = MarketRules::readAllOffers(reply); }));
        // Rounds up and stops at 107'374'183 pages. 671'088'641 offers are 16'777'216 full pages
        // and one offer, hence 16'777'217, a number a float cannot hold.
        const unsigned int count = MarketRules::pageCount(read.nbTotal);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(MarketRules::arrows(c.page, count), c.arrows);
        // Widened to 64 bits before the multiplication; in 32 bits the product would wrap and the
        // check could never fail.
        EXPECT_LE(std::uint64_t{count - 1} * MarketRules::kOffersPerPage, std::numeric_limits<std::uint32_t>::max());
    }
}

TEST_F(MarketRulesTest, EveryPageShowsTheButtonsOfItsTabAndMarksItsTabAndPage) {
    // The position in this array is the position in the expected strings, so the two must be
    // changed together.
    const Tab all[] = {Tab::PublicMarket, Tab::Market,   Tab::MyOffers,  Tab::Demand,
                       Tab::AutoMarket,   Tab::AutoSale, Tab::AutoOffers};
    // Hidden: '-'; shown and clickable: 'o'; shown and marked: 'x'. In the order of `all`.
    struct Case {
        Page page;
        std::string buttons;
    };
    // Reading "xoxo o--": the first and third tabs are marked, the second and fourth can be
    // clicked, and of the last three just the first is shown. MakeOffer has no tab of its own, so
    // it marks nothing but the first.
    const Case cases[] = {
        {Page::AllOffers, "xxoo o--"},  {Page::Specific, "xxoo o--"},  {Page::MyOffers, "xoxo o--"},
        {Page::Demand, "xoox o--"},     {Page::MakeOffer, "xooo o--"}, {Page::AutoSale, "o--- xxo"},
        {Page::AutoOffers, "o--- xox"},
    };
    for (const Case& c : cases) {
        const MarketRules::Marking m = MarketRules::marking(c.page);
        std::string buttons;
        for (const Tab tab : all) {
            // The space parts the four market tabs from the three automatic ones, as in the
            // expected strings.
            if (tab == Tab::AutoMarket)
                buttons += ' ';
            // Hidden is asked first, so a hidden tab gives '-' whether or not it is marked as
            // well.
            buttons += !MarketRules::isShown(m, tab) ? '-' : MarketRules::isMarked(m, tab) ? 'x' : 'o';
        }
        EXPECT_EQ(buttons, c.buttons) << static_cast<int>(c.page);
    }
}

TEST_F(MarketRulesTest, TheAllOffersReplyIsReadWholeOrRefused) {
    const json offer = {{"id", 12}, {"is_sold", stackJson("COAL", 10)}, {"unit_price", 5'000'000'000ULL}};
    const json good = {{"nb_total", 41}, {"server_time", {{"us", 7}}}, {"offers", {offer, offer}}};

    // Declared outside the guarded lambdas and overwritten by each successful reading, so the
    // checks look at the latest reply.
    MarketRules::AllOffers read;
    ASSERT_TRUE(Reply::guard("test", [&] { read = MarketRules::readAllOffers(good); }));
    EXPECT_EQ(read.nbTotal, 41u);
    EXPECT_EQ(read.serverTime, sf::microseconds(7));
    ASSERT_EQ(read.offers.size(), 2u);
    EXPECT_EQ(read.offers[0].id, 12u);
    EXPECT_EQ(read.offers[0].unitPrice, 5'000'000'000ULL);
    EXPECT_EQ(read.offers[0].isSold.getIT()->getTypeEnum(), "COAL");
    EXPECT_EQ(read.offers[0].isSold.getNb(), 10u);

    // Fewer or more elements than "nb_total" are read as sent, up to the page asked for.
    json shorter = good;
    shorter["nb_total"] = 100;
    ASSERT_TRUE(Reply::guard("test", [&] { read = MarketRules::readAllOffers(shorter); }));
    EXPECT_EQ(read.offers.size(), 2u);
    json fullPage = good;
    // Emptied before it is filled, because the copied reply already holds two offers that would
    // push the list past a page.
    fullPage["offers"] = json::array();
    for (std::uint32_t i = 0; i < MarketRules::kOffersPerPage; ++i)
        fullPage["offers"].push_back(offer);
    ASSERT_TRUE(Reply::guard("test", [&] { read = MarketRules::readAllOffers(fullPage); }));
    EXPECT_EQ(read.offers.size(), MarketRules::kOffersPerPage);
    json pastAPage = fullPage;
    // One element more than the longest list accepted above; it goes into the bad bodies.
    pastAPage["offers"].push_back(offer);

    // Applies one change to a copy of the good reply, so the cases do not affect each other.
    const auto spoiled = [&](const std::function<void(json&)>& spoil) {
        json body = good;
        spoil(body);
        return body;
    };
    // Several cases spoil just one of the two offers. The whole reply is then refused, in contrast
    // to the own offers, whose reader skips a broken element. A price of 1.5 is refused too and
    // not cut to 1.
    const std::vector<std::pair<std::string, json>> bad = {
        {"no nb_total", spoiled([](json& b) { b.erase("nb_total"); })},
        {"negative nb_total", spoiled([](json& b) { b["nb_total"] = -1; })},
        {"no server_time", spoiled([](json& b) { b.erase("server_time"); })},
        {"offers not a list", spoiled([](json& b) { b["offers"] = json::object(); })},
        {"an element not an object", spoiled([](json& b) { b["offers"][1] = 3; })},
        {"an element without id", spoiled([](json& b) { b["offers"][1].erase("id"); })},
        {"a float price", spoiled([](json& b) { b["offers"][0]["unit_price"] = 1.5; })},
        {"an unknown item", spoiled([](json& b) { b["offers"][0]["is_sold"] = stackJson("NOT_AN_ITEM", 1); })},
        {"more offers than a page", pastAPage},
    };
    for (const auto& [name, body] : bad) {
        const auto& spoiledBody = body; // clang 14 cannot capture a structured binding
        EXPECT_FALSE(Reply::guard("test", [&] { MarketRules::readAllOffers(spoiledBody); })) << name;
    }
}

TEST_F(MarketRulesTest, TheChecksRefuseInTheirOrderAndNeverNarrowAPrice) {
    struct Case {
        bool hasStack;
        std::string name;
        std::string price;
        std::optional<std::string> put;
        std::optional<std::string> save;
    };
    const std::string noStack = "You must select something to sell";
    const std::string noPrice = "You must select a valid price";
    const std::string noName = "You must enter a preset name";
    // The rows fix the order of the checks. With no stack and price 0 the stack is named, so it
    // comes before the price; with the name missing as well, saving names the name first. Putting
    // on the market ignores the name, as the row with an empty name and a price of 7 shows.
    const Case cases[] = {
        {true, "coal", "7", std::nullopt, std::nullopt},
        {true, "coal", "4294967295", std::nullopt, std::nullopt},
        {true, "coal", "4294967296", noPrice, noPrice},
        {true, "coal", "4294967297", noPrice, noPrice},
        {true, "coal", "", noPrice, noPrice},
        {true, "coal", "0", noPrice, noPrice},
        {false, "coal", "7", noStack, noStack},
        {false, "coal", "0", noStack, noStack},
        {true, "", "7", std::nullopt, noName},
        {false, "", "", noStack, noName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.price + (c.hasStack ? " / stack" : " / no stack"));
        EXPECT_EQ(MarketRules::putOnMarketFault(c.hasStack, c.price), c.put);
        EXPECT_EQ(MarketRules::savePresetFault(c.hasStack, c.name, c.price), c.save);
    }
    EXPECT_EQ(MarketRules::readPrice("4294967295"), 4294967295u);
    // Cut to 32 bits this would be 1, a valid price. It reads as 0 instead, the value that stands
    // for no valid price, which is why a typed 0 is refused in the same way.
    EXPECT_EQ(MarketRules::readPrice("4294967297"), 0u);
}

TEST_F(MarketRulesTest, PresetsReadBackAsWrittenAndUnreadableOnesKeepARow) {
    const json written = MarketRules::presetJson("coal 7", ItemStack("COAL"_it, 10), 7);
    // Fixes the stored form itself: reading back alone would still pass if writer and reader
    // changed together, and presets already in a settings file would be lost.
    EXPECT_EQ(written, (json{{"name", "coal 7"}, {"item", stackJson("COAL", 10)}, {"price", 7}}));
    const MarketRules::PresetRow row = MarketRules::readPreset(written);
    EXPECT_EQ(row.label, "coal 7");
    ASSERT_TRUE(row.preset.has_value());
    EXPECT_EQ(row.preset->item.getIT()->getTypeEnum(), "COAL");
    EXPECT_EQ(row.preset->item.getNb(), 10u);
    EXPECT_EQ(row.preset->price, 7u);

    // A price beyond 32 bits is kept as stored; the market refuses it later.
    json big = written;
    // The preset is read in 64 bits. The bound of 32 bits belongs to the price typed for an offer,
    // not to the stored one.
    big["price"] = 5'000'000'000ULL;
    ASSERT_TRUE(MarketRules::readPreset(big).preset.has_value());
    EXPECT_EQ(MarketRules::readPreset(big).preset->price, 5'000'000'000ULL);

    struct Case {
        std::string what;
        json entry;
        std::string label;
    };
    const auto without = [&](const char* key) {
        json e = written;
        e.erase(key);
        return e;
    };
    const auto with = [&](const char* key, json value) {
        json e = written;
        e[key] = std::move(value);
        return e;
    };
    // The label depends on the name alone: a name that is a text is shown even if the rest cannot
    // be read, otherwise the row shows "?". Numbers are not converted, so -7, 7.5 and the text "7"
    // all leave the row without a preset.
    const Case cases[] = {
        {"not an object", json::array({1, 2}), "?"},
        {"a text", "coal", "?"},
        {"no name", without("name"), "?"},
        {"a name that is no text", with("name", 3), "?"},
        {"no item", without("item"), "coal 7"},
        {"an unknown item", with("item", stackJson("NOT_AN_ITEM", 1)), "coal 7"},
        {"an item without count",
         with("item", json{{"item_type_meta_data", stackJson("COAL", 1)["item_type_meta_data"]}}), "coal 7"},
        {"no price", without("price"), "coal 7"},
        {"a negative price", with("price", -7), "coal 7"},
        {"a float price", with("price", 7.5), "coal 7"},
        {"a text price", with("price", "7"), "coal 7"},
    };
    for (const Case& c : cases) {
        const MarketRules::PresetRow r = MarketRules::readPreset(c.entry);
        EXPECT_EQ(r.label, c.label) << c.what;
        EXPECT_FALSE(r.preset.has_value()) << c.what;
    }
}

TEST_F(MarketRulesTest, ARowActsOnlyWhileTheArrayHoldsItsPresetAtItsIndex) {
    const json a = MarketRules::presetJson("a", ItemStack("COAL"_it, 1), 1);
    // Shares name and price with the first preset and differs only in the item count, so a
    // comparison by name would take one for the other.
    const json b = MarketRules::presetJson("a", ItemStack("COAL"_it, 2), 1);
    const json presets = json::array({a, b});
    EXPECT_TRUE(MarketRules::rowIsCurrent(presets, 0, a));
    EXPECT_TRUE(MarketRules::rowIsCurrent(presets, 1, b));
    // Same name, another preset.
    EXPECT_FALSE(MarketRules::rowIsCurrent(presets, 0, b));
    // Index 2 is one past the end of the two presets. The answer is no rather than an exception,
    // so a row may ask with an index that has become too large.
    EXPECT_FALSE(MarketRules::rowIsCurrent(presets, 2, a));
    EXPECT_FALSE(MarketRules::rowIsCurrent(json::array(), 0, a));
}

TEST_F(MarketRulesTest, AnAmountReadsAsSignedSixtyFourBitsSaturatingAtBothEnds) {
    // The whole text must be an optional sign followed by digits, otherwise the amount is 0;
    // leading zeros are decimal, so 007 is 7. Form comes before size: twenty nines followed by an
    // x give 0 and not the upper end. The lowest value is taken from numeric_limits because its
    // digits without the minus do not fit in a signed 64-bit literal.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"0", 0},
        {"120", 120},
        {"+7", 7},
        {"-1000000", -1000000},
        {"007", 7},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        // Beyond the range: its end, never 0.
        {"9223372036854775808", 9223372036854775807LL},
        {"1234567890123456789012345", 9223372036854775807LL},
        {"-9223372036854775809", std::numeric_limits<std::int64_t>::min()},
        {"-99999999999999999999999999", std::numeric_limits<std::int64_t>::min()},
        // No integer.
        {"12a", 0},
        {"1e6", 0},
        {" 5", 0},
        {"--5", 0},
        {"99999999999999999999x", 0},
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(MarketRules::readAmount(text), amount) << text;
}

} // namespace
