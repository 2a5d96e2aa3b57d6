// The purchase window through clicks over a base scene of the gallery world: rows filled by their details in any
// order, the total line in 64 bits, the vehicles and routes chosen, the Buy checks and the purchase with its
// replies, and the late replies that must leave a closed window alone.
#include "TradeFixture.hpp"

#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/Logging.hpp"

#include <gui/Picture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace market_test;

const std::string kGetOffer = MarketService::kGetOffer;
const std::string kAccept = MarketService::kAcceptMultiOffers;

// A seller reachable by land from the fixture's lands.
const sf::Vector2i kNear = world_support::kGalleryMerchant[0];

// Fixture of the purchase window tests. Details are answered at once by default, so a window comes
// up filled unless the test holds the details request first. The counter adds up the closes of
// every window opened through openCounted, so a loop that checks a close per case has to reset it.
class BuyOffers : public TradeScene {
protected:
    void SetUp() override {
        TradeScene::SetUp();
        // The default details name a seller at kNear and a unit price of 5. Tests that need
        // another price or a late reply replace this answer before they open the window, since the
        // rows ask for their details on opening.
        answer(kGetOffer, detailsBody(kNear, "Merchant", 5));
    }
    // Every window whose onClose fired, counted.
    BuyMultipleOffers::Ptr openCounted(const std::vector<MarketPlace::DataOffer>& offers) {
        // The result may be null, so the signal is connected only to a window that exists and the
        // caller asserts on the pointer. The connected lambda keeps a pointer to the fixture, not
        // to the window, so counting doesn't prolong the window's life.
        auto window = openBuy(offers);
        if (window)
            window->onClose.connect([this] { ++closes; });
        return window;
    }
    // Returns the children of the first scroll panel found directly in the window, or an empty
    // list when it has none.
    static std::vector<gui::Widget::Ptr> scrollContent(const BuyMultipleOffers& window) {
        for (const auto& w : window.getWidgets())
            if (const auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                return sp->getWidgets();
        return {};
    }
    // Tells whether the window is locked: it reads false while details are awaited or a purchase
    // runs. One disabled direct child is enough for false, and deeper widgets are not looked at.
    static bool childrenEnabled(const BuyMultipleOffers& window) {
        bool all = true;
        for (const auto& w : window.getWidgets())
            all = all && w->isEnabled();
        return all;
    }
    // Reads amount, average unit price and total price, in that order, taking the first text of
    // each tile. A tile without text gives an empty string, so a total line still waiting for
    // details reads as three empty strings instead of failing on front().
    static std::vector<std::string> totalLine(const BuyMultipleOffers& window) {
        return {tileTexts(*window.getItemVisu()).empty() ? "" : tileTexts(*window.getItemVisu()).front(),
                tileTexts(*window.getUnitPriceVisu()).empty() ? "" : tileTexts(*window.getUnitPriceVisu()).front(),
                tileTexts(*window.getTotalPriceVisu()).empty() ? "" : tileTexts(*window.getTotalPriceVisu()).front()};
    }
    // Needs a filled row: front() is called without a check, and a tile with no text would make it
    // undefined. A unit price of 5 for 30 items reads "5 = 150".
    static std::string rowPrice(const BuyMultipleOffers::Row& row) {
        return tileTexts(*row.unitPriceVisu).front() + " = " + tileTexts(*row.totalPriceVisu).front();
    }
    const json van = stackJson("VAN", 1);

    int closes = 0;
    Logging::Capture capture;
};

TEST_F(BuyOffers, AnEmptyListShowsTheTitleAndTheCloseButtonOnly) {
    const auto window = openCounted({});
    ASSERT_NE(window, nullptr);
    // With no offer there is no row to fill, so no details are requested and nothing keeps the
    // window locked. The two children are the title and the close button.
    EXPECT_EQ(window->getWidgets().size(), 2u);
    EXPECT_EQ(sentCount(kGetOffer), 0u);
    EXPECT_TRUE(childrenEnabled(*window));
    // The opener sized it through its setSize, like the market window.
    EXPECT_EQ(window->getSize(), market->getSize());
}

TEST_F(BuyOffers, RowsFillInAnyOrderAndTheTotalLineOnlyAfterTheLast) {
    // Each line is the order in which the replies arrive: {2, 0, 1} answers the third row first
    // and the second row last.
    const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        GuiManager::get().clear();
        // The hold is set again in each turn because the end of the turn puts a ready answer back.
        // It must come before the window opens, or the rows would fill at once.
        client.hold(kGetOffer);
        const auto window = openCounted(
            {record(11, "IRON_PLATE", 30, 5), record(12, "IRON_PLATE", 20, 7), record(13, "IRON_PLATE", 0, 9)});
        ASSERT_NE(window, nullptr);
        const std::vector<std::size_t> asked = indicesOf(kGetOffer);
        ASSERT_GE(asked.size(), 3u);
        // The request log keeps growing over the turns, so the last three entries belong to this
        // window. They follow the order of the records, which makes mine[i] the request of row i;
        // the check on offer 13 confirms the last one.
        const std::vector<std::size_t> mine(asked.end() - 3, asked.end());
        EXPECT_EQ(sent(kGetOffer).back(), json(13));

        // Top to bottom: row, "+", row, "+", row, the separator and the total row.
        auto content = scrollContent(*window);
        std::stable_sort(content.begin(), content.end(),
                         [](const auto& a, const auto& b) { return a->getPosition().y < b->getPosition().y; });
        // Each widget is turned into a word so that one comparison covers the whole layout. Rows
        // are recognised by pointer, labels by their text, which gives the "+" signs, and an
        // unexpected widget becomes "other" and fails the comparison.
        std::vector<std::string> kinds;
        for (const auto& w : content) {
            const auto& rows = window->getRows();
            if (std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.line == w; }))
                kinds.push_back("row");
            else if (std::dynamic_pointer_cast<gui::SeparatorLine>(w))
                kinds.push_back("separator");
            else if (std::dynamic_pointer_cast<gui::Label>(w))
                kinds.push_back(textOf(w));
            else
                kinds.push_back(w == window->getLineTotal() ? "total" : "other");
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"row", "+", "row", "+", "row", "separator", "total"}));
        for (const auto& row : window->getRows())
            EXPECT_EQ(row.infoOffer->getText().toStdString(), "Loading");
        EXPECT_FALSE(childrenEnabled(*window));
        EXPECT_EQ(window->getWaitingOffer(), 3u);

        const std::uint64_t prices[] = {5, 7, 9};
        // Before each reply the total line must still be empty, even when two rows out of three
        // are filled. After reply k the count of awaited offers is 2 - k, so it goes 2, 1, 0.
        for (int k = 0; k < 3; ++k) {
            const int i = order[k];
            EXPECT_EQ(totalLine(*window), (std::vector<std::string>{"", "", ""}));
            client.complete(mine[i], 200, detailsBody(kNear, "Seller " + std::to_string(i), prices[i], 90));
            settle();
            EXPECT_TRUE(window->getRows()[i].filled);
            EXPECT_EQ(window->getWaitingOffer(), static_cast<std::uint32_t>(2 - k));
        }
        // The amounts are 30 + 20 + 0 = 50 and the prices 30 x 5 + 20 x 7 + 0 x 9 = 290, so the
        // average is 290 / 50 = 5.8. The row of zero items adds nothing, and its price of 9
        // doesn't weigh on the average.
        EXPECT_EQ(totalLine(*window), (std::vector<std::string>{"50", "5.8", "290"}));
        EXPECT_TRUE(childrenEnabled(*window));
        const std::uint64_t distance = MarketRules::landDistance(kNear, f.scene->getCooWorldMap());
        EXPECT_EQ(window->getRows()[1].infoOffer->getText().toStdString(),
                  "Land\nFrom " + vector2iToString(kNear) + "\nDistance: " + std::to_string(distance) +
                      "\nSeller: Seller 1\nLast update: " + timeToStringBigger(sf::seconds(90)));
        EXPECT_EQ(rowPrice(window->getRows()[0]), "5 = 150");
        // Still zero in the later turns, which also shows that clearing the previous window from
        // the manager fires no close signal.
        EXPECT_EQ(closes, 0);
        client.answer(kGetOffer, client_support::reply(200, detailsBody(kNear, "Merchant", 5)));
    }
}

