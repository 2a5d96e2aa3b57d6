// The purchase window, the automatic-sale page and the price history drawn with the program's pictures into
// build/snapshots/ for a reviewer, each checked at a few pixels: the middle of the window's separator line in the
// theme's colour over what lies below it, and the cleared background outside the windows.
#include "TradeFixture.hpp"

#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"

#include <gui/Picture.hpp>

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// The theme's separator colour over `below`.
sf::Color separatorOver(sf::Color below) {
    const gui::Color top = GuiManager::get().getTheme().getRenderer("SeparatorLine")->getProperty("Color").getColor();
    // Alpha as a share from 0 to 1, used as the weight of the upper colour.
    const float a = static_cast<float>(top.getAlpha()) / 255.f;
    // Ordinary alpha blending, one channel at a time. The cast cuts off decimals, so 0.5 is added
    // to round: with alpha 51 the share is 0.2, and 200 over 100 gives 40 + 80 + 0.5, stored as
    // 120.
    const auto mix = [a](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(static_cast<float>(t) * a + static_cast<float>(b) * (1 - a) + 0.5f);
    };
    return {mix(top.getRed(), below.r), mix(top.getGreen(), below.g), mix(top.getBlue(), below.b)};
}

// Each test brings a window into a known state, checks the values that the picture depends on, and
// then calls shoot(), which draws the GUI and samples the image.
class TradePictures : public TradeScene {
protected:
    // TradeScene does without a window by default; drawing to an image is why these tests ask for
    // one.
    TradePictures() : TradeScene(true) {}

    // Draws the GUI and checks the cleared background and, when given, the middle of a separator line.
    sf::Image shoot(const std::string& name, const gui::Widget* separator = nullptr, bool vertical = false) {
        GuiManager::get().getGui().updateTime(gui::Duration(std::chrono::milliseconds(1)));
        const sf::Image image = shootGui(name, kCleared);
        // The pixel lies close to the top left corner, so a window in the picture must leave that
        // corner free.
        EXPECT_TRUE(near(image.getPixel(8, 8), kCleared)) << name << ": outside the window";
        if (separator) {
            // The absolute position is needed because the separator may sit inside nested
            // containers, while the image is read in window coordinates.
            const gui::Vector2f p = separator->getAbsolutePosition();
            const gui::Vector2f s = separator->getSize();
            const auto x = static_cast<unsigned>(p.x + s.x / 2.f);
            const auto y = static_cast<unsigned>(p.y + s.y / 2.f);
            // What lies below the line: a few pixels beside it, across its thickness.
            const sf::Color below = vertical ? image.getPixel(x + 6, y) : image.getPixel(x, y - 6);
            const sf::Color line = image.getPixel(x, y);
            // Compared with a tolerance through near(), as the blended value is computed here and
            // not read from the drawing code.
            EXPECT_TRUE(near(line, separatorOver(below)))
                << name << ": separator " << int(line.r) << "," << int(line.g) << "," << int(line.b);
        }
        return image;
    }
    // Searches depth first and returns the first separator in widget order, or nullptr, with which
    // shoot() skips the line check. The pointer is borrowed from the widget tree, so the container
    // must outlive its use.
    static const gui::Widget* separatorOf(const gui::Container& container) {
        for (const auto& w : container.getWidgets()) {
            if (std::dynamic_pointer_cast<gui::SeparatorLine>(w))
                return w.get();
            if (const auto inner = std::dynamic_pointer_cast<gui::Container>(w))
                if (const gui::Widget* found = separatorOf(*inner))
                    return found;
        }
        return nullptr;
    }
    MakeAutoSell::Ptr autoSale(const std::vector<ItemStack>& stacks) {
        market = open();
        Inventory inv(std::nullopt);
        for (const ItemStack& s : stacks)
            inv.addItem(s);
        market->seeAutoSale(inv);
        settle();
        // Looked up by name, so the result may be null; the tests assert on it before use.
        return market->getGroupContent()->get<MakeAutoSell>("autoSalePage");
    }
    void chooseSaleVehicle(const MakeAutoSell& page) {
        // The storage reply is scripted before the click, because the click is what leads to the
        // picker that lists it.
        answer(MapService::kGetStorage, market_test::storageBody({stackJson("VAN", 1)}));
        click(*buttonOf(page, "Select a vehicle"));
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(picker, nullptr);
        pick(*picker, 0);
    }
    // Past prices repeat in steps of four: for base 10 they are 10, 13, 16, 19, then 10 again,
    // with 25 as the current value.
    static json history(std::size_t values, float base) {
        json past = json::array();
        for (std::size_t k = 0; k < values; ++k)
            past.push_back(base * (1.f + 0.3f * static_cast<float>(k % 4)));
        return {{"sever_time", {{"us", 5}}},
                {"current_item_values", {{"IRON_PLATE", 2.5f * base}}},
                {"base_values", {{"IRON_PLATE", base}}},
                {"history_item_values", {{"IRON_PLATE", past}}}};
    }
};

