// The market pages driven by clicks over a base scene with scripted replies: the search page with its reply, book,
// amount, purchase and public demand, the choosers, the own offers with their removal, the public demand page, the
// starter offers with the land check, and the failures after which each page leaves the window usable.
#include "MarketFixture.hpp"

#include "Components/C_ItemContainer.hpp"
#include "DataEntity/EntityType.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"
#include "land/LandFixture.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace {

using namespace market_test;

// The page's scroll area, when the content holds exactly one.
MyScrollablePanel::Ptr pageArea(const MarketPlace& market) {
    // Null stands for no "spPage" and for two of them, so a page that adds its area without
    // removing the previous one fails the size checks of listOf().
    MyScrollablePanel::Ptr area;
    for (const auto& w : market.getGroupContent()->getWidgets()) {
        if (w->getWidgetName() != "spPage")
            continue;
        if (area)
            return nullptr;
        area = std::dynamic_pointer_cast<MyScrollablePanel>(w);
    }
    return area;
}

// The children of the page's scroll area.
std::vector<gui::Widget::Ptr> listOf(const MarketPlace& market) {
    const auto area = pageArea(market);
    // An empty result means either an area without children or no single area at all.
    return area ? area->getWidgets() : std::vector<gui::Widget::Ptr>{};
}

// The inner size of the page's scroll area, which its percentages are of.
gui::Vector2f innerOf(const MarketPlace& market) {
    const auto area = pageArea(market);
    return area ? area->getInnerSize() : gui::Vector2f{};
}

// The price tile of a card of the page.
PictureTextWidget::Ptr costOf(const gui::Widget::Ptr& card) {
    const auto panel = std::dynamic_pointer_cast<gui::Container>(card);
    // Null for a widget that is no container, so callers check the result with ASSERT_NE before
    // reading its text.
    return panel ? panel->get<PictureTextWidget>("picTextCost") : nullptr;
}

// Other kinds of widget in the book are skipped and the order is kept, so tile i belongs to offer
// i of the reply.
std::vector<PictureTextWidget::Ptr> bookTiles(const MarketPlace& market) {
    std::vector<PictureTextWidget::Ptr> tiles;
    for (const auto& w : market.getSearchPage()->orderBook->getWidgets())
        if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
            tiles.push_back(tile);
    return tiles;
}

// The number of tiles on each row, top to bottom.
std::vector<std::size_t> rowsOf(const std::vector<PictureTextWidget::Ptr>& tiles) {
    std::vector<std::size_t> counts;
    float top = -1;
    for (const auto& tile : tiles) {
        // A new row starts when y differs from the row's first tile, compared exactly, so tiles of
        // one row must share the very same y. Nine tiles at y 10, 10, 10, 10, 60, 60, 60, 60, 110
        // give {4, 4, 1}. The test for empty counts starts the first row whatever its y is.
        if (counts.empty() || tile->getPosition().y != top) {
            EXPECT_TRUE(counts.empty() || tile->getPosition().y > top) << "rows go down";
            counts.push_back(0);
            top = tile->getPosition().y;
        }
        ++counts.back();
    }
    return counts;
}

// The text of a tile's layer with that id.
std::string layerText(const PictureTextWidget& tile, const std::string& id) {
    const PictureText& picture = tile.getPictureText();
    // An unknown id gives "", which then fails the caller's comparison. A layer that has the id
    // but holds no text makes std::get throw.
    const auto index = picture.getLayerIndexById(id);
    if (!index)
        return {};
    return std::get<PictureText::Text>(picture.getLayers()[*index]).m_text.getString().toStdString();
}

// The first text a tile shows (the amount of a money tile).
std::string firstText(const PictureTextWidget& tile) {
    // Picture layers before the text are passed over by get_if, so the tile may have an icon
    // first.
    for (const PictureText::Layer& layer : tile.getPictureText().getLayers())
        if (const auto* text = std::get_if<PictureText::Text>(&layer))
            return text->m_text.getString().toStdString();
    return {};
}

// Nine offers of IRON_PLATE, the fifth the player's own.
json nineOffers() {
    json offers = json::array();
    // Ids run from 1 to 9, amounts from 10 to 18 and unit prices from 3 to 11. No two offers share
    // a price, so the price printed on a tile tells which offer it shows.
    for (std::uint64_t i = 0; i < 9; ++i)
        offers.push_back(searchOffer(i + 1, i == 4 ? world_support::kFixturePlayerId : 100 + i, "IRON_PLATE",
                                     static_cast<std::uint32_t>(10 + i), 3 + i));
    return offers;
}

class MarketPages : public MarketScene {
protected:
    // The window switches its onClose signal off while it waits for a reply, so an enabled signal
    // together with enabled content shows that no lock was left behind. Call it after settle().
    static void expectUsable(const MarketPlace& market) {
        EXPECT_TRUE(market.onClose.isEnabled());
        EXPECT_TRUE(market.getGroupContent()->isEnabled());
        EXPECT_TRUE(market.get<gui::Label>("labelMoney")->isEnabled());
    }
    static void expectClosesOnEscape(const MarketPlace::Ptr& market) {
        // Checked first, because a window that was not a layer to begin with would pass the last
        // check without Escape doing anything.
        ASSERT_TRUE(isLayer(market));
        pressEscape(*market);
        EXPECT_FALSE(isLayer(market));
    }
    // '-' hidden, 'o' clickable, 'x' marked, for the seven tab buttons.
    static std::string tabs(const MarketPlace& market) {
        // The order is Public market, Market, My offers, Demand, Auto market, Auto sale, Help. So
        // "xxooo--" reads as the public market's search page: its two tabs marked, three others
        // clickable and the auto market's own two hidden.
        std::string s;
        for (const std::string& text :
             {std::string("Public market"), std::string("Market"), std::string("My offers"), std::string("Demand"),
              std::string("Auto market"), std::string("Auto sale"), tr("Help me I'm stuck !")}) {
            const auto button = buttonOf(market, text);
            // Visibility is asked first, since a hidden button shows as '-' whether it is enabled
            // or not.
            s += !button->isVisible() ? '-' : button->isEnabled() ? 'o' : 'x';
        }
        return s;
    }
    MarketPlace::Ptr searchIron(const std::string& reply) {
        answer(MarketService::kGetPricesAndOffersFor, reply);
        auto market = open();
        // The search goes out here and takes the reply scripted two lines above; settle() then
        // fills the book, so callers get a finished page.
        market->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
        settle();
        return market;
    }
    // A click on the tab button showing that text, then the replies.
    void clickTab(const MarketPlace& market, const std::string& text) {
        click(*buttonOf(market, text));
        settle();
    }
};