TEST_F(BuyOffers, TheSellerTextCountsTheDistanceAsTheOfferPanelDoes) {
    const sf::Vector2i here = f.scene->getCooWorldMap();
    // Lands at the ends of the 32-bit range: a distance past 32 bits, never wrapped.
    const sf::Vector2i far{here.x >= 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max(),
                           here.y >= 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max()};
    for (const sf::Vector2i land : {kNear, far}) {
        SCOPED_TRACE(vector2iToString(land));
        GuiManager::get().clear();
        answer(kGetOffer, detailsBody(land, "Merchant", 5));
        const auto window = openCounted({record(11, "IRON_PLATE", 1, 5)});
        ASSERT_NE(window, nullptr);
        const std::string text = window->getRows()[0].infoOffer->getText().toStdString();
        // The line breaks around the number make the match exact: a longer number that merely
        // starts with the same digits would not pass.
        EXPECT_NE(text.find("\nDistance: " + std::to_string(MarketRules::landDistance(land, here)) + "\n"),
                  std::string::npos)
            << text;
    }
    EXPECT_GE(MarketRules::landDistance(far, here), std::uint64_t{1} << 32);
}

TEST_F(BuyOffers, AWindowClosedBeforeItsPurchaseReplyStillReportsIt) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> toasts;
        bool bought;
    };
    // One item at 10000 reaches the total that earns "Good buyer", so the bought case checks the
    // success as well as the tutorial action. The refused case must give its toast and neither of
    // the two.
    const Case cases[] = {
        {"bought", "", {}, true},
        {"refused", R"({"error": "Vehicle not available"})", {"Vehicle not available"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        actions.clear();
        // Sent successes are not reset between cases, so their number is noted here and only those
        // added later are compared.
        const std::size_t successesBefore = successesSent().size();
        answer(kGetOffer, detailsBody(kNear, "Merchant", 10'000));
        std::weak_ptr<BuyMultipleOffers> weak;
        {
            // The strong pointer lives only in this block. Once it ends, the weak one must expire
            // although the purchase is still unanswered, so the pending reply can't rely on the
            // window to report its outcome.
            const auto window = openCounted({record(11, "IRON_PLATE", 1, 10'000)});
            ASSERT_NE(window, nullptr);
            chooseVehicle(*window, 0, {van});
            client.hold(kAccept);
            click(*window->getButtonBuy());
            settle();
            ASSERT_EQ(sentCount(kAccept) > 0, true);
            pressEscape(*window);
            EXPECT_FALSE(isLayer(window));
            weak = window;
        }
        settle();
        EXPECT_TRUE(weak.expired());
        // Cleared after the window has gone, so that the toasts compared below can come only from
        // the late reply.
        client.host().clear();
        client.complete(indicesOf(kAccept).back(), 200, c.reply);
        settle();
        EXPECT_EQ(client.host().errors(), c.toasts);
        const auto all = successesSent();
        EXPECT_EQ(std::vector<std::string>(all.begin() + successesBefore, all.end()),
                  c.bought ? std::vector<std::string>{"Good buyer"} : std::vector<std::string>{});
        EXPECT_EQ(actions,
                  c.bought ? std::vector<TutorialAction>{TutorialAction::ItemsBought} : std::vector<TutorialAction>{});
        client.answer(kAccept, client_support::reply(200, ""));
    }
}

TEST_F(BuyOffers, ARowShowsTheServersPriceWhileTheTotalAndTheRequestUseTheRecords) {
    // The server's details say 6 while the record says 5, so the two sources can be told apart.
    // The row shows 6 x 30 = 180, but the total line and the asked price stay at the record's 5 x
    // 30 = 150.
    answer(kGetOffer, detailsBody(kNear, "Merchant", 6));
    const auto window = openCounted({record(11, "IRON_PLATE", 30, 5)});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rowPrice(window->getRows()[0]), "6 = 180");
    EXPECT_EQ(totalLine(*window), (std::vector<std::string>{"30", "5.0", "150"}));
    chooseVehicle(*window, 0, {van});
    answer(kAccept, "");
    click(*window->getButtonBuy());
    settle();
    ASSERT_EQ(sentCount(kAccept), 1u);
    const json element = sent(kAccept).back()["data_offers"][0];
    EXPECT_EQ(element["asked_total_price"], 150);
    EXPECT_EQ(element["amount_bought"], 30);
}

TEST_F(BuyOffers, AVehicleTakesTheFastestRouteOrShowsNoPath) {
    answer(kGetOffer, detailsBody(kNear, "Merchant", 5));
    const auto window = openCounted({record(11, "IRON_PLATE", 30, 5)});
    ASSERT_NE(window, nullptr);
    const BuyMultipleOffers::Row& row = window->getRows()[0];
    // The storage offered holds coal and a stack of two vans. The coal must not become the
    // vehicle, and the row takes a single van out of the stack, hence the comparison with one VAN
    // below.
    chooseVehicle(*window, 0, {stackJson("COAL", 3), stackJson("VAN", 2)});
    // The picker lists the vehicles only, and the row keeps one of them.
    const auto& data = window->getDataBuyOffers()[0];
    ASSERT_TRUE(data.vehicle);
    EXPECT_EQ(json(*data.vehicle), van);
    EXPECT_EQ(topLayerOf<ItemPicker>(), nullptr);

    // The expected route comes from the same rule applied to the fixture's world map, the seller's
    // land and the chosen vehicle's type. The window must agree on the starting land, the path and
    // the time.
    const auto best = MarketRules::bestLand(f.scene->getWorldMap(), kNear, data.vehicle->getITMD());
    ASSERT_TRUE(best);
    EXPECT_EQ(data.buyerLand, best->land);
    ASSERT_TRUE(data.indexPath);
    EXPECT_EQ(*data.indexPath, best->path);
    EXPECT_EQ(data.oneWayTravelTime, best->oneWay);
    // The stored time is one way; the label shows twice that, because the vehicle has to go to the
    // seller and come back with the items.
    EXPECT_EQ(row.labelTravelTime->getText().toStdString(),
              "Items available in: " + timeToStringAll(best->oneWay * 2.f));

    // A raft finds no land route: "No path", and Buy refuses the row although it had a route.
    chooseVehicle(*window, 0, {stackJson("RAFT", 1)});
    EXPECT_EQ(row.labelTravelTime->getText().toStdString(), "No path");
    // The van's path must be dropped along with the vehicle. If it stayed, Buy would take the row
    // as valid with a route that the raft can't use.
    EXPECT_FALSE(window->getDataBuyOffers()[0].indexPath);
    click(*window->getButtonBuy());
    settle();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"No path between you and the seller for one offer"});
    EXPECT_EQ(sentCount(kAccept), 0u);
}

TEST_F(BuyOffers, BuyRefusesTheFirstFailingRowAndSendsNothing) {
    struct Case {
        const char* name;
        std::uint32_t count;
        std::vector<json> vehicle; // none: no choice
        std::string toast;
    };
    // Plates stack by 100, so 301 make three full stacks and a fourth with one plate, more than a
    // van holds. The second row has no vehicle in either case; that the second case still
    // complains about the load shows that the first row is checked completely before the next one.
    const Case cases[] = {
        {"no vehicle", 30, {}, "You must select a valid vehicle for each offer"},
        {"four stacks in a van", 301, {van}, "A vehicle can't carry all the item of one offer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        client.host().clear();
        const auto window = openCounted({record(11, "IRON_PLATE", c.count, 5), record(12, "IRON_PLATE", 1, 5)});
        ASSERT_NE(window, nullptr);
        if (!c.vehicle.empty())
            chooseVehicle(*window, 0, c.vehicle);
        click(*window->getButtonBuy());
        settle();
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr(c.toast)});
        EXPECT_EQ(sentCount(kAccept), 0u);
        EXPECT_TRUE(childrenEnabled(*window));
    }
}

TEST_F(BuyOffers, AnEmptyLandsCacheGivesNoPath) {
    // The lands are emptied before the window opens. The main land is still named, but with no
    // land in the list there is nowhere for a vehicle to start from, so even a van finds no route.
    fillLands(R"({"main_land": [-4, -1], "lands": []})");
    const auto window = openCounted({record(11, "IRON_PLATE", 30, 5)});
    ASSERT_NE(window, nullptr);
    chooseVehicle(*window, 0, {van});
    EXPECT_EQ(window->getRows()[0].labelTravelTime->getText().toStdString(), "No path");
    click(*window->getButtonBuy());
    // Read without settling: the refusal comes during the click itself and waits for no reply.
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"No path between you and the seller for one offer"});
}