TEST_F(TradePictures, BuyLoading) {
    // Holding the route keeps the replies for the three rows pending, so the picture shows the
    // loading state.
    client.hold(MarketService::kGetOffer);
    const auto window =
        openBuy({record(11, "IRON_PLATE", 30, 5), record(12, "IRON_PLATE", 20, 7), record(13, "IRON_PLATE", 10, 9)});
    ASSERT_NE(window, nullptr);
    // The close button and the title; the rows stay usable.
    for (const char* name : {"btnClose", "labelTitle"}) {
        ASSERT_NE(window->get(name), nullptr) << name;
        EXPECT_FALSE(window->get(name)->isEnabled()) << name;
    }
    shoot("market_buy_loading.png", separatorOf(*window));
}

TEST_F(TradePictures, Buy) {
    client.hold(MarketService::kGetOffer);
    const auto window = openBuy({record(11, "IRON_PLATE", 30, 5), record(12, "IRON_PLATE", 20, 7)});
    ASSERT_NE(window, nullptr);
    const auto asked = indicesOf(MarketService::kGetOffer);
    // The last two requests belong to the two rows, in row order. They are completed one by one
    // because each row needs a different seller land.
    client.complete(asked[asked.size() - 2], 200, detailsBody(world_support::kGalleryMerchant[0], "Merchant", 5));
    client.complete(asked.back(), 200, detailsBody(kAcrossTheOcean, "Islander", 7, 86400 * 3));
    settle();
    chooseVehicle(*window, 0, {stackJson("VAN", 1)});
    chooseVehicle(*window, 1, {stackJson("VAN", 1)});
    // Tests the beginning of the text only, so the waiting time itself is not fixed here.
    EXPECT_EQ(window->getRows()[0].labelTravelTime->getText().toStdString().rfind("Items available in: ", 0), 0u);
    EXPECT_EQ(window->getRows()[1].labelTravelTime->getText().toStdString(), "No path");
    // 30 * 5 + 20 * 7 = 150 + 140 = 290.
    EXPECT_EQ(tileTexts(*window->getTotalPriceVisu()).front(), "290");
    shoot("market_buy.png", separatorOf(*window));
}

TEST_F(TradePictures, BuyBig) {
    // One scripted reply serves the three rows.
    answer(MarketService::kGetOffer, detailsBody(world_support::kGalleryMerchant[0], "Merchant", 3'000'000));
    const auto window = openBuy({record(11, "IRON_PLATE", 1000, 3'000'000), record(12, "IRON_PLATE", 1000, 3'000'000),
                                 record(13, "IRON_PLATE", 1000, 3'000'000)});
    ASSERT_NE(window, nullptr);
    // 3 * 1000 * 3,000,000 is more than 32 bits can hold, so this also checks that the total is
    // summed and printed in a wider type.
    EXPECT_EQ(tileTexts(*window->getTotalPriceVisu()).front(), "9000000000");
    // Scrolled to the bottom: the last row, the separator and the total row.
    for (const auto& w : window->getWidgets())
        if (const auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
            sp->setVerticalScrollbarValue(100000);
    shoot("market_buy_big.png", separatorOf(*window));
}

TEST_F(TradePictures, AutoSale) {
    answer(MarketService::kGetAutoMarketPrice, R"({"price": 290})");
    const auto page = autoSale({ItemStack("IRON_PLATE"_it, 30), ItemStack("COAL"_it, 12), ItemStack("GEAR"_it, 4)});
    ASSERT_NE(page, nullptr);
    chooseSaleVehicle(*page);
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 290");
    // 33m 20s is 2000 seconds.
    EXPECT_EQ(labelText(*page, "labelTravelTime"), "Vehicle back in: 33m 20s");
    // No separator is passed, so the background pixel is the only one checked.
    shoot("market_auto_sale.png");
}

TEST_F(TradePictures, AutoSaleNewPrice) {
    answer(MarketService::kGetAutoMarketPrice, R"({"price": 290})");
    const auto page = autoSale({ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    chooseSaleVehicle(*page);
    // The sale is answered with a price other than the 290 shown on the page, which must bring up
    // a choice dialog instead of completing the sale silently.
    answer(MarketService::kSellToNpc, R"({"new_price": 281})");
    click(*buttonOf(*page, "Sell"));
    settle();
    ASSERT_NE(topLayerOf<DialogWindowChoice>(), nullptr);
    shoot("market_auto_sale_new_price.png");
}

TEST_F(TradePictures, History) {
    answer(MarketService::kGetPriceHistory, history(9, 10.f).dump());
    auto panel = HistoryPricePanel::create("IRON_PLATE"_it);
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    settle();
    ASSERT_TRUE(panel->getShownChart());
    EXPECT_EQ(panel->getShownChart()->points.size(), 10u);
    // The top is the same 55 as for a series rising to 45, although the highest value here is 25;
    // the two series share the base value 10.
    EXPECT_FLOAT_EQ(panel->getShownChart()->ymax, 55.f);
    // The separator of this window stands upright, so the colour beside it is sampled to its right
    // and not above it.
    shoot("market_history.png", separatorOf(*panel), true);
}

TEST_F(TradePictures, HistoryEmpty) {
    answer(MarketService::kGetPriceHistory, history(9, 10.f).dump());
    auto panel = HistoryPricePanel::create(nullptr);
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    settle();
    // The reply does hold prices, but without a chosen type there is nothing to chart.
    EXPECT_FALSE(panel->getShownChart());
    shoot("market_history_empty.png", separatorOf(*panel), true);
}

} // namespace
