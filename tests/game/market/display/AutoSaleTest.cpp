// The automatic-sale page of the market window through clicks: the valuation of what is listed, stacks added
// through the picker and removed by a click, the vehicle and its time away, the Sell checks and the sale with its
// three kinds of reply, and the refused money step after which the window still closes.
#include "TradeFixture.hpp"

#include "../../panels/ItemChoiceSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"
#include "Network/GameClient.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/Logging.hpp"

#include <gui/Slider.hpp>

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// The endpoint names double as the keys under which replies are set and sent requests are counted,
// here for the valuation and the sale.
const std::string kAuto = MarketService::kGetAutoMarketPrice;
const std::string kSell = MarketService::kSellToNpc;

// The page has to be opened through openWith() before anything else, because that sets the market
// window which expectUsable() and the closing checks read.
class AutoSale : public TradeScene {
protected:
    // The base scene is built first, then a valuation of 290 becomes the default reply. Opening
    // the page already asks for a value, so a test that wants another figure sets its answer
    // before openWith(), and the later answer replaces this one.
    void SetUp() override {
        TradeScene::SetUp();
        answer(kAuto, R"({"price": 290})");
    }
    // Opens a new market window on the automatic-sale page with the given stacks and runs the
    // pending requests, so the value label can be read as soon as this returns. Callers check the
    // result for null before they use it.
    MakeAutoSell::Ptr openWith(const std::vector<ItemStack>& stacks) {
        market = open();
        Inventory inv(std::nullopt);
        for (const ItemStack& s : stacks)
            inv.addItem(s);
        market->seeAutoSale(inv);
        settle();
        return market->getGroupContent()->get<MakeAutoSell>("autoSalePage");
    }
    static InventoryList& list(const MakeAutoSell& page) { return *page.get<InventoryList>("itemContainerOffer"); }
    static json listed(const MakeAutoSell& page) { return json(list(page).getItems())["items"]; }
    // Aims at the centre of a tile in the first row: index 0 is half a tile in from the left, and
    // each further index adds one tile and one gap. The y position never moves down, so a tile on
    // a second row can't be reached this way.
    static void clickTile(const MakeAutoSell& page, std::size_t index) {
        const InventoryList& l = list(page);
        const float step = l.getSizeItemRect() + l.getGap();
        const gui::Vector2f at =
            l.getAbsolutePosition() +
            gui::Vector2f(static_cast<float>(index) * step + l.getSizeItemRect() / 2.f, l.getSizeItemRect() / 2.f);
        GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, sf::Mouse::Left));
        GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, sf::Mouse::Left));
    }
    // The storage reply must be in place before the button is clicked, since the picker is filled
    // from it. The fatal check leaves this helper but not the test that called it, so a missing
    // picker shows up again in the later checks.
    void chooseVehicle(const MakeAutoSell& page, const std::vector<json>& storage) {
        answer(MapService::kGetStorage, storageBody(storage));
        click(*page.get("btnSelectVehicle"));
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        pick(*picker, 0);
    }
    // A chosen vehicle is recognised by the user data on its picture widget, which is gone again
    // after a sale.
    static bool hasVehicle(const MakeAutoSell& page) {
        return page.get<PictureTextWidget>("selectedVehiclePicText")->hasUserData();
    }
    // While a chain of requests runs, the close signal is disabled. Both it and the page content
    // must be enabled again once the chain ends, whether it succeeded or failed.
    void expectUsable() const {
        EXPECT_TRUE(market->onClose.isEnabled());
        EXPECT_TRUE(market->getGroupContent()->isEnabled());
    }

    // GoogleTest builds a fresh fixture for each test, so this capture begins with the test and is
    // not shared with the others.
    Logging::Capture capture;
};

TEST_F(AutoSale, AnEmptyPageAsksTheValueOfNothing) {
    answer(kAuto, R"({"price": 0})");
    const auto page = openWith({});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sentCount(kAuto), 1u);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(sent(kAuto).back(), (json{{"items", json::array()}}));
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 0");
    // The money first, in the same chain.
    EXPECT_LT(lastIndex(MarketService::kGetMoney), lastIndex(kAuto));
    expectUsable();
}

