// The world-map screen against the local server, two new accounts on a small world: the player's lands, a rename,
// the price of a land for sale as the server charges it, an abandon, a visit of another player's land, the other
// player's delivery followed on the road and the search for one player's lands. Writes
// build/snapshots/world_e2e_screen.png and world_e2e_sale.png.
#include "../WorldScreenSupport.hpp"
#include "MerchantPurchase.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Network/GameClient.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/Hex.hpp"
#include "WorldMap/LandRules.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gui/EditBox.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace worldmap_test;
using nlohmann::json;

// Builds the label the land lists use, with a space after the comma: {3, -2} gives "[3, -2]". The
// vehicle panel's rows in step 6 have no such space and are spelled out there.
std::string row(sf::Vector2i coo) {
    return "[" + std::to_string(coo.x) + ", " + std::to_string(coo.y) + "]";
}

// Asks for the balance of the account GameClient is signed in as at that moment, so the same call
// reads Alice's or Bob's money depending on the last sign-in or setAuthData.
std::uint64_t money() {
    return Reply::u64(Reply::parseObject(client_support::sendAndWait(MarketService::getMoney())), "money");
}

// Wall-clock time since the Unix epoch, in the unit the vehicle times are converted to, so step 6
// can subtract one from the other.
std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Asks the server instead of reading the map's own tiles, so a change made in a panel is seen to
// have reached the other side.
json mapInfo(sf::Vector2i coo) {
    return Reply::parseObject(client_support::sendAndWait(WorldMapService::getMapInfo(coo)));
}

class WorldScreenServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before anything needs a display. GoogleTest then leaves out the test body
        // but still runs TearDown.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        // The hook that does nothing is replaced in TearDown, so that it does not carry over to a
        // later test in the same process.
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
    }
    void TearDown() override {
        SoundManager::setPlayHook({});
        // The client is a process-wide object that the test leaves signed in as Alice, so it is
        // reset for whichever test runs next.
        GameClient::get()->resetForTests();
    }
    // The queue runs on both sides of the frame because the frame may queue requests of its own. A
    // failed ASSERT here leaves just this helper; the test body carries on with the failure
    // recorded.
    void settle(land_support::SceneFixture& f) {
        ASSERT_TRUE(client_support::runQueue());
        f.frame(sf::Time::Zero);
        ASSERT_TRUE(client_support::runQueue());
    }
    // Draws with no time elapsed, then copies the window's pixels. The texture has the same 1280
    // by 720 size as the window the test opens; changing one size means changing the other.
    void shoot(land_support::SceneFixture& f, sf::RenderWindow& window, const std::string& name) {
        for (int i = 0; i < 3; ++i)
            f.frame(sf::Time::Zero);
        sf::Texture texture;
        ASSERT_TRUE(texture.create(1280, 720));
        texture.update(window);
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        // Does nothing when the folder exists; saveToFile would not create it.
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(texture.copyToImage().saveToFile((dir / name).string()));
    }
};