TEST_F(MarketPages, TheSearchAsksTheFirstHundredOffersAndOpeningWithoutAnItemOnlyFetchesTheMoney) {
    const auto market = open();
    // open() has already fetched the money, so the test compares with this count and not with
    // zero.
    const std::size_t money = sentCount(MarketService::kGetMoney);
    market->seeSpecificMarket(std::nullopt);
    settle();
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), 0u);
    EXPECT_EQ(sentCount(MarketService::kGetMoney), money + 1);
    EXPECT_FALSE(market->getSearchPage()->btnBuy->isEnabled());
    // The search page is shown with its tabs marked even though nothing was searched.
    EXPECT_EQ(tabs(*market), "xxooo--");
    expectUsable(*market);

    // An item without a type is no item either.
    market->seeSpecificMarket(ItemTypeMetaData());
    settle();
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), 0u);

    // A quality is set so that the body check below also covers the metadata and not just the item
    // type.
    ItemTypeMetaData gold("IRON_PLATE"_it);
    gold.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    market->seeSpecificMarket(gold);
    settle();
    const auto bodies = sent(MarketService::kGetPricesAndOffersFor);
    // One search in total after three calls: the two calls without a usable item sent none.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["start_index"], 0);
    EXPECT_EQ(bodies[0]["nb_requested"], 100);
    EXPECT_EQ(bodies[0]["itmd"], json(gold));
    EXPECT_EQ(market->getItmdSought(), gold);
    expectUsable(*market);
}

TEST_F(MarketPages, TheReplyFillsTheBookWithTheOtherPlayersOffersBuyable) {
    const auto market = searchIron(searchBody(9, nineOffers(), {1, 20, 5, 20, 2}));
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    const auto tiles = bookTiles(*market);
    ASSERT_EQ(tiles.size(), 9u);
    // Nine tiles at four per row leave one on the third. This shape is checked apart from the
    // positions below, which come from the same MarketRules function and would follow a change in
    // it.
    EXPECT_EQ(rowsOf(tiles), (std::vector<std::size_t>{4, 4, 1}));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const gui::Vector2f expected = [&] {
            const gui::Vector2f inner = page.orderBook->getInnerSize();
            // The positions are computed from the book's inner size, so the test holds at other
            // window sizes; half a pixel is allowed for rounding.
            const sf::Vector2f at = MarketRules::tilePosition({inner.x, inner.y}, i, MarketRules::kBookTilesPerRow);
            return gui::Vector2f(at.x, at.y);
        }();
        EXPECT_NEAR(tiles[i]->getPosition().x, expected.x, 0.5f) << i;
        EXPECT_NEAR(tiles[i]->getPosition().y, expected.y, 0.5f) << i;
        EXPECT_EQ(layerText(*tiles[i], "unitPrice"), std::to_string(3 + i));
    }
    // The orders kept by the window include the player's own offer; it is left out only from what
    // can be bought.
    ASSERT_EQ(market->getSaleOrders().size(), 9u);
    EXPECT_EQ(market->getSaleOrders()[4].sellerId, world_support::kFixturePlayerId);
    // 10 + ... + 18 less the player's own 14.
    EXPECT_FLOAT_EQ(page.slider->getMaximum(), 112.f);
    EXPECT_FLOAT_EQ(page.slider->getMinimum(), 1.f);
    EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "1");
    EXPECT_TRUE(page.btnBuy->isEnabled());
    EXPECT_FALSE(page.btnWantToBuy->isVisible());
    EXPECT_TRUE(page.orderBook->isVisible());
    EXPECT_FALSE(page.sfmlCanvas->isVisible());
    expectUsable(*market);

    // Only own offers: tiles, nothing buyable, the slider [0, 0].
    answer(MarketService::kGetPricesAndOffersFor,
           searchBody(1, json::array({searchOffer(1, world_support::kFixturePlayerId, "IRON_PLATE", 5, 2)})));
    market->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
    settle();
    // The own offer still gets a tile, while the amount, the slider and the button show that
    // nothing is for sale to this player.
    EXPECT_EQ(bookTiles(*market).size(), 1u);
    EXPECT_FALSE(market->getSearchPage()->btnBuy->isEnabled());
    EXPECT_FLOAT_EQ(market->getSearchPage()->slider->getMinimum(), 0.f);
    EXPECT_FLOAT_EQ(market->getSearchPage()->slider->getMaximum(), 0.f);
    EXPECT_EQ(market->getSearchPage()->editBoxAmount->getText().toStdString(), "0");
}

