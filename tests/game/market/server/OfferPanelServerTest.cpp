// The offer panel end to end against the local server: a total beyond 32 bits checked by the server, a purchase by
// vehicle between two new accounts, the seller's change and removal of the offer, with money and items conserved
// as curl reads them after every step.
#include "../OfferPanelViews.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace market_test;
using nlohmann::json;
using panels_support::curlPost;

// Takes offers between two new accounts through a refused purchase, a partial purchase, two
// changes and a removal, all through the offer panel. The server, client, accounts and scene are
// fixture members, so the helpers work only after the test body has created the server and signed
// both players in. openScene() builds the scene and market for the account the client is acting
// as, openOffer() opens a panel through its tile, and BuyView or OwnView reads its widgets. Curl
// can act for either player at any time, and expectConserved() uses it to check that money and
// items only change hands.
class OfferPanelServer : public ::testing::Test {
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
        // TearDown runs before the fixture's members are destroyed, so the layers go while the
        // scene and the host still exist.
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
        GameClient::get()->resetForTests();
    }

    // Sends one request as the token's player. It needs the server member, which is null until the
    // test body creates it. Bodies go through one file that each call overwrites.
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
    // The item over every storage row, reserved and arriving included.
    std::uint64_t items(const std::string& token, const std::string& item) {
        std::uint64_t total = 0;
        const json storage = post(token, MapService::kGetStorage);
        for (const json& row : storage["storage"]["stacks"])
            if (row["is"]["item_type_meta_data"]["item_enum"] == item)
                total += row["is"]["nb"].get<std::uint64_t>();
        return total;
    }
    // Each account starts with 2000 money, 50 IRON_PLATE and 50 COAL, so the sums stay at 4000,
    // 100 and 100 whatever the two trade with each other. The step name is added to the message of
    // a failing check.
    void expectConserved(const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(money(a.jwt) + money(b.jwt), 4000u);
        EXPECT_EQ(items(a.jwt, "IRON_PLATE") + items(b.jwt, "IRON_PLATE"), 100u);
        EXPECT_EQ(items(a.jwt, "COAL") + items(b.jwt, "COAL"), 100u);
    }
    // The newest offer of `token`'s player.
    std::uint64_t newestOwnOffer(const std::string& token) {
        // Takes the highest id among the player's waiting offers as the newest. The result is 0
        // when none is waiting.
        const json offers = post(token, MarketService::kGetOwnedWaitingOffers)["offers"];
        std::uint64_t id = 0;
        for (const json& o : offers)
            id = std::max(id, o["id"].get<std::uint64_t>());
        return id;
    }
    // The request body is the bare number of the offer, not an object.
    json offer(const std::string& token, std::uint64_t id) { return post(token, MarketService::kGetOffer, json(id)); }

    // A scene on the signed-in player's land over the server's world map with its lands cache, and the market
    // window as the HUD opens it.
    void openScene(const client_support::SignedInAccount& account) {
        // The old window, its layers and its scene go in this order before a new scene is built on
        // the same host. This does not switch the client's session, so the client must already be
        // acting as the given account.
        market.reset();
        GuiManager::get().clear();
        scene.reset();
        scene = std::make_unique<land_support::SceneFixture>(VisitParam{}, account.mainLand, &host);
        scene->open(account.mainLandSave);
        settle();
        sf::Event resize{};
        resize.type = sf::Event::Resized;
        resize.size = {1280, 720};
        scene->scene->event(resize);
        // The world map comes from the server itself and must be loaded before the available lands
        // are fetched into it. The settle() below completes that request before the market opens.
        ASSERT_TRUE(world_support::loadWorldMap(
            scene->worldMap, json::parse(client_support::sendAndWait(WorldMapService::getWorldMap()))));
        LinkedRequests lr;
        scene->worldMap.fetchAvailableLands(lr);
        GameClient::get()->request(lr);
        settle();
        market = openMarket(*scene->scene);
        settle();
    }
    // The panel of offer `id` through its tile on the first page of all offers.
    ShowOfferPanel::Ptr openOffer(std::uint64_t id) {
        const json page =
            post(a.jwt, MarketService::kGetAllOffers, json{{"start_index", 0}, {"nb_requested", 40}})["offers"];
        // The reply and the page list offers in the same order, so the row at index i belongs to
        // the tile at index i. Only the first 40 offers are searched, which is enough for new
        // offers because they are listed first.
        const AllOffersView view(*market);
        for (std::size_t i = 0; i < page.size() && i < view.tiles.size(); ++i)
            if (page[i]["id"] == id) {
                click(*view.tiles[i]);
                settle();
                return topLayerOf<ShowOfferPanel>();
            }
        // This failure does not stop the test, so the callers assert that the returned panel is
        // not null before using it.
        ADD_FAILURE() << "no tile of offer " << id;
        return nullptr;
    }
    void chooseVan(const BuyView& view) {
        click(*view.selectVehicle);
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        // B's vehicles, from the real storage: the starter VAN alone.
        ASSERT_EQ(tilesOf(*picker).size(), 1u);
        ASSERT_TRUE(chooseInPicker(*picker, "VAN"));
        // Confirming closes the picker, which leaves the offer panel on top again for the click on
        // its buy button.
        clickInPicker(*picker, *picker->getButtonConfirm());
        ASSERT_FALSE(isLayer(picker));
    }

    client_support::TempDir dir;
    // Members are destroyed in reverse order of declaration: the market window and the scene
    // before the host they were built on, and the client before its server.
    std::unique_ptr<client_support::LocalServer> server;
    std::unique_ptr<client_support::LocalClient> local;
    client_support::SignedInAccount a;
    client_support::SignedInAccount b;
    std::uint64_t idA = 0;
    std::uint64_t idB = 0;
    world_support::FakeWorldMapHost host;
    std::unique_ptr<land_support::SceneFixture> scene;
    MarketPlace::Ptr market;
};