TEST_F(AutoSale, AddedStacksMergeAndAClickedTileIsRemovedAndRevalued) {
    const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 290");
    answer(MapService::kGetStorage, storageBody({stackJson("IRON_PLATE", 90), stackJson("COAL", 5)}));
    click(*page->get("btnAddItem"));
    settle();
    const auto picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(tilesOf(*picker).size(), 2u);
    clickInPicker(*picker, *tilesOf(*picker)[0]);
    // Adding 80 to the 30 already listed gives 110. With stacks of at most 100 the merge fills the
    // first stack and leaves 10 in a second one.
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(80);
    // Set before the confirm click, because confirming starts the new valuation. A price other
    // than 290 shows that the label comes from the new reply.
    answer(kAuto, R"({"price": 555})");
    clickInPicker(*picker, *picker->getButtonConfirm());
    settle();
    EXPECT_FALSE(isLayer(picker));
    EXPECT_EQ(listed(*page), json::array({stackJson("IRON_PLATE", 100), stackJson("IRON_PLATE", 10)}));
    EXPECT_EQ(sent(kAuto).back()["items"], listed(*page));
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 555");

    // Taken just before the click, so the check below proves that one removal causes exactly one
    // new valuation.
    const std::size_t asked = sentCount(kAuto);
    answer(kAuto, R"({"price": 50})");
    // Tile 0 is the full stack. The click takes away all 100 plates at once, not a single piece,
    // and the stack of 10 remains.
    clickTile(*page, 0);
    settle();
    EXPECT_EQ(listed(*page), json::array({stackJson("IRON_PLATE", 10)}));
    EXPECT_EQ(sentCount(kAuto), asked + 1);
    EXPECT_EQ(sent(kAuto).back()["items"], listed(*page));
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 50");
    expectUsable();
}

// A picker is a layer of its own above the market window, so closing the window has to take it
// along. Otherwise it would stay open over a page that no longer exists.
TEST_F(AutoSale, ThePickersCloseWithTheMarketWindow) {
    for (const char* button : {"btnAddItem", "btnSelectVehicle"}) {
        SCOPED_TRACE(button);
        const auto page = openWith({});
        ASSERT_NE(page, nullptr);
        answer(MapService::kGetStorage, storageBody({stackJson("VAN", 1)}));
        ASSERT_TRUE(page->get(button));
        click(*page->get(button));
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        market->onClose.emit(market.get());
        EXPECT_FALSE(isLayer(market));
        EXPECT_FALSE(isLayer(picker));
    }
}

TEST_F(AutoSale, AListTooLargeForOneRequestIsNotValuedAndDoesNotGrow) {
    const std::string tooMany = "Too many items for one request: select fewer";
    // Measures the real serialised body for a number of plates, so the test finds the limit itself
    // and keeps working if the body format or the maximum changes.
    const auto bodySize = [](std::uint32_t plates) {
        Inventory inv(std::nullopt);
        inv.addItem(ItemStack("IRON_PLATE"_it, plates));
        return dumpBody(MarketService::autoMarketPriceBody(inv)).size();
    };
    // Far more stacks of 100 than the server takes in one body: the toast, nothing asked.
    const auto large = openWith({ItemStack("IRON_PLATE"_it, 100'000)});
    ASSERT_NE(large, nullptr);
    // 100,000 plates make 1,000 stacks. The page still opens with them, but the size check stops
    // the chain before a valuation is sent.
    EXPECT_EQ(sentCount(kAuto), 0u);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr(tooMany)});

    // The most full stacks that fit: valued; a stack more from the picker would not fit, so none is added.
    std::uint32_t plates = 100;
    // Grows by one full stack at a time and stops at the last count that fits, so that plates is
    // within the limit and plates + 100 is over it.
    while (bodySize(plates + 100) <= kMaxRequestBody)
        plates += 100;
    ASSERT_GT(bodySize(plates + 100), kMaxRequestBody);
    // Clearing the layers and the toasts doesn't reset the request count. It is still 0 from the
    // first part, so the 1 expected below belongs to the second page alone.
    GuiManager::get().clear();
    client.host().clear();
    const auto page = openWith({ItemStack("IRON_PLATE"_it, plates)});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sentCount(kAuto), 1u);
    const json before = listed(*page);
    answer(MapService::kGetStorage, storageBody({stackJson("IRON_PLATE", 100)}));
    click(*page->get("btnAddItem"));
    settle();
    const auto picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    ASSERT_FALSE(tilesOf(*picker).empty());
    clickInPicker(*picker, *tilesOf(*picker)[0]);
    // A whole stack of 100 is chosen because the listed stacks are all full: nothing can be
    // merged, and the body would need one more entry.
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(100);
    clickInPicker(*picker, *picker->getButtonConfirm());
    settle();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr(tooMany)});
    EXPECT_EQ(listed(*page), before);
    // The refused addition leaves the list as it was, so there is nothing to value again and the
    // count stays at 1.
    EXPECT_EQ(sentCount(kAuto), 1u);
    expectUsable();
}

