// The leaderboards and the successes window against the local server, two new accounts on a small world: the boards
// after one purchase as curl reads them, a row that shows a player's lands, and a success's reward claimed through
// the window until it reaches the cloud storage.
#include "../BoardsSupport.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"

#include <gui/Tabs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using namespace social_test;

// A POST to the server's game port with curl, trusting the fixture's CA, as that token; the parsed reply.
json curl(server::test::ServerProcess& server, const std::string& token, const std::string& route) {
    const std::string command = "curl -s --cacert '" + server.caFile() + "' -X POST -H 'Authorization: Bearer " +
                                token + "' https://localhost:" + std::to_string(server.gamePort()) + route;
    std::string out;
    // The deleter closes the pipe on leaving the function and is not run for a null pointer, so a
    // failed popen leaves "out" empty and goes on to the parse.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe) {
        std::array<char, 4096> buffer{};
        // Only the bytes read are appended: a reply of 10000 bytes arrives as 4096, 4096 and 1808
        // when each read is full. Zero, at the end or on an error, stops the loop.
        while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
            out.append(buffer.data(), n);
    }
    // With exceptions off, text that is not JSON gives a discarded value, for which
    // contains("leaders") is false, so the caller's own check can report it.
    return json::parse(out, nullptr, false);
}

ItemStack stackOf(const std::string& id, unsigned int nb) {
    return ItemStack(DataLoader::getItemType(id), nb);
}

std::vector<std::pair<std::string, std::string>> shownRows(const LeaderBoards::Ptr& window) {
    // The widgets are read anew at each call, in the order shown, so the result follows a refill
    // of the list. Children that are not panels are passed over.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& widget : window->get<MyScrollablePanel>("listLeaders")->getWidgets())
        if (const auto row = std::dynamic_pointer_cast<gui::Panel>(widget))
            out.emplace_back(labelText(*row, "name"), labelText(*row, "value"));
    return out;
}

std::set<std::pair<int, int>> landsOf(const json& world, const std::string& pseudo) {
    // A set makes the comparison independent of the order of the lands. An unknown name gives an
    // empty set, which is why the caller also checks that it found some.
    std::set<std::pair<int, int>> out;
    for (const json& land : world["lands"])
        if (land["owner_pseudo"] == pseudo)
            out.insert({land["coo"][0].get<int>(), land["coo"][1].get<int>()});
    return out;
}

class BoardsServer : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip in the base SetUp() returns from that function only, so it has to be asked about
        // here before going on.
        if (IsSkipped())
            return;
        Settings::get().setFirstTimeGame(false);
        Success::get().resetForTests();
    }
    void TearDown() override {
        // The cleanup stands here because a failed ASSERT leaves the test's body early, while
        // TearDown() still runs. The windows go first, before the state behind them is reset.
        GuiManager::get().clear();
        Success::get().resetForTests();
        DisplayTest::TearDown();
        GameClient::get()->resetForTests();
    }
};