TEST_F(MarketPages, AReplyThatCannotBeReadWholeChangesNothing) {
    const std::string good = searchBody(9, nineOffers());
    json withBadOffer = json::parse(good);
    // Only the last of nine offers is broken. A page that filled its book while reading would show
    // eight tiles, which the checks for an empty book would catch.
    withBadOffer["offers"][8]["is_sold"] = stackJson("NOT_AN_ITEM", 1);
    json withoutHistory = json::parse(good);
    withoutHistory.erase("history");
    json textTotal = json::parse(good);
    // The number is sent as text, to check that it is not converted silently.
    textTotal["nb_total"] = "9";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"refused", R"({"error": "Not logged in"})"}, {"not JSON", "offers"},
        {"no history", withoutHistory.dump()},        {"a text total", textTotal.dump()},
        {"an unknown item", withBadOffer.dump()},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        // The cases share one GUI and one host, so the previous case's window and messages are
        // removed before the next begins.
        GuiManager::get().clear();
        client.host().clear();
        const auto market = searchIron(good);
        const MarketPlace::SearchPage& page = *market->getSearchPage();
        click(*page.btnAdvancedResearch);
        settle();
        // 30 differs from the starting amount 1, so a reply that reset the amount would be noticed
        // below.
        page.slider->setValue(30);
        const std::size_t searches = sentCount(MarketService::kGetPricesAndOffersFor);
        answer(MarketService::kGetPricesAndOffersFor, body);
        // Choosing the quality searches again; the plain plates' book goes with the search, so nothing is bought
        // from it under "Silver".
        click(*page.btnSilver);
        settle();
        // Exactly one more search: the choice asked the server, so the empty book below comes from
        // a request that was really made.
        EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), searches + 1);
        EXPECT_TRUE(bookTiles(*market).empty());
        EXPECT_TRUE(market->getSaleOrders().empty());
        EXPECT_FLOAT_EQ(page.slider->getValue(), 30.f);
        EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "30");
        EXPECT_FALSE(page.btnBuy->isEnabled());
        // Even the server's refusal is not shown as an error for a search, unlike for a purchase
        // or a removal.
        EXPECT_TRUE(client.host().errors().empty());
        EXPECT_EQ(tabs(*market), "xxooo--");
        expectUsable(*market);
        expectClosesOnEscape(market);
    }
}

TEST_F(MarketPages, BuyWaitsForTheSearchReplyWithTheOldBookCleared) {
    const auto market = searchIron(searchBody(9, nineOffers()));
    ASSERT_TRUE(market->getSearchPage()->btnBuy->isEnabled());
    const std::size_t before = sentCount(MarketService::kGetPricesAndOffersFor);

    // Another item: its search is pending while the money came.
    client.hold(MarketService::kGetPricesAndOffersFor);
    market->seeSpecificMarket(ItemTypeMetaData("COAL"_it));
    settle();
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    ASSERT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), before + 1);
    EXPECT_EQ(lastSearched(), "COAL");
    EXPECT_FALSE(page.btnBuy->isEnabled());
    EXPECT_TRUE(market->getSaleOrders().empty()) << "the plates' book is not COAL's";
    EXPECT_FALSE(market->onClose.isEnabled()) << "busy until the search's reply";
    // The button is disabled, so this click must do nothing; otherwise a purchase could start from
    // the book of the item shown before.
    click(*page.btnBuy);
    EXPECT_EQ(topLayerOf<BuyMultipleOffers>(), nullptr);
    // The held request is found by its index and answered by hand, which is the moment the window
    // may unlock.
    client.complete(lastIndex(MarketService::kGetPricesAndOffersFor),
                    client_support::reply(200, searchBody(1, json::array({searchOffer(5, 100, "COAL", 4, 9)}))));
    settle();
    // One order with COAL's reply, where the plates' book had nine, so the button is enabled by
    // the new book.
    ASSERT_EQ(market->getSaleOrders().size(), 1u);
    EXPECT_TRUE(page.btnBuy->isEnabled());
    expectUsable(*market);
    click(*page.btnBuy);
    EXPECT_NE(topLayerOf<BuyMultipleOffers>(), nullptr);
}

TEST_F(MarketPages, TheBookShownIsTheLatestSearchsWhateverOrderTheRepliesCome) {
    // Held before the first search goes out, so that the replies come in the order the test
    // chooses.
    client.hold(MarketService::kGetPricesAndOffersFor);
    const auto market = open();
    market->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
    settle();
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    // Choosing a quality while the search runs asks nothing more; the reply shown is the latest search's.
    click(*page.btnAdvancedResearch);
    click(*page.btnSilver);
    settle();
    // Collects the searches still waiting for a reply. The test doesn't fix their number: one or
    // several are both handled below.
    std::vector<std::size_t> searches;
    const auto all = client.requests();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (client_support::routeOf(all[i]) == MarketService::kGetPricesAndOffersFor && client.pending(i))
            searches.push_back(i);
    ASSERT_FALSE(searches.empty());
    const json latest = searchOffer(77, 100, "IRON_PLATE", 4, 9);
    // The newest search is answered first with a single offer of id 77, so its book can be told
    // from the nine offers of any older reply.
    client.complete(searches.back(), client_support::reply(200, searchBody(1, json::array({latest}))));
    settle();
    // Answers the remaining searches from newer to older. With three waiting, k takes 1 and then
    // 0; with one, the loop doesn't run.
    for (std::size_t k = searches.size() - 1; k-- > 0;) {
        client.complete(searches[k], client_support::reply(200, searchBody(9, nineOffers())));
        settle();
    }
    ASSERT_EQ(market->getSaleOrders().size(), 1u);
    // Id 77 still being there shows that an older reply arriving late did not replace the book.
    EXPECT_EQ(market->getSaleOrders()[0].idOffer, 77u);
    EXPECT_EQ(bookTiles(*market).size(), 1u);
    EXPECT_TRUE(page.btnBuy->isEnabled());
    expectUsable(*market);
    click(*page.btnBuy);
    const auto purchase = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(purchase, nullptr);
}

