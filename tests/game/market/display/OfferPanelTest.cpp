// The offer panel driven by clicks over the market window: its loading and the failures that close it once, the buy
// view's numbers and seller text, the vehicle choice with its route, the purchase's checks, body and replies, and
// the own-offer view's range, amount rule, change and removal.
#include "OfferPanelFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Network/GameService.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

namespace {

using namespace market_test;
using panels_support::Stack;
using panels_support::storageBody;

// Covers the life of an offer panel: the money is asked first, the offer after it, and the
// seller's id decides between the buy view and the player's own-offer view. Tests hold a route to
// stop the panel between request and reply, then complete that request by its index, which shows
// what happens when the panel is closed, rebuilt or gone by then. Request counts, toasts, log
// records and tutorial actions tell what was done. Counts run on through a test, so looped cases
// compare them with values noted beforehand or clear them. These strings name the routes used
// throughout.
const std::string kOffer = MarketService::kGetOffer;
const std::string kAccept = MarketService::kAcceptOffer;
const std::string kChange = MarketService::kChangeOffer;
const std::string kRemove = MarketService::kRemoveFromMarket;
const std::string kLowest = MarketService::kGetLowestPublicMarketPrice;
const std::string kStorage = MapService::kGetStorage;

// A storage of one VAN and 50 plates, available.
std::string vanStorage() {
    return storageBody({{"VAN", 1}, {"IRON_PLATE", 50}}, 50, kServerUs);
}

class OfferPanel : public OfferPanelScene {
protected:
    // Keeps the order in which the errors were logged. Records gather for the whole test, so a
    // loop notes the count before its case and looks at the lines after it.
    std::vector<std::string> errorRecords() const {
        std::vector<std::string> lines;
        for (const Logging::Record& r : capture.records())
            if (r.level == Logging::Level::Error)
                lines.push_back(r.message);
        return lines;
    }
    // Looks at the direct children only, and is true for a panel without any.
    static bool allEnabled(const gui::Container& panel) {
        for (const auto& w : panel.getWidgets())
            if (!w->isEnabled())
                return false;
        return true;
    }
    // This is not the opposite of `allEnabled`: a panel with some children locked fails both. A
    // locked panel must have every child disabled, the close button included.
    static bool noneEnabled(const gui::Container& panel) {
        for (const auto& w : panel.getWidgets())
            if (w->isEnabled())
                return false;
        return true;
    }
    // A buy view of `nb` plates at `unitPrice` with a VAN chosen and the slider at `amount`.
    ShowOfferPanel::Ptr readyToBuy(std::uint32_t nb, std::uint64_t unitPrice, float amount) {
        // The seller is the merchant, not the fixture's player, which is what gives the buy view.
        // The vehicle is chosen before the amount is set. An `ASSERT` that fails in
        // `chooseVehicle` ends that helper only, so this one still returns the panel.
        auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", nb, unitPrice));
        const BuyView view(*panel);
        EXPECT_TRUE(view.shown());
        chooseVehicle(view, "VAN", vanStorage());
        view.slider->setValue(amount);
        return panel;
    }

