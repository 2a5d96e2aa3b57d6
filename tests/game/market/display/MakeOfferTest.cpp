// The make-offer page of the market window through clicks: its prices, the stack chosen in the picker, the checks
// and the offer with its replies, and the presets kept in the settings file, unreadable or changed by another page.
#include "MarketFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Network/GameService.hpp"
#include "Utils/Logging.hpp"

#include <gui/EditBox.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace market_test;

const std::string kLowest = MarketService::kGetLowestPublicMarketPrice;
const std::string kAutoPrice = MarketService::kGetAutoMarketPrice;
const std::string kPut = MarketService::kPutOnMarket;

// Fixture of the make-offer page tests. A test opens the market window on this page, empty or with
// a stack, and drives it by clicks; the replies are canned, with a lowest price of 12 and an auto
// market price of 290 unless the test sets others.
class MakeOffer : public MarketScene {
protected:
    void SetUp() override {
        MarketScene::SetUp();
        answer(kLowest, R"({"lowest_price": 12})");
        answer(kAutoPrice, R"({"price": 290})");
    }

    // The window on the make-offer page, opened with its button.
    MakePublicOfferPanel::Ptr openEmpty() {
        // Both openers store the new window in the member, replacing the earlier pointer. The
        // returned page belongs to that window and may be null, so callers assert on it where it
        // matters.
        market = open();
        click(*AllOffersView(*market).makeOffer);
        settle();
        return makeOfferPage(*market);
    }
    // As the cloud storage panel opens it.
    MakePublicOfferPanel::Ptr openWith(const ItemStack& stack) {
        market = open();
        market->seeMakeOffer(stack);
        settle();
        return makeOfferPage(*market);
    }
    // The chosen stack is kept as user data on the item tile. A tile without data means that
    // nothing is chosen, so that is tested before the data is read.
    static std::optional<ItemStack> chosen(const MakePublicOfferPanel& page) {
        const auto tile = page.get<PictureTextWidget>("itemVisu");
        if (!tile->hasUserData())
            return std::nullopt;
        return tile->getUserData<ItemStack>();
    }
    // The widget is dereferenced without a check, so the name must be one that exists on the page.
    static gui::EditBox& box(const MakePublicOfferPanel& page, const char* name) {
        return *page.get<gui::EditBox>(name);
    }
    // Rows are looked up afresh on each call. Adding or removing a preset rebuilds them, so a row
    // kept from before such a change may no longer be on the page.
    static std::vector<PresetRow> rows(const MakePublicOfferPanel& page) { return presetRows(page); }
    static std::vector<std::string> rowNames(const MakePublicOfferPanel& page) {
        std::vector<std::string> names;
        for (const PresetRow& row : rows(page))
            names.push_back(textOf(row.apply));
        return names;
    }
    static gui::Widget::Ptr addButton(const MakePublicOfferPanel& page) { return page.get("btnAddPreset"); }
    // Reads the settings file from disk rather than the settings in memory, which proves that a
    // change was really written. A missing or broken file makes the parse throw and the test fail.
    static json fileValue() {
        std::ifstream in(settingsFile());
        return json::parse(in);
    }
    // A locked window shows in two places, its disabled close signal and its disabled content.
    // Both must be free again after each finished exchange, failed ones included, or the player
    // would be stuck.
    void expectUsable() const {
        EXPECT_TRUE(market->onClose.isEnabled());
        EXPECT_TRUE(market->getGroupContent()->isEnabled());
    }
    static json preset(const std::string& name, const std::string& item, std::uint32_t nb, std::uint32_t price) {
        return {{"name", name}, {"item", stackJson(item, nb)}, {"price", price}};
    }

    // Points to the window opened last. A test with several windows keeps its own copy of the
    // earlier one and puts it back here once the upper window is closed.
    MarketPlace::Ptr market;
    Logging::Capture capture;
};