TEST_F(MarketPages, TheAmountFollowsTheSliderAndTypedNumbersStayWithinIt) {
    json offers = json::array({searchOffer(1, 7, "IRON_PLATE", 120, 3)});
    const auto market = searchIron(searchBody(1, offers));
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    struct Case {
        std::string typed;
        std::string text;
        float value;
    };
    // With 120 plates for sale the amount stays in [1, 120]: 500 becomes 120 and an empty box
    // becomes 1. The two 25-digit numbers don't fit in 64 bits, so they must end at the upper
    // bound instead of wrapping or failing.
    const Case cases[] = {
        {"500", "120", 120},
        {"37", "37", 37},
        {"", "1", 1},
        {"1234567890123456789012345", "120", 120},
        {"9999999999999999999999999", "120", 120},
    };
    for (const Case& c : cases) {
        page.editBoxAmount->setText(c.typed);
        // The box is rewritten while its text is set, so text and slider agree without a further
        // event.
        EXPECT_EQ(page.editBoxAmount->getText().toStdString(), c.text) << '"' << c.typed << '"';
        EXPECT_FLOAT_EQ(page.slider->getValue(), c.value) << '"' << c.typed << '"';
    }
    // Letters do not pass the box's filter.
    page.editBoxAmount->setText("7");
    // The key event goes through the GUI manager to the focused widget, so without focus the
    // letter would not reach the box and the filter would not be tested.
    page.editBoxAmount->setFocused(true);
    sf::Event e{};
    e.type = sf::Event::TextEntered;
    e.text.unicode = 'a';
    GuiManager::get().event(e);
    EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "7");

    // From 7, one step up gives 8 and the two steps down below give 6; no reply is needed, as the
    // amount is local to the page.
    click(*page.btnMore);
    EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "8");
    click(*page.btnLess);
    click(*page.btnLess);
    EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "6");
}

TEST_F(MarketPages, BuyOpensThePurchaseWindowUnlessTheOthersOfferTooLittle) {
    json offers = json::array({searchOffer(1, world_support::kFixturePlayerId, "IRON_PLATE", 50, 1),
                               searchOffer(2, 7, "IRON_PLATE", 4, 2), searchOffer(3, 8, "IRON_PLATE", 3, 5)});
    const auto market = searchIron(searchBody(3, offers));
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    // 4 + 3 from the two other sellers; the player's own 50 don't count, although they are the
    // cheapest.
    EXPECT_FLOAT_EQ(page.slider->getMaximum(), 7.f);

    // The slider stops at the buyable count: its bound is raised to reach the rule.
    page.slider->setMaximum(8);
    // 8 is one more than the 7 that can be bought, so the click is refused with a message and no
    // purchase window opens.
    page.slider->setValue(8);
    click(*page.btnBuy);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("You can't buy that much items")});
    EXPECT_EQ(topLayerOf<BuyMultipleOffers>(), nullptr);

    // The bound goes back to the buyable count, and 6 lies within it, so the same click now opens
    // the window.
    page.slider->setMaximum(7);
    page.slider->setValue(6);
    click(*page.btnBuy);
    const auto window = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSize(), market->getSize());
    // Closing it searches the item again.
    const std::size_t searches = sentCount(MarketService::kGetPricesAndOffersFor);
    // Escape goes to the purchase window and not to the market; closing it triggers a fresh
    // search, as the offers may have changed.
    pressEscape(*window);
    settle();
    EXPECT_FALSE(isLayer(window));
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), searches + 1);
    EXPECT_EQ(lastSearched(), "IRON_PLATE");
}

TEST_F(MarketPages, APublicDemandIsAnnouncedOnlyWhenTheServerTakesIt) {
    struct Case {
        std::string what;
        std::string reply;
        std::vector<std::string> announces;
        std::vector<std::string> errors;
        bool searchedAgain;
    };
    // An empty body and an empty object both count as acceptance. A refusal shows the server's own
    // text and searches again. A body that can't be read shows a general message and stops before
    // the search.
    const Case cases[] = {
        {"empty", "", {"This item is now in the demand panel"}, {}, true},
        {"an object", "{}", {"This item is now in the demand panel"}, {}, true},
        {"refused",
         R"({"error": "You can't ask for unsalable items"})",
         {},
         {"You can't ask for unsalable items"},
         true},
        {"not JSON", "demand", {}, {"Error when requesting"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        client.host().clear();
        const auto market = searchIron(searchBody(0));
        const MarketPlace::SearchPage& page = *market->getSearchPage();
        ASSERT_TRUE(page.btnWantToBuy->isVisible());
        EXPECT_FALSE(page.btnBuy->isEnabled());
        const std::size_t searches = sentCount(MarketService::kGetPricesAndOffersFor);
        const std::size_t demands = sentCount(MarketService::kSetPublicDemand);
        // Holding the reply lets the test see the locked window before it answers with this case's
        // body.
        client.hold(MarketService::kSetPublicDemand);
        click(*page.btnWantToBuy);
        EXPECT_FALSE(market->onClose.isEnabled()) << "locked while asking";
        // Sent as the chain reaches it, on the next pass.
        settle(1);
        // The request must have been sent by now, since lastIndex() looks it up among the
        // requests; this is why one pass runs before it.
        client.complete(lastIndex(MarketService::kSetPublicDemand), client_support::reply(200, c.reply));
        settle();
        ASSERT_EQ(sentCount(MarketService::kSetPublicDemand), demands + 1);
        // The demand's body is the plain item, without an amount or a price.
        EXPECT_EQ(sent(MarketService::kSetPublicDemand).back(), json(ItemTypeMetaData("IRON_PLATE"_it)));
        EXPECT_EQ(client.host().announces(), c.announces);
        EXPECT_EQ(client.host().errors(), c.errors);
        // Compared with the count taken before the click, because opening the page has already
        // sent one search.
        EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), searches + (c.searchedAgain ? 1 : 0));
        expectUsable(*market);
    }
}