    Logging::Capture capture;
};

TEST_F(OfferPanel, TheMoneyIsAskedAloneAndTheOfferOnlyAfterItsReply) {
    // The window is opened before the hold, so its own money request is answered and only the
    // panel's is kept waiting. With the window already in `market`, `openOffer` does not open
    // another.
    market = open();
    client.hold(MarketService::kGetMoney);
    const std::size_t before = client.count();
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5), false);
    ASSERT_NE(panel, nullptr);
    settle();
    // Exactly one request may have gone out since the count was taken: the money. The offer waits
    // for its reply and is not sent alongside it.
    ASSERT_EQ(client.count(), before + 1);
    EXPECT_EQ(client_support::routeOf(client.requests().back()), MarketService::kGetMoney);
    EXPECT_EQ(sentCount(kOffer), 0u);
    EXPECT_EQ(panel->getWidgets().size(), 1u) << "the close button alone";
    EXPECT_TRUE(noneEnabled(*panel));

    client.complete(lastIndex(MarketService::kGetMoney), client_support::reply(200, moneyBody(5'000'000'000ULL)));
    settle();
    EXPECT_EQ(sent(kOffer), std::vector<json>{json(1)});
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.money->getText().toStdString(), "Your money: 5000000000");
    EXPECT_TRUE(allEnabled(*panel));
}

// A panel that can't load closes by itself, reports the reason in the log rather than to the
// player, and lets the window show its page again. A failure at the money stops the chain, so the
// offer is not asked.
TEST_F(OfferPanel, AFailedLoadClosesThePanelOnceWithoutAToast) {
    struct Case {
        std::string what;
        std::string money;
        std::string offer;
        std::string record;
        std::size_t offersAsked;
    };
    // The bad offers are copies of a good one with a single defect each, so the refusal can only
    // come from that defect.
    json noPseudo = offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5);
    noPseudo.erase("seller_pseudo");
    json unknown = offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5);
    unknown["is_sold"] = stackJson("NOT_AN_ITEM", 10);
    const std::string good = offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5).dump();
    // The expected record is a prefix: the server's error text where it refused, the route's name
    // where the body could not be used. The unit price must fit 32 bits, and 4294967296 is the
    // first value that doesn't, whereas the player's money may be larger.
    const Case cases[] = {
        {"money refused", R"({"error": "Not logged in"})", good, "Error: Not logged in", 0},
        {"money not JSON", "money", good, "Unusable reply to /market/get_money", 0},
        {"money missing", "{}", good, "Unusable reply to /market/get_money", 0},
        {"offer refused", moneyBody(1), R"({"error": "This offer doesn't exist"})", "Error: This offer doesn't exist",
         1},
        {"offer not JSON", moneyBody(1), "offer", "Unusable reply to /market/get_offer", 1},
        {"offer without pseudo", moneyBody(1), noPseudo.dump(), "Unusable reply to /market/get_offer", 1},
        {"an unknown item", moneyBody(1), unknown.dump(), "Unusable reply to /market/get_offer", 1},
        {"a price beyond 32 bits", moneyBody(1),
         offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 4'294'967'296ULL).dump(),
         "Unusable reply to /market/get_offer", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        // The window needs good money to show its page and its tile. The case's reply is scripted
        // only after that, so the panel's request is the first to meet it.
        answer(MarketService::kGetMoney, moneyBody(1500));
        market = open();
        client.host().clear();
        closes = 0;
        const std::size_t offersAsked = sentCount(kOffer);
        const std::size_t moneys = sentCount(MarketService::kGetMoney);
        const std::size_t errors = errorRecords().size();
        answer(MarketService::kGetMoney, c.money);
        const auto panel = openOfferBody(c.offer);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(isLayer(panel));
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(sentCount(kOffer) - offersAsked, c.offersAsked);
        EXPECT_TRUE(client.host().errors().empty());
        const auto lines = errorRecords();
        // More than one new line is allowed, because the page shown again after closing meets the
        // same money reply. Only the first new line, the panel's, is compared.
        ASSERT_GE(lines.size(), errors + 1);
        EXPECT_EQ(lines[errors].rfind(c.record, 0), 0u) << lines[errors];
        EXPECT_TRUE(allEnabled(*panel));
        // The panel's money, then the page's, shown again once.
        EXPECT_EQ(sentCount(MarketService::kGetMoney), moneys + 2);
    }
}

TEST_F(OfferPanel, EscapeWhileLoadingClosesOnceAndALateRefusalChangesNothing) {
    market = open();
    client.hold(MarketService::kGetMoney);
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5), false);
    ASSERT_NE(panel, nullptr);
    // Sent on the next pass, and held.
    settle();
    // The index is noted before Escape, because closing makes the page send a money request of its
    // own and `lastIndex` would then name that one.
    const std::size_t moneyIndex = lastIndex(MarketService::kGetMoney);
    const std::size_t moneys = sentCount(MarketService::kGetMoney);
    // Replaces the hold for later requests, so the page can load again while the panel's earlier
    // request is still waiting.
    answer(MarketService::kGetMoney, moneyBody(1500));
    pressEscape(*panel);
    EXPECT_FALSE(isLayer(panel));
    EXPECT_EQ(closes, 1);
    settle();
    EXPECT_EQ(sentCount(MarketService::kGetMoney), moneys + 1) << "the page shown again";

    // Held here, the panel is closed: its loading reply is dropped, neither toasted nor logged.
    client.complete(moneyIndex, client_support::reply(200, R"({"error": "Not logged in"})"));
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(sentCount(MarketService::kGetMoney), moneys + 1);
    EXPECT_EQ(sentCount(kOffer), 0u);
    EXPECT_TRUE(client.host().errors().empty());
    EXPECT_TRUE(errorRecords().empty());
    EXPECT_TRUE(allEnabled(*panel));
    EXPECT_TRUE(AllOffersView(*market).shown());
}