TEST_F(MakeOffer, AnEmptyPageAsksNoPriceAndEscapeShowsAllOffersAgain) {
    const auto page = openEmpty();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sentCount(kLowest) + sentCount(kAutoPrice), 0u);
    EXPECT_FALSE(chosen(*page));
    EXPECT_EQ(labelText(*page, "labelLowestPrice"), "Lowest public market price: None");
    EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), "Current total sell price on auto market: None");
    EXPECT_TRUE(rows(*page).empty());
    // On this page the "Public market" button is disabled, while "Market", which leads back to all
    // offers, can be pressed.
    EXPECT_FALSE(buttonOf(*market, "Public market")->isEnabled());
    EXPECT_TRUE(buttonOf(*market, "Market")->isEnabled());

    // Its close signal, as an accepted offer emits it (Escape reaches the window first, which closes).
    const std::size_t asked = sentCount(MarketService::kGetAllOffers);
    page->onClose.emit(page.get());
    settle();
    // Leaving the page asks for the offers again, exactly once, so the list shown includes an
    // offer that was just created.
    EXPECT_EQ(sentCount(MarketService::kGetAllOffers), asked + 1);
    EXPECT_TRUE(AllOffersView(*market).shown());
    EXPECT_TRUE(isLayer(market));
}

TEST_F(MakeOffer, AGivenStackIsShownAndValuedAsTheServerSays) {
    struct Case {
        std::string lowest;
        std::string autoPrice;
        std::string lowestText;
        std::string autoText;
    };
    // A null lowest price reads "None", but an auto price of 0 is a real value and reads "0". The
    // last case uses 5000000000, beyond 32 bits, and 18446744073709551615, the largest unsigned
    // 64-bit number, to show that neither is cut.
    const Case cases[] = {
        {R"({"lowest_price": 12})", R"({"price": 290})", "Lowest public market price: 12",
         "Current total sell price on auto market: 290"},
        {R"({"lowest_price": null})", R"({"price": 0})", "Lowest public market price: None",
         "Current total sell price on auto market: 0"},
        {R"({"lowest_price": 5000000000})", R"({"price": 18446744073709551615})",
         "Lowest public market price: 5000000000", "Current total sell price on auto market: 18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowest);
        GuiManager::get().clear();
        answer(kLowest, c.lowest);
        answer(kAutoPrice, c.autoPrice);
        const auto page = openWith(ItemStack("IRON_PLATE"_it, 30));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(chosen(*page));
        EXPECT_EQ(json(*chosen(*page)), stackJson("IRON_PLATE", 30));
        EXPECT_EQ(labelText(*page, "labelLowestPrice"), c.lowestText);
        EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), c.autoText);
        // The lowest price is asked for the item type alone, without the amount, because it is a
        // price per unit. The auto market price is asked for the whole stack, since it is a total.
        EXPECT_EQ(sent(kLowest).back(), stackJson("IRON_PLATE", 1)["item_type_meta_data"]);
        EXPECT_EQ(sent(kAutoPrice).back(), (json{{"items", {stackJson("IRON_PLATE", 30)}}}));
        expectUsable();
    }
}

TEST_F(MakeOffer, MissingPricesReadInTheGamesLanguage) {
    LanguageManager::loadLanguage("Français");
    // The language is global to the program. Putting it back in a destructor also covers the early
    // return of a failed ASSERT, which would otherwise leave the following tests reading French.
    struct English {
        ~English() { LanguageManager::loadLanguage("English"); }
    } english;
    const auto empty = openEmpty();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(labelText(*empty, "labelLowestPrice"), "Prix le plus bas du marché public: Aucun");
    EXPECT_EQ(labelText(*empty, "labelAutoMarketPrice"), "Prix de vente total actuel sur le marché automatique: Aucun");

    GuiManager::get().clear();
    // The first page shows the word for no price because nothing was asked; this second one shows
    // it because the server answered null. Both paths must use the translated word.
    answer(kLowest, R"({"lowest_price": null})");
    const auto page = openWith(ItemStack("IRON_PLATE"_it, 30));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(*page, "labelLowestPrice"), "Prix le plus bas du marché public: Aucun");
    EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), "Prix de vente total actuel sur le marché automatique: 290");
}