TEST_F(OfferPanelServer, BuysChangesAndRemovesOffersWithMoneyAndItemsConserved) {
    const std::filesystem::path worldFile = dir.path() / "world.json";
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    server = std::make_unique<client_support::LocalServer>(json{{"world", {{"file", worldFile.string()}}}});
    local = std::make_unique<client_support::LocalClient>(*server);
    a = client_support::signInNewAccount(*server, "abe@example.org", "Abe");
    // The client knows only the account signed in last, so each id has to be read before the next
    // sign-in. The test later needs a's id to switch back to it and to find its requests in the
    // server's log.
    idA = GameClient::get()->getId();
    b = client_support::signInNewAccount(*server, "bea@example.org", "Bea");
    idB = GameClient::get()->getId();
    ASSERT_NE(idA, idB);
    expectConserved("at the start");

    // 1. 2 COAL at 4294967295: the server takes 8589934590 as the right total and refuses it for the money.
    const json putCoal = post(a.jwt, MarketService::kPutOnMarket,
                              json{{"is_sold", stackJson("COAL", 2)},
                                   {"unit_price", 4294967295ULL},
                                   {"seller_land", {a.mainLand.x, a.mainLand.y}}});
    ASSERT_FALSE(putCoal.contains("error")) << putCoal.dump();
    const std::uint64_t coalOffer = newestOwnOffer(a.jwt);
    openScene(b);
    auto panel = openOffer(coalOffer);
    ASSERT_NE(panel, nullptr);
    BuyView view(*panel);
    ASSERT_TRUE(view.shown());
    // 2 * 4294967295 = 8589934590. Held in 32 bits, this total would wrap to 4294967294, so the
    // label shows whether the client multiplies in a wider type.
    view.slider->setValue(2.f);
    EXPECT_EQ(view.total->getText().toStdString(), "Total price: 8589934590");
    chooseVan(view);
    local->host.clear();
    click(*view.buy);
    settle();
    EXPECT_EQ(local->host.errors(), std::vector<std::string>{tr("Not enough money")});
    // After a refusal the panel stays open, the balances stay at 2000 and the offer still holds
    // both pieces.
    EXPECT_TRUE(isLayer(panel));
    EXPECT_EQ(money(a.jwt), 2000u);
    EXPECT_EQ(money(b.jwt), 2000u);
    EXPECT_EQ(offer(a.jwt, coalOffer)["is_sold"]["nb"], 2);
    expectConserved("after the refused total");

    // 2. 30 IRON_PLATE at 5; B buys 10 with its VAN.
    const json putPlates = post(a.jwt, MarketService::kPutOnMarket,
                                json{{"is_sold", stackJson("IRON_PLATE", 30)},
                                     {"unit_price", 5},
                                     {"seller_land", {a.mainLand.x, a.mainLand.y}}});
    ASSERT_FALSE(putPlates.contains("error")) << putPlates.dump();
    const std::uint64_t platesOffer = newestOwnOffer(a.jwt);
    // The plates were put on the market by curl while this panel was open. openOffer() pairs tiles
    // with the server's list by position, so the page behind must list the new offer before it is
    // called.
    pressEscape(*panel);
    settle();
    EXPECT_FALSE(isLayer(panel));
    panel = openOffer(platesOffer);
    ASSERT_NE(panel, nullptr);
    view = BuyView(*panel);
    ASSERT_TRUE(view.shown());
    const std::string info = view.infoOffer->getText().toStdString();
    EXPECT_NE(info.find("Seller: Abe"), std::string::npos) << info;
    EXPECT_NE(info.find("Distance: " + std::to_string(MarketRules::landDistance(a.mainLand, b.mainLand))),
              std::string::npos)
        << info;
    // Buying 10 of the 30 plates at 5 costs 50: the buyer goes from 2000 to 1950, the seller from
    // 2000 to 2050, and the offer keeps 20.
    view.slider->setValue(10.f);
    chooseVan(view);
    // rfind() with position 0 can match only at the start, so this checks the prefix and leaves
    // the duration open.
    EXPECT_EQ(view.travel->getText().toStdString().rfind("Items available in: ", 0), 0u);
    click(*view.buy);
    settle();
    EXPECT_FALSE(isLayer(panel));
    EXPECT_EQ(money(b.jwt), 1950u);
    EXPECT_EQ(money(a.jwt), 2050u);
    const json storageB = post(b.jwt, MapService::kGetStorage);
    // Both stay empty unless a matching row with an arrival time is found. The count of 10 tells
    // the bought plates from the buyer's own stack. The VAN carries them, so both must become
    // available at the same moment, later than the server's present time.
    std::optional<std::int64_t> platesAt, vanAt;
    for (const json& row : storageB["storage"]["stacks"]) {
        const std::string item = row["is"]["item_type_meta_data"]["item_enum"];
        if (!row["status"].contains("AvailableAt"))
            continue;
        const std::int64_t at = row["status"]["AvailableAt"]["us"];
        if (item == "IRON_PLATE" && row["is"]["nb"] == 10)
            platesAt = at;
        if (item == "VAN")
            vanAt = at;
    }
    ASSERT_TRUE(platesAt && vanAt) << storageB.dump();
    EXPECT_EQ(*platesAt, *vanAt);
    EXPECT_GT(*platesAt, storageB["server_time"]["us"].get<std::int64_t>());
    EXPECT_EQ(offer(a.jwt, platesOffer)["is_sold"]["nb"], 20);
    expectConserved("after the purchase");

    // 3. A's own offer: +5 at the kept price, then 7, then a refused 0; then its removal.
    market.reset();
    GuiManager::get().clear();
    scene.reset();
    settle();
    // Switches the client back to a without a new sign-in. The buyer's window and scene are gone
    // and the queue has been run, so what follows is sent as a.
    GameClient::get()->setAuthData(idA, a.jwt);
    openScene(a);
    panel = openOffer(platesOffer);
    ASSERT_NE(panel, nullptr);
    OwnView own(*panel);
    ASSERT_TRUE(own.shown());
    // The slider is a change to the offer, not its new size. At -20 all the plates still offered
    // would be taken back. At +20 the seller would add all the plates it has left, 50 - 30 = 20.
    EXPECT_EQ(own.slider->getMinimum(), -20.f);
    EXPECT_EQ(own.slider->getMaximum(), 20.f);
    // The price box is left alone, so 20 + 5 = 25 plates must stay on offer at 5.
    own.slider->setValue(5.f);
    click(*own.change);
    settle();
    EXPECT_FALSE(isLayer(panel));
    json now = offer(a.jwt, platesOffer);
    EXPECT_EQ(now["is_sold"]["nb"], 25);
    EXPECT_EQ(now["unit_price"], 5);
    expectConserved("after adding 5");

    // An accepted change closes the panel, so it is opened again, with a new view of its widgets,
    // before the next one.
    panel = openOffer(platesOffer);
    ASSERT_NE(panel, nullptr);
    own = OwnView(*panel);
    ASSERT_TRUE(own.shown());
    // Only the price changes here. The slider is not touched, and the amount must stay at 25.
    own.price->setText("7");
    click(*own.change);
    settle();
    now = offer(a.jwt, platesOffer);
    EXPECT_EQ(now["is_sold"]["nb"], 25);
    EXPECT_EQ(now["unit_price"], 7);

    panel = openOffer(platesOffer);
    ASSERT_NE(panel, nullptr);
    own = OwnView(*panel);
    ASSERT_TRUE(own.shown());
    // A price of 0 is refused with the panel left open and the offer still at 7. The count of
    // logged requests at the end shows that this click sent nothing to the server.
    own.price->setText("0");
    local->host.clear();
    click(*own.change);
    settle();
    EXPECT_EQ(local->host.errors(), std::vector<std::string>{"You must select a valid price"});
    EXPECT_TRUE(isLayer(panel));
    EXPECT_EQ(offer(a.jwt, platesOffer)["unit_price"], 7);

    click(*own.remove);
    settle();
    EXPECT_FALSE(isLayer(panel));
    const json waiting = post(a.jwt, MarketService::kGetOwnedWaitingOffers)["offers"];
    // The COAL offer from the first step was never sold or removed, so it must be the only one
    // left.
    ASSERT_EQ(waiting.size(), 1u) << waiting.dump();
    EXPECT_EQ(waiting[0]["id"], coalOffer);
    const json storageA = post(a.jwt, MapService::kGetStorage);
    std::uint64_t availablePlates = 0;
    for (const json& row : storageA["storage"]["stacks"])
        if (row["is"]["item_type_meta_data"]["item_enum"] == "IRON_PLATE") {
            ASSERT_TRUE(row["status"].contains("AvailableAt")) << row.dump();
            EXPECT_LE(row["status"]["AvailableAt"]["us"].get<std::int64_t>(),
                      storageA["server_time"]["us"].get<std::int64_t>());
            availablePlates += row["is"]["nb"].get<std::uint64_t>();
        }
    // The seller started with 50 plates and sold 10. The 25 that were on offer have rejoined the
    // 15 it had kept, and each row must be available already, not reserved or arriving.
    EXPECT_EQ(availablePlates, 40u);
    expectConserved("after the removal");

    market.reset();
    GuiManager::get().clear();
    scene.reset();
    // The server is stopped before its log is read, so nothing more is added to it. The window and
    // scene are released first.
    server->process().stop();
    std::ifstream file(server->process().dir() / "server.log");
    std::stringstream log;
    log << file.rdbuf();
    // The text stops after "status=", so a request counts whatever its result was.
    const std::string line =
        std::string("access ") + MarketService::kChangeOffer + " account=" + std::to_string(idA) + " status=";
    int changes = 0;
    for (std::size_t at = log.str().find(line); at != std::string::npos; at = log.str().find(line, at + 1))
        ++changes;
    // Two requests are expected: the 5 plates added and the price of 7.
    EXPECT_EQ(changes, 2);
}

} // namespace