// A pending request must not keep the panel alive. Loading replies are worth nothing once it is
// gone, but a purchase the server accepted still counts, so its tutorial action and success are
// reported without the panel.
TEST_F(OfferPanel, APanelWhoseLayerIsGoneExpiresWithItsPendingReplies) {
    struct Case {
        std::string what;
        std::uint64_t seller;
        std::string held;
        // The purchase the server made is still reported.
        bool reported;
    };
    const Case cases[] = {
        {"loading", world_support::kMerchantId, kOffer, false},
        {"buying", world_support::kMerchantId, kAccept, true},
        {"own offer", world_support::kFixturePlayerId, kLowest, false},
    };
    answer(kStorage, vanStorage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actions.clear();
        const std::size_t successes = sentCount(GameService::kSetSuccess);
        // The offer is asked once the money is in: held after the panel's opening.
        auto panel = openOffer(offerJson(c.seller, "IRON_PLATE", 10, 10'000), false);
        client.hold(c.held);
        settle();
        if (c.held == kAccept) {
            const BuyView view(*panel);
            ASSERT_TRUE(view.shown());
            chooseVehicle(view, "VAN", vanStorage());
            click(*view.buy);
            settle();
            ASSERT_EQ(sentCount(kAccept), 1u);
        }
        // Noted while the held request is the latest on its route, so the right one is completed
        // after the panel is gone.
        const std::size_t held = lastIndex(c.held);
        const std::weak_ptr<ShowOfferPanel> weak = panel;
        GuiManager::get().removeLayer(panel);
        // Releases the test's own pointer. With the layer removed too, the weak pointer expires
        // only if no callback or request still owns the panel.
        panel.reset();
        settle();
        EXPECT_TRUE(weak.expired());
        // An empty body means an accepted purchase. The slider was left at 1, so the total is
        // 10000, just enough for the success counted below.
        client.complete(held, client_support::reply(200, c.held == kAccept ? "" : "{}"));
        settle();
        EXPECT_EQ(actions, c.reported ? std::vector<TutorialAction>{TutorialAction::ItemsBought}
                                      : std::vector<TutorialAction>{});
        EXPECT_EQ(sentCount(GameService::kSetSuccess) - successes, c.reported ? 1u : 0u);
        // Gives the route an immediate reply again, so the hold doesn't reach into the next case.
        client.answer(c.held, client_support::reply(200, "{}"));
    }
}

// Unlike a loading reply, the answer to a purchase matters after closing: the player hears of a
// refusal, and an accepted purchase earns its action and success. The panel must not close a
// second time when the reply comes.
TEST_F(OfferPanel, EscapeDuringAPurchaseStillReportsItsReply) {
    struct Case {
        std::string what;
        std::string reply;
        std::vector<std::string> toasts;
        bool bought;
    };
    const Case cases[] = {
        {"bought", "", {}, true},
        {"refused", R"({"error": "Not enough money"})", {"Not enough money"}, false},
        {"not JSON", "bought", {"Error when requesting"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        // `openOffer` reuses `market` when it is set. The GUI has just been emptied, so the old
        // pointer is dropped to have a new window opened.
        market.reset();
        actions.clear();
        closes = 0;
        const auto panel = readyToBuy(100, 10'000, 1.f);
        const std::size_t successes = sentCount(GameService::kSetSuccess);
        f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], world_support::kGalleryMerchant[0]});
        client.hold(kAccept);
        click(*BuyView(*panel).buy);
        settle();
        pressEscape(*panel);
        EXPECT_FALSE(isLayer(panel));
        EXPECT_EQ(closes, 1);
        settle();
        // Toasts from before the reply are removed, so those compared below can only come from the
        // reply itself.
        client.host().clear();
        client.complete(lastIndex(kAccept), client_support::reply(200, c.reply));
        settle();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_EQ(sentCount(GameService::kSetSuccess) - successes, c.bought ? 1u : 0u);
        EXPECT_EQ(actions,
                  c.bought ? std::vector<TutorialAction>{TutorialAction::ItemsBought} : std::vector<TutorialAction>{});
        // The route is gone in the refused cases too, because closing the panel already cleared
        // it.
        EXPECT_EQ(f.worldMap.getDisplayedPath().empty(), true);
        EXPECT_EQ(topLayerOf<ShowOfferPanel>(), nullptr);
        client.answer(kAccept, client_support::reply(200, ""));
    }
}

TEST_F(OfferPanel, TheBuyViewShowsExactIntegersAndThePseudoAsPlainText) {
    answer(MarketService::kGetMoney, moneyBody(5'000'000'000ULL));
    // The name holds both markup tags and a "{}" placeholder. It must appear exactly as sent,
    // neither formatted as bold nor filled in as a format string.
    const std::string pseudo = "<b>Mer{}chant</b>";
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 1'000'000, 100'000,
                                           world_support::kGalleryMerchant[0], 90'000'000, pseudo));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(panel->get<gui::Slider>("slider"), view.slider);
    EXPECT_EQ(panel->get<PictureTextWidget>("selectedVehiclePicText"), view.vehicle);
    EXPECT_EQ(panel->get<gui::Label>("labelTravelTime"), view.travel);
    EXPECT_FALSE(view.vehicle->hasUserData());
    EXPECT_EQ(view.slider->getMinimum(), 1.f);
    EXPECT_EQ(view.slider->getMaximum(), 1'000'000.f);
    EXPECT_EQ(view.nb->getText().toStdString(), "1");
    EXPECT_EQ(view.total->getText().toStdString(), "Total price: 100000");
    EXPECT_EQ(view.money->getText().toStdString(), "Your money: 5000000000");
    // The offer changed 90 seconds before the server's time, and the age reads "1m": the 30
    // seconds left over are dropped.
    EXPECT_EQ(view.infoOffer->getText().toStdString(),
              "Land\nFrom [-1, 1]\nDistance: 5\nSeller: " + pseudo + "\nLast update: 1m");

    struct Step {
        std::string what;
        std::function<void()> act;
        std::string nb;
        std::string total;
    };
    // The steps run on one slider, each from where the last one stopped. The buttons move by one
    // and stop at the ends. The totals need more than 32 bits: 50000 at 100000 is 5000000000. The
    // slider holds a float, which is exact for whole numbers up to 16777216, so 999999 loses
    // nothing.
    const Step steps[] = {
        {"less at the minimum", [&] { click(*view.less); }, "1", "Total price: 100000"},
        {"more", [&] { click(*view.more); }, "2", "Total price: 200000"},
        {"50000", [&] { view.slider->setValue(50'000.f); }, "50000", "Total price: 5000000000"},
        {"the maximum", [&] { view.slider->setValue(1'000'000.f); }, "1000000", "Total price: 100000000000"},
        {"more at the maximum", [&] { click(*view.more); }, "1000000", "Total price: 100000000000"},
        {"less", [&] { click(*view.less); }, "999999", "Total price: 99999900000"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(view.nb->getText().toStdString(), s.nb);
        EXPECT_EQ(view.total->getText().toStdString(), s.total);
    }

    // An offer in the future shows its age with a minus; the view's buttons reach the search page.
    const auto second =
        openOffer(offerJson(world_support::kMerchantId, "COAL", 1, 7, world_support::kGalleryMerchant[0], -5'000'000));
    const BuyView one(*second);
    ASSERT_TRUE(one.shown());
    EXPECT_NE(one.infoOffer->getText().toStdString().find("Last update: -5s"), std::string::npos);
    EXPECT_EQ(one.slider->getMaximum(), 1.f);
    // With one item on offer the minimum and the maximum are both 1, so a click on more leaves the
    // total at 7.
    click(*one.more);
    EXPECT_EQ(one.total->getText().toStdString(), "Total price: 7");
    click(*one.specificMarket);
    EXPECT_FALSE(isLayer(second));
    EXPECT_EQ(market->getItmdSought(), ItemTypeMetaData("COAL"_it));
}

TEST_F(OfferPanel, TheVehiclePickerListsAvailableVehiclesAndTheRouteIsTheBestLands) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 50, 3));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    const std::string storage =
        storageBody({{"VAN", 1}, {"TRUCK", 1, 0, QualityEnum::GOLD}, {"TRUCK", 1, kServerUs + 1}, {"IRON_PLATE", 50}},
                    50, kServerUs);
    auto picker = openPicker(view, storage);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getSize(), GuiManager::get().getGui().getSize() * 0.8f);
    std::vector<std::string> listed;
    // The tiles are identified by clicking each one and reading the picker's selection. "+q" marks
    // a stack with a quality, which tells the gold truck from the plain one that has yet to
    // arrive.
    for (const auto& tile : tilesOf(*picker)) {
        clickInPicker(*picker, *tile);
        ASSERT_TRUE(picker->getSelection());
        listed.push_back(picker->getSelection()->getIT()->getTypeEnum() +
                         (picker->getSelection()->getITMD().m_metaData.m_quality ? "+q" : ""));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"VAN", "TRUCK+q"}));
    clickInPicker(*picker, *picker->getButtonCancel());
    EXPECT_FALSE(isLayer(picker));

    chooseVehicle(view, "VAN", storage);
    ASSERT_TRUE(view.vehicle->hasUserData());
    const ItemStack chosen = view.vehicle->getUserData<ItemStack>();
    EXPECT_EQ(chosen.getNb(), 1u);
    // The expected route comes from the same rule the game uses, so the test checks that the panel
    // shows that rule's result and doesn't depend on the map's exact times.
    const auto best = MarketRules::bestLand(f.worldMap, world_support::kGalleryMerchant[0], chosen.getITMD());
    ASSERT_TRUE(best);
    // The time shown is the way there and back, twice the one-way time.
    EXPECT_EQ(view.travel->getText().toStdString(), "Items available in: " + timeToStringAll(best->oneWay * 2.f));
    EXPECT_EQ(f.worldMap.getDisplayedPath(), best->path);

    // A player whose only land is the seller's: a single-point route, no path.
    setLands({world_support::kGalleryMerchant[0]});
    chooseVehicle(view, "VAN", storage);
    EXPECT_EQ(view.travel->getText().toStdString(), "No path");
    EXPECT_TRUE(f.worldMap.getDisplayedPath().empty());
    client.host().clear();
    // The vehicle is chosen and valid here, so the refusal can only come from the route, and
    // nothing is sent to the server.
    click(*view.buy);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"No path between you and the seller"});
    EXPECT_EQ(sentCount(kAccept), 0u);

    // A refused or unreadable storage: the toast, the picker open and empty.
    for (const std::string& body : {std::string(R"({"error": "Not logged in"})"), std::string("[]")}) {
        SCOPED_TRACE(body);
        client.host().clear();
        picker = openPicker(view, body);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Error in getting storage"});
        EXPECT_TRUE(tilesOf(*picker).empty());
        // The picker stays open after a failed storage, so it is removed by hand before the next
        // body is tried.
        GuiManager::get().removeLayer(picker);
    }
}