TEST_F(MakeOffer, APriceChainThatFailsToastsAndLeavesTheWindowClosable) {
    struct Case {
        std::string what;
        std::string money;
        std::string lowest;
        std::string autoPrice;
        std::vector<std::string> toasts;
        std::string lowestText;
    };
    const std::string none = "Lowest public market price: None";
    // A failing step leaves the prices after it unset even though good replies are ready for them.
    // With money failing, the lowest price stays "None" without a toast; with the lowest price
    // failing, the auto price stays "None"; with only the auto price failing, the 12 already
    // received is kept.
    const Case cases[] = {
        {"money refused", R"({"error": "Not logged in"})", R"({"lowest_price": 12})", R"({"price": 290})", {}, none},
        {"money unusable", "{", R"({"lowest_price": 12})", R"({"price": 290})", {}, none},
        {"lowest refused",
         moneyBody(1),
         R"({"error": "Not logged in"})",
         R"({"price": 290})",
         {"Error in getting lowest item price"},
         none},
        {"lowest unusable",
         moneyBody(1),
         R"({"lowest_price": -3})",
         R"({"price": 290})",
         {"Error in getting lowest item price"},
         none},
        {"auto refused",
         moneyBody(1),
         R"({"lowest_price": 12})",
         R"({"error": "Not logged in"})",
         {"Error in getting item prices"},
         "Lowest public market price: 12"},
        {"auto unusable",
         moneyBody(1),
         R"({"lowest_price": 12})",
         "[]",
         {"Error in getting item prices"},
         "Lowest public market price: 12"},
    };
    // Applying a preset is how the loop starts the price requests from a page that is already
    // open, so one valid preset must exist before the first case.
    Settings::get().savePresetMarketOffer(preset("coal", "COAL", 10, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        // Opening gets a valid money reply so that the failure under test happens only when the
        // preset is applied. The host is cleared after the opening for the same reason.
        answer(MarketService::kGetMoney, moneyBody(1));
        const auto page = openEmpty();
        ASSERT_NE(page, nullptr);
        client.host().clear();
        answer(kLowest, c.lowest);
        answer(kAutoPrice, c.autoPrice);
        // Applying a preset asks the prices with the window locked.
        client.hold(MarketService::kGetMoney);
        click(*rows(*page).at(0).apply);
        settle(1);
        // While the money reply is held, the window can't be closed. The end of the case checks
        // that each kind of failure lifts this lock again, first through the flags and then with a
        // real Escape.
        EXPECT_FALSE(market->onClose.isEnabled());
        client.complete(lastIndex(MarketService::kGetMoney), client_support::reply(200, c.money));
        settle();
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_EQ(labelText(*page, "labelLowestPrice"), c.lowestText);
        EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), "Current total sell price on auto market: None");
        expectUsable();
        pressEscape(*market);
        EXPECT_FALSE(isLayer(market));
        answer(MarketService::kGetMoney, moneyBody(1));
    }
}

TEST_F(MakeOffer, PriceRepliesAfterThePageWasReplacedChangeNothing) {
    // Both a good and a refused lowest price are tried, as a reply can do harm in two ways once
    // the page is gone: by writing to its labels or by showing a toast for something the player
    // has left.
    for (const std::string lowest : {R"({"lowest_price": 12})", R"({"error": "Not logged in"})"}) {
        SCOPED_TRACE(lowest);
        GuiManager::get().clear();
        client.host().clear();
        client.hold(kLowest);
        client.hold(kAutoPrice);
        // Held weakly so that the test doesn't keep the page alive itself; the check below then
        // shows that the pending price requests don't either.
        const std::weak_ptr<MakePublicOfferPanel> page = openWith(ItemStack("COAL"_it, 10));
        ASSERT_FALSE(page.expired());
        click(*buttonOf(*market, "Market"));
        settle();
        ASSERT_TRUE(AllOffersView(*market).shown());
        EXPECT_TRUE(page.expired()) << "the page went with its content";
        client.complete(lastIndex(kLowest), client_support::reply(200, lowest));
        client.complete(lastIndex(kAutoPrice), client_support::reply(200, R"({"error": "Not logged in"})"));
        settle();
        EXPECT_TRUE(client.host().errors().empty());
        EXPECT_TRUE(AllOffersView(*market).shown());
        expectUsable();
    }
}