// Each release is a click and the second also a double click: the tile moved into the first one's place stays.
TEST_F(AutoSale, ADoubleClickRemovesTheClickedTileOnly) {
    const auto page = openWith({ItemStack("IRON_PLATE"_it, 30), ItemStack("COAL"_it, 5), ItemStack("LOG"_it, 2)});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(listed(*page).size(), 3u);
    answer(kAuto, R"({"price": 20})");
    clickTile(*page, 0);
    clickTile(*page, 0);
    settle();
    // Had the second click also removed a tile, COAL would be gone too and LOG would be left
    // alone.
    EXPECT_EQ(listed(*page), json::array({stackJson("COAL", 5), stackJson("LOG", 2)}));
    EXPECT_EQ(sent(kAuto).back()["items"], listed(*page));
    expectUsable();
}

TEST_F(AutoSale, AValuationRefusedOrUnusableKeepsTheValue) {
    for (const char* reply : {R"({"error": "Not logged in"})", R"({"price": -1})"}) {
        SCOPED_TRACE(reply);
        GuiManager::get().clear();
        client.host().clear();
        // Sets the good reply again for each round, because the round before left its bad one in
        // place and the page needs a valid 290 to hold on to.
        answer(kAuto, R"({"price": 290})");
        const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
        ASSERT_NE(page, nullptr);
        answer(kAuto, reply);
        page->revalueItems();
        settle();
        EXPECT_EQ(labelText(*page, "labelValue"), "Value: 290");
        // The stored value is checked as well as the label, since the two could drift apart and
        // the player would see one price while the page held another.
        EXPECT_EQ(page->getValue(), 290u);
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Error in getting items value"});
        expectUsable();
    }
}

// The money request comes first in the chain, so when it is refused the valuation behind it must
// not be sent, and the window must still be released.
TEST_F(AutoSale, ARefusedMoneyStepLeavesTheWindowEnabledAndClosable) {
    const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    answer(MarketService::kGetMoney, R"({"error": "Not logged in"})");
    const std::size_t asked = sentCount(kAuto);
    page->revalueItems();
    // Checked before settle(): closing is blocked as soon as the revaluation is called, not when
    // its first request goes out.
    EXPECT_FALSE(market->onClose.isEnabled());
    settle();
    EXPECT_EQ(sentCount(kAuto), asked);
    expectUsable();
    pressEscape(*market);
    EXPECT_FALSE(isLayer(market));
}

TEST_F(AutoSale, SellChecksTheListAndTheVehicleBeforeSending) {
    // An empty vehicle list means that the round clicks Sell without choosing one.
    struct Case {
        const char* name;
        std::vector<ItemStack> listedStacks;
        std::vector<json> vehicle;
        std::string toast;
    };
    // Each case fails a single check. The last one lists 301 items in four stacks, the fourth a
    // lone piece of coal, which is more than a van takes.
    const Case cases[] = {
        {"nothing listed", {}, {stackJson("VAN", 1)}, "You must sell something"},
        {"no vehicle", {ItemStack("IRON_PLATE"_it, 30)}, {}, "You must select a vehicle"},
        {"four stacks in a van",
         {ItemStack("IRON_PLATE"_it, 100), ItemStack("IRON_PLATE"_it, 100), ItemStack("IRON_PLATE"_it, 100),
          ItemStack("COAL"_it, 1)},
         {stackJson("VAN", 1)},
         "This vehicle can't carry so many items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        client.host().clear();
        const auto page = openWith(c.listedStacks);
        ASSERT_NE(page, nullptr);
        if (!c.vehicle.empty())
            chooseVehicle(*page, c.vehicle);
        click(*buttonOf(*page, "Sell"));
        settle();
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr(c.toast)});
        // The count runs on over all rounds and stays at 0, because every case is stopped on the
        // page before a request goes out.
        EXPECT_EQ(sentCount(kSell), 0u);
        expectUsable();
    }
}