TEST_F(MarketPages, TheChoosersListTheirRowsAndSearchOnlyWithAType) {
    const auto market = open();
    market->seeSpecificMarket(std::nullopt);
    settle();
    const MarketPlace::SearchPage& page = *market->getSearchPage();
    click(*page.btnAdvancedResearch);
    EXPECT_TRUE(page.groupFormDetailed->isVisible());
    EXPECT_FALSE(page.groupFormSimple->isVisible());

    // Looks the chooser up again on each call and returns an empty list once it is gone, so a size
    // of 0 shows that it closed.
    const auto rowsOfChooser = [&]() -> std::vector<gui::Panel::Ptr> {
        std::vector<gui::Panel::Ptr> rows;
        const auto panel = page.groupFormDetailed->get<MyScrollablePanel>("spChooser");
        if (!panel)
            return rows;
        for (const auto& w : panel->getWidgets())
            if (auto row = std::dynamic_pointer_cast<gui::Panel>(w))
                rows.push_back(row);
        return rows;
    };
    struct Case {
        PictureTextWidget::Ptr tile;
        std::size_t rows;
    };
    // The counts include the "None" row, so the skin chooser, for instance, has 6 rows for 5
    // skins.
    for (const Case& c : {Case{page.btnEntityTarget, 22}, Case{page.btnSkin, 6}, Case{page.btnDye, 5}}) {
        click(*c.tile);
        const auto rows = rowsOfChooser();
        ASSERT_EQ(rows.size(), c.rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_FLOAT_EQ(rows[i]->getSize().y, 50.f);
            // Rows are stacked without gaps: row 3 starts at y 150.
            EXPECT_FLOAT_EQ(rows[i]->getPosition().y, 50.f * static_cast<float>(i));
        }
        ASSERT_NE(rows[0]->get<gui::Label>("labelChoice"), nullptr);
        EXPECT_EQ(rows[0]->get<gui::Label>("labelChoice")->getText().toStdString(), tr("None"));
        // The fourth element of each list.
        rows[4]->onClick.emit(rows[4].get(), gui::Vector2f{});
        EXPECT_EQ(rowsOfChooser().size(), 0u) << "the chooser is gone";
    }
    EXPECT_EQ(market->getItmdSought().m_metaData.m_entityTarget,
              MetaDataItem::EntityTarget{PresetEntity::MINERAL_DRILL});
    EXPECT_EQ(market->getItmdSought().m_metaData.m_skinInside, MetaDataItem::SkinInside{SkinEnum::GOLD});
    EXPECT_EQ(market->getItmdSought().m_metaData.m_dyeInside, MetaDataItem::DyeInside{DyeEnum::GLITCHY});
    // Three choices were made and stored, yet nothing was sent, because a search needs an item
    // type.
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), 0u) << "no item type yet";

    // "None" of the skin clears the skin alone, and its tile.
    click(*page.btnSkin);
    // The temporary lists hold the row until the statement ends, so it outlives the chooser that
    // its own click removes.
    rowsOfChooser()[0]->onClick.emit(rowsOfChooser()[0].get(), gui::Vector2f{});
    EXPECT_FALSE(market->getItmdSought().m_metaData.m_skinInside);
    EXPECT_TRUE(market->getItmdSought().m_metaData.m_dyeInside);
    // A tile without a choice has as many layers as a default PictureText; the dye's tile on the
    // next line still has its picture.
    EXPECT_EQ(page.btnSkin->getPictureText().getNbLayer(), PictureText().getNbLayer());
    EXPECT_NE(page.btnDye->getPictureText().getNbLayer(), PictureText().getNbLayer());

    // The type: every choice then searches, "None" and the same value included.
    click(*page.btnItemType);
    const auto picker = market->getGroupContent()->get<MyScrollablePanel>("spItemType");
    ASSERT_NE(picker, nullptr);
    const auto typePicker = picker->get<ItemTypePicker>("itemTypePicker");
    ASSERT_NE(typePicker, nullptr);
    // The picker's signal is emitted directly in place of finding and clicking an item in it.
    typePicker->onSelect.emit(typePicker.get(), "IRON_PLATE"_it);
    settle();
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), 1u);
    EXPECT_EQ(market->getItmdSought().getIT(), "IRON_PLATE"_it);
    EXPECT_TRUE(market->getItmdSought().m_metaData.m_dyeInside) << "the type keeps the metadata";
    // The dye is set to "None" twice on purpose: the second choice changes nothing but must search
    // all the same.
    for (const PictureTextWidget::Ptr& tile : {page.btnDye, page.btnDye, page.btnEntityTarget}) {
        click(*tile);
        rowsOfChooser()[0]->onClick.emit(rowsOfChooser()[0].get(), gui::Vector2f{});
        settle();
    }
    // One search from choosing the type plus three from this loop.
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), 4u);
    // The skin, the dye and the target have now been set to "None", so the item sent equals a
    // plain plate.
    EXPECT_EQ(sent(MarketService::kGetPricesAndOffersFor).back()["itmd"], json(ItemTypeMetaData("IRON_PLATE"_it)));

    // Simple research clears all the metadata, the type stays.
    click(*page.btnGold);
    settle();
    click(*page.btnSimpleResearch);
    settle();
    EXPECT_EQ(market->getItmdSought(), ItemTypeMetaData("IRON_PLATE"_it));
    EXPECT_TRUE(page.groupFormSimple->isVisible());
    expectUsable(*market);
}