TEST_F(BuyOffers, APurchaseRepliedToClosesOnceOrKeepsTheWindowAsItWas) {
    struct Case {
        const char* name;
        std::uint64_t unitPrice;
        std::string reply;
        bool bought;
        std::vector<std::string> toasts;
        std::vector<std::string> successes;
    };
    // One item is bought, so the total equals the unit price and the pair 9999 and 10000 marks the
    // threshold of the success. An empty body or an object without "error" counts as bought,
    // whereas a body that isn't JSON is treated as a failure with a general toast.
    const Case cases[] = {
        {"an empty body", 5, "", true, {}, {}},
        {"an object without error", 5, R"({"done": 1})", true, {}, {}},
        {"9999 in all", 9999, "", true, {}, {}},
        {"10000 in all", 10000, "", true, {}, {"Good buyer"}},
        {"refused", 5, R"({"error": "Vehicle not available"})", false, {"Vehicle not available"}, {}},
        {"unusable", 5, "<html>", false, {"Error when requesting"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        client.host().clear();
        actions.clear();
        closes = 0;
        const std::size_t successesBefore = successesSent().size();
        answer(kGetOffer, detailsBody(kNear, "Merchant", c.unitPrice));
        const auto window = openCounted({record(11, "IRON_PLATE", 1, c.unitPrice)});
        ASSERT_NE(window, nullptr);
        chooseVehicle(*window, 0, {van});
        client.hold(kAccept);
        // Requests of the earlier cases are still in the log, so the number before the press is
        // kept and exactly one more is expected after two presses.
        const std::size_t accepts = indicesOf(kAccept).size();
        click(*window->getButtonBuy());
        // The lock must be in place as soon as the click returns, before the request has even gone
        // out; otherwise a quick second press could buy twice.
        EXPECT_FALSE(childrenEnabled(*window));
        // Sent on the next pass, and held.
        settle();
        ASSERT_FALSE(indicesOf(kAccept).empty());
        EXPECT_FALSE(childrenEnabled(*window));
        // A second press while the purchase runs does nothing.
        click(*window->getButtonBuy());
        settle();
        EXPECT_EQ(indicesOf(kAccept).size(), accepts + 1);
        client.complete(indicesOf(kAccept).back(), 200, c.reply);
        settle();
        EXPECT_EQ(closes, c.bought ? 1 : 0);
        EXPECT_EQ(isLayer(window), !c.bought);
        EXPECT_EQ(client.host().errors(), c.toasts);
        EXPECT_TRUE(client.host().announces().empty());
        const auto all = successesSent();
        EXPECT_EQ(std::vector<std::string>(all.begin() + successesBefore, all.end()), c.successes);
        EXPECT_EQ(actions,
                  c.bought ? std::vector<TutorialAction>{TutorialAction::ItemsBought} : std::vector<TutorialAction>{});
        if (!c.bought) {
            EXPECT_TRUE(childrenEnabled(*window));
            // A failed purchase keeps the chosen vehicle, so the player can press Buy again
            // without going through the picker.
            EXPECT_TRUE(window->getDataBuyOffers()[0].vehicle);
        }
    }
}

TEST_F(BuyOffers, TotalsPastThirtyTwoBitsAreExactInTheTilesAndTheRequest) {
    answer(kGetOffer, detailsBody(kNear, "Merchant", 3'000'000));
    const auto window =
        openCounted({record(11, "IRON_PLATE", 1000, 3'000'000), record(12, "IRON_PLATE", 1000, 3'000'000),
                     record(13, "IRON_PLATE", 1000, 3'000'000)});
    ASSERT_NE(window, nullptr);
    // 1000 x 3000000 = 3000000000 is already above the signed 32-bit limit of 2147483647. The
    // three rows together make 9000000000, above the unsigned limit of 4294967295 too, so either
    // kind of 32-bit sum would show a wrong number.
    EXPECT_EQ(rowPrice(window->getRows()[2]), "3000000 = 3000000000");
    EXPECT_EQ(totalLine(*window), (std::vector<std::string>{"3000", "3000000.0", "9000000000"}));
    // Ten stacks: a GOLD truck's twelve slots.
    const json truck = qualityStack("TRUCK", 1, "GOLD");
    for (std::size_t i = 0; i < 3; ++i)
        chooseVehicle(*window, i, {truck});
    answer(kAccept, "");
    // Three rows push the total row below the visible part of the scroll area.
    window->callbackBuy();
    settle();
    ASSERT_EQ(sentCount(kAccept), 1u) << testing::PrintToString(client.host().errors());
    const json body = sent(kAccept).back();
    for (const json& element : body["data_offers"])
        EXPECT_EQ(element["asked_total_price"], 3'000'000'000ULL);
    EXPECT_EQ(successesSent(), std::vector<std::string>{"Good buyer"});
    EXPECT_EQ(closes, 1);
}

TEST_F(BuyOffers, RefusedDetailsCloseTheWindowOnceWithoutAToast) {
    client.hold(kGetOffer);
    const auto window =
        openCounted({record(11, "IRON_PLATE", 1, 5), record(12, "IRON_PLATE", 1, 5), record(13, "IRON_PLATE", 1, 5)});
    ASSERT_NE(window, nullptr);
    const auto asked = indicesOf(kGetOffer);
    // The first refusal closes the window while two requests are still open. Those two then fail
    // in different ways, one refused and one not JSON, and neither may emit the close signal
    // again.
    client.complete(asked[0], 200, R"({"error": "Offer not found"})");
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(isLayer(window));
    // The window lives on here only because the test holds it: the other rows change nothing more.
    client.complete(asked[1], 200, R"({"error": "Offer not found"})");
    client.complete(asked[2], 200, "not json");
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(client.host().errors().empty());
    // The server's reason goes to the log only, which is why the list of toasts is empty.
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: Offer not found"));
}

TEST_F(BuyOffers, UnusableDetailsCloseLikeARefusal) {
    client.hold(kGetOffer);
    const auto window = openCounted({record(11, "IRON_PLATE", 1, 5)});
    ASSERT_NE(window, nullptr);
    // Valid JSON without an "error", but with only one field of the details. It must be rejected
    // like a refusal instead of filling the row halfway.
    client.complete(indicesOf(kGetOffer).back(), 200, R"({"seller_land": [1, 1]})");
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(isLayer(window));
    EXPECT_TRUE(client.host().errors().empty());
}

TEST_F(BuyOffers, EscapeWhileDetailsArePendingClosesAndTheLateRepliesDoNothing) {
    client.hold(kGetOffer);
    std::weak_ptr<BuyMultipleOffers> weak;
    {
        const auto window = openCounted(
            {record(11, "IRON_PLATE", 1, 5), record(12, "IRON_PLATE", 1, 5), record(13, "IRON_PLATE", 1, 5)});
        ASSERT_NE(window, nullptr);
        weak = window;
        pressEscape(*window);
        EXPECT_FALSE(isLayer(window));
        EXPECT_EQ(closes, 1);
    }
    // Expired before the replies come: the three pending requests hold no strong pointer to the
    // window. Their callbacks have to cope with a window that no longer exists.
    EXPECT_TRUE(weak.expired());
    // Requests that are no longer pending are skipped, so the loop holds whether or not closing
    // the window already ended them.
    for (const std::size_t index : indicesOf(kGetOffer))
        if (client.pending(index))
            client.complete(index, 200, detailsBody(kNear, "Merchant", 5));
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(client.host().errors().empty());
    EXPECT_TRUE(AllOffersView(*market).shown() || market->getGroupContent() != nullptr);
}

TEST_F(BuyOffers, TheItemTileOpensTheEncyclopediaOnItsType) {
    const auto window = openCounted({record(11, "IRON_PLATE", 1, 5)});
    ASSERT_NE(window, nullptr);
    click(*window->getRows()[0].itemVisu);
    const auto page = topLayerOf<Encyclopedia>();
    ASSERT_NE(page, nullptr);
    // The page is closed through its signal, with its own pointer as the sender. Only that layer
    // may go; the purchase window below it must stay open.
    page->onClose.emit(page.get());
    EXPECT_FALSE(isLayer(page));
    EXPECT_TRUE(isLayer(window));
}

} // namespace
