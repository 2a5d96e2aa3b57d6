// The market window driven by clicks through the GUI over a base scene: the page of all offers with its arrows and
// grid, the tabs and their marking, the money, the offer view, the help page, and the failures after which the
// window must still close.
#include "MarketFixture.hpp"

#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"
#include "Utils/Logging.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Label.hpp>

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// Drives the market window as a player does: a test scripts the client's replies with `answer` or
// `hold`, opens the window, clicks its widgets and lets `settle` handle what is pending before it
// checks the result. Replies are scripted ahead of the click or the opening that asks for them,
// because that step already sends the request. `AllOffersView` is taken again from the window
// after a page change. The helpers here check the two things that matter after any path, success
// or failure: the controls are enabled and Escape closes the window.
class MarketWindow : public MarketScene {
protected:
    // Enabled, closeable and not locked: what every path back from a request leaves.
    static void expectUsable(const MarketPlace& market) {
        // The window's own enabled flag says nothing about the lock, since its children carry it.
        // So the close signal, the content group and one child, the money label, are checked
        // instead.
        EXPECT_TRUE(market.onClose.isEnabled());
        EXPECT_TRUE(market.getGroupContent()->isEnabled());
        EXPECT_TRUE(market.get<gui::Label>("labelMoney")->isEnabled());
    }
    // `ASSERT_TRUE` returns from this helper only, not from the test that called it. Escape is
    // therefore pressed only on a window that is still a layer, and a failure here leaves the
    // caller running.
    static void expectClosesOnEscape(const MarketPlace::Ptr& market) {
        ASSERT_TRUE(isLayer(market));
        pressEscape(*market);
        EXPECT_FALSE(isLayer(market));
    }
    // Gtest's `ASSERT` macros need a function returning void, so a missing button is reported with
    // `EXPECT_NE` and named by its text.
    ComboButton::Ptr tab(const MarketPlace& market, const std::string& text) {
        auto button = buttonOf(market, text);
        EXPECT_NE(button, nullptr) << text;
        return button;
    }
};