TEST_F(MarketPages, AnOfferTileOpensTheOfferAndItsClosingSearchesTheOffersOwnItem) {
    const auto market = searchIron(searchBody(9, nineOffers()));
    // A path is put on the world map so that its removal can be seen once the offer closes.
    f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], {-3, 0}});
    // Offer 3 belongs to another player; the player's own is the fifth tile.
    click(*bookTiles(*market)[2]);
    const auto view = topLayerOf<ShowOfferPanel>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSize(), market->getSize());
    const std::size_t searches = sentCount(MarketService::kGetPricesAndOffersFor);
    pressEscape(*view);
    settle();
    EXPECT_FALSE(isLayer(view));
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), searches + 1);
    EXPECT_EQ(lastSearched(), "IRON_PLATE");
    EXPECT_TRUE(f.worldMap.getDisplayedPath().empty());

    // The tiles are read again, because the search made after the first closing filled the book
    // anew.
    click(*bookTiles(*market)[0]);
    const auto second = topLayerOf<ShowOfferPanel>();
    ASSERT_NE(second, nullptr);
    f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], {-3, 0}});
    // The other way out of the offer: it asks for another item's market. It must close by itself,
    // clear the path and search COAL instead of the plates.
    second->onRequestSpecificMarket.emit(second.get(), ItemTypeMetaData("COAL"_it));
    settle();
    EXPECT_FALSE(isLayer(second));
    EXPECT_EQ(lastSearched(), "COAL");
    EXPECT_TRUE(f.worldMap.getDisplayedPath().empty());
}

TEST_F(MarketPages, MyOffersShowOneCardPerReadableOfferWithItsWholePrice) {
    json offers = json::array();
    // Ids are 10, 11 and 12 with prices 5, 4294967295 and 7; the middle one is the largest 32-bit
    // unsigned value.
    for (std::uint64_t i = 0; i < 3; ++i)
        offers.push_back({{"id", 10 + i},
                          {"unit_price", i == 1 ? 4294967295ULL : 5 + i},
                          {"seller_land", {1, 1}},
                          {"is_sold", stackJson("COAL", 10)}});
    json withBroken = offers;
    // The broken offer has neither an item nor a land and stands second, so the cards after it
    // show that reading went on past it.
    withBroken.insert(withBroken.begin() + 1, json{{"id", 99}, {"unit_price", 1}});
    answer(MarketService::kGetOwnedWaitingOffers, json{{"offers", withBroken}}.dump());
    const auto market = open();
    clickTab(*market, "My offers");
    const auto cards = listOf(*market);
    ASSERT_EQ(cards.size(), 3u);
    const float height = innerOf(*market).y;
    float previousBottom = 0;
    // Starting from 0, each card lies 2% of the area's height below the previous one. In an area
    // 500 high the first card is at y 10 and the next starts 10 below its bottom.
    for (const auto& card : cards) {
        EXPECT_FLOAT_EQ(card->getSize().x, innerOf(*market).x * 0.4f);
        EXPECT_FLOAT_EQ(card->getSize().y, 150.f * GuiManager::get().getScaleFactor());
        EXPECT_NEAR(card->getPosition().y, previousBottom + 0.02f * height, 0.5f);
        previousBottom = card->getPosition().y + card->getSize().y;
    }
    ASSERT_NE(costOf(cards[0]), nullptr);
    ASSERT_NE(costOf(cards[1]), nullptr);
    EXPECT_EQ(firstText(*costOf(cards[1])), "4294967295");
    EXPECT_EQ(firstText(*costOf(cards[0])), "5");
    EXPECT_EQ(tabs(*market), "xoxoo--");
    expectUsable(*market);

    // A refused removal keeps the cards; an empty reply reloads the page from the server.
    answer(MarketService::kRemoveFromMarket, R"({"error": "Offer not found"})");
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(cards[1]), "Remove"));
    settle();
    // The second card sends id 11, so the skipped offer 99 did not shift the cards against their
    // ids.
    EXPECT_EQ(sent(MarketService::kRemoveFromMarket).back(), json(11));
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Offer not found"});
    // Compares pointers, so it holds only if the page kept the same cards and didn't build equal
    // ones.
    EXPECT_EQ(listOf(*market), cards);
    expectUsable(*market);

    // The number of requests so far, which is also the index of the first one that the removal
    // sends.
    const std::size_t before = client.count();
    answer(MarketService::kRemoveFromMarket, "");
    answer(MarketService::kGetOwnedWaitingOffers, json{{"offers", json::array({offers[0]})}}.dump());
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(cards[1]), "Remove"));
    settle();
    const auto all = client.requests();
    // A removal, then the money, then the offers: the page is loaded again from the server and the
    // card isn't just taken away locally.
    ASSERT_EQ(all.size(), before + 3);
    EXPECT_EQ(client_support::routeOf(all[before]), MarketService::kRemoveFromMarket);
    EXPECT_EQ(client_support::routeOf(all[before + 1]), MarketService::kGetMoney);
    EXPECT_EQ(client_support::routeOf(all[before + 2]), MarketService::kGetOwnedWaitingOffers);
    EXPECT_EQ(listOf(*market).size(), 1u);

    // A body that is not JSON: the server's list tells.
    answer(MarketService::kRemoveFromMarket, "done");
    // The cards were rebuilt, so the button is looked up in the current list and no longer in
    // `cards`.
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(listOf(*market)[0]), "Remove"));
    settle();
    // The reply can't be read, so the window asks for the offers again instead of guessing whether
    // the removal took place.
    EXPECT_EQ(client_support::routeOf(client.requests().back()), MarketService::kGetOwnedWaitingOffers);
    expectUsable(*market);
}

