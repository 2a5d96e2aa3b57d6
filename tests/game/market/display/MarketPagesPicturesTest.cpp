// The market pages drawn with the program's pictures into build/snapshots/ for a reviewer, each checked at the
// cleared background outside the window and at a flat colour of one of its own widgets, blended from the theme.
#include "MarketFixture.hpp"

#include "DataEntity/EntityType.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include <gui/Panel.hpp>

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// `section`'s background over `below`.
sf::Color over(const char* section, sf::Color below) {
    return backgroundOver(section, below);
}

// A test stores its window in `market` before calling shootSearch(), which reads the search page
// from there.
class MarketPagesPictures : public MarketScene {
protected:
    MarketPagesPictures() : MarketScene(true) {}

    // Draws the GUI; checks outside the window and the colour expected at `at`.
    void shoot(const std::string& name, gui::Vector2f at, sf::Color expected) {
        const sf::Image image = shootGui(name, kCleared);
        // The corner pixel must keep the clear colour, which shows both that the picture started
        // from a cleared target and that the market doesn't cover the whole window.
        EXPECT_TRUE(near(image.getPixel(8, 8), kCleared)) << name << ": outside the window";
        // The cast drops the fraction, so 115.9 reads pixel 115; the point has to lie inside the
        // picture.
        const sf::Color seen = image.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
        EXPECT_TRUE(near(seen, expected))
            << name << " at " << at.x << ", " << at.y << ": " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b)
            << " for " << int(expected.r) << "," << int(expected.g) << "," << int(expected.b);
    }
    // Expected colours are built from the bottom up: the cleared target, the Panel over it, then a
    // scroll area's section over that.
    sf::Color window() const { return over("Panel", kCleared); }
    // A point of a widget, by fractions of its size.
    static gui::Vector2f pointOf(const gui::Widget& widget, float fx, float fy) {
        // A widget at x 100 that is 400 wide gives 460 for fx = 0.9. The absolute position is used
        // because the picture's pixels are counted from the window and not from the widget's
        // parent.
        const gui::Vector2f p = widget.getAbsolutePosition();
        return {p.x + widget.getSize().x * fx, p.y + widget.getSize().y * fy};
    }
    // The order book's own background, below its tiles.
    void shootSearch(const std::string& name) {
        const auto& page = *market->getSearchPage();
        shoot(name, pointOf(*page.groupBuySell, 0.5f, 0.97f), window());
    }
    MarketPlace::Ptr searchIron(const std::string& reply) {
        // The reply must be scripted before seeSpecificMarket(), which sends the search; open()
        // alone sends none.
        answer(MarketService::kGetPricesAndOffersFor, reply);
        auto m = open();
        m->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
        settle();
        return m;
    }

    MarketPlace::Ptr market;
};

TEST_F(MarketPagesPictures, SearchBook) {
    json offers = json::array();
    // Offer i sells 5 + i plates at price 4 + i, and the third one is the player's own.
    for (std::uint64_t i = 0; i < 9; ++i)
        offers.push_back(searchOffer(i + 1, i == 2 ? world_support::kFixturePlayerId : 50 + i, "IRON_PLATE",
                                     static_cast<std::uint32_t>(5 + i), 4 + i));
    market = searchIron(searchBody(9, offers));
    const auto& page = *market->getSearchPage();
    ASSERT_EQ(page.orderBook->getWidgets().size(), 9u);
    // The 7 plates of the player's own offer are left out of the sum, so the slider ends at 74 and
    // not at 81.
    EXPECT_FLOAT_EQ(page.slider->getMaximum(), 5 + 6 + 8 + 9 + 10 + 11 + 12 + 13.f);
    EXPECT_EQ(page.editBoxAmount->getText().toStdString(), "1");
    EXPECT_TRUE(page.btnBuy->isEnabled());
    // Below the book's last row, inside the book.
    shoot("market_search_book.png", pointOf(*page.orderBook, 0.9f, 0.95f), over("MyScrollablePanel", window()));
}

TEST_F(MarketPagesPictures, SearchChart) {
    json history = json::array();
    // The step of 7 modulo 23 gives an uneven curve between 10 and 32: 10, 17, 24, 31, 15 and so
    // on.
    for (int i = 0; i < 30; ++i)
        history.push_back(10 + (i * 7) % 23);
    market = searchIron(searchBody(2, json::array({searchOffer(1, 9, "IRON_PLATE", 3, 12)}), history));
    // While the chart is shown its button is disabled, which the two checks below use as the sign
    // that the view has switched.
    click(*market->getSearchPage()->btnChart);
    ASSERT_TRUE(market->getSearchPage()->sfmlCanvas->isVisible());
    ASSERT_FALSE(market->getSearchPage()->btnChart->isEnabled());
    shootSearch("market_search_chart.png");
}

TEST_F(MarketPagesPictures, SearchEmpty) {
    market = searchIron(searchBody(0));
    const auto& page = *market->getSearchPage();
    ASSERT_TRUE(page.btnWantToBuy->isVisible());
    ASSERT_FALSE(page.btnBuy->isEnabled());
    // With no tile in the book, its very centre is bare background and can serve as the sampled
    // point below.
    ASSERT_TRUE(page.orderBook->getWidgets().empty());
    shoot("market_search_empty.png", pointOf(*page.orderBook, 0.5f, 0.5f), over("MyScrollablePanel", window()));
}