TEST_F(BoardsServer, TheBoardsFollowAPurchaseAndAClaimedRewardReachesTheStorage) {
    client_support::TempDir worldDir;
    const std::filesystem::path worldFile = worldDir.path() / "world.json";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the server starts on it. The directory is declared before the server and so
    // outlives it.
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    client_support::LocalServer server(json{{"world", {{"file", worldFile.string()}}}});
    client_support::LocalClient local(server);
    const client_support::SignedInAccount a = client_support::signInNewAccount(server, "a@example.org", "Trader_A");
    const std::uint64_t idA = GameClient::get()->getId();
    const client_support::SignedInAccount b = client_support::signInNewAccount(server, "b@example.org", "Trader_B");
    const std::uint64_t idB = GameClient::get()->getId();

    // A sells ten plates at 7; B buys two of them with the van along the land route.
    GameClient::get()->setAuthData(idA, a.jwt);
    ASSERT_NE(Reply::classify(
                  client_support::sendAndWait(MarketService::putOnMarket(stackOf("IRON_PLATE", 10), 7, a.mainLand)))
                  .kind,
              Reply::Kind::Refusal);
    const json own = Reply::parseObject(client_support::sendAndWait(MarketService::getOwnedWaitingOffers()));
    // Exactly one waiting offer proves that index 0 below is the one A has just made.
    ASSERT_EQ(own.at("offers").size(), 1u);
    const std::uint64_t offer = own["offers"][0]["id"].get<std::uint64_t>();

    GameClient::get()->setAuthData(idB, b.jwt);
    const json world = json::parse(client_support::sendAndWait(WorldMapService::getWorldMap()));
    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(VisitParam{}, b.mainLand, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world));
    // The windows are sized in percentages and clicked at pixel positions, so the GUI's size is
    // fixed before one opens.
    GuiManager::get().getGui().setSize({1280, 720});
    const ItemTypeMetaData van(DataLoader::getItemType("VAN"));
    const auto [path, oneWay] = f.worldMap.getIndexPathAndTime(b.mainLand, a.mainLand, van);
    ASSERT_GE(path.size(), 2u) << "no land route between the two main lands";
    // Two plates at 7 come to the 14 passed last. The path and the one-way time are those the
    // client's map has just worked out for the van, and an empty reply means the server accepted.
    EXPECT_EQ(client_support::sendAndWait(
                  MarketService::acceptOffer(offer, b.mainLand, oneWay, ItemStack(van, 1), path, 2, 14)),
              "");

    // 1. Profit as curl reads it: A earned, B spent.
    auto boards = LeaderBoards::create(*f.scene);
    openWindow(boards, boards->onClose, {.size = gui::Layout2d{"50%", "95%"}});
    ASSERT_TRUE(client_support::runQueue());
    const json profit = curl(server.process(), b.jwt, GameService::kGetProfitLeaderBoard);
    ASSERT_TRUE(profit.contains("leaders")) << profit.dump();
    std::vector<std::pair<std::string, std::string>> expected;
    // The server's numbers become plain digits, so the window must show the same rows in the same
    // order, with no separator or unit.
    for (const json& entry : profit["leaders"])
        expected.emplace_back(entry[0].get<std::string>(), std::to_string(entry[1].get<std::int64_t>()));
    EXPECT_EQ(shownRows(boards), expected);
    const auto valueOf = [&](const std::string& pseudo) {
        for (const auto& [name, value] : shownRows(boards))
            if (name == pseudo)
                return value;
        // A missing player yields a text that matches no amount, so the failed comparison names
        // the cause.
        return std::string("(absent)");
    };
    // The seller gains 2 x 7 = 14, and the buyer's figure is the same amount below zero.
    EXPECT_EQ(valueOf("Trader_A"), "14");
    EXPECT_EQ(valueOf("Trader_B"), "-14");

    // 2. Best buyer: B first.
    const auto tabs = boards->get<gui::Tabs>("tabsLeaderBoards");
    const gui::Vector2f tabsAt = tabs->getAbsolutePosition();
    // Three pixels inside the right edge and half way down is on the last tab, however wide the
    // others are. With the tabs at x = 100 and 400 wide, the click falls at 497.
    const sf::Vector2i lastTab{static_cast<int>(tabsAt.x + tabs->getSize().x - 3.f),
                               static_cast<int>(tabsAt.y + tabs->getSize().y / 2.f)};
    GuiManager::get().getGui().handleEvent(mouse(sf::Event::MouseButtonPressed, lastTab));
    GuiManager::get().getGui().handleEvent(mouse(sf::Event::MouseButtonReleased, lastTab));
    ASSERT_TRUE(client_support::runQueue());
    EXPECT_EQ(tabs->getSelected(), "Best buyer");
    ASSERT_FALSE(shownRows(boards).empty());
    EXPECT_EQ(shownRows(boards)[0].first, "Trader_B");

    // 3. A's row: the world map with exactly A's lands found.
    gui::Widget::Ptr rowA;
    // "Best buyer" is still selected, so A must be listed there as well. The cast is unchecked:
    // each child of the list has to be a panel with a "name" label.
    for (const auto& widget : boards->get<MyScrollablePanel>("listLeaders")->getWidgets())
        if (labelText(*std::static_pointer_cast<gui::Panel>(widget), "name") == "Trader_A")
            rowA = widget;
    ASSERT_TRUE(rowA);
    clickThroughGui(*rowA);
    EXPECT_TRUE(f.worldMap.isEnabled());
    std::set<std::pair<int, int>> highlighted;
    for (const sf::Vector2i c : f.worldMap.getHighlightedCooTiles())
        highlighted.insert({c.x, c.y});
    // The lands are read again from the server, not taken from the map loaded before the purchase.
    // Equal sets rule out a missing land as well as one too many.
    EXPECT_EQ(highlighted, landsOf(curl(server.process(), b.jwt, WorldMapService::kGetWorldMap), "Trader_A"));
    EXPECT_FALSE(highlighted.empty());
    EXPECT_FALSE(isLayer(boards));
    boards.reset();
    ASSERT_TRUE(client_support::runQueue());
    f.worldMap.setEnabled(false, nullptr);

    // 4. B's "Discord", claimed from the window.
    Success::get().receiveSuccess("Discord");
    ASSERT_TRUE(client_support::runQueue());
    auto successes = SuccessPanel::create();
    openWindow(successes, successes->onClose, {.size = gui::Layout2d{"50%", "70%"}});
    ASSERT_TRUE(client_support::runQueue());
    std::shared_ptr<MyScrollablePanel> list;
    // The list is found by its type; if the window had several scrollable panels, the last would
    // be kept.
    for (const auto& child : successes->getWidgets())
        if (const auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(child))
            list = sp;
    ASSERT_TRUE(list);
    std::shared_ptr<gui::Panel> discord = list->get<gui::Panel>("Discord");
    ASSERT_TRUE(discord);
    EXPECT_TRUE(shows(discord->get("medal"), TextureGUIEnum::MEDAL));
    EXPECT_TRUE(shows(discord->get("btnReward"), TextureGUIEnum::REWARD_UNLOCKED));
    const auto tiles = discord->get<InventoryList>("rewardTiles");
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->getListDisplayed().size(), 1u);
    EXPECT_EQ(tiles->getListDisplayed()[0].data.getIT()->getTypeEnum(), "VESPERINE_DRESS");

    // The row in view, wherever the cache's order put it.
    list->setVerticalScrollbarValue(static_cast<unsigned int>(discord->getPosition().y));
    clickThroughGui(*discord->get("btnReward"));
    ASSERT_TRUE(client_support::runQueue());
    // The row is looked up again because the claim refills the list, and the earlier pointer may
    // belong to a row that is no longer in it.
    discord = list->get<gui::Panel>("Discord");
    ASSERT_TRUE(discord);
    EXPECT_TRUE(shows(discord->get("btnReward"), TextureGUIEnum::REWARD_REWARDED));
    EXPECT_EQ(discord->get("rewardTiles"), nullptr);
    EXPECT_EQ(local.host.announces().back(), "Reward received");

    bool dress = false;
    const json storage = curl(server.process(), b.jwt, MapService::kGetStorage);
    // Other stacks may lie in the storage, so one match among them is enough.
    for (const json& s : storage["storage"]["stacks"])
        dress = dress || s["is"]["item_type_meta_data"]["item_enum"] == "VESPERINE_DRESS";
    EXPECT_TRUE(dress) << storage.dump();

    // The claim, then the list, in the access log.
    server.process().stop();
    std::ifstream log(server.process().dir() / "server.log");
    std::vector<std::string> claimRoutes;
    // The blank after the id ends the field, so account 7 does not match a line of account 70.
    const std::string account = "account=" + std::to_string(idB) + " ";
    // Lines are taken in file order and tested against both routes, so the vector holds B's claims
    // and list requests in the order they were logged.
    for (std::string line; std::getline(log, line);)
        for (const char* route : {GameService::kRequestSuccessReward, GameService::kGetSuccesses})
            if (line.find(std::string("access ") + route + " " + account) != std::string::npos)
                claimRoutes.push_back(route);
    ASSERT_GE(claimRoutes.size(), 2u);
    // Opening fetched the list; the claim came next, with its refill after it.
    const auto claim = std::find(claimRoutes.begin(), claimRoutes.end(), GameService::kRequestSuccessReward);
    ASSERT_NE(claim, claimRoutes.end());
    EXPECT_EQ(std::count(claimRoutes.begin(), claimRoutes.end(), GameService::kRequestSuccessReward), 1);
    // Checked before the iterator is read: a claim in last place would have nothing after it. For
    // list, claim, list, the step from index 1 reaches the refill at index 2.
    ASSERT_NE(claim + 1, claimRoutes.end());
    EXPECT_EQ(*(claim + 1), GameService::kGetSuccesses);
}

} // namespace
