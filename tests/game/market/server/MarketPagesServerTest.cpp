// The market pages end to end against the local server, three new accounts switched by their tokens: a search and a
// purchase spread over two offers, a public demand and its page, the own offers with a removal, and the starter
// offers with the server's and the land's refusals, items and money conserved as curl reads them.
#include "../MarketTestSupport.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace market_test;
using nlohmann::json;
using panels_support::curlPost;

// Runs the market pages against a real local server and checks them from two sides: the widgets
// and messages of the client, and the server's own answers fetched with curl under the same
// account's token. One long test signs in three accounts and plays them in turn through openAs,
// which rebuilds the scene for the next account. Its steps build on each other, as offers, storage
// and money carry over from one to the next. At the end the server is stopped and its access log
// is counted to see which requests reached it.
int accessCount(const std::string& log, const std::string& route, std::uint64_t account) {
    // The text after the number closes it off, so account 1 is not counted in the lines of account
    // 12.
    const std::string line = "access " + route + " account=" + std::to_string(account) + " status=";
    int n = 0;
    // The search resumes one character after the last hit, and ends when find() returns npos.
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The sign-in result, with its token and main land, next to the numeric id, which is filled in
// separately and is compared with the seller ids in offers.
struct Account {
    client_support::SignedInAccount signedIn;
    std::uint64_t id = 0;
};

// Holds what the steps share: a temporary directory, the world map host and the current scene. The
// helpers taking a server and an account ask the server directly, while openAs, bookTiles and
// listOf work on the client's windows.
class MarketPagesServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, so it has to
        // cope with a scene that was never created.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        LanguageManager::loadLanguage("english");
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
    }
    // The GUI, the sound hook and the game client are global and outlive the test, so they are put
    // back here for whichever test runs next.
    void TearDown() override {
        scene.reset();
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
        GameClient::get()->resetForTests();
    }

    // Sends one request with curl as the given account, outside the game client, so the answer is
    // independent of what the client has cached or shows.
    json post(client_support::LocalServer& server, const Account& who, const std::string& route,
              const std::optional<json>& body = std::nullopt) {
        std::string bodyFile;
        if (body) {
            bodyFile = (dir.path() / "body.json").string();
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before curl reads it. The same file is overwritten by the next call.
            std::ofstream(bodyFile) << body->dump();
        }
        const std::string text = curlPost(server.process(), who.signedIn.jwt, route, bodyFile);
        // An empty answer is read as an empty object. With exceptions turned off, malformed text
        // gives a discarded value, which the expectation below reports together with the route and
        // the text.
        const json parsed = json::parse(text.empty() ? "{}" : text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << route << ": " << text;
        return parsed;
    }
    static void settle() { ASSERT_TRUE(client_support::runQueue()); }
    std::uint64_t money(client_support::LocalServer& server, const Account& who) {
        return post(server, who, MarketService::kGetMoney)["money"].get<std::uint64_t>();
    }
    // The items of that kind over every storage row, reserved ones included; with `unsalable`, those marked only.
    std::uint64_t stored(client_support::LocalServer& server, const Account& who, const std::string& item,
                         bool unsalable = false) {
        // Rows of one item type can be split over several stacks, so their counts are added up.
        std::uint64_t total = 0;
        const json storage = post(server, who, MapService::kGetStorage);
        for (const json& row : storage["storage"]["stacks"]) {
            const json& itmd = row["is"]["item_type_meta_data"];
            if (itmd["item_enum"] != item)
                continue;
            // The mark is looked for as text in the dumped metadata, wherever it is nested.
            if (unsalable && itmd["meta_data"].dump().find("Unsalable") == std::string::npos)
                continue;
            total += row["is"]["nb"].get<std::uint64_t>();
        }
        return total;
    }
    // Signed in as that account, on its main land, the market window opened as the HUD opens it.
    MarketPlace::Ptr openAs(const Account& who) {
        // The windows and the scene of the previous account go before the token changes; the new
        // scene is built after it, so its requests are made as the new account. Widgets kept from
        // an earlier call belong to the old windows.
        GuiManager::get().clear();
        scene.reset();
        GameClient::get()->setAuthData(who.id, who.signedIn.jwt);
        scene.emplace(VisitParam{}, who.signedIn.mainLand, &host);
        scene->open(who.signedIn.mainLandSave);
        settle();
        // A resize event is handed to the scene directly, giving it a fixed size of 1280 by 720
        // before the market is opened.
        sf::Event resize{};
        resize.type = sf::Event::Resized;
        resize.size = {1280, 720};
        scene->scene->event(resize);
        auto market = openMarket(*scene->scene);
        settle();
        return market;
    }
    // Keeps the order of the widgets and leaves out those of other types, so the tiles can be
    // counted against the offers listed by the server.
    static std::vector<PictureTextWidget::Ptr> bookTiles(const MarketPlace& market) {
        std::vector<PictureTextWidget::Ptr> tiles;
        for (const auto& w : market.getSearchPage()->orderBook->getWidgets())
            if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
                tiles.push_back(tile);
        return tiles;
    }
    // Gives a copy of the page's widget list, empty if there is no such page. It does not follow
    // later changes, so it must be fetched again after a page was rebuilt.
    static std::vector<gui::Widget::Ptr> listOf(const MarketPlace& market) {
        const auto area = market.getGroupContent()->get<MyScrollablePanel>("spPage");
        return area ? area->getWidgets() : std::vector<gui::Widget::Ptr>{};
    }

    client_support::TempDir dir;
    // The scene is given a pointer to this host, so the host is declared first: members are
    // destroyed in reverse order, and the scene goes before it.
    world_support::FakeWorldMapHost host;
    std::optional<land_support::SceneFixture> scene;
};