TEST_F(MarketPages, BrokenOwnOffersOrDemandRepliesShowAnEmptyPage) {
    for (const std::string& body :
         {std::string("offers"), std::string(R"({"error": "Not logged in"})"), std::string(R"({"offers": 3})")}) {
        SCOPED_TRACE(body);
        GuiManager::get().clear();
        client.host().clear();
        // The same body serves both routes: the first is not JSON, the second a refusal, the third
        // has a number where the list of offers belongs.
        answer(MarketService::kGetOwnedWaitingOffers, body);
        answer(MarketService::kGetPublicDemand, body);
        const auto market = open();
        clickTab(*market, "My offers");
        EXPECT_TRUE(listOf(*market).empty());
        EXPECT_EQ(tabs(*market), "xoxoo--");
        expectUsable(*market);
        clickTab(*market, "Demand");
        EXPECT_TRUE(listOf(*market).empty());
        EXPECT_EQ(tabs(*market), "xooxo--");
        // These pages stay silent when their data can't be read; they are empty but keep their
        // tabs and can be closed.
        EXPECT_TRUE(client.host().errors().empty());
        expectUsable(*market);
    }
    // One item the catalogue lacks empties the whole demand page.
    const json dye = {{"item_enum", "DYE_RED"}, {"meta_data", json::array()}};
    answer(MarketService::kGetPublicDemand,
           json{{"public_demand", {dye, {{"item_enum", "NOT_AN_ITEM"}, {"meta_data", json::array()}}}}}.dump());
    const auto market = open();
    clickTab(*market, "Demand");
    // The readable dye is dropped too, unlike on the page of own offers, where a broken entry is
    // skipped alone.
    EXPECT_TRUE(listOf(*market).empty());
}

TEST_F(MarketPages, TheDemandShowsTenTilesARowAndATileSearchesItsExactItem) {
    json items = json::array();
    for (int i = 0; i < 11; ++i)
        items.push_back({{"item_enum", i == 10 ? "DRONE" : "DYE_GLITCHY"}, {"meta_data", json::array()}});
    ItemTypeMetaData golden("DRONE"_it);
    golden.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    // Replaces the plain drone with one that has a quality, so the search below can show that the
    // metadata came along.
    items[10] = golden;
    answer(MarketService::kGetPublicDemand, json{{"public_demand", items}}.dump());
    const auto market = open();
    // Taken after open(), which fetches the money itself.
    const std::size_t money = sentCount(MarketService::kGetMoney);
    clickTab(*market, "Demand");
    EXPECT_EQ(sentCount(MarketService::kGetMoney), money) << "no money on this page";
    const auto tiles = listOf(*market);
    ASSERT_EQ(tiles.size(), 11u);
    const gui::Vector2f area = innerOf(*market);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const sf::Vector2f at = MarketRules::tilePosition({area.x, area.y}, i, MarketRules::kDemandTilesPerRow);
        EXPECT_NEAR(tiles[i]->getPosition().x, at.x, 0.5f) << i;
        EXPECT_NEAR(tiles[i]->getPosition().y, at.y, 0.5f) << i;
    }
    // The eleventh tile begins a new row, so it is back at the left margin, 2% of the width, and
    // lower than the tenth.
    EXPECT_NEAR(tiles[10]->getPosition().x, area.x * 0.02f, 0.5f);
    EXPECT_GT(tiles[10]->getPosition().y, tiles[9]->getPosition().y);
    EXPECT_EQ(tabs(*market), "xooxo--");

    click(*tiles[10]);
    settle();
    // Type and quality both match, so the tile carries the full item and not only its type.
    EXPECT_EQ(market->getItmdSought(), golden);
    EXPECT_EQ(sent(MarketService::kGetPricesAndOffersFor).back()["itmd"], json(golden));
}