TEST_F(MarketPagesPictures, SearchAdvanced) {
    market = searchIron(searchBody(0));
    const auto& page = *market->getSearchPage();
    click(*page.btnAdvancedResearch);
    settle();
    click(*page.btnGold);
    settle();
    // The ASSERTs inside return from the lambda alone, so the test goes on after a failed choice
    // and reports later checks too.
    const auto chooseRow = [&](const PictureTextWidget::Ptr& tile, std::size_t row) {
        click(*tile);
        const auto panel = page.groupFormDetailed->get<MyScrollablePanel>("spChooser");
        ASSERT_NE(panel, nullptr);
        std::vector<gui::Panel::Ptr> lines;
        for (const auto& w : panel->getWidgets())
            if (auto line = std::dynamic_pointer_cast<gui::Panel>(w))
                lines.push_back(line);
        ASSERT_LT(row, lines.size());
        // The signal is emitted directly, so the row needs no particular place on screen. `lines`
        // holds a reference to the row, which keeps it alive even when the choice removes the
        // chooser.
        lines[row]->onClick.emit(lines[row].get(), gui::Vector2f{});
        settle();
    };
    // Row 0 is "None", so row 4 is the fourth value of the list: the drill here, the gold skin on
    // the next line.
    chooseRow(page.btnEntityTarget, 4);
    chooseRow(page.btnSkin, 4);
    // The dye chooser is left open without a choice, so that the picture contains it.
    click(*page.btnDye);
    const auto chooser = page.groupFormDetailed->get<MyScrollablePanel>("spChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getWidgets().size(), 5u);
    EXPECT_FALSE(page.btnGold->isEnabled());
    EXPECT_EQ(market->getItmdSought().m_metaData.m_entityTarget,
              MetaDataItem::EntityTarget{PresetEntity::MINERAL_DRILL});
    EXPECT_EQ(market->getItmdSought().m_metaData.m_skinInside, MetaDataItem::SkinInside{SkinEnum::GOLD});
    // The chooser's background comes from the "ScrollablePanel" section, unlike the page areas,
    // which use "MyScrollablePanel".
    shoot("market_search_advanced.png", pointOf(*chooser, 0.5f, 0.95f), over("ScrollablePanel", window()));
}

TEST_F(MarketPagesPictures, MyOffers) {
    json offers = json::array();
    // The middle price is the largest 32-bit unsigned number, ten digits wide, to show how a card
    // draws a long price.
    const std::uint64_t prices[] = {12, 4294967295ULL, 7};
    for (std::uint64_t i = 0; i < 3; ++i)
        offers.push_back({{"id", i + 1},
                          {"unit_price", prices[i]},
                          {"seller_land", {1, 1}},
                          {"is_sold", stackJson(i == 1 ? "IRON_PLATE" : "COAL", 20)}});
    answer(MarketService::kGetOwnedWaitingOffers, json{{"offers", offers}}.dump());
    market = open();
    click(*buttonOf(*market, "My offers"));
    settle();
    const auto area = market->getGroupContent()->get<MyScrollablePanel>("spPage");
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->getWidgets().size(), 3u);
    // The scroll area's own background, right of the centred cards.
    shoot("market_my_offers.png", pointOf(*area, 0.9f, 0.3f), over("MyScrollablePanel", window()));
}

TEST_F(MarketPagesPictures, Demand) {
    json items = json::array();
    // Eleven items, one more than a row of ten holds, so the picture also shows a second row.
    const char* ids[] = {"DYE_RED",  "DYE_GLITCHY", "IRON_PLATE",    "COAL",      "DRONE",    "CHEST",
                         "INSERTER", "FURNACE",     "MINERAL_DRILL", "SKIN_GOLD", "PARTS_ASS"};
    for (const char* id : ids)
        items.push_back({{"item_enum", id}, {"meta_data", json::array()}});
    answer(MarketService::kGetPublicDemand, json{{"public_demand", items}}.dump());
    market = open();
    click(*buttonOf(*market, "Demand"));
    settle();
    const auto area = market->getGroupContent()->get<MyScrollablePanel>("spPage");
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->getWidgets().size(), 11u);
    shoot("market_demand.png", pointOf(*area, 0.5f, 0.9f), over("MyScrollablePanel", window()));
}

TEST_F(MarketPagesPictures, Starter) {
    answer(MarketService::kGetMoney, moneyBody(30));
    market = open();
    // The "Help me" tab is hidden until the auto market is open, so the two clicks must come in
    // this order.
    click(*buttonOf(*market, "Auto market"));
    settle();
    click(*buttonOf(*market, tr("Help me I'm stuck !")));
    settle();
    const auto area = market->getGroupContent()->get<MyScrollablePanel>("spPage");
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->getWidgets().size(), 6u);
    EXPECT_EQ(labelText(*market, "labelMoney"), "30");
    // The scroll area's own background, between the two columns of panels.
    shoot("market_starter.png", pointOf(*area, 0.5f, 0.2f), over("MyScrollablePanel", window()));
}

} // namespace