// The checks run in a fixed order: a vehicle, a valid one, a path, then the load. Each step below
// removes the obstacle just reported and meets the next, so the toasts collected at the end show
// both the checks and their order.
TEST_F(OfferPanel, APurchaseIsRefusedOnTheClientInThePartsOrder) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 1000, 3));
    const BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    client.host().clear();
    click(*view.buy);
    // Plates are put in as the chosen vehicle directly, since the picker lists only vehicles and
    // could not give this state.
    view.vehicle->setUserData(ItemStack("IRON_PLATE"_it, 1));
    click(*view.buy);
    chooseVehicle(view, "VAN", vanStorage());
    // The lands change after the vehicle was chosen, with no new choice made. The refusal that
    // follows shows that buying works out the path from the present lands.
    setLands({world_support::kGalleryMerchant[0]});
    click(*view.buy);
    setLands({world_support::kGalleryOwn[0]});
    const unsigned int slots = DataLoader::tryGetVehicleTypeFromItemType("VAN"_it)->getNbSlotMax(std::nullopt);
    const std::uint32_t perStack = "IRON_PLATE"_it->getMaxStack();
    // One item more than all the slots can hold. The offer of 1000 must stay above this number,
    // since the slider can't go past its maximum.
    view.slider->setValue(static_cast<float>(slots * perStack + 1));
    click(*view.buy);
    EXPECT_EQ(
        client.host().errors(),
        (std::vector<std::string>{"You must select a vehicle", "You must select a valid vehicle",
                                  "No path between you and the seller", "This vehicle can't carry so many items"}));
    EXPECT_EQ(sentCount(kAccept), 0u);
    EXPECT_TRUE(allEnabled(*panel));

    // Equal counts pass.
    answer(kAccept, "");
    view.slider->setValue(static_cast<float>(slots * perStack));
    click(*view.buy);
    settle();
    EXPECT_EQ(sentCount(kAccept), 1u);
}