TEST_F(MarketPages, StarterOffersArePricedFromTheMoneyAndBoughtAfterTheLandCheck) {
    // Scripted before opening, since the offers' prices depend on the money the window knows.
    answer(MarketService::kGetMoney, moneyBody(30));
    const auto market = open();
    clickTab(*market, "Auto market");
    clickTab(*market, tr("Help me I'm stuck !"));
    // Now the auto market's tabs are shown: Public market and Auto sale clickable, Auto market and
    // Help marked, the three tabs of the public market hidden.
    EXPECT_EQ(tabs(*market), "o---xox");
    const auto panels = listOf(*market);
    ASSERT_EQ(panels.size(), 6u);
    const gui::Vector2f area = innerOf(*market);
    std::vector<std::string> prices;
    // Panels fill two columns from left to right: even indices at 10% of the width, odd ones at
    // 55%. The row is i / 2, so panels 4 and 5 are in the third.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const auto panel = std::dynamic_pointer_cast<gui::Panel>(panels[i]);
        EXPECT_NEAR(panel->getPosition().x, area.x * (i % 2 == 0 ? 0.1f : 0.55f), 0.5f) << i;
        EXPECT_NEAR(panel->getPosition().y,
                    area.y * 0.02f + static_cast<float>(i / 2) * (panel->getSize().y + area.y * 0.02f), 0.5f);
        ASSERT_NE(costOf(panel), nullptr) << i;
        prices.push_back(firstText(*costOf(panel)));
        ASSERT_NE(panel->get("btnBuy"), nullptr) << i;
        EXPECT_EQ(textOf(panel->get("btnBuy")), "Buy");
    }
    // With 30 as the money, four offers cost exactly 30 and the last two 300, ten times as much.
    EXPECT_EQ(prices, (std::vector<std::string>{"30", "30", "30", "30", "300", "300"}));

    // The drill: accepted, then the money.
    answer(MarketService::kAcceptNpcOffer, "");
    answer(MarketService::kGetMoney, moneyBody(0));
    const std::size_t before = client.count();
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[0]), "Buy"));
    settle();
    const auto all = client.requests();
    // Only two requests: after a purchase the money is fetched, but the page isn't loaded again.
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(client_support::routeOf(all[before]), MarketService::kAcceptNpcOffer);
    EXPECT_EQ(client_support::routeOf(all[before + 1]), MarketService::kGetMoney);
    const json bought = sent(MarketService::kAcceptNpcOffer).back();
    EXPECT_EQ(bought["price"], 30);
    // The item is sent as unsalable, and the comparison covers that mark as well.
    EXPECT_EQ(bought["is_bought"], json(ItemStack("MINERAL_DRILL"_it, 1).makeUnsalable()));
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Items bought"});
    EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsBought});
    EXPECT_EQ(labelText(*market, "labelMoney"), "0");
    // The page keeps its prices.
    ASSERT_NE(costOf(listOf(*market).at(0)), nullptr);
    // The money is now 0, yet the price stays at the 30 computed when the page was opened.
    EXPECT_EQ(firstText(*costOf(listOf(*market).at(0))), "30");
    expectUsable(*market);

    // Refusals: a toast, no money fetch.
    for (const char* id : {"Price changed", "You already have this item in your cloud storage", "Not enough money"}) {
        SCOPED_TRACE(id);
        client.host().clear();
        answer(MarketService::kAcceptNpcOffer, json{{"error", id}}.dump());
        const std::size_t moneyBefore = sentCount(MarketService::kGetMoney);
        // The panels collected at the start can still be clicked because the purchase didn't
        // rebuild the page.
        click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[1]), "Buy"));
        settle();
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{id});
        EXPECT_TRUE(client.host().announces().empty());
        EXPECT_EQ(sentCount(MarketService::kGetMoney), moneyBefore);
        expectUsable(*market);
    }

    // With a drill standing on this land, nothing is sent.
    client.host().clear();
    // Puts a drill on the land, which the window looks for before it sends the offer.
    land_support::place(*f.scene, PresetEntity::MINERAL_DRILL, {2, 2});
    const std::size_t sentBefore = client.count();
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[0]), "Buy"));
    settle();
    // Counts requests of every route, so it also rules out a money fetch.
    EXPECT_EQ(client.count(), sentBefore);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"You already have this building in your current land"});
    EXPECT_EQ(tabs(*market), "o---xox");
    expectUsable(*market);
    // The drone places nothing: it is sent.
    answer(MarketService::kAcceptNpcOffer, "");
    // The land check concerns this building only, so the drone goes to the server although the
    // drill still stands there.
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[3]), "Buy"));
    settle();
    EXPECT_EQ(sent(MarketService::kAcceptNpcOffer).back()["is_bought"], json(ItemStack("DRONE"_it, 1).makeUnsalable()));
}

TEST_F(MarketPages, ARefusedMoneyFetchLeavesEachPageUsableWithItsTabs) {
    struct Case {
        std::string what;
        std::function<void(MarketPlace&)> show;
        std::string tabs;
    };
    // Each case opens one page by its method and gives the tabs expected once the money fetch has
    // failed.
    const Case cases[] = {
        {"search", [](MarketPlace& m) { m.seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it)); }, "xxooo--"},
        {"my offers", [](MarketPlace& m) { m.seeMyOffers(); }, "xoxoo--"},
        {"starter offers", [](MarketPlace& m) { m.seeAutoOffers(); }, "o---xox"},
    };
    for (const Case& c : cases) {
        // The money fails in two ways: a refusal in proper JSON and a body that is not JSON.
        for (const std::string& money : {std::string(R"({"error": "Not logged in"})"), std::string("money")}) {
            SCOPED_TRACE(c.what + ", " + money);
            GuiManager::get().clear();
            client.host().clear();
            answer(MarketService::kGetPricesAndOffersFor, searchBody(9, nineOffers()));
            const auto market = open();
            // Set after open(), so the window starts with a good amount and only the page's own
            // fetch fails.
            answer(MarketService::kGetMoney, money);
            const std::size_t owned = sentCount(MarketService::kGetOwnedWaitingOffers);
            c.show(*market);
            settle();
            EXPECT_EQ(tabs(*market), c.tabs);
            EXPECT_TRUE(client.host().errors().empty());
            // The own offers are requested only after the money has come, so a failed fetch ends
            // the chain and no request for them goes out.
            EXPECT_EQ(sentCount(MarketService::kGetOwnedWaitingOffers), owned) << "the chain stopped";
            // The search brings its own reply and doesn't wait for the money to succeed, so its
            // book is filled; the other two pages stay empty.
            if (c.what == "search")
                EXPECT_EQ(bookTiles(*market).size(), 9u) << "the page stays complete";
            else
                EXPECT_TRUE(listOf(*market).empty());
            // Restores a good reply, so that the next round's open() doesn't meet the failure
            // scripted for this one.
            answer(MarketService::kGetMoney, moneyBody(1500));
            expectUsable(*market);
            expectClosesOnEscape(market);
        }
    }
}

} // namespace