// Offers come 40 to a page and ten tiles to a row. The page count is the total divided by 40,
// rounded up and at least 1: 41 offers give "Page: 1 / 2", while 0 offers still read "Page: 1 /
// 1".
TEST_F(MarketWindow, TheAllOffersPageFollowsTheTotalWithItsLabelArrowsAndGrid) {
    struct Case {
        std::uint64_t nbTotal;
        std::size_t offers;
        std::string label;
        bool previous;
        bool next;
        std::vector<std::size_t> rows;
    };
    // The totals sit on the edges of the page size: 40 still fits one page, 41 is the first total
    // to enable the next arrow. The last row of tiles holds the remainder, so 25 offers make rows
    // of 10, 10 and 5.
    const Case cases[] = {
        {0, 0, "Page: 1 / 1", false, false, {}},
        {40, 40, "Page: 1 / 1", false, false, {10, 10, 10, 10}},
        {41, 40, "Page: 1 / 2", false, true, {10, 10, 10, 10}},
        {25, 25, "Page: 1 / 1", false, false, {10, 10, 5}},
        // More elements than the total: all of them are shown.
        {3, 12, "Page: 1 / 1", false, false, {10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nbTotal);
        // The GUI is emptied so that a case does not meet the window of the case before it. The
        // offers' answer has to be in place before `open`, which already fetches the first page.
        GuiManager::get().clear();
        answer(MarketService::kGetAllOffers, offersBody(c.nbTotal, c.offers));
        const auto market = open();
        const AllOffersView page(*market);
        ASSERT_TRUE(page.shown());
        EXPECT_EQ(page.label->getText().toStdString(), c.label);
        EXPECT_EQ(page.previous->isEnabled(), c.previous);
        EXPECT_EQ(page.next->isEnabled(), c.next);
        EXPECT_EQ(page.rows(), c.rows);
        expectUsable(*market);
    }
}

TEST_F(MarketWindow, TheArrowsAskTheirPageAndTilesShowTheirPricesUnnarrowed) {
    // A price of 5000000000 lies above the 32-bit limit of 4294967295. Cut to 32 bits it would
    // read 705032704, so the tile's text shows whether the full value got through.
    answer(MarketService::kGetAllOffers, offersBody(41, 40, 5'000'000'000ULL));
    const auto market = open();
    EXPECT_EQ(AllOffersView::priceOf(*AllOffersView(*market).tiles[0]), "5000000000");

    // The answer for the second page replaces the first one before the arrow is clicked. The total
    // stays 41, so one offer is left after the first 40: a single row of one tile, with the next
    // arrow disabled.
    answer(MarketService::kGetAllOffers, offersBody(41, 1));
    click(*AllOffersView(*market).next);
    settle();
    const AllOffersView second(*market);
    ASSERT_TRUE(second.shown());
    EXPECT_EQ(second.label->getText().toStdString(), "Page: 2 / 2");
    EXPECT_TRUE(second.previous->isEnabled());
    EXPECT_FALSE(second.next->isEnabled());
    EXPECT_EQ(second.rows(), std::vector<std::size_t>{1});

    click(*second.previous);
    settle();
    // The start index is the zero-based page times 40. The three requests are the opening, the
    // next arrow and the previous arrow, hence 0, 40 and 0 again; going back asks the server anew
    // rather than showing a kept page.
    EXPECT_EQ(sent(MarketService::kGetAllOffers), (std::vector<json>{{{"start_index", 0}, {"nb_requested", 40}},
                                                                     {{"start_index", 40}, {"nb_requested", 40}},
                                                                     {{"start_index", 0}, {"nb_requested", 40}}}));
    // Each page fetched the money first.
    EXPECT_EQ(sentCount(MarketService::kGetMoney), 3u);
}

TEST_F(MarketWindow, TheMarkedTabsCannotBeClickedAndTheOthersShowTheirPage) {
    const auto market = open();
    EXPECT_FALSE(tab(*market, "Public market")->isEnabled());
    EXPECT_FALSE(tab(*market, "Market")->isEnabled());
    // Clicks on marked tabs must send nothing. The single request counted below is the one `open`
    // made.
    click(*tab(*market, "Market"));
    click(*tab(*market, "Public market"));
    settle();
    EXPECT_EQ(sentCount(MarketService::kGetAllOffers), 1u);

    // Shown page buttons, then the state of the seven buttons: '-' hidden, 'o' clickable, 'x' marked.
    const std::vector<std::string> order = {
        "Public market", "Market", "My offers", "Demand", "Auto market", "Auto sale", tr("Help me I'm stuck !")};
    // Visibility is tested before the enabled flag, so a hidden button gives '-' whatever its flag
    // says. In "xxooo--" the first two tabs are marked, the next three can be clicked, and the
    // automatic sale and help buttons are hidden.
    const auto state = [&] {
        std::string s;
        for (const std::string& text : order) {
            const auto button = tab(*market, text);
            s += !button->isVisible() ? '-' : button->isEnabled() ? 'o' : 'x';
        }
        return s;
    };
    EXPECT_EQ(state(), "xxooo--");

    struct Case {
        std::string click;
        std::string state;
        std::string content;
    };
    // The order of the cases matters, as each click starts from the page the previous one left.
    // "Auto sale" and the help button are visible only within the automatic market, so "Auto
    // market" must come before them. It marks "Auto sale" as well, because both lead to the same
    // page.
    const Case cases[] = {
        {"My offers", "xoxoo--", "My offers"},   {"Demand", "xooxo--", "Demand"},
        {"Auto market", "o---xxo", "auto sale"}, {tr("Help me I'm stuck !"), "o---xox", tr("Help me I'm stuck !")},
        {"Auto sale", "o---xxo", "auto sale"},   {"Public market", "xxooo--", "all offers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        click(*tab(*market, c.click));
        settle();
        EXPECT_EQ(state(), c.state);
        const auto content = market->getGroupContent()->getWidgets();
        // The `content` texts "auto sale" and "all offers" are markers that choose the check to
        // run, not texts read from the window. The other values only label a failure.
        if (c.content == "auto sale") {
            ASSERT_EQ(content.size(), 1u);
            const auto page = std::dynamic_pointer_cast<MakeAutoSell>(content[0]);
            ASSERT_NE(page, nullptr);
            // Nothing prefilled.
            EXPECT_TRUE(page->get<InventoryList>("itemContainerOffer")->getItems().getItemsWithConstraint().empty());
        } else if (c.content == "all offers") {
            EXPECT_TRUE(AllOffersView(*market).shown());
        } else {
            // The page's list, filled from its reply.
            ASSERT_EQ(content.size(), 1u);
            EXPECT_NE(std::dynamic_pointer_cast<MyScrollablePanel>(content[0]), nullptr) << c.content;
        }
        expectUsable(*market);
    }
}

TEST_F(MarketWindow, TheMoneyReadsFetchingAndTheWindowStaysLockedUntilItsReplies) {
    // The hold must come before `open`, because opening already sends the money request. The reply
    // then stays away until `complete` is called with that request's index.
    client.hold(MarketService::kGetMoney);
    const auto market = open();
    EXPECT_EQ(labelText(*market, "labelMoney"), "fetching");
    EXPECT_FALSE(market->onClose.isEnabled());
    EXPECT_FALSE(tab(*market, "Auto market")->isEnabled());
    // The window's own flag stays: its children carry the lock.
    EXPECT_TRUE(market->isEnabled());
    // Escape is tried while the lock is on: the close signal is disabled, so the window must
    // remain a layer.
    pressEscape(*market);
    EXPECT_TRUE(isLayer(market));
    EXPECT_EQ(sentCount(MarketService::kGetAllOffers), 0u) << "the offers wait for the money";

    client.complete(lastIndex(MarketService::kGetMoney), client_support::reply(200, moneyBody(1234)));
    settle();
    EXPECT_EQ(market->getCacheMoney(), 1234u);
    EXPECT_EQ(labelText(*market, "labelMoney"), "1234");
    expectUsable(*market);
    expectClosesOnEscape(market);
}

// A failed money reply shows no toast and stops the offers from being asked. A failed offers reply
// shows either the server's own error text or "Error when requesting" for a body that can't be
// read. In every case the window must be unlocked and the page must load on a later click.
TEST_F(MarketWindow, AFailedMoneyOrOffersReplyLeavesTheWindowClosable) {
    struct Case {
        std::string what;
        std::string money;
        std::string offers;
        std::vector<std::string> toasts;
        std::size_t offersAsked;
    };
    const std::string fine = offersBody(2, 2);
    // The money must be an unsigned integer, so -1 and 1.5 fail like a missing value. Among the
    // offers, one element without an id or with an unknown item is enough to reject the whole
    // page: no tile is built for it.
    const Case cases[] = {
        {"money refused", R"({"error": "Not logged in"})", fine, {}, 0},
        {"money not JSON", "money", fine, {}, 0},
        {"money missing", "{}", fine, {}, 0},
        {"money negative", R"({"money": -1})", fine, {}, 0},
        {"money a float", R"({"money": 1.5})", fine, {}, 0},
        {"offers refused", moneyBody(1), R"({"error": "Not logged in"})", {"Not logged in"}, 1},
        {"offers not an object", moneyBody(1), "[1]", {"Error when requesting"}, 1},
        {"offers without total",
         moneyBody(1),
         R"({"server_time": {"us": 1}, "offers": []})",
         {"Error when requesting"},
         1},
        {"an element without id",
         moneyBody(1),
         json{{"nb_total", 1},
              {"server_time", {{"us", 1}}},
              {"offers", {{{"is_sold", stackJson("COAL", 1)}, {"unit_price", 1}}}}}
             .dump(),
         {"Error when requesting"},
         1},
        {"an unknown item",
         moneyBody(1),
         json{{"nb_total", 1},
              {"server_time", {{"us", 1}}},
              {"offers", {{{"id", 1}, {"is_sold", stackJson("NOT_AN_ITEM", 1)}, {"unit_price", 1}}}}}
             .dump(),
         {"Error when requesting"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        client.host().clear();
        // The count of sent requests runs on through all the cases, so each case compares it with
        // the value noted at its start.
        const std::size_t asked = sentCount(MarketService::kGetAllOffers);
        answer(MarketService::kGetMoney, c.money);
        answer(MarketService::kGetAllOffers, c.offers);
        const auto market = open();
        EXPECT_EQ(sentCount(MarketService::kGetAllOffers) - asked, c.offersAsked);
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_TRUE(market->getGroupContent()->getWidgets().empty()) << "nothing built";
        expectUsable(*market);
        // The page can be asked again from its own tabs, which show it marked once it came.
        EXPECT_TRUE(tab(*market, "Public market")->isEnabled());
        EXPECT_TRUE(tab(*market, "Market")->isEnabled());
        // Both replies are good from here on. Clicking "Market" works only because the failed load
        // left the tab unmarked; once the page has come, both tabs must be marked again.
        answer(MarketService::kGetMoney, moneyBody(1));
        answer(MarketService::kGetAllOffers, fine);
        click(*tab(*market, "Market"));
        settle();
        EXPECT_TRUE(AllOffersView(*market).shown());
        EXPECT_FALSE(tab(*market, "Public market")->isEnabled());
        EXPECT_FALSE(tab(*market, "Market")->isEnabled());
        expectClosesOnEscape(market);
    }
}

TEST_F(MarketWindow, AnOfferViewCoversTheWindowAndClosingItShowsTheFirstPageWithoutRoute) {
    answer(MarketService::kGetAllOffers, offersBody(41, 40));
    const auto market = open();
    answer(MarketService::kGetAllOffers, offersBody(41, 1));
    click(*AllOffersView(*market).next);
    settle();
    ASSERT_EQ(AllOffersView(*market).label->getText().toStdString(), "Page: 2 / 2");

    // A route is set by hand, and checked to be there, so that the empty route after closing
    // proves that closing cleared it.
    f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], {-3, 0}});
    ASSERT_FALSE(f.worldMap.getDisplayedPath().empty());
    click(*AllOffersView(*market).tiles[0]);
    const auto view = topLayerOf<ShowOfferPanel>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSize(), market->getSize());
    settle();
    EXPECT_EQ(sent(MarketService::kGetOffer).back(), json(1));

    // Closing the offer view asks for the first page even though the second was on show, so the
    // full page of 40 is scripted before Escape is pressed.
    answer(MarketService::kGetAllOffers, offersBody(41, 40));
    pressEscape(*view);
    settle();
    EXPECT_FALSE(isLayer(view));
    EXPECT_EQ(sent(MarketService::kGetAllOffers).back(), (json{{"start_index", 0}, {"nb_requested", 40}}));
    EXPECT_EQ(AllOffersView(*market).label->getText().toStdString(), "Page: 1 / 2");
    EXPECT_TRUE(f.worldMap.getDisplayedPath().empty());

    // Asking the market of the offer's item: the view goes, the search page comes, the route is cleared.
    f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], {-3, 0}});
    click(*AllOffersView(*market).tiles[3]);
    const auto second = topLayerOf<ShowOfferPanel>();
    ASSERT_NE(second, nullptr);
    const ItemTypeMetaData iron{"IRON_PLATE"_it};
    // The signal is emitted directly with a fixed item, IRON_PLATE, so the search can be told
    // apart from one for the tile's own item.
    second->onRequestSpecificMarket.emit(second.get(), iron);
    EXPECT_FALSE(isLayer(second));
    EXPECT_EQ(market->getItmdSought(), iron);
    ASSERT_NE(market->getSearchPage(), nullptr);
    settle(1);
    EXPECT_EQ(lastSearched(), "IRON_PLATE");
    EXPECT_TRUE(f.worldMap.getDisplayedPath().empty());
}

