// Buying several offers, selling to the automatic buyer and the price history end to end against the local server:
// purchases by van refused and accepted with their journeys, a sale whose price changed meanwhile, and the history
// charted, with money and items conserved as curl reads them.
#include "../MarketTestSupport.hpp"
#include "../display/TradeFixture.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"
#include "Network/Reply.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/MyMaths.hpp"

#include <gui/Slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace market_test;
using nlohmann::json;
using panels_support::curlPost;

// Plays one buyer, b, through purchases of several offers at once, a sale to the automatic buyer
// and the price history, while a and c act through curl as seller and as competing seller. The
// client stays signed in as b throughout. Journeys take longer than a test can wait, so
// moveClockPast() shifts the server's clock to their end instead. Each step uses what the one
// before left behind: the second VAN bought in step 3 makes the double purchase of step 4
// possible, and its plates are sold in step 6. Balances and stacks are read by curl before and
// after each trade.
class TradeServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        LanguageManager::loadLanguage("english");
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
    }
    void TearDown() override {
        // The observer refers to a local list of the test body, which no longer exists by now, so
        // it is removed before anything else.
        Tutorial::get().setActionObserver({});
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
        GameClient::get()->resetForTests();
    }

    // Sends one request as the token's player, with the body going through a file that each call
    // overwrites. The server member must have been created first.
    json post(const std::string& token, const std::string& route, const std::optional<json>& body = std::nullopt) {
        std::string bodyFile;
        if (body) {
            bodyFile = (dir.path() / "body.json").string();
            std::ofstream(bodyFile) << body->dump();
        }
        const std::string text = curlPost(server->process(), token, route, bodyFile);
        const json parsed = json::parse(text.empty() ? "{}" : text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << route << ": " << text;
        return parsed;
    }
    static void settle() { ASSERT_TRUE(client_support::runQueue()); }
    std::uint64_t money(const std::string& token) { return post(token, MarketService::kGetMoney)["money"]; }
    // Every stack of that item in the storage: its count and the time it is available at (none when reserved).
    std::vector<std::pair<std::uint64_t, std::optional<std::int64_t>>> rows(const std::string& token,
                                                                            const std::string& item) {
        std::vector<std::pair<std::uint64_t, std::optional<std::int64_t>>> found;
        const json storage = post(token, MapService::kGetStorage);
        for (const json& row : storage["storage"]["stacks"])
            if (row["is"]["item_type_meta_data"]["item_enum"] == item) {
                // Stays empty for a reserved stack, so a comparison with a journey's end can never
                // match one.
                std::optional<std::int64_t> at;
                if (row["status"].contains("AvailableAt"))
                    at = row["status"]["AvailableAt"]["us"].get<std::int64_t>();
                found.emplace_back(row["is"]["nb"].get<std::uint64_t>(), at);
            }
        return found;
    }
    // Counts every stack of the item, reserved and arriving ones too, so a purchase shows in the
    // count as soon as it is made.
    std::uint64_t count(const std::string& token, const std::string& item) {
        std::uint64_t total = 0;
        for (const auto& [nb, at] : rows(token, item))
            total += nb;
        return total;
    }
    // Any offer can be read with b's token, whoever sells it. Once an offer is sold out, the reply
    // holds an error.
    json offer(std::uint64_t id) { return post(b.jwt, MarketService::kGetOffer, json(id)); }
    // B's journeys that end after the server's time, newest first.
    json journeys() { return post(b.jwt, "/world_map/get_on_the_road_vehicles")["vehicles"]; }
    std::int64_t serverNow() { return post(b.jwt, MapService::kGetStorage)["server_time"]["us"]; }
    // Moves the server's clock to one second after the given time, or leaves it alone if that time
    // has passed. With now at 5'000'000 and us at 8'000'000, the offset grows by 4'000'000 and the
    // clock stands at 9'000'000.
    void moveClockPast(std::int64_t us) {
        const std::int64_t now = serverNow();
        if (us >= now) {
            offset += us - now + 1'000'000;
            server->process().setClockOffsetUs(offset);
        }
    }

    client_support::TempDir dir;
    std::optional<client_support::LocalServer> server;
    client_support::SignedInAccount a;
    client_support::SignedInAccount b;
    client_support::SignedInAccount c;
    // The sum of all shifts so far in microseconds. The server is given this whole sum each time,
    // not just the latest step.
    std::int64_t offset = 0;
};