TEST_F(MakeOffer, ThePickerOffersTheSalableAvailableStacksAndTheAmountChosenIsValued) {
    const auto page = openEmpty();
    ASSERT_NE(page, nullptr);
    // Builds a storage reply whose server time is 100 microseconds. The availability of each stack
    // is to be read against that time.
    const auto storage = [](const json& stacks) {
        return json{{"server_time", {{"us", 100}}}, {"storage", {{"nb_slot", 50}, {"stacks", stacks}}}}.dump();
    };
    // A plate that is available but carries the "Unsalable" mark in its metadata, so only that
    // mark can exclude it.
    json unsalable = stackJson("IRON_PLATE", 5);
    unsalable["item_type_meta_data"]["meta_data"] = json::array({{{"Unsalable", json::object()}}});
    // One stack for each rule. The coal is available since 0, before the server time of 100, and
    // is the only one to be listed. The plates can't be sold, the stone becomes available only at
    // 1000000000, and the logs are reserved.
    const json stacks = json::array({
        {{"is", stackJson("COAL", 50)}, {"status", {{"AvailableAt", {{"us", 0}}}}}},
        {{"is", unsalable}, {"status", {{"AvailableAt", {{"us", 0}}}}}},
        {{"is", stackJson("STONE", 3)}, {"status", {{"AvailableAt", {{"us", 1'000'000'000}}}}}},
        {{"is", stackJson("LOG", 4)}, {"status", {{"ReservedBy", 7}}}},
    });

    // A refused storage leaves the picker open and empty.
    answer(MapService::kGetStorage, R"({"error": "Not logged in"})");
    click(*buttonOf(*page, "Select item"));
    settle();
    auto picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Error in getting storage"});
    // The picker's inner widgets are placed relative to the picker itself.
    const auto clickInPicker = [&](const gui::Widget& widget) {
        const gui::Vector2f at = picker->getAbsolutePosition() + centreOf(widget);
        GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, sf::Mouse::Left));
        GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, sf::Mouse::Left));
    };
    // Collects the tiles again on each call, because the grid belongs to whichever picker is
    // current. Other widgets in the grid are left out.
    const auto tiles = [&] {
        std::vector<PictureTextWidget::Ptr> found;
        for (const auto& w : picker->getGrid()->getWidgets())
            if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
                found.push_back(tile);
        return found;
    };
    EXPECT_TRUE(tiles().empty());
    clickInPicker(*picker->getButtonCancel());
    EXPECT_FALSE(isLayer(picker));

    answer(MapService::kGetStorage, storage(stacks));
    click(*buttonOf(*page, "Select item"));
    settle();
    picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(tiles().size(), 1u);
    clickInPicker(*tiles()[0]);
    ASSERT_TRUE(picker->getSelection());
    EXPECT_EQ(json(*picker->getSelection()), stackJson("COAL", 50));
    // Selecting the tile takes the whole stack of 50; the slider then lowers the amount to 10. No
    // price is asked during this, only after the confirmation, and it must be asked for 10 and not
    // for 50.
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(10);
    EXPECT_EQ(sentCount(kAutoPrice), 0u);
    clickInPicker(*picker->getButtonConfirm());
    EXPECT_FALSE(isLayer(picker));
    settle();
    ASSERT_TRUE(chosen(*page));
    EXPECT_EQ(json(*chosen(*page)), stackJson("COAL", 10));
    EXPECT_EQ(sent(kAutoPrice).back(), (json{{"items", {stackJson("COAL", 10)}}}));
    EXPECT_EQ(labelText(*page, "labelAutoMarketPrice"), "Current total sell price on auto market: 290");
    expectUsable();
}

TEST_F(MakeOffer, PuttingOnTheMarketChecksTheStackAndAThirtyTwoBitPriceBeforeSending) {
    struct Case {
        bool withStack;
        std::string price;
        std::string toast;
    };
    // The stack is checked before the price, so an empty page complains about the stack even when
    // the price is missing too. 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass,
    // so its refusal shows that the full number is tested.
    const Case cases[] = {
        {false, "7", "You must select something to sell"},     {false, "", "You must select something to sell"},
        {true, "", "You must select a valid price"},           {true, "0", "You must select a valid price"},
        {true, "4294967297", "You must select a valid price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        GuiManager::get().clear();
        const auto page = c.withStack ? openWith(ItemStack("COAL"_it, 10)) : openEmpty();
        ASSERT_NE(page, nullptr);
        client.host().clear();
        box(*page, "editBoxPrice").setText(c.price);
        click(*buttonOf(*page, "Put on market"));
        settle();
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{c.toast});
        EXPECT_EQ(sentCount(kPut), 0u);
        EXPECT_EQ(makeOfferPage(*market), page);
    }
}

TEST_F(MakeOffer, AnAcceptedOfferIsAnnouncedReportedOnceAndShowsAllOffers) {
    struct Case {
        std::string body;
        std::size_t successesSent;
        bool warned;
    };
    // A success given as text is passed on once. One given as a number is ignored with a warning,
    // and the offer still counts as accepted. The captured log isn't emptied between cases, so the
    // case that warns has to stay last.
    const Case cases[] = {
        {"", 0, false},
        {"{}", 0, false},
        {R"({"success_achieved": "First offer"})", 1, false},
        {R"({"success_achieved": 3})", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        GuiManager::get().clear();
        actions.clear();
        // Earlier cases may already have sent a success, so only the difference from this number
        // is compared.
        const std::size_t successes = sentCount(GameService::kSetSuccess);
        answer(kPut, c.body);
        const auto page = openWith(ItemStack("COAL"_it, 10));
        client.host().clear();
        // 4294967295 is 2^32 - 1, the largest price a 32-bit field can hold. It must be accepted
        // and sent unchanged.
        box(*page, "editBoxPrice").setText("4294967295");
        click(*buttonOf(*page, "Put on market"));
        settle();
        EXPECT_EQ(sent(kPut).back(),
                  (json{{"is_sold", stackJson("COAL", 10)},
                        {"unit_price", 4294967295u},
                        {"seller_land", {world_support::kGalleryOwn[0].x, world_support::kGalleryOwn[0].y}}}));
        EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsSold});
        EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Offer created"});
        EXPECT_TRUE(client.host().errors().empty());
        EXPECT_EQ(sentCount(GameService::kSetSuccess) - successes, c.successesSent);
        EXPECT_EQ(capture.contains(Logging::Level::Warning, std::string(kPut) + ": \"success_achieved\" is not a text"),
                  c.warned);
        EXPECT_TRUE(AllOffersView(*market).shown()) << "the page closed";
        expectUsable();
    }
}

TEST_F(MakeOffer, PutOnMarketPressedAgainBeforeTheReplySendsOneOffer) {
    client.hold(kPut);
    const auto page = openWith(ItemStack("COAL"_it, 10));
    ASSERT_NE(page, nullptr);
    box(*page, "editBoxPrice").setText("7");
    const auto put = buttonOf(*page, "Put on market");
    click(*put);
    // The second click comes before any pass has run, so the page must lock on the first press and
    // not when the request leaves. Otherwise two offers would be sent for the same stack.
    click(*put);
    settle();
    EXPECT_EQ(sentCount(kPut), 1u);
    EXPECT_FALSE(market->getGroupContent()->isEnabled());
}

TEST_F(MakeOffer, ARefusedOfferShowsOnlyItsToastAndKeepsThePage) {
    // A refusal and a reply that isn't JSON give the same general toast; the server's own sentence
    // isn't shown to the player.
    for (const std::string body : {R"({"error": "You don't own this land"})", "not json"}) {
        SCOPED_TRACE(body);
        GuiManager::get().clear();
        actions.clear();
        answer(kPut, body);
        const auto page = openWith(ItemStack("COAL"_it, 10));
        client.host().clear();
        box(*page, "editBoxPrice").setText("7");
        click(*buttonOf(*page, "Put on market"));
        settle();
        // Comparing the full list of notices checks two things at once: there is one error, and no
        // "Offer created" beside it.
        const std::vector<client_support::HostEvent> only{
            {client_support::HostEvent::Kind::Error, "You can't sell these items"}};
        EXPECT_EQ(client.host().notices(), only);
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(makeOfferPage(*market), page);
        EXPECT_EQ(json(*chosen(*page)), stackJson("COAL", 10));
        // Stack and price survive the refusal, so the player can correct or repeat the offer
        // without entering everything again.
        EXPECT_EQ(box(*page, "editBoxPrice").getText().toStdString(), "7");
        expectUsable();
    }
}

TEST_F(MakeOffer, PresetsAreCheckedSavedInTheFileAndKeptAcrossAStart) {
    // Saving checks the name first, then the stack, then the price.
    struct Check {
        bool withStack;
        std::string name;
        std::string price;
        std::string toast;
    };
    // The first entry lacks all three and gets the complaint about the name; the second has a name
    // and a price but no stack. The price limits are those of the sale itself: 0 and 2^32 + 1 are
    // refused.
    const Check checks[] = {
        {false, "", "", "You must enter a preset name"},
        {false, "coal", "7", "You must select something to sell"},
        {true, "", "7", "You must enter a preset name"},
        {true, "coal", "0", "You must select a valid price"},
        {true, "coal", "4294967297", "You must select a valid price"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name + "/" + c.price);
        GuiManager::get().clear();
        const auto page = c.withStack ? openWith(ItemStack("COAL"_it, 10)) : openEmpty();
        client.host().clear();
        box(*page, "editBoxPreset").setText(c.name);
        box(*page, "editBoxPrice").setText(c.price);
        click(*addButton(*page));
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{c.toast});
        // A refused preset must not reach the settings, not even in part. This also keeps the list
        // empty for the part that follows.
        EXPECT_TRUE(Settings::get().getPresetsMarketOffer().empty());
    }

    GuiManager::get().clear();
    const auto page = openWith(ItemStack("COAL"_it, 10));
    const auto add = addButton(*page);
    box(*page, "editBoxPreset").setText("coal 7");
    box(*page, "editBoxPrice").setText("7");
    click(*add);
    box(*page, "editBoxPrice").setText("8");
    click(*add);
    // The same name may be used twice: the second save adds an entry and doesn't replace the
    // first. Presets are therefore told apart by their position and content, not by name.
    EXPECT_EQ(fileValue()["presets"], json::array({preset("coal 7", "COAL", 10, 7), preset("coal 7", "COAL", 10, 8)}));
    EXPECT_EQ(rowNames(*page), (std::vector<std::string>{"coal 7", "coal 7"}));
    EXPECT_EQ(box(*page, "editBoxPreset").getText().toStdString(), "coal 7") << "the boxes keep their text";

    // Removing the first leaves the second at index 0, and its row applies it.
    click(*rows(*page).at(0).remove);
    EXPECT_EQ(fileValue()["presets"], json::array({preset("coal 7", "COAL", 10, 8)}));
    ASSERT_EQ(rowNames(*page), std::vector<std::string>{"coal 7"});
    // The box still holds "8" from the last save. Emptying it first makes sure that the value read
    // next comes from the applied preset.
    box(*page, "editBoxPrice").setText("");
    click(*rows(*page).at(0).apply);
    EXPECT_EQ(box(*page, "editBoxPrice").getText().toStdString(), "8");

    // The next start reads the file again.
    Settings::get().loadSettings(land_support::testApplication().getCacheDirectory());
    GuiManager::get().clear();
    const auto again = openEmpty();
    ASSERT_EQ(rowNames(*again), std::vector<std::string>{"coal 7"});
    client.host().clear();
    click(*rows(*again).at(0).apply);
    settle();
    EXPECT_EQ(json(*chosen(*again)), stackJson("COAL", 10));
    EXPECT_EQ(box(*again, "editBoxPrice").getText().toStdString(), "8");
    EXPECT_EQ(labelText(*again, "labelLowestPrice"), "Lowest public market price: 12");
}

TEST_F(MakeOffer, AnUnreadablePresetIsListedToastsWhenAppliedAndCanBeRemoved) {
    struct Case {
        std::string what;
        json entry;
        std::string label;
    };
    // Each entry starts as a valid preset and is then broken in a single way, so a case tests one
    // fault. The label is the name where one can be read, and "?" otherwise.
    json unknownItem = preset("stone", "COAL", 1, 3);
    unknownItem["item"] = stackJson("NOT_AN_ITEM", 1);
    json noPrice = preset("no price", "COAL", 1, 3);
    noPrice.erase("price");
    json floatPrice = preset("float", "COAL", 1, 3);
    floatPrice["price"] = 2.5;
    const Case cases[] = {
        {"not an object", json::array({1}), "?"},  {"no name", json{{"item", stackJson("COAL", 1)}, {"price", 3}}, "?"},
        {"an unknown item", unknownItem, "stone"}, {"no price", noPrice, "no price"},
        {"a float price", floatPrice, "float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        // Emptied in each turn so that the broken entry is at index 0, the row clicked below.
        // Saving accepts the entry as it is; it is checked only when it is applied.
        clearPresets();
        Settings::get().savePresetMarketOffer(c.entry);
        const auto page = openEmpty();
        ASSERT_EQ(rowNames(*page), std::vector<std::string>{c.label});
        client.host().clear();
        // Counts requests of all kinds. A preset that can't be read must stop before any price is
        // asked.
        const std::size_t sentBefore = client.count();
        click(*rows(*page).at(0).apply);
        settle();
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{"This preset can't be read"});
        EXPECT_FALSE(chosen(*page));
        // Some of these entries have a readable stack or a readable price. Neither may be filled
        // in alone: a preset applies as a whole or not at all.
        EXPECT_EQ(box(*page, "editBoxPrice").getText().toStdString(), "");
        EXPECT_EQ(client.count(), sentBefore);
        EXPECT_EQ(makeOfferPage(*market), page);
        // Removing goes by the row and needs no readable content, so a broken entry can't get
        // stuck in the list.
        click(*rows(*page).at(0).remove);
        EXPECT_TRUE(rows(*page).empty());
        EXPECT_TRUE(Settings::get().getPresetsMarketOffer().empty());
    }
}

TEST_F(MakeOffer, AStaleRowRebuildsTheRowsAndChangesNothingElse) {
    Settings::get().savePresetMarketOffer(preset("first", "COAL", 10, 7));
    Settings::get().savePresetMarketOffer(preset("second", "COAL", 20, 8));
    const auto below = openEmpty();
    // Opening the next page overwrites the member, so this window is kept here to make it the
    // current one again later.
    const auto belowMarket = market;
    ASSERT_EQ(rowNames(*below), (std::vector<std::string>{"first", "second"}));

    // Another window's page removes the first preset, then closes.
    const auto above = openEmpty();
    click(*rows(*above).at(0).remove);
    EXPECT_EQ(rowNames(*above), std::vector<std::string>{"second"});
    pressEscape(*market);
    ASSERT_FALSE(isLayer(market));
    market = belowMarket;

    // The lower page's first row now addresses "second": it only rebuilds.
    click(*rows(*below).at(0).apply);
    settle();
    EXPECT_EQ(rowNames(*below), std::vector<std::string>{"second"});
    EXPECT_FALSE(chosen(*below));
    EXPECT_EQ(box(*below, "editBoxPrice").getText().toStdString(), "");

    // A stale remove removes nothing.
    const auto third = openEmpty();
    // This empties the list, since "second" was the only preset left. The lower page isn't told
    // and goes on showing its row, and the preset saved next takes the freed index 0.
    click(*rows(*third).at(0).remove);
    pressEscape(*market);
    market = belowMarket;
    Settings::get().savePresetMarketOffer(preset("third", "COAL", 30, 9));
    // The lower page still shows "second" at index 0, which now holds "third".
    click(*rows(*below).at(0).remove);
    // Had the remove relied on the index alone, "third" would be gone, a preset that the player
    // never saw on this page.
    EXPECT_EQ(Settings::get().getPresetsMarketOffer(), json::array({preset("third", "COAL", 30, 9)}));
    EXPECT_EQ(rowNames(*below), std::vector<std::string>{"third"});
}

TEST_F(MakeOffer, APresetPriceBeyondThirtyTwoBitsIsShownAsStoredAndRefusedOnTheMarket) {
    // The helper takes a 32-bit price, so the larger number is written into the entry afterwards.
    json big = preset("big", "COAL", 10, 1);
    big["price"] = 5'000'000'000ULL;
    Settings::get().savePresetMarketOffer(big);
    const auto page = openEmpty();
    click(*rows(*page).at(0).apply);
    settle();
    // Cut to 32 bits, 5000000000 would read 705032704, a price that the market would accept.
    // Showing the stored number in full lets the ordinary price check refuse it when the offer is
    // made.
    EXPECT_EQ(box(*page, "editBoxPrice").getText().toStdString(), "5000000000");
    client.host().clear();
    click(*buttonOf(*page, "Put on market"));
    settle();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"You must select a valid price"});
    EXPECT_EQ(sentCount(kPut), 0u);
}

} // namespace