// The steps run in order on one server and build on each other: F is bought up front, renamed in
// step 2 and abandoned in step 4, while L is priced and bought in step 3. Moving a step changes
// what the later ones find.
TEST_F(WorldScreenServer, RenamesAbandonsVisitsFollowsAVanAndSearchesAsTheServerAnswers) {
    // Declared before the server so that it is destroyed after it, and the world file's folder
    // outlasts the process reading it.
    client_support::TempDir worldDir;
    const std::filesystem::path worldFile = worldDir.path() / "world.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts.
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    client_support::LocalServer server(json{{"world", {{"file", worldFile.string()}}}});
    client_support::LocalClient local(server);
    // Bob signs in first so that the client ends up as Alice. Each id is read right after its
    // sign-in, because the client holds one identity at a time.
    const client_support::SignedInAccount b = client_support::signInNewAccount(server, "bob@example.org", "Bob");
    const std::uint64_t idB = GameClient::get()->getId();
    const client_support::SignedInAccount a = client_support::signInNewAccount(server, "alice@example.org", "Alice");
    const std::uint64_t idA = GameClient::get()->getId();

    // Two lands for sale, away from the accounts' main lands.
    json world = json::parse(client_support::sendAndWait(WorldMapService::getWorldMap()));
    // Unowned lands that are not ocean, in the server's order. The first becomes F, bought now,
    // and the second L, left for step 3.
    std::vector<sf::Vector2i> forSale;
    for (const json& land : world["lands"])
        if (land["owner"].is_null() && land["stats"]["biome"] != "Ocean")
            forSale.push_back({land["coo"][0].get<int>(), land["coo"][1].get<int>()});
    ASSERT_GE(forSale.size(), 2u);
    const sf::Vector2i landF = forSale[0];
    const sf::Vector2i landL = forSale[1];
    ASSERT_FALSE(Reply::classify(client_support::sendAndWait(WorldMapService::buyLand(landF))).kind ==
                 Reply::Kind::Refusal);
    // Read again after the purchase so that the map is loaded with F as Alice's. Steps 6 and 7
    // also take the Merchant's id and Bob's lands from this copy, which later purchases do not
    // update.
    world = json::parse(client_support::sendAndWait(WorldMapService::getWorldMap()));

    sf::RenderWindow window(sf::VideoMode(1280, 720), "world map against the server", sf::Style::Titlebar);
    // Records the lands that "Visit" asks to open, which steps 3 and 5 inspect. It is declared
    // before the fixture, which is given its address.
    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(window, VisitParam{}, a.mainLand, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world));
    f.open(a.mainLandSave);
    settle(f);
    WorldMap& map = f.worldMap;
    // An ASSERT inside these lambdas returns from the lambda alone, so a failure is recorded and
    // the step goes on.
    const auto openScreen = [&] {
        map.setEnabled(true, f.scene.get());
        settle(f);
        ASSERT_TRUE(map.isGuiEnabled());
    };
    // Clicks the centre of the land's hexagon and checks that this very land became the selected
    // one, so that the panel read next belongs to it.
    const auto showLand = [&](sf::Vector2i coo) {
        map.onClick({{0, 0}, hex::landCentre(coo)});
        settle(f);
        ASSERT_TRUE(map.getSelectedTile().has_value());
        ASSERT_EQ(map.getSelectedTile()->getCooTile(), coo);
    };
    const auto click = [&](const gui::Widget::Ptr& widget) {
        ASSERT_NE(widget, nullptr);
        clickThrough(*f.scene, *widget);
    };

    // 1. The player's lands in the server's order.
    openScreen();
    // The title comes first, then one row per land: the main land as "> [x, y] main", any other as
    // "[x, y]".
    std::vector<std::string> expected{"My lands"};
    const json own = Reply::parseObject(client_support::sendAndWait(WorldMapService::getAllMapCoo()));
    for (const json& land : own.at("lands")) {
        const sf::Vector2i coo{land["coo"][0].get<int>(), land["coo"][1].get<int>()};
        expected.push_back(coo == a.mainLand ? "> " + row(coo) + " main" : row(coo));
    }
    // Three rows: the title, Alice's main land and F.
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(textsOf(*map.getPanelMyLands()), expected);
    shoot(f, window, "world_e2e_screen.png");

    // 2. F's panel, renamed through the dialog.
    showLand(landF);
    // F is Alice's but not her main land, and all three actions must be offered and enabled.
    for (const char* action : {"Go to map", "Change name", "Abandon"}) {
        const auto button = buttonOf(*map.getPanelInfoMap(), action);
        ASSERT_NE(button, nullptr) << action;
        EXPECT_TRUE(button->isEnabled()) << action;
    }
    click(buttonOf(*map.getPanelInfoMap(), "Change name"));
    const auto dialog = topLayerOf<DialogWindowInput>();
    ASSERT_NE(dialog, nullptr);
    // The edit box is found by its type among the dialog's widgets, then filled before the confirm
    // button is clicked.
    for (const auto& widget : dialog->getWidgets())
        if (const auto box = std::dynamic_pointer_cast<gui::EditBox>(widget))
            box->setText("Harbour");
    click(dialog->get("btnConfirm"));
    settle(f);
    // The new name must show in two places: as the row's button in the list of lands and in the
    // server's own answer.
    EXPECT_NE(buttonOf(*map.getPanelMyLands(), "Harbour"), nullptr);
    EXPECT_EQ(mapInfo(landF)["name"], "Harbour");

    // 3. A land for sale at the price the server charges.
    const std::uint64_t price = landPrice(map.getTiles().at(landL).getStats().basePrice, 2).shown;
    showLand(landL);
    const std::vector<std::string> rows = textsOf(*map.getPanelInfoMap());
    // The price computed above takes 2 as its second argument, which is also the number of lands
    // Alice owns here, her main land and F. The panel must show the same figure.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Price: " + std::to_string(price)), rows.end());
    shoot(f, window, "world_e2e_sale.png");
    click(buttonOf(*map.getPanelInfoMap(), "Visit"));
    // Visiting does not buy the land. The host just receives the price and the coordinates, so the
    // purchase below goes straight to the server.
    ASSERT_EQ(host.landsOpened.size(), 1u);
    EXPECT_EQ(host.landsOpened[0].first.price, price);
    EXPECT_EQ(host.landsOpened[0].second, landL);
    // The balance is read right before the purchase, so the difference is what the server charged
    // for L and nothing else.
    const std::uint64_t before = money();
    ASSERT_NE(Reply::classify(client_support::sendAndWait(WorldMapService::buyLand(landL))).kind, Reply::Kind::Refusal);
    EXPECT_EQ(before - money(), price);

    // 4. F abandoned.
    openScreen();
    showLand(landF);
    click(buttonOf(*map.getPanelInfoMap(), "Abandon"));
    const auto choice = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(choice, nullptr);
    click(buttonOf(*choice, "Yes"));
    settle(f);
    // The whole list is compared, so this also requires that no earlier step announced anything.
    EXPECT_EQ(local.host.announces(), std::vector<std::string>{"Map is now on sale"});
    EXPECT_EQ(buttonOf(*map.getPanelMyLands(), "Harbour"), nullptr);
    // With no owner name left, the server counts F as unowned again, and its row has gone from
    // Alice's list.
    EXPECT_TRUE(mapInfo(landF)["owner_pseudo"].is_null());

    // 5. B's main land, visited as B's guest.
    showLand(b.mainLand);
    EXPECT_EQ(textsOf(*map.getPanelInfoMap())[1], "Owner: Bob");
    click(buttonOf(*map.getPanelInfoMap(), "Visit"));
    ASSERT_EQ(host.landsOpened.size(), 2u);
    EXPECT_EQ(host.landsOpened[1].first.ownerPseudo, std::optional<std::string>("Bob"));
    // A land owned by another player carries the owner's name and no price, the reverse of the
    // sale visit in step 3, which carried a price.
    EXPECT_FALSE(host.landsOpened[1].first.price.has_value());

    // 6. Bob buys one item of a Merchant offer along the best land's route with the starter van; Alice follows
    // the van on the road.
    GameClient::get()->setAuthData(idB, b.jwt);
    std::optional<std::uint64_t> merchant;
    for (const json& land : world["lands"])
        if (land["owner_pseudo"] == world_support::kMerchantPseudo)
            merchant = land["owner"].get<std::uint64_t>();
    ASSERT_TRUE(merchant) << "no Merchant in the world";
    const std::uint64_t moneyB = money();
    const json offers = Reply::parseObject(client_support::sendAndWait(MarketService::getAllOffers(0, 100)));
    // The offer is chosen against Bob's balance, so that he can pay for the item ordered below.
    const std::optional<json> offer = firstOfferUnder(offers, *merchant, moneyB);
    ASSERT_TRUE(offer) << "no Merchant offer under " << moneyB << ": " << offers.dump();
    const sf::Vector2i sellerLand{(*offer)["seller_land"][0].get<int>(), (*offer)["seller_land"][1].get<int>()};
    const json ownB = Reply::parseObject(client_support::sendAndWait(WorldMapService::getAllMapCoo()));
    std::vector<std::pair<sf::Vector2i, gui::String>> landsB;
    for (const json& land : ownB.at("lands"))
        landsB.emplace_back(sf::Vector2i{land["coo"][0].get<int>(), land["coo"][1].get<int>()}, gui::String());
    const ItemTypeMetaData van = starterVan();
    // Tries each of Bob's lands as a start and uses the map's own path search to the seller's
    // land. The land it picks is also the one the van's panel must name as its start.
    const std::optional<LandRoute> best =
        bestLand(landsB, [&](sf::Vector2i start) { return map.getIndexPathAndTime(start, sellerLand, van); });
    ASSERT_TRUE(best) << "no route from Bob's lands to the Merchant's";
    // An empty reply means the server accepted the order; any text would be shown by the failed
    // comparison.
    ASSERT_EQ(client_support::sendAndWait(MarketService::acceptMultiOffers({oneItemByVan(*offer, *best)})), "");
    // Back to Alice before the screen opens, so that it loads as hers and Bob's van is seen as
    // another player's.
    GameClient::get()->setAuthData(idA, a.jwt);

    // Bob's van, clicked on the map: its panel, then the same after a reopening past half its journey.
    const auto showBobsVan = [&](const char* status) {
        openScreen();
        const auto bobs = std::find_if(map.getVehicles().begin(), map.getVehicles().end(),
                                       [](const Vehicle& v) { return v.getOwner().toStdString() == "Bob"; });
        ASSERT_NE(bobs, map.getVehicles().end()) << "Bob's van is not on the road";
        map.onClick({{0, 0}, bobs->getSprite().getPosition()});
        ASSERT_TRUE(map.getSelectedVehicle().has_value());
        // Compares addresses: the selected index must lead to the very element found above, not to
        // another vehicle with the same owner.
        ASSERT_EQ(&map.getVehicles()[*map.getSelectedVehicle()], &*bobs);
        const std::vector<std::string> rows = textsOf(*map.getPanelInfoVeh());
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "Owner: Bob");
        EXPECT_EQ(rows[1], "Start: [" + std::to_string(best->land.x) + "," + std::to_string(best->land.y) + "]");
        EXPECT_EQ(rows[2], "End: [" + std::to_string(sellerLand.x) + "," + std::to_string(sellerLand.y) + "]");
        EXPECT_EQ(rows[3], std::string("Status: ") + status);
    };
    // Looks the bar up on each call, because reopening the screen may have rebuilt the panel.
    const auto bar = [&] { return map.getPanelInfoVeh()->get<FrameProgressBar>("tpb"); };
    showBobsVan("outbound");
    ASSERT_NE(bar(), nullptr);
    // Doubling the value tests for "under half" without division: 30 of 100 gives 60, below 100,
    // while 50 would fail.
    EXPECT_LT(2 * bar()->getValue(), bar()->getMaximum());
    // Refers into the map's own vehicle list, so it is used just until the screen is closed and
    // reopened below.
    const Vehicle& outbound = map.getVehicles()[*map.getSelectedVehicle()];
    // Start plus three quarters of the journey, multiplied before dividing to keep precision: from
    // 1,000,000 to 9,000,000 this gives 7,000,000. That lies past the turning point, so the van is
    // on its way back but not yet home.
    const std::int64_t threeQuartersUs = outbound.getTimeStart().asMicroseconds() +
                                         (outbound.getTimeEnd() - outbound.getTimeStart()).asMicroseconds() * 3 / 4;
    map.setEnabled(false, nullptr);
    // The offset is the wanted time minus the present one, and it moves the server's clock without
    // waiting. It is set while the screen is closed, so the reopening picks up the later moment.
    server.process().setClockOffsetUs(threeQuartersUs - nowUs());
    showBobsVan("return");
    ASSERT_NE(bar(), nullptr);
    EXPECT_GT(2 * bar()->getValue(), bar()->getMaximum());
    EXPECT_LT(bar()->getValue(), bar()->getMaximum());
    map.setEnabled(false, nullptr);

    // 7. Bob's lands, found and highlighted; a row glides there.
    openScreen();
    map.setFilterLands("Bob");
    std::vector<sf::Vector2i> bobs;
    for (const json& land : world["lands"])
        if (land["owner_pseudo"] == "Bob")
            bobs.push_back({land["coo"][0].get<int>(), land["coo"][1].get<int>()});
    // Compares order as well as content: the highlighted lands must follow the world's own list.
    EXPECT_EQ(map.getHighlightedCooTiles(), bobs);
    ASSERT_NE(map.getPanelSearchLands(), nullptr);
    // The result list is recognised by its type among the panel's widgets. It must hold one row
    // per land of Bob's, and clicking the first row selects that land.
    for (const auto& widget : map.getPanelSearchLands()->getWidgets())
        if (const auto list = std::dynamic_pointer_cast<MyScrollablePanel>(widget)) {
            ASSERT_EQ(list->getWidgets().size(), bobs.size());
            click(buttonOf(*list, row(bobs.front())));
        }
    ASSERT_TRUE(map.getSelectedTile().has_value());
    EXPECT_EQ(map.getSelectedTile()->getCooTile(), bobs.front());
    // Confirms that the switch to Bob in step 6 was undone and the screen was searched as Alice.
    EXPECT_EQ(GameClient::get()->getId(), idA);
    EXPECT_TRUE(local.host.errors().empty());
    map.setEnabled(false, nullptr);
}

} // namespace