// The second tile holds COAL. A right click on it sets the item sought and opens the search page,
// and that item must survive a visit to another tab.
TEST_F(MarketWindow, ARightClickOnATileSearchesItsItemAndSpecificResearchKeepsIt) {
    answer(MarketService::kGetAllOffers, offersBody(2, 2));
    const auto market = open();
    click(*AllOffersView(*market).tiles[1], sf::Mouse::Right);
    EXPECT_EQ(market->getItmdSought(), ItemTypeMetaData("COAL"_it));
    ASSERT_NE(market->getSearchPage(), nullptr);
    settle(1);
    EXPECT_EQ(lastSearched(), "COAL");
    EXPECT_FALSE(tab(*market, "Market")->isEnabled());
    settle();

    click(*tab(*market, "My offers"));
    settle();
    click(*tab(*market, "Market"));
    settle();
    // Leaving through "My offers" and returning shows all offers, not the search. The searches so
    // far are counted here, so that the button for specific research is seen to add exactly one,
    // for COAL again.
    const std::size_t searches = sentCount(MarketService::kGetPricesAndOffersFor);
    ASSERT_TRUE(AllOffersView(*market).shown());
    click(*AllOffersView(*market).specific);
    ASSERT_NE(market->getSearchPage(), nullptr);
    settle(1);
    EXPECT_EQ(sentCount(MarketService::kGetPricesAndOffersFor), searches + 1);
    EXPECT_EQ(lastSearched(), "COAL");
}