TEST_F(OfferPanel, ThePurchaseSendsTheExactTotalAndReportsOnlyWhenDone) {
    // Beyond 32 bits: 50 plates (one stack of a VAN) at 100000000.
    auto panel = readyToBuy(1'000'000, 100'000'000, 50.f);
    // The held reply keeps the purchase running, so the lock can be checked both right after the
    // click and once the request has gone out.
    client.hold(kAccept);
    click(*BuyView(*panel).buy);
    EXPECT_TRUE(noneEnabled(*panel));
    settle();
    EXPECT_TRUE(noneEnabled(*panel));
    // A second press while the purchase runs does nothing.
    click(*BuyView(*panel).buy);
    settle();
    ASSERT_EQ(sentCount(kAccept), 1u);
    const json body = sent(kAccept).at(0);
    // 50 plates at 100000000 make 5000000000. Read as 64 bits, the value shows that neither the
    // product nor the request was cut to 32 bits.
    EXPECT_EQ(body["asked_total_price"].get<std::uint64_t>(), 5'000'000'000ULL);
    EXPECT_EQ(body["amount_bought"], 50);
    EXPECT_EQ(body["id_offer"], 1);
    // The land, time and path sent must be those of the best land for this vehicle, and the time
    // is one way, not the doubled time shown in the view.
    const auto best = MarketRules::bestLand(f.worldMap, world_support::kGalleryMerchant[0], ItemTypeMetaData("VAN"_it));
    ASSERT_TRUE(best);
    EXPECT_EQ(body["buyer_land"], json({best->land.x, best->land.y}));
    EXPECT_EQ(body["one_way_travel_time"]["us"], best->oneWay.asMicroseconds());
    EXPECT_EQ(body["path"].size(), best->path.size());

    // 9999 earns nothing, 10000 "Good buyer"; refused or changed purchases report nothing.
    struct Case {
        std::string what;
        std::uint64_t unitPrice;
        std::string reply;
        bool closed;
        std::vector<std::string> toasts;
        bool success;
    };
    const json changed = offerJson(world_support::kMerchantId, "IRON_PLATE", 40, 10'000);
    // One plate is bought, so the unit price is also the total. An empty body and an object with
    // neither an error nor a new offer both count as accepted and close the panel. The other
    // replies leave it open for another try, with the route still on the map.
    const Case cases[] = {
        {"9999", 9999, "", true, {}, false},
        {"10000", 10'000, "", true, {}, true},
        {"an object", 10'000, "{}", true, {}, true},
        {"refused", 10'000, R"({"error": "Not enough money"})", false, {"Not enough money"}, false},
        {"not JSON", 10'000, "bought", false, {"Error when requesting"}, false},
        {"new offer", 10'000, json{{"new_offer", changed}}.dump(), false, {}, false},
        {"new offer unreadable", 10'000, R"({"new_offer": {"seller_id": 7}})", false, {"Error when requesting"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new window and panel, as the accepted ones close theirs. The toasts,
        // actions and closings are reset with them.
        GuiManager::get().clear();
        market.reset();
        client.host().clear();
        actions.clear();
        closes = 0;
        panel = readyToBuy(100, c.unitPrice, 1.f);
        const std::size_t successes = sentCount(GameService::kSetSuccess);
        f.worldMap.setDisplayedPath({world_support::kGalleryOwn[0], world_support::kGalleryMerchant[0]});
        answer(kAccept, c.reply);
        click(*BuyView(*panel).buy);
        settle();
        EXPECT_EQ(closes, c.closed ? 1 : 0);
        EXPECT_EQ(isLayer(panel), !c.closed);
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_EQ(sentCount(GameService::kSetSuccess) - successes, c.success ? 1u : 0u);
        if (c.success) {
            EXPECT_EQ(sent(GameService::kSetSuccess).back(), json("Good buyer"));
        }
        EXPECT_EQ(actions,
                  c.closed ? std::vector<TutorialAction>{TutorialAction::ItemsBought} : std::vector<TutorialAction>{});
        EXPECT_EQ(f.worldMap.getDisplayedPath().empty(), c.closed);
        EXPECT_TRUE(allEnabled(*panel));
        if (c.what == "new offer") {
            // The old view's widgets belong to the panel before its rebuild, so a new view is
            // taken. The maximum is now 40 instead of 100, and the vehicle has to be chosen again.
            const BuyView rebuilt(*panel);
            ASSERT_TRUE(rebuilt.shown());
            EXPECT_EQ(rebuilt.slider->getMaximum(), 40.f);
            EXPECT_FALSE(rebuilt.vehicle->hasUserData());
            const auto dialog = topLayerOf<DialogWindowChoice>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getText().toStdString(),
                      "Warning: the offer has changed\nThe price and amount have been updated");
            dialog->onChoice.emit(dialog.get(), 0u);
            EXPECT_FALSE(isLayer(dialog));
            EXPECT_TRUE(isLayer(panel));
        } else if (c.what == "new offer unreadable") {
            // An unusable new offer must not leave a half-built panel: the van chosen earlier is
            // still there and no dialog announces a change.
            EXPECT_EQ(BuyView(*panel).vehicle->getUserData<ItemStack>().getIT()->getTypeEnum(), "VAN")
                << "the panel as it was";
            EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);
        }
    }
}

TEST_F(OfferPanel, TheEncyclopediaOpensOverThePanel) {
    const auto panel = openOffer(offerJson(world_support::kMerchantId, "IRON_PLATE", 10, 5));
    click(*BuyView(*panel).encyclopedia);
    auto page = topLayerOf<Encyclopedia>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getSize(), gui::Vector2f(GuiManager::get().getGui().getSize().x * 0.5f,
                                             GuiManager::get().getGui().getSize().y * 0.95f));
    pressEscape(*page);
    EXPECT_FALSE(isLayer(page));
    EXPECT_TRUE(isLayer(panel));
}

// The panel as the offer's owner sees it. The fixture's player is the seller, which selects the
// view with a price box and an amount that may be negative. Both replies the view waits for, the
// storage and the lowest price, are scripted here and replaced by the tests that need others.
class OwnOffer : public OfferPanel {
protected:
    void SetUp() override {
        OfferPanel::SetUp();
        answer(kLowest, R"({"lowest_price": 1234})");
        answer(kStorage, ownStorage());
    }
    // 50 + 50 + 20 plain plates available, 30 arriving, 10 unsalable: 120 to add.
    static std::string ownStorage() {
        // The sixth stack, 5 plates given no time of availability, is not counted either. Each
        // left-out stack has its own size, so a wrong total points to the stack counted by
        // mistake.
        json body = json::parse(storageBody({{"IRON_PLATE", 50},
                                             {"IRON_PLATE", 50},
                                             {"IRON_PLATE", 20},
                                             {"IRON_PLATE", 30, kServerUs + 1},
                                             {"IRON_PLATE", 10},
                                             {"IRON_PLATE", 5, std::nullopt}},
                                            50, kServerUs));
        // The mark is added to the finished body at index 4, the stack of 10. Moving a stack in
        // the list above would put the mark on another one.
        body["storage"]["stacks"][4]["is"]["item_type_meta_data"]["meta_data"].push_back(
            {{"Unsalable", json::object()}});
        return body.dump();
    }
    ShowOfferPanel::Ptr openOwn(std::uint32_t nb, std::uint64_t unitPrice = 5) {
        return openOffer(offerJson(world_support::kFixturePlayerId, "IRON_PLATE", nb, unitPrice));
    }
};

TEST_F(OwnOffer, TheViewWaitsForTheStorageAndTheLowestPrice) {
    client.hold(kLowest);
    const auto panel = openOwn(1'000'000);
    const OwnView view(*panel);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(panel->get<gui::EditBox>("editBoxPrice"), view.price);
    EXPECT_EQ(sent(kLowest), std::vector<json>{json::parse(R"({"item_enum": "IRON_PLATE", "meta_data": []})")});
    EXPECT_TRUE(noneEnabled(*panel)) << "the close button included";
    // The range runs from taking the whole offer back, -1000000, to adding all that the storage
    // can give, 120. The storage has replied by now; the panel stays locked because the lowest
    // price is still held.
    EXPECT_EQ(view.slider->getMinimum(), -1'000'000.f);
    EXPECT_EQ(view.slider->getMaximum(), 120.f);
    EXPECT_EQ(view.lowest->getText().toStdString(), "Lowest public market price: None");

    client.complete(lastIndex(kLowest), client_support::reply(200, R"({"lowest_price": 1234})"));
    settle();
    EXPECT_TRUE(allEnabled(*panel));
    EXPECT_EQ(view.lowest->getText().toStdString(), "Lowest public market price: 1234");
    EXPECT_EQ(view.amount->getText().toStdString(), "0");
    EXPECT_TRUE(view.price->getText().empty());
    EXPECT_EQ(view.price->getDefaultText().toStdString(), "Unit price");

    // The amount box and the slider follow each other on integers.
    struct Step {
        std::string what;
        std::function<void()> act;
        std::string text;
        float value;
    };
    // The steps run in sequence on the same two controls, and values outside the range are pulled
    // to its nearest end, even one too long for 64 bits. Emptying the box at 3 moves the slider to
    // 0 and the box reads "0". Emptying it when the slider is already at 0 leaves it empty, so a
    // player can clear it and type.
    const Step steps[] = {
        {"the slider's minimum", [&] { view.slider->setValue(-1'000'000.f); }, "-1000000", -1'000'000.f},
        {"500 above 120", [&] { view.amount->setText("500"); }, "120", 120.f},
        {"past 64 bits", [&] { view.amount->setText("99999999999999999999"); }, "120", 120.f},
        {"below the minimum", [&] { view.amount->setText("-2000000"); }, "-1000000", -1'000'000.f},
        {"3", [&] { view.amount->setText("3"); }, "3", 3.f},
        {"emptied at 3", [&] { view.amount->setText(""); }, "0", 0.f},
        {"emptied at 0", [&] { view.amount->setText(""); }, "", 0.f},
        {"more", [&] { click(*view.more); }, "1", 1.f},
        {"less twice", [&] { click(*view.less), click(*view.less); }, "-1", -1.f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(view.amount->getText().toStdString(), s.text);
        EXPECT_EQ(view.slider->getValue(), s.value);
    }
}

TEST_F(OwnOffer, NoLowestPriceReadsInTheGamesLanguage) {
    LanguageManager::loadLanguage("Français");
    // The destructor sets English again at the end of the test, also when an `ASSERT` returns
    // early. Without it the later tests would compare English texts with French ones.
    struct English {
        ~English() { LanguageManager::loadLanguage("English"); }
    } english;
    client.hold(kLowest);
    const auto panel = openOwn(10);
    const OwnView view(*panel);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.lowest->getText().toStdString(), "Prix le plus bas du marché public: Aucun");
    // A null price means that there is no public offer to compare with. The text is the same as
    // while waiting, and no number is shown.
    client.complete(lastIndex(kLowest), client_support::reply(200, R"({"lowest_price": null})"));
    settle();
    EXPECT_EQ(view.lowest->getText().toStdString(), "Prix le plus bas du marché public: Aucun");
}

TEST_F(OwnOffer, RefusedOrUnreadableRepliesLeaveTheControlsEnabled) {
    struct Case {
        std::string what;
        std::string storage;
        std::string lowest;
        std::vector<std::string> toasts;
        float maximum;
        std::string lowestText;
    };
    // Without a usable storage the maximum is 100 and the lowest price stays "None", although its
    // scripted reply is good. A failed lowest price leaves the storage's 120 in place. A null
    // price is an answer and shows no toast, while a price given as text is refused. The last
    // price, 5000000000, must be shown whole.
    const Case cases[] = {
        {"storage refused",
         R"({"error": "Not logged in"})",
         R"({"lowest_price": 1})",
         {"Error in getting storage"},
         100.f,
         "Lowest public market price: None"},
        {"storage not JSON",
         "storage",
         R"({"lowest_price": 1})",
         {"Error in getting storage"},
         100.f,
         "Lowest public market price: None"},
        {"lowest refused",
         ownStorage(),
         R"({"error": "Not logged in"})",
         {"Error in getting lowest item price"},
         120.f,
         "Lowest public market price: None"},
        {"lowest a text",
         ownStorage(),
         R"({"lowest_price": "1"})",
         {"Error in getting lowest item price"},
         120.f,
         "Lowest public market price: None"},
        {"lowest null", ownStorage(), R"({"lowest_price": null})", {}, 120.f, "Lowest public market price: None"},
        {"no plates",
         storageBody({{"COAL", 50}}, 50, kServerUs),
         R"({"lowest_price": 5000000000})",
         {},
         0.f,
         "Lowest public market price: 5000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client.host().clear();
        answer(kStorage, c.storage);
        answer(kLowest, c.lowest);
        const auto panel = openOwn(10);
        const OwnView view(*panel);
        ASSERT_TRUE(view.shown());
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_TRUE(allEnabled(*panel));
        // The minimum comes from the offer alone, so it is -10 whichever reply failed.
        EXPECT_EQ(view.slider->getMinimum(), -10.f);
        EXPECT_EQ(view.slider->getMaximum(), c.maximum);
        EXPECT_EQ(view.lowest->getText().toStdString(), c.lowestText);
        GuiManager::get().removeLayer(panel);
        settle();
    }
}

TEST_F(OwnOffer, SetChangesKeepsThePriceOfAnEmptyBoxAndRefusesOthersBeforeSending) {
    struct Case {
        std::string price;
        std::optional<std::uint32_t> sent;
    };
    // An empty box keeps the offer's price, the 5 that `openOwn` gives by default. Typed text must
    // be a whole number from 1 up to the 32-bit limit: 0, a negative number, a lone minus and
    // 4294967296 are refused.
    const Case cases[] = {
        {"", 5}, {"7", 7}, {"0", std::nullopt}, {"-3", std::nullopt}, {"-", std::nullopt}, {"4294967296", std::nullopt},
    };
    answer(kChange, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        client.host().clear();
        closes = 0;
        const std::size_t changes = sentCount(kChange);
        const auto panel = openOwn(20);
        const OwnView view(*panel);
        ASSERT_TRUE(view.shown());
        view.slider->setValue(5.f);
        view.price->setText(c.price);
        click(*view.change);
        settle();
        if (c.sent) {
            ASSERT_EQ(sentCount(kChange), changes + 1);
            EXPECT_EQ(sent(kChange).back(), (json{{"id_offer", 1}, {"nb_added", 5}, {"new_unit_price", *c.sent}}));
            EXPECT_EQ(closes, 1);
            EXPECT_TRUE(client.host().errors().empty());
        } else {
            // The price is checked before anything is sent. The panel stays open and usable, so it
            // is removed by hand here, whereas an accepted change closed it.
            EXPECT_EQ(sentCount(kChange), changes);
            EXPECT_EQ(client.host().errors(), std::vector<std::string>{"You must select a valid price"});
            EXPECT_EQ(closes, 0);
            EXPECT_TRUE(allEnabled(*panel));
            GuiManager::get().removeLayer(panel);
        }
        settle();
    }
}

TEST_F(OwnOffer, ARebuiltViewShowsOnlyTheReplyOfItsOwnRequests) {
    client.hold(kLowest);
    const auto panel = openOwn(10);
    const std::size_t first = lastIndex(kLowest);
    // Builds the view a second time on the same panel, which sends a second set of requests while
    // the first lowest price is still held.
    ASSERT_TRUE(panel->buildGui(offerJson(world_support::kFixturePlayerId, "IRON_PLATE", 10, 5)));
    settle();
    const std::size_t second = lastIndex(kLowest);
    // Without two separate requests the order of replies below would prove nothing.
    ASSERT_NE(first, second);
    // The older request answers last: dropped.
    client.complete(second, client_support::reply(200, R"({"lowest_price": 1234})"));
    // The outdated 99 comes after the current 1234. If replies were taken merely in order of
    // arrival, the view would end on 99.
    client.complete(first, client_support::reply(200, R"({"lowest_price": 99})"));
    settle();
    const OwnView view(*panel);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.lowest->getText().toStdString(), "Lowest public market price: 1234");
    EXPECT_TRUE(allEnabled(*panel));
    client.answer(kLowest, client_support::reply(200, R"({"lowest_price": 1234})"));
}

// The player may leave before the server has decided. The panel closes once, at Escape, and the
// later refusal is still shown, since otherwise the player would take the change or removal for
// done.
TEST_F(OwnOffer, EscapeDuringAChangeOrRemovalStillReportsItsRefusal) {
    for (const std::string& route : {kChange, kRemove}) {
        SCOPED_TRACE(route);
        closes = 0;
        const auto panel = openOwn(20);
        const OwnView view(*panel);
        ASSERT_TRUE(view.shown());
        view.price->setText("7");
        client.hold(route);
        click(route == kChange ? *view.change : *view.remove);
        settle();
        pressEscape(*panel);
        EXPECT_FALSE(isLayer(panel));
        settle();
        client.host().clear();
        // The request is completed only after the panel has closed and the toasts were cleared, so
        // the one toast comes from this late reply.
        client.complete(lastIndex(route), client_support::reply(200, R"({"error": "This offer doesn't exist"})"));
        settle();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{"This offer doesn't exist"});
        client.answer(route, client_support::reply(200, ""));
    }
}

TEST_F(OwnOffer, ChangeAndRemovalRepliesCloseOnlyWhenAccepted) {
    struct Case {
        std::string reply;
        bool closed;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"", true, {}},
        {"{}", true, {}},
        {R"({"error": "This offer doesn't exist"})", false, {"This offer doesn't exist"}},
        {"removed", false, {"Error when requesting"}},
    };
    // Both routes go through the same four replies, because they follow the same rule: an empty
    // body or a plain object closes the panel, an error or an unreadable body leaves it open and
    // unlocked.
    for (const std::string& route : {kChange, kRemove})
        for (const Case& c : cases) {
            SCOPED_TRACE(route + " " + c.reply);
            client.host().clear();
            closes = 0;
            answer(route, c.reply);
            const auto panel = openOwn(20);
            const OwnView view(*panel);
            ASSERT_TRUE(view.shown());
            // The controls are left untouched: the amount is 0 and the price box is empty. The
            // change is sent even so, as an empty box stands for the present price.
            click(route == kChange ? *view.change : *view.remove);
            settle();
            EXPECT_EQ(closes, c.closed ? 1 : 0);
            EXPECT_EQ(client.host().errors(), c.toasts);
            EXPECT_TRUE(allEnabled(*panel));
            if (route == kRemove) {
                // A removal sends the offer's id as a bare number, not as an object like the
                // change does.
                EXPECT_EQ(sent(kRemove).back(), json(1));
            }
            GuiManager::get().removeLayer(panel);
            settle();
        }
}

} // namespace