TEST_F(MarketPagesServer, SearchDemandOwnOffersAndStarterOffersAgainstTheServer) {
    const std::filesystem::path worldFile = dir.path() / "world.json";
    // The world has to be on disk before the server starts, since its configuration only names the
    // file.
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    client_support::LocalServer server(json{{"world", {{"file", worldFile.string()}}}});
    client_support::LocalClient local(server);
    const auto signIn = [&](const char* email, const char* pseudo) {
        Account account{client_support::signInNewAccount(server, email, pseudo), 0};
        // The client holds the id of the account that signed in last, so it is read before the
        // next sign-in replaces it.
        account.id = GameClient::get()->getId();
        return account;
    };
    const Account a = signIn("abe@example.org", "Abe");
    const Account b = signIn("bea@example.org", "Bea");
    const Account c = signIn("cid@example.org", "Cid");
    const std::uint64_t moneyA = money(server, a);
    const std::uint64_t moneyB = money(server, b);
    const std::uint64_t moneyC = money(server, c);
    // The starter offer step expects the fixed amount 1900 after a purchase, so the starting money
    // is pinned here.
    ASSERT_EQ(moneyC, 2000u);
    const std::uint64_t plates = stored(server, a, "IRON_PLATE");
    ASSERT_EQ(plates, 50u);

    // Search: A's two offers among the book, in curl's order.
    for (const auto& [nb, price] : {std::pair{10, 4}, std::pair{20, 6}}) {
        // The two offers reserve 10 and 20 of A's 50 plates.
        const json put = post(server, a, MarketService::kPutOnMarket,
                              json{{"is_sold", stackJson("IRON_PLATE", nb)},
                                   {"unit_price", price},
                                   {"seller_land", {a.signedIn.mainLand.x, a.signedIn.mainLand.y}}});
        ASSERT_FALSE(put.contains("error")) << put.dump();
    }
    const ItemTypeMetaData iron("IRON_PLATE"_it);
    // The reference list is fetched as B, the account that will view the book, with room for 100
    // offers.
    const json listed = post(server, b, MarketService::kGetPricesAndOffersFor,
                             json{{"start_index", 0}, {"nb_requested", 100}, {"itmd", iron}});
    auto market = openAs(b);
    market->seeSpecificMarket(iron);
    settle();
    const auto tiles = bookTiles(*market);
    ASSERT_EQ(tiles.size(), listed["offers"].size());
    std::vector<std::uint64_t> ids;
    std::uint64_t othersTotal = 0;
    for (const json& offer : listed["offers"]) {
        ids.push_back(offer["id"]);
        // B cannot buy from itself, so its own offers are left out of the total that bounds the
        // slider.
        if (offer["seller_id"] != b.id)
            othersTotal += offer["is_sold"]["nb"].get<std::uint64_t>();
    }
    std::vector<std::uint64_t> shown;
    std::size_t ofA = 0;
    for (const MarketPlace::DataOffer& offer : market->getSaleOrders()) {
        shown.push_back(offer.idOffer);
        ofA += offer.sellerId == a.id;
    }
    // Compares the order as well as the ids.
    EXPECT_EQ(shown, ids);
    EXPECT_EQ(ofA, 2u);
    const auto& page = *market->getSearchPage();
    EXPECT_FLOAT_EQ(page.slider->getMaximum(), static_cast<float>(othersTotal));

    // The slider stops at the offered total: its bound is raised to reach the rule.
    local.host.clear();
    page.slider->setMaximum(static_cast<float>(othersTotal + 1));
    // The slider would hold the value at its maximum, which is why the bound was raised first.
    page.slider->setValue(static_cast<float>(othersTotal + 1));
    click(*page.btnBuy);
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{tr("You can't buy that much items")});
    EXPECT_EQ(topLayerOf<BuyMultipleOffers>(), nullptr);

    // One amount over the first two listed offers of the others: the first whole, one item less of the second.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> picked;
    std::uint64_t amount = 0;
    // Works out the expected split from the server's list. If the first two offers held 10 and 20
    // items, the amount would be 29 and the rows 10 and 19.
    for (const json& offer : listed["offers"]) {
        if (offer["seller_id"] == b.id)
            continue;
        picked.emplace_back(offer["id"].get<std::uint64_t>(), offer["is_sold"]["nb"].get<std::uint32_t>());
        amount += offer["is_sold"]["nb"].get<std::uint64_t>();
        if (picked.size() == 2) {
            amount -= 1;
            picked.back().second -= 1;
            break;
        }
    }
    ASSERT_EQ(picked.size(), 2u);
    // Puts back the real bound that the previous step had raised.
    page.slider->setMaximum(static_cast<float>(othersTotal));
    page.slider->setValue(static_cast<float>(amount));
    click(*page.btnBuy);
    // Until the queue is empty: every row's details reply is handled.
    settle();
    const auto purchase = topLayerOf<BuyMultipleOffers>();
    ASSERT_NE(purchase, nullptr);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> rows;
    for (const BuyMultipleOffers::DataBuyOffer& row : purchase->getDataBuyOffers())
        rows.emplace_back(row.idOffer, row.isSold.getNb());
    EXPECT_EQ(rows, picked);
    EXPECT_EQ(purchase->getWaitingOffer(), 0u);
    for (const BuyMultipleOffers::Row& row : purchase->getRows())
        EXPECT_TRUE(row.filled);
    // The window is left without buying, so B's money is expected unchanged at the end.
    pressEscape(*purchase);
    settle();
    EXPECT_FALSE(isLayer(purchase));

    // Demand: nobody sells the glitchy dye.
    const ItemTypeMetaData dye("DYE_GLITCHY"_it);
    market->seeSpecificMarket(dye);
    settle();
    ASSERT_TRUE(market->getSearchPage()->btnWantToBuy->isVisible());
    local.host.clear();
    click(*market->getSearchPage()->btnWantToBuy);
    settle();
    EXPECT_EQ(local.host.announces(), std::vector<std::string>{"This item is now in the demand panel"});
    // Asks the server as well, so the announcement alone does not pass for a registered demand.
    const json demand = post(server, b, MarketService::kGetPublicDemand);
    EXPECT_NE(demand["public_demand"].dump().find("DYE_GLITCHY"), std::string::npos) << demand.dump();
    click(*buttonOf(*market, "Demand"));
    settle();
    const auto wanted = listOf(*market);
    ASSERT_EQ(wanted.size(), demand["public_demand"].size());
    std::size_t dyeAt = 0;
    // The page lists the demand in the order of the reply, so the index found in the JSON is also
    // the index of the widget to click.
    while (dyeAt < wanted.size() && demand["public_demand"][dyeAt]["item_enum"] != "DYE_GLITCHY")
        ++dyeAt;
    // Stops the test if the dye is missing, before the index is used on the widgets.
    ASSERT_LT(dyeAt, wanted.size());
    click(*wanted[dyeAt]);
    settle();
    ASSERT_NE(market->getSearchPage(), nullptr);
    EXPECT_EQ(market->getItmdSought(), dye);

    // Own offers: A's two cards, the first removed.
    market = openAs(a);
    const json owned = post(server, a, MarketService::kGetOwnedWaitingOffers);
    ASSERT_EQ(owned["offers"].size(), 2u);
    click(*buttonOf(*market, "My offers"));
    settle();
    const auto cards = listOf(*market);
    ASSERT_EQ(cards.size(), 2u);
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(cards[0]), "Remove"));
    settle();
    // The list is read again, because cards still holds the two widgets from before the removal.
    EXPECT_EQ(listOf(*market).size(), 1u);
    const json left = post(server, a, MarketService::kGetOwnedWaitingOffers);
    ASSERT_EQ(left["offers"].size(), 1u);
    // The first card was the first offer in the reply, so the second one must be left.
    EXPECT_EQ(left["offers"][0]["id"], owned["offers"][1]["id"]);
    const json storage = post(server, a, MapService::kGetStorage);
    // The removed items are available now: only the remaining offer's stay reserved.
    std::uint64_t available = 0;
    for (const json& row : storage["storage"]["stacks"])
        if (row["is"]["item_type_meta_data"]["item_enum"] == "IRON_PLATE" && row["status"].contains("AvailableAt") &&
            row["status"]["AvailableAt"]["us"] <= storage["server_time"]["us"])
            available += row["is"]["nb"].get<std::uint64_t>();
    // Which offer stays depends on the server's order, so its size is read from the reply: with 20
    // plates still offered, 50 - 20 = 30 are available.
    EXPECT_EQ(available, plates - left["offers"][0]["is_sold"]["nb"].get<std::uint64_t>()) << storage.dump();
    // stored() counts reserved rows too, so the total is back at the full 50 even with one offer
    // open.
    EXPECT_EQ(stored(server, a, "IRON_PLATE"), plates);

    // Starter offers: C buys the drill once; the server refuses the second, the land the third.
    market = openAs(c);
    click(*buttonOf(*market, "Auto market"));
    settle();
    click(*buttonOf(*market, tr("Help me I'm stuck !")));
    settle();
    auto panels = listOf(*market);
    ASSERT_EQ(panels.size(), 6u);
    local.host.clear();
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[0]), "Buy"));
    settle();
    EXPECT_EQ(local.host.announces(), std::vector<std::string>{"Items bought"});
    // The label shows the client's view of the money, and the next line asks the server: 2000 -
    // 100.
    EXPECT_EQ(labelText(*market, "labelMoney"), "1900");
    EXPECT_EQ(money(server, c), 1900u);
    EXPECT_EQ(stored(server, c, "MINERAL_DRILL", true), 1u);

    local.host.clear();
    // The drill from the first purchase is now in C's storage, and the error text comes from the
    // server's refusal.
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[0]), "Buy"));
    settle();
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{"You already have this item in your cloud storage"});

    local.host.clear();
    // With a drill standing on the land the client refuses by itself. The order matters: placed
    // earlier, it would have kept the second click from reaching the server.
    land_support::place(*scene->scene, PresetEntity::MINERAL_DRILL, {3, 3});
    click(*buttonOf(*std::dynamic_pointer_cast<gui::Container>(panels[0]), "Buy"));
    settle();
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{"You already have this building in your current land"});
    // The window must be closable again after a refusal.
    EXPECT_TRUE(market->onClose.isEnabled());

    // Conservation.
    EXPECT_EQ(money(server, c), moneyC - 100);
    EXPECT_EQ(stored(server, c, "MINERAL_DRILL", true), 1u);
    EXPECT_EQ(money(server, a), moneyA);
    EXPECT_EQ(money(server, b), moneyB);
    EXPECT_EQ(stored(server, a, "IRON_PLATE"), plates);

    // The scene and windows go first and the server is stopped before its log is read, so no
    // request can be added while counting.
    scene.reset();
    GuiManager::get().clear();
    server.process().stop();
    std::ifstream file(server.process().dir() / "server.log");
    std::stringstream log;
    log << file.rdbuf();
    // Three clicks on Buy but two requests: the accepted one and the one refused by the server.
    // The third never left the client.
    EXPECT_EQ(accessCount(log.str(), MarketService::kAcceptNpcOffer, c.id), 2);
    // The purchase window asked once for each offer it was given, and B asked for no other.
    EXPECT_EQ(accessCount(log.str(), MarketService::kGetOffer, b.id), static_cast<int>(picked.size()));
}

} // namespace