TEST_F(TradeServer, BuysByVanSellsAtAChangedPriceAndChartsTheHistory) {
    const std::filesystem::path worldFile = dir.path() / "world.json";
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    server.emplace(json{{"world", {{"file", worldFile.string()}}}});
    client_support::LocalClient local(*server);
    // Account b signs in last because the client acts as the latest account. The other two are
    // used through their tokens only.
    a = client_support::signInNewAccount(*server, "abe@example.org", "Abe");
    c = client_support::signInNewAccount(*server, "cid@example.org", "Cid");
    b = client_support::signInNewAccount(*server, "bea@example.org", "Bea");
    std::vector<TutorialAction> actions;
    // Records the tutorial actions reported while the test runs. TearDown removes the observer.
    Tutorial::get().setActionObserver([&](TutorialAction action) { actions.push_back(action); });

    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(VisitParam{}, b.mainLand, &host);
    f.open(b.mainLandSave);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world_support::e2eWorld()));
    settle();
    sf::Event resize{};
    resize.type = sf::Event::Resized;
    resize.size = {1280, 720};
    f.scene->event(resize);
    ASSERT_FALSE(f.scene->getWorldMap().getAvailableLands().empty());

    // 1. The Merchant's IRON_PLATE offer, then A's 30 IRON_PLATE at 5 and its VAN at 1.
    std::optional<json> merchantOffer;
    // Looks through at most ten pages of 40. The offer needs 20 plates or more because 10 are
    // bought later: some must remain, or the offer would be gone when its count is read again.
    for (std::uint32_t start = 0; !merchantOffer && start < 400; start += 40) {
        const json listed =
            post(a.jwt, MarketService::kGetAllOffers, json{{"start_index", start}, {"nb_requested", 40}});
        for (const json& o : listed["offers"])
            if (o["is_sold"]["item_type_meta_data"]["item_enum"] == "IRON_PLATE" && o["is_sold"]["nb"] >= 20) {
                merchantOffer = o;
                break;
            }
    }
    ASSERT_TRUE(merchantOffer)
        << post(a.jwt, MarketService::kGetAllOffers, json{{"start_index", 0}, {"nb_requested", 3}}).dump();
    const std::uint64_t merchantId = (*merchantOffer)["id"];
    // The Merchant's price comes from the server's data, so the totals below are computed from p
    // and not written as fixed numbers.
    const std::uint64_t p = (*merchantOffer)["unit_price"];
    const auto put = [&](const char* item, std::uint32_t nb, std::uint64_t price) {
        const json reply = post(a.jwt, MarketService::kPutOnMarket,
                                json{{"is_sold", stackJson(item, nb)},
                                     {"unit_price", price},
                                     {"seller_land", {a.mainLand.x, a.mainLand.y}}});
        EXPECT_FALSE(reply.contains("error")) << reply.dump();
    };
    put("IRON_PLATE", 30, 5);
    put("VAN", 1, 1);
    // 0 stands for not found yet. The search goes on page by page until both ids are set or the
    // limit is reached.
    std::uint64_t plateId = 0;
    std::uint64_t vanId = 0;
    for (std::uint32_t start = 0; start < 400 && (plateId == 0 || vanId == 0); start += 40) {
        const json listed =
            post(b.jwt, MarketService::kGetAllOffers, json{{"start_index", start}, {"nb_requested", 40}});
        for (const json& o : listed["offers"]) {
            // The seller's name is read from each offer's details. Without this check the
            // Merchant's own IRON_PLATE offer could be taken for a's.
            if (offer(o["id"])["seller_pseudo"] != "Abe")
                continue;
            if (o["is_sold"]["item_type_meta_data"]["item_enum"] == "IRON_PLATE")
                plateId = o["id"];
            if (o["is_sold"]["item_type_meta_data"]["item_enum"] == "VAN")
                vanId = o["id"];
        }
    }
    ASSERT_NE(plateId, 0u);
    ASSERT_NE(vanId, 0u);

    // 2. 10 from the Merchant and 20 from A, with B's only VAN on both rows: refused, nothing changed.
    const auto market = openMarket(*f.scene);
    settle();
    // Builds the same two rows afresh each time, for the refused purchase here and the accepted
    // one in step 4: 10 plates from the Merchant at p and 20 from a at 5.
    const auto plates = [&] {
        return std::vector<MarketPlace::DataOffer>{{merchantId, 0, ItemStack("IRON_PLATE"_it, 10), p},
                                                   {plateId, 0, ItemStack("IRON_PLATE"_it, 20), 5}};
    };
    market->openBuyMultipleOffers(plates());
    settle();
    auto window = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(window, nullptr);
    // Counts how often the window reports that it closed. It is set back to 0 for each new window,
    // which must close exactly once.
    int closes = 0;
    window->onClose.connect([&] { ++closes; });
    const json merchantDetails = offer(merchantId);
    const json plateDetails = offer(plateId);
    const auto distance = [&](const json& details) {
        return std::to_string(MyMaths::manhattanDist(Reply::vector2i(details, "seller_land"), b.mainLand));
    };
    const std::string first = window->getRows()[0].infoOffer->getText().toStdString();
    const std::string second = window->getRows()[1].infoOffer->getText().toStdString();
    EXPECT_NE(first.find("\nSeller: Merchant\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nDistance: " + distance(merchantDetails) + "\n"), std::string::npos) << first;
    EXPECT_NE(second.find("\nSeller: Abe\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\nDistance: " + distance(plateDetails) + "\n"), std::string::npos) << second;
    // 10 plates at p plus 20 at 5 make 10 * p + 100. If p were 8, the total would be 180 and the
    // average over 30 plates "6.0", with one decimal as the tile shows it.
    const std::uint64_t total = 10 * p + 100;
    char average[32];
    std::snprintf(average, sizeof average, "%.1f", static_cast<double>(total) / 30.0);
    EXPECT_EQ(tileTexts(*window->getItemVisu()).front(), "30");
    EXPECT_EQ(tileTexts(*window->getUnitPriceVisu()).front(), average);
    EXPECT_EQ(tileTexts(*window->getTotalPriceVisu()).front(), std::to_string(total));

    // Chooses the first tile for a row and checks that the window stored a VAN there. It refers to
    // the window variable, so it also works on the window opened in step 3.
    const auto chooseVan = [&](std::size_t row) {
        click(*window->getRows().at(row).selectVehicleBtn);
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        ASSERT_FALSE(tilesOf(*picker).empty());
        pick(*picker, 0);
        ASSERT_TRUE(window->getDataBuyOffers().at(row).vehicle);
        EXPECT_EQ(window->getDataBuyOffers()[row].vehicle->getIT()->getTypeEnum(), "VAN");
    };
    chooseVan(0);
    // The picker still offers the VAN that the first row has taken, so the conflict comes out only
    // when Buy is clicked.
    chooseVan(1);
    const std::uint64_t moneyA = money(a.jwt);
    const std::uint64_t moneyB = money(b.jwt);
    const std::uint64_t platesB = count(b.jwt, "IRON_PLATE");
    local.host.clear();
    click(*window->getButtonBuy());
    settle();
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{"Vehicle not available"});
    EXPECT_TRUE(isLayer(window));
    // The window must be usable again after the refusal, with both vehicle choices kept, so the
    // player can correct them and retry.
    for (const auto& w : window->getWidgets())
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(window->getDataBuyOffers()[0].vehicle && window->getDataBuyOffers()[1].vehicle);
    EXPECT_EQ(money(a.jwt), moneyA);
    EXPECT_EQ(money(b.jwt), moneyB);
    EXPECT_EQ(count(b.jwt, "IRON_PLATE"), platesB);
    // The purchase is refused as a whole. The first row could have been carried out alone, yet
    // neither offer nor balance may have changed.
    EXPECT_EQ(offer(merchantId)["is_sold"], merchantDetails["is_sold"]);
    EXPECT_EQ(offer(plateId)["is_sold"], stackJson("IRON_PLATE", 30));
    ASSERT_NE(window->get("btnClose"), nullptr);
    click(*window->get("btnClose"));
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(isLayer(window));

    // 3. A's VAN at 1: bought, its journey twice the one-way time.
    market->openBuyMultipleOffers({{vanId, 0, ItemStack("VAN"_it, 1), 1}});
    settle();
    window = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(window, nullptr);
    closes = 0;
    window->onClose.connect([&] { ++closes; });
    chooseVan(0);
    // Read before the purchase, because the window closes once it succeeds. The label shows twice
    // this time, as the vehicle goes out and comes back.
    const sf::Time oneWay = window->getDataBuyOffers()[0].oneWayTravelTime;
    ASSERT_GT(oneWay, sf::Time::Zero);
    EXPECT_EQ(window->getRows()[0].labelTravelTime->getText().toStdString(),
              "Items available in: " + timeToStringAll(oneWay * 2.f));
    shootGui("market_e2e_buy.png", {20, 90, 30});
    // Forgets earlier actions, so the exact list below belongs to this purchase.
    actions.clear();
    const std::uint64_t moneyA3 = money(a.jwt);
    const std::uint64_t moneyB3 = money(b.jwt);
    click(*window->getButtonBuy());
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(actions, std::vector<TutorialAction>{TutorialAction::ItemsBought});
    const json vanJourneys = journeys();
    ASSERT_FALSE(vanJourneys.empty());
    const std::int64_t vanEnd = vanJourneys[0]["time_end"]["us"];
    const std::int64_t vanStart = vanJourneys[0]["time_start"]["us"];
    // Times are in microseconds, so the server's journey may differ from twice the client's
    // one-way time by 1 ms at most.
    EXPECT_NEAR(static_cast<double>(vanEnd - vanStart), 2.0 * static_cast<double>(oneWay.asMicroseconds()), 1000.0);
    // Adds up the VANs that become available exactly when the journey ends. There must be 2: the
    // one that made the trip and the one it brought back.
    std::uint64_t vansThen = 0;
    for (const auto& [nb, at] : rows(b.jwt, "VAN"))
        vansThen += at && *at == vanEnd ? nb : 0;
    EXPECT_EQ(vansThen, 2u);
    EXPECT_EQ(money(b.jwt), moneyB3 - 1);
    EXPECT_EQ(money(a.jwt), moneyA3 + 1);
    // The only VAN on offer has been sold, so the offer no longer exists.
    EXPECT_TRUE(offer(vanId).contains("error"));

    // 4. Past that time, the two rows again with a VAN each: bought.
    moveClockPast(vanEnd);
    market->openBuyMultipleOffers(plates());
    settle();
    window = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(window, nullptr);
    closes = 0;
    window->onClose.connect([&] { ++closes; });
    const auto chooseVanAt = [&](std::size_t row, std::size_t index) {
        click(*window->getRows().at(row).selectVehicleBtn);
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        pick(*picker, index);
    };
    // The clock is now past the return of both VANs. The two rows together ask for two of them,
    // and b has two, so what was refused in step 2 can go through.
    chooseVanAt(0, 0);
    chooseVanAt(1, 0);
    const std::uint64_t merchantBefore = offer(merchantId)["is_sold"]["nb"];
    const std::uint64_t moneyA4 = money(a.jwt);
    const std::uint64_t moneyB4 = money(b.jwt);
    local.host.clear();
    click(*window->getButtonBuy());
    settle();
    EXPECT_TRUE(local.host.errors().empty()) << (local.host.errors().empty() ? "" : local.host.errors().front());
    EXPECT_EQ(closes, 1);
    // The buyer pays the whole total. Of it, a receives 20 * 5 = 100 and the rest is the
    // Merchant's share. The offers lose 10 and 20 plates, which leaves 30 - 20 = 10 in a's.
    EXPECT_EQ(money(b.jwt), moneyB4 - total);
    EXPECT_EQ(money(a.jwt), moneyA4 + 100);
    EXPECT_EQ(offer(merchantId)["is_sold"]["nb"], merchantBefore - 10);
    EXPECT_EQ(offer(plateId)["is_sold"]["nb"], 10);
    const json plateJourneys = journeys();
    // The newest journeys come first, so the first two entries are the ones just started, one for
    // each row.
    ASSERT_GE(plateJourneys.size(), 2u);
    std::int64_t lastEnd = 0;
    std::vector<std::uint64_t> arriving;
    for (const json& j : {plateJourneys[0], plateJourneys[1]}) {
        const std::int64_t end = j["time_end"]["us"];
        // Keeps the later of the two ends, so that moving the clock past it brings both loads and
        // both vehicles home.
        lastEnd = std::max(lastEnd, end);
        for (const auto& [nb, at] : rows(b.jwt, "IRON_PLATE"))
            if (at && *at == end)
                arriving.push_back(nb);
    }
    // The two journeys may be listed in either order, so the amounts are sorted before they are
    // compared with 10 and 20.
    std::sort(arriving.begin(), arriving.end());
    EXPECT_EQ(arriving, (std::vector<std::uint64_t>{10, 20}));

    // 5. Past those journeys, 10 IRON_PLATE listed on the automatic-sale page, valued as curl values them.
    moveClockPast(lastEnd);
    market->seeAutoSale(Inventory(std::nullopt));
    settle();
    const auto page = market->getGroupContent()->get<MakeAutoSell>("autoSalePage");
    ASSERT_NE(page, nullptr);
    click(*page->get("btnAddItem"));
    settle();
    auto picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    bool found = false;
    // Clicks tile after tile until the selection holds IRON_PLATE and leaves it selected for the
    // slider and the confirm button.
    for (const auto& tile : tilesOf(*picker)) {
        clickInPicker(*picker, *tile);
        if (picker->getSelection() && picker->getSelection()->getIT()->getTypeEnum() == "IRON_PLATE") {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(10);
    clickInPicker(*picker, *picker->getButtonConfirm());
    settle();
    // This quote is taken before c sells. It must match the page now, and it is the price the page
    // still holds when b first clicks Sell.
    const json quote = post(b.jwt, MarketService::kGetAutoMarketPrice, json{{"items", {stackJson("IRON_PLATE", 10)}}});
    const std::uint64_t v = quote["price"];
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: " + std::to_string(v));
    click(*buttonOf(*page, "Select a vehicle"));
    settle();
    picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    pick(*picker, 0);
    // 33m 20s is 2000 seconds, the same journey time that c states below as 2'000'000'000
    // microseconds.
    EXPECT_EQ(labelText(*page, "labelTravelTime"), "Vehicle back in: 33m 20s");
    shootGui("market_e2e_auto_sale.png", {20, 90, 30});

    // 6. C sells first: B's Sell gets the new price, then sells at it.
    const json cQuote = post(c.jwt, MarketService::kGetAutoMarketPrice, json{{"items", {stackJson("IRON_PLATE", 10)}}});
    // The sale goes through curl with c's own plates and VAN at the price just quoted to it. It
    // lowers the price of the item while b's page still shows the old value.
    const json cSale = post(c.jwt, MarketService::kSellToNpc,
                            json{{"inv_sold", {{"items", {stackJson("IRON_PLATE", 10)}}}},
                                 {"vehicle", stackJson("VAN", 1)},
                                 {"asked_total_price", cQuote["price"]},
                                 {"full_travel_time", {{"us", 2'000'000'000}}}});
    EXPECT_FALSE(cSale.contains("error")) << cSale.dump();
    // The baselines are read before the first click, so a sale made at the changed price without
    // asking would show in the totals below.
    const std::uint64_t platesBefore = count(b.jwt, "IRON_PLATE");
    const std::uint64_t moneyB6 = money(b.jwt);
    click(*buttonOf(*page, "Sell"));
    settle();
    // The first click sells nothing. The server's price no longer matches the page's, so a dialog
    // opens and the page takes over the new, lower value.
    const auto dialog = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(dialog, nullptr);
    const std::uint64_t newPrice = page->getValue();
    EXPECT_LT(newPrice, v);
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: " + std::to_string(newPrice));
    // Ok only closes the dialog. The sale needs a second click on Sell, which now goes out with
    // the new price.
    click(*buttonOf(*dialog, "Ok"));
    local.host.clear();
    click(*buttonOf(*page, "Sell"));
    settle();
    const auto announces = local.host.announces();
    // The message is searched for in the list, so other announcements may come with it.
    EXPECT_NE(std::find(announces.begin(), announces.end(), "Items sold"), announces.end());
    // The money must rise by the new price and not by the value first shown. The 10 plates leave
    // the storage, and the page goes back to an empty list worth 0.
    EXPECT_EQ(money(b.jwt), moneyB6 + newPrice);
    EXPECT_EQ(count(b.jwt, "IRON_PLATE"), platesBefore - 10);
    EXPECT_EQ(labelText(*page, "labelValue"), "Value: 0");
    EXPECT_TRUE(page->get<InventoryList>("itemContainerOffer")->getItems().getItemsWithConstraint().empty());

    // 7. The history of IRON_PLATE.
    market->seeAutoSale(Inventory({ItemStack("IRON_PLATE"_it, 1)}, std::nullopt));
    settle();
    // The page is looked up again after seeAutoSale(), which has opened it with one IRON_PLATE
    // already listed.
    const auto page7 = market->getGroupContent()->get<MakeAutoSell>("autoSalePage");
    ASSERT_NE(page7, nullptr);
    click(*buttonOf(*page7, "See price history"));
    settle();
    const auto history = topLayerOf<HistoryPricePanel>();
    ASSERT_NE(history, nullptr);
    const json curlHistory = post(b.jwt, MarketService::kGetPriceHistory);
    ASSERT_TRUE(history->getShownChart());
    // The chart has one point more than the item's history in the server's reply.
    EXPECT_EQ(history->getShownChart()->points.size(), curlHistory["history_item_values"]["IRON_PLATE"].size() + 1);
    const float base = curlHistory["base_values"]["IRON_PLATE"].get<float>();
    // The vertical range depends on the item's base value alone, not on the recorded prices: a
    // base of 10 would give a range from 2 to 55.
    EXPECT_FLOAT_EQ(history->getShownChart()->ymin, 0.2f * base);
    EXPECT_FLOAT_EQ(history->getShownChart()->ymax, 5.5f * base);
    shootGui("market_e2e_history.png", {20, 90, 30});
    // Drops the layers while the scene and the host still exist, since both are destroyed before
    // TearDown runs.
    GuiManager::get().clear();
}

} // namespace
