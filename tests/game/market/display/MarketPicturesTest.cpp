// The market window drawn with the program's pictures into build/snapshots/ for a reviewer, each picture checked at
// a few pixels: the first tab row's border, the cleared background outside the window, and the theme's translucent
// window colour in an empty spot of the content.
#include "MarketFixture.hpp"

#include <gui/EditBox.hpp>

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// Each test prepares the service's answers, brings the window to one state and hands shoot() a
// point where nothing should be drawn. `market` must be assigned before shoot(), betweenTiles() or
// lowInTheContent() is called, since all three dereference it unchecked.
class MarketPictures : public MarketScene {
protected:
    MarketPictures() : MarketScene(true) {}

    // Draws the GUI and checks the pixels every picture shares; `empty` is a point of the content with nothing drawn.
    sf::Image shoot(const std::string& name, gui::Vector2f empty) {
        const sf::Image image = shootGui(name, kCleared);
        // The casts drop the fraction, so 104.9 reads column 104. getPixel() does not check
        // bounds, so points must lie inside the image.
        const auto at = [&](float x, float y) {
            return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        };
        // The bottom border of the first tab row.
        const auto row = market->get("groupBtn");
        // An ASSERT needs a void function, so a missing row is reported here and the return below
        // skips the remaining checks.
        EXPECT_NE(row, nullptr) << name;
        if (!row)
            return image;
        const gui::Vector2f corner = row->getAbsolutePosition();
        // A row at y 40 with height 30 covers 40 to 69, so the 1 is subtracted to hit its last
        // pixel line.
        const sf::Color border = at(corner.x + row->getSize().x / 2.f, corner.y + row->getSize().y - 1.f);
        // The channels are bytes, which a stream would print as characters without int().
        EXPECT_TRUE(near(border, {50, 50, 50})) << name << ": border " << int(border.r) << "," << int(border.g);
        EXPECT_TRUE(near(at(8, 8), kCleared)) << name << ": outside the window";
        const sf::Color inside = at(empty.x, empty.y);
        // The panel is translucent, so the expected colour depends on what was cleared behind it.
        const sf::Color panel = backgroundOver("Panel", kCleared);
        EXPECT_TRUE(near(inside, panel)) << name << ": the window's colour at " << empty.x << ", " << empty.y << " is "
                                         << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
        return image;
    }
    // Between the first two tiles of the grid.
    gui::Vector2f betweenTiles() const {
        const AllOffersView page(*market);
        const auto& a = *page.tiles.at(0);
        const gui::Vector2f left = a.getAbsolutePosition();
        // With one tile there is no gap to halve: a tile at x 100, 200 wide, gives 304, just past
        // its right edge at 300.
        if (page.tiles.size() < 2)
            return {left.x + a.getSize().x * 1.01f + 2.f, left.y + a.getSize().y / 2.f};
        const gui::Vector2f right = page.tiles[1]->getAbsolutePosition();
        // With the second tile at x 310, the gap runs from 300 to 310 and the point is 305.
        return {(left.x + a.getSize().x + right.x) / 2.f, left.y + a.getSize().y / 2.f};
    }
    // Low in the content, right of the middle: below every widget of the pages.
    gui::Vector2f lowInTheContent() const {
        const gui::Vector2f p = market->getGroupContent()->getAbsolutePosition();
        const gui::Vector2f s = market->getGroupContent()->getSize();
        return {p.x + s.x * 0.9f, p.y + s.y * 0.97f};
    }

    MarketPlace::Ptr market;
};

TEST_F(MarketPictures, AllOffers) {
    json body = json::parse(offersBody(25, 25));
    // This price exceeds the 32-bit maximum of 4,294,967,295, so the picture includes a very wide
    // number.
    body["offers"][7]["unit_price"] = 5'000'000'000ULL;
    answer(MarketService::kGetAllOffers, body.dump());
    market = open();
    // The extra parentheses keep the macro from splitting the list at its commas.
    ASSERT_EQ(AllOffersView(*market).rows(), (std::vector<std::size_t>{10, 10, 5}));
    EXPECT_EQ(labelText(*market, "labelMoney"), "1500");
    shoot("market_all_offers.png", betweenTiles());
}

TEST_F(MarketPictures, AllOffersSecondPage) {
    answer(MarketService::kGetAllOffers, offersBody(41, 40));
    market = open();
    // The new answer must be in place before the click requests the next page: 41 offers less the
    // 40 already shown leave 1.
    answer(MarketService::kGetAllOffers, offersBody(41, 1));
    click(*AllOffersView(*market).next);
    settle();
    const AllOffersView page(*market);
    // A single tile also sends betweenTiles() down its one-tile branch.
    ASSERT_EQ(page.tiles.size(), 1u);
    EXPECT_TRUE(page.previous->isEnabled());
    EXPECT_FALSE(page.next->isEnabled());
    shoot("market_all_offers_p2.png", betweenTiles());
}

TEST_F(MarketPictures, Locked) {
    // The hold comes before open() so that the window is pictured while its money request is still
    // waiting.
    client.hold(MarketService::kGetMoney);
    market = open();
    ASSERT_FALSE(market->onClose.isEnabled());
    shoot("market_locked.png", lowInTheContent());
}

TEST_F(MarketPictures, MakeOfferEmpty) {
    market = open();
    click(*AllOffersView(*market).makeOffer);
    settle();
    ASSERT_NE(makeOfferPage(*market), nullptr);
    shoot("market_make_offer_empty.png", lowInTheContent());
}

TEST_F(MarketPictures, MakeOffer) {
    // The 12 and 290 given here reappear in the two label checks below.
    answer(MarketService::kGetLowestPublicMarketPrice, R"({"lowest_price": 12})");
    answer(MarketService::kGetAutoMarketPrice, R"({"price": 290})");
    const auto preset = [](const std::string& name, const std::string& item, std::uint32_t price) {
        return json{{"name", name}, {"item", stackJson(item, 30)}, {"price", price}};
    };
    Settings::get().savePresetMarketOffer(preset("plates", "IRON_PLATE", 12));
    Settings::get().savePresetMarketOffer(preset("coal", "COAL", 4));
    // The name "plates" is saved a second time with another price, so the page is opened after a
    // repeated name.
    Settings::get().savePresetMarketOffer(preset("plates", "IRON_PLATE", 15));
    market = open();
    market->seeMakeOffer(ItemStack("IRON_PLATE"_it, 30));
    settle();
    const auto page = makeOfferPage(*market);
    ASSERT_NE(page, nullptr);
    page->get<gui::EditBox>("editBoxPrice")->setText("12");
    EXPECT_EQ(labelText(*page, "labelLowestPrice"), "Lowest public market price: 12");
    EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), "Current total sell price on auto market: 290");
    shoot("market_make_offer.png", lowInTheContent());
}

TEST_F(MarketPictures, AutoTab) {
    market = open();
    click(*buttonOf(*market, "Auto market"));
    settle();
    // Checking these buttons after settle() confirms the tab has switched before the picture is
    // taken.
    EXPECT_TRUE(buttonOf(*market, "Auto sale")->isVisible());
    EXPECT_TRUE(buttonOf(*market, tr("Help me I'm stuck !"))->isVisible());
    shoot("market_auto_tab.png", lowInTheContent());
}

} // namespace
