// The offer panel drawn with the program's pictures into build/snapshots/ for a reviewer, each picture checked at a
// few pixels: the cleared background beside the window, the navigation canvas's black border, and the theme's
// translucent panel colour in an empty spot of the panel.
#include "OfferPanelFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"

#include <gtest/gtest.h>

namespace {

using namespace market_test;
using panels_support::Stack;
using panels_support::storageBody;

// Opens the offer panel in the states worth a picture: a purchase, its vehicle picker, the
// player's own offer and an offer changed by the server. Each test scripts the replies, opens the
// panel through a tile, sets the controls and checks the texts or counts that the picture depends
// on. `shoot` then draws the GUI and samples a few pixels.
class OfferPanelPictures : public OfferPanelScene {
protected:
    OfferPanelPictures() : OfferPanelScene(true) {}

    void SetUp() override {
        OfferPanelScene::SetUp();
        // The base set-up must run first, as it prepares the scene and the offers page. The money
        // equals the total of the purchase picture, 50000 plates at 100000 each.
        answer(MarketService::kGetMoney, moneyBody(5'000'000'000ULL));
    }

    // Draws the GUI; checks the background beside the window and, with a panel, its colour low at its left.
    sf::Image shoot(const std::string& name, const ShowOfferPanel* panel) {
        const sf::Image image = shootGui(name, kCleared);
        const auto at = [&](float x, float y) {
            return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        };
        EXPECT_TRUE(near(at(8, 8), kCleared)) << name << ": outside the window";
        // The panel is null when a picker or a dialog covers it, since its own colour can't then
        // be sampled.
        if (panel) {
            const gui::Vector2f p = panel->getAbsolutePosition();
            const gui::Vector2f s = panel->getSize();
            const sf::Color inside = at(p.x + s.x * 0.03f, p.y + s.y * 0.97f);
            // The panel is translucent, so the expected pixel is its theme colour blended over the
            // cleared background, not the theme colour itself.
            const sf::Color expected = backgroundOver("Panel", kCleared);
            EXPECT_TRUE(near(inside, expected))
                << name << ": the panel's colour is " << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
        }
        return image;
    }
    static void expectCanvasBorder(const sf::Image& image, const BuyView& view) {
        const auto& canvas = *view.nav->getCanvasNavigation();
        const gui::Vector2f p = canvas.getAbsolutePosition();
        const gui::Vector2f s = canvas.getSize();
        // The spots lie on the left, top and right edges, one pixel inside the outermost line. For
        // a canvas at x 100 and 200 wide, the last column is 299 and the right spot samples 298.
        for (const gui::Vector2f spot :
             {gui::Vector2f(p.x + 1.f, p.y + s.y / 2.f), gui::Vector2f(p.x + s.x / 2.f, p.y + 1.f),
              gui::Vector2f(p.x + s.x - 2.f, p.y + s.y / 2.f)}) {
            const sf::Color c = image.getPixel(static_cast<unsigned>(spot.x), static_cast<unsigned>(spot.y));
            EXPECT_TRUE(near(c, sf::Color::Black)) << "canvas border at " << spot.x << ", " << spot.y << ": "
                                                   << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
    }
    // Only the van and the gold truck can be picked. The second truck becomes available one
    // microsecond after the server's time, and the plates are no vehicle.
    static std::string vehicles() {
        return storageBody(
            {{"VAN", 1}, {"TRUCK", 1, 0, QualityEnum::GOLD}, {"TRUCK", 1, kServerUs + 1}, {"IRON_PLATE", 40}}, 50,
            kServerUs);
    }
};

TEST_F(OfferPanelPictures, Buy) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 50'000, 100'000));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    view.slider->setValue(50'000.f);
    chooseVehicle(view, "VAN", vehicles());
    EXPECT_EQ(view.total->getText().toStdString(), "Total price: 5000000000");
    EXPECT_EQ(view.money->getText().toStdString(), "Your money: 5000000000");
    EXPECT_NE(view.infoOffer->getText().toStdString().find("Last update: 1m"), std::string::npos);
    // `rfind` with position 0 finds the text only at the very start, so this is a prefix check
    // that leaves the travel time itself open.
    EXPECT_EQ(view.travel->getText().toStdString().rfind("Items available in: ", 0), 0u);
    EXPECT_FALSE(f.worldMap.getDisplayedPath().empty());
    expectCanvasBorder(shoot("market_offer_buy.png", panel.get()), view);
}

TEST_F(OfferPanelPictures, Picker) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 50'000, 100'000));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    const auto picker = openPicker(view, vehicles());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(tilesOf(*picker).size(), 2u);
    shoot("market_offer_picker.png", nullptr);
}

TEST_F(OfferPanelPictures, Own) {
    // The lowest price and the storage are scripted before the panel opens, because the own-offer
    // view asks for both while it loads.
    answer(MarketService::kGetLowestPublicMarketPrice, R"({"lowest_price": 1234})");
    json storage = json::parse(storageBody({{"IRON_PLATE", 50},
                                            {"IRON_PLATE", 50},
                                            {"IRON_PLATE", 20},
                                            {"IRON_PLATE", 30, kServerUs + 1},
                                            {"IRON_PLATE", 10}},
                                           50, kServerUs));
    storage["storage"]["stacks"][4]["is"]["item_type_meta_data"]["meta_data"].push_back(
        {{"Unsalable", json::object()}});
    answer(MapService::kGetStorage, storage.dump());
    const auto panel = openOffer(offerJson(world_support::kFixturePlayerId, "IRON_PLATE", 1'000'000, 100'000));
    const OwnView view(*panel);
    ASSERT_TRUE(view.shown());
    // 50 + 50 + 20 plates can be added. The 30 that arrive later and the 10 marked unsalable are
    // left out, which gives 120.
    EXPECT_EQ(view.slider->getMaximum(), 120.f);
    view.slider->setValue(-1'000'000.f);
    EXPECT_EQ(view.amount->getText().toStdString(), "-1000000");
    EXPECT_EQ(view.lowest->getText().toStdString(), "Lowest public market price: 1234");
    EXPECT_TRUE(view.price->getText().empty());
    shoot("market_offer_own.png", panel.get());
}

TEST_F(OfferPanelPictures, Changed) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 500, 100'000));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    chooseVehicle(view, "VAN", vehicles());
    answer(MarketService::kAcceptOffer,
           json{{"new_offer", offerJson(world_support::kMerchantId, "IRON_PLATE", 300, 120'000)}}.dump());
    click(*view.buy);
    settle();
    // The reply rebuilt the panel, so the widgets are looked up again. The slider's maximum falls
    // from 500 to the new offer's 300.
    const BuyView rebuilt(*panel);
    ASSERT_TRUE(rebuilt.shown());
    EXPECT_EQ(rebuilt.slider->getMaximum(), 300.f);
    ASSERT_NE(topLayerOf<DialogWindowChoice>(), nullptr);
    // The dialog is see-only: the panel below is hidden while it shows.
    shoot("market_offer_changed.png", nullptr);
}

} // namespace