// A plain van is away 2,000 seconds, shown as 33m 20s. Gold quality halves that to 1,000 seconds,
// shown as 16m 40s, and the second choice replaces the first.
TEST_F(AutoSale, AGoldVanIsAwayHalfAsLongAndSendsThatTime) {
    const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    chooseVehicle(*page, {stackJson("VAN", 2)});
    EXPECT_EQ(labelText(*page, "labelTravelTime"), "Vehicle back in: 33m 20s");
    EXPECT_EQ(topLayerOf<ItemPicker>(), nullptr);
    chooseVehicle(*page, {qualityStack("VAN", 1, "GOLD")});
    EXPECT_EQ(labelText(*page, "labelTravelTime"), "Vehicle back in: 16m 40s");
    // Holding the reply keeps the sale in flight, so both the body and the blocked close signal
    // can be looked at.
    client.hold(kSell);
    click(*buttonOf(*page, "Sell"));
    // Sent as the chain reaches it, on the next pass.
    settle(1);
    ASSERT_EQ(sentCount(kSell), 1u);
    const json body = sent(kSell).back();
    // The time travels in microseconds: 1,000 seconds are 1,000,000,000.
    EXPECT_EQ(body["full_travel_time"], (json{{"us", 1'000'000'000}}));
    EXPECT_EQ(body["vehicle"], qualityStack("VAN", 1, "GOLD"));
    EXPECT_EQ(body["asked_total_price"], 290);
    EXPECT_EQ(body["inv_sold"], (json{{"items", {stackJson("IRON_PLATE", 30)}}}));
    EXPECT_FALSE(market->onClose.isEnabled());
}

TEST_F(AutoSale, SaleRepliesSellRefuseOrChangeThePrice) {
    struct Case {
        const char* name;
        std::string reply;
        std::uint64_t value;
        bool sold;
        std::vector<std::string> toasts;
        std::vector<std::string> successes;
    };
    // A reply counts as a sale when it has neither an error nor a new price, and an empty body
    // does too, while text that isn't JSON is a refusal. The pair 9999 and 10000 marks the edge at
    // which the success is earned.
    const Case cases[] = {
        {"an empty body", "", 290, true, {}, {}},
        {"neither error nor new price", R"({"ok": true})", 290, true, {}, {}},
        {"9999", "", 9999, true, {}, {}},
        {"10000", "", 10000, true, {}, {"Good seller"}},
        {"refused", R"({"error": "Wrong travel time"})", 290, false, {"You can't sell these items"}, {}},
        {"not JSON", "<html>", 290, false, {"You can't sell these items"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        client.host().clear();
        actions.clear();
        // Successes pile up over the rounds, so each round remembers where it began and compares
        // just the part added after that.
        const std::size_t successesBefore = successesSent().size();
        answer(kAuto, json{{"price", c.value}}.dump());
        const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
        ASSERT_NE(page, nullptr);
        chooseVehicle(*page, {stackJson("VAN", 1)});
        answer(kSell, c.reply);
        click(*buttonOf(*page, "Sell"));
        settle();
        expectUsable();
        EXPECT_EQ(client.host().errors(), c.toasts);
        const auto all = successesSent();
        EXPECT_EQ(std::vector<std::string>(all.begin() + successesBefore, all.end()), c.successes);
        // The label keeps the time after every outcome, even when the sale has taken the vehicle
        // off the page.
        EXPECT_EQ(labelText(*page, "labelTravelTime"), "Vehicle back in: 33m 20s");
        if (c.sold) {
            EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Items sold"});
            EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsSold});
            EXPECT_EQ(listed(*page), json::array());
            EXPECT_EQ(labelText(*page, "labelValue"), "Value: 0");
            EXPECT_FALSE(hasVehicle(*page));
            client.host().clear();
            // The page now lacks both items and a vehicle, yet the toast is about the items: the
            // list is checked before the vehicle.
            click(*buttonOf(*page, "Sell"));
            EXPECT_EQ(client.host().errors(), std::vector<std::string>{"You must sell something"});
        } else {
            // After a refusal the list, the value and the vehicle all stay, so the player can try
            // again without filling the page anew.
            EXPECT_TRUE(client.host().announces().empty());
            EXPECT_TRUE(actions.empty());
            EXPECT_EQ(listed(*page), json::array({stackJson("IRON_PLATE", 30)}));
            EXPECT_EQ(page->getValue(), c.value);
            EXPECT_TRUE(hasVehicle(*page));
        }
    }
}

// A new price is neither a sale nor an error: the page takes over 281, keeps its list and vehicle,
// and waits for the player to click Sell again.
TEST_F(AutoSale, ANewPriceShowsTheDialogAndTheNextSellAsksIt) {
    const auto page = openWith({ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    chooseVehicle(*page, {stackJson("VAN", 1)});
    answer(kSell, R"({"new_price": 281})");
    click(*buttonOf(*page, "Sell"));
    settle();
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 281");
    const auto dialog = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getText().toStdString(), "Warning: the value has changed\nThe new sell price has been updated");
    EXPECT_TRUE(actions.empty());
    click(*buttonOf(*dialog, "Ok"));
    EXPECT_FALSE(isLayer(dialog));
    // Replaces the earlier reply, which would otherwise answer the second sale with a new price
    // once more.
    answer(kSell, "");
    click(*buttonOf(*page, "Sell"));
    settle();
    EXPECT_EQ(sent(kSell).back()["asked_total_price"], 281);
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Items sold"});
}

TEST_F(AutoSale, ACatalogueWithoutTheHatSellsWithAWarningAndNoOutfit) {
    const auto page = openWith({ItemStack("SHIRT"_it, 1), ItemStack("PANTS"_it, 1), ItemStack("SNEAKERS"_it, 1)});
    ASSERT_NE(page, nullptr);
    chooseVehicle(*page, {stackJson("VAN", 1)});
    // The reply is held so that the catalogue can be swapped between the sending of the sale and
    // the handling of its answer.
    client.hold(kSell);
    click(*buttonOf(*page, "Sell"));
    // Sent as the chain reaches it, on the next pass.
    settle(1);
    ASSERT_EQ(sentCount(kSell), 1u);
    {
        // The reply comes to a catalogue of item types without the hat.
        std::vector<json> rows;
        for (const json& row : catalogue_support::itemList()["item_types"])
            if (row["item_enum"] != "HAT")
                rows.push_back(row);
        const panels_test::CatalogueOverride noHat(rows);
        client.complete(indicesOf(kSell).back(), 200, "");
        // Must stay inside the block: the reply has to be handled while noHat still exists.
        settle();
    }
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Items sold"});
    EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsSold});
    EXPECT_TRUE(successesSent().empty());
    std::size_t warnings = 0;
    // Each comparison adds 0 or 1, so this counts the warnings that mention the outfit and ignores
    // other records. The sale itself must go through in spite of the warning.
    for (const Logging::Record& record : capture.records())
        warnings += record.level == Logging::Level::Warning && record.message.find("Full outfit") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(AutoSale, ThePriceHistoryOpensOnTheFirstListedType) {
    const auto page = openWith({ItemStack("COAL"_it, 3), ItemStack("IRON_PLATE"_it, 30)});
    ASSERT_NE(page, nullptr);
    // With the reply held back, the history panel can be seen in its waiting state.
    client.hold(MarketService::kGetPriceHistory);
    click(*buttonOf(*page, "See price history"));
    const auto history = topLayerOf<HistoryPricePanel>();
    ASSERT_NE(history, nullptr);
    // Closing is blocked from the moment the panel opens, before the request is sent, and stays
    // blocked after one pass because the reply is still outstanding.
    EXPECT_FALSE(history->onClose.isEnabled());
    settle(1);
    EXPECT_EQ(sentCount(MarketService::kGetPriceHistory), 1u);
    EXPECT_FALSE(history->onClose.isEnabled());
}

} // namespace