TEST_F(MarketWindow, APurchaseWindowCoversTheWindowAndClosingItShowsTheItemSoughtAgain) {
    answer(MarketService::kGetAllOffers, offersBody(2, 2));
    const auto market = open();
    click(*AllOffersView(*market).tiles[1], sf::Mouse::Right);
    ASSERT_EQ(market->getItmdSought(), ItemTypeMetaData("COAL"_it));
    // The window leaves the search page before the purchase opens. If the search is there after
    // closing, closing brought it back.
    click(*tab(*market, "My offers"));
    settle();

    market->openBuyMultipleOffers({{.idOffer = 5, .sellerId = 7, .isSold = ItemStack("COAL"_it, 3), .unitPrice = 4}});
    const auto window = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSize(), market->getSize());
    EXPECT_EQ(window->getPosition(), GuiManager::get().getGui().getSize() * 0.5f);
    pressEscape(*window);
    settle();
    EXPECT_FALSE(isLayer(window));
    EXPECT_TRUE(isLayer(market));
    EXPECT_EQ(market->getItmdSought(), ItemTypeMetaData("COAL"_it));
    ASSERT_NE(market->getSearchPage(), nullptr);
    EXPECT_EQ(lastSearched(), "COAL");
}

TEST_F(MarketWindow, TheHelpPageWrapsItsTextToItsWidth) {
    const auto alone = MarketExpl::create();
    // The text label lies two levels down, inside the page's scroll panel. The lambda's return
    // type is deduced, so the final null must be a `gui::Label::Ptr` like the label returned from
    // the loops.
    const auto textOfPage = [](const MarketExpl& page) {
        for (const auto& child : page.getWidgets())
            if (const auto area = std::dynamic_pointer_cast<MyScrollablePanel>(child))
                for (const auto& inner : area->getWidgets())
                    if (const auto label = std::dynamic_pointer_cast<gui::Label>(inner))
                        return label;
        return gui::Label::Ptr();
    };
    ASSERT_NE(textOfPage(*alone), nullptr);
    EXPECT_EQ(textOfPage(*alone)->getMaximumTextWidth(), 0.f) << "no width before the first size";

    const auto market = open();
    ASSERT_NE(market->get("btnHelp"), nullptr);
    click(*market->get("btnHelp"));
    const auto help = topLayerOf<MarketExpl>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getSize(), GuiManager::get().getGui().getSize() * 0.85f);
    const auto label = textOfPage(*help);
    EXPECT_EQ(label->getText().toStdString(), tr("_explanation_market_0"));
    EXPECT_FLOAT_EQ(label->getMaximumTextWidth(), help->getSize().x * 0.94f);

    // The text must follow a resize, not only the first size. At 1600 wide the page takes 1360 and
    // its text wraps at 94 percent of that, 1278.4.
    f.scene->event(resized(1600, 900));
    EXPECT_FLOAT_EQ(help->getSize().x, 1600.f * 0.85f);
    EXPECT_FLOAT_EQ(label->getMaximumTextWidth(), help->getSize().x * 0.94f);
    pressEscape(*help);
    EXPECT_FALSE(isLayer(help));
    EXPECT_TRUE(isLayer(market));

    // An id the language lacks shows itself.
    const json english = LanguageManager::currentLanguage;
    // The language table is shared by the whole program. It is copied first and put back right
    // after the page is built, before the check, so a failing check can't leave the entry missing.
    LanguageManager::currentLanguage.erase("_explanation_market_0");
    const auto untranslated = MarketExpl::create();
    LanguageManager::currentLanguage = english;
    EXPECT_EQ(textOfPage(*untranslated)->getText().toStdString(), "_explanation_market_0");
}

TEST_F(MarketWindow, TheAutomaticSaleShowsTheItemsItIsGiven) {
    const auto market = open();
    // The page is opened by a direct call with its items instead of by a click. The "Auto sale"
    // tab must end up marked all the same, as when the player chose it.
    market->seeAutoSale(Inventory({ItemStack("COAL"_it, 10), ItemStack("LOG"_it, 4)}, std::nullopt));
    const auto content = market->getGroupContent()->getWidgets();
    ASSERT_EQ(content.size(), 1u);
    const auto page = std::dynamic_pointer_cast<MakeAutoSell>(content[0]);
    ASSERT_NE(page, nullptr);
    // One tile per stack.
    EXPECT_EQ(json(page->get<InventoryList>("itemContainerOffer")->getItems())["items"],
              json::array({stackJson("COAL", 10), stackJson("LOG", 4)}));
    EXPECT_FALSE(buttonOf(*market, "Auto sale")->isEnabled());
    expectUsable(*market);
}

} // namespace
