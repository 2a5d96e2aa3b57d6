// The settings panel and the tutorial end to end: a new account of the local server on its main land, the panel
// opened as the HUD opens it and clicked through the GUI root. The tutorial, led through build mode, the chest's
// information window, the market window and the chat window, reaches the server's successes once, the community link
// opens the compiled address and declares its success once, the export writes the land's save as the server holds it,
// and the log-out leaves no token and sends nothing more. The server is read with curl and python3 and its access log.
#include "../../market/MarketTestSupport.hpp"
#include "../ChatSupport.hpp"
#include "../SettingsSupport.hpp"
#include "land/SceneFixture.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"

#include "Chat/Chat.hpp"
#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Components/C_Tileable.hpp"
#include "Scenes/LandCamera.hpp"
#include "Systems/BuildMode.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/Logging.hpp"

#include <gui/EditBox.hpp>
#include <gui/Group.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using panels_support::run;
using settings_test::clickMiddle;
using settings_test::clickRow;
using settings_test::Row;

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Until the condition holds, or a generous limit.
template <class F> bool eventually(F&& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class SettingsTutorialServer : public ::testing::Test {
protected:
    void SetUp() override {
        land_support::displayTestApplication();
        LanguageManager::loadLanguage("english");
        GuiManager::get().clear();
        Tutorial::get().resetForTests();
        Chat::get().resetForTests();
        // As the sign-in scene does with the token it receives.
        GameClient::get()->logIn(account.jwt);
        // The settings live in the application's folder: loaded first, then no first run's welcome.
        land_support::testApplication();
        Settings::get().setFirstTimeGame(false);
        fixture = std::make_unique<land_support::SceneFixture>(VisitParam{}, account.mainLand,
                                                               land_support::SelectionWindows::Program);
        fixture->open(account.mainLandSave);
        GuiManager::get().getGui().setSize({1280, 720});
        fixture->scene->resizedEventHandler({1280, 720});
        // The loading task "Loading successes".
        LinkedRequests successes;
        Success::get().fetchSuccesses(successes);
        GameClient::get()->request(successes);
        ASSERT_TRUE(client_support::runQueue());
        openSettings();
    }
    // As the HUD opens it: the settings are written on close.
    void openSettings() {
        panel = SettingsPanel::create(*fixture->scene, land_support::testApplication());
        openWindow(panel, panel->onClose,
                   {.size = gui::Layout2d{"70%", "70%"}, .beforeClose = [] { Settings::get().saveSettings(); }});
    }
    void TearDown() override {
        SettingsPanel::setExportClock({});
        Tutorial::get().resetForTests();
        GuiManager::get().clear();
        Chat::get().resetForTests();
        resetHelpAnimationsForTests();
        fixture.reset();
        GameClient::get()->resetForTests();
    }

    // The access log's lines of a route, with the account that sent them.
    std::vector<std::string> access(const std::string& route = "") {
        std::vector<std::string> out;
        static const std::regex line(R"(access (\S+) account=(\S+) status=(\d+))");
        const std::string text = readAll(server.process().dir() / "server.log");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            if (route.empty() || (*it)[1].str() == route)
                out.push_back((*it)[1].str() + " " + (*it)[2].str());
        return out;
    }
    std::size_t successPosts() { return access("/game/set_success").size(); }

    std::string curl(const std::string& route, const std::string& body = "") {
        std::string command = "curl -s --cacert '" + server.process().caFile() +
                              "' -X POST -H 'Authorization: Bearer " + account.jwt + "'";
        if (!body.empty()) {
            const fs::path file = dir.path() / "body.json";
            std::ofstream(file) << body;
            command += " -H 'Content-Type: application/json' --data-binary @'" + file.string() + "'";
        }
        return run(command + " https://localhost:" + std::to_string(server.process().gamePort()) + route);
    }

    // The HUD's button of that name, clicked through the GUI root once every window above the HUD is closed.
    void clickHud(const char* name) {
        const auto button = fixture->scene->getGroupSceneBase()->get<ComboButton>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(clickMiddle(*button)) << name;
    }
    // Closes the windows the player has in front: the settings panel and the help pages the tutorial opened.
    void closeWindows() {
        const std::vector<gui::Widget::Ptr> layers = GuiManager::get().getGui().getWidgets();
        for (const gui::Widget::Ptr& w : layers) {
            if (auto page = std::dynamic_pointer_cast<HelpPanel>(w))
                page->onClose.emit(page.get());
            else if (w == panel)
                panel->onClose.emit(panel.get());
        }
        panel.reset();
    }

    // Build mode as the player uses it, through its strip and gesture handlers, each build waiting for the
    // server's take: a drill on a free stretch (its tiles take in the ground it drills), a chest right of it, an
    // inserter dragged from the drill to the chest and given no filter.
    void produceThroughBuildMode() {
        SceneBase& scene = *fixture->scene;
        scene.launchBuildMode();
        ASSERT_TRUE(client_support::runQueue());
        ASSERT_TRUE(scene.getBuildMode());
        Systems::BuildMode& bm = *scene.getBuildMode();
        const TileMapTerrain& tm = scene.getTileMap();
        std::optional<sf::Vector2i> free;
        // The drill's 7 x 7 tiles and a column for the chest, on buildable ground no building stands on.
        const sf::Vector2i stretch(8, 7);
        for (int y = 0; y < tm.getNbTile().y - stretch.y && !free; ++y)
            for (int x = 0; x < tm.getNbTile().x - stretch.x && !free; ++x) {
                bool ok = true;
                for (int dy = 0; dy < stretch.y && ok; ++dy)
                    for (int dx = 0; dx < stretch.x && ok; ++dx)
                        ok = tm.canBuildOnIt({x + dx, y + dy}) &&
                             !scene.getRegistry().valid(tm.getEntityAt({x + dx, y + dy}));
                if (ok)
                    free = sf::Vector2i(x, y);
            }
        ASSERT_TRUE(free) << "no free stretch of 8 x 7 tiles";

        // The preview is centred on the tile under the pointer.
        const ecs::entity drill = buildOn(bm, "MINERAL_DRILL", *free + sf::Vector2i(3, 3));
        ASSERT_TRUE(scene.getRegistry().valid(drill));
        // The drill's rightmost tile, and the chest right next to it.
        sf::Vector2i edge = scene.getRegistry().get<C_Tileable>(drill).getAbsoluteCooTiles().front();
        for (const sf::Vector2i t : scene.getRegistry().get<C_Tileable>(drill).getAbsoluteCooTiles())
            if (t.x > edge.x)
                edge = t;
        const sf::Vector2i chestTile = edge + sf::Vector2i(1, 0);
        chest = buildOn(bm, "CHEST", chestTile);
        ASSERT_TRUE(scene.getRegistry().valid(chest));

        choose(bm, "INSERTER");
        const auto on = [&](sf::Vector2i tile) {
            const sf::Vector2f map = tileCentre(tile);
            return ClickEvent{LandCamera::mapCoordsToPixel(scene.getViewMap(), map, scene.getWindowSize()), map};
        };
        bm.onDragStart(on(edge));
        bm.onDragMoved({on(edge), on(chestTile)});
        bm.onDragEnd(on(chestTile));
        const auto chooser = bm.getChooser();
        ASSERT_TRUE(chooser) << "the inserter asks for its filter";
        ASSERT_FALSE(chooser->getTiles().empty());
        // The first tile: every item.
        chooser->getTiles().front()->onClick.emit(chooser->getTiles().front().get(), gui::Vector2f(0.f, 0.f));
        ASSERT_TRUE(client_support::runQueue());
        EXPECT_TRUE(local.host.errors().empty());
        scene.quitBuildMode();
    }
    // The chest's items moved to the cloud storage through its information window, as the player does: the chest
    // selected, the starter's plates brought into it with the window's popup, then sent back to the cloud storage
    // with "btnChestToCloud".
    void moveThroughTheInformationWindow() {
        SceneBase& scene = *fixture->scene;
        scene.selectEntity(chest);
        const auto group = std::dynamic_pointer_cast<gui::Group>(scene.getInfoWindow().getWidget());
        ASSERT_TRUE(group);
        const auto grid = group->get<InventoryList>("itemContainer");
        const auto toCloud = group->get<ComboButton>("btnChestToCloud");
        const auto fromCloud = group->get<ComboButton>("btnCloudToChest");
        ASSERT_TRUE(grid && toCloud && fromCloud);
        ASSERT_TRUE(clickMiddle(*fromCloud));
        ASSERT_TRUE(client_support::runQueue());
        InventoryList::Ptr popup;
        for (const auto& w : GuiManager::get().getGui().getWidgets())
            if (auto panel = std::dynamic_pointer_cast<gui::Panel>(w))
                if (auto list = panel->get<InventoryList>("cloudStorageGrid"))
                    popup = list;
        ASSERT_TRUE(popup) << "the cloud storage's popup";
        ASSERT_TRUE(toggleItem(*popup, "IRON_PLATE"));
        ASSERT_TRUE(client_support::runQueue());
        ASSERT_FALSE(grid->getListDisplayed().empty()) << "the plates are in the chest";
        ASSERT_TRUE(toggleItem(*grid, "IRON_PLATE"));
        ASSERT_TRUE(clickMiddle(*toCloud));
        ASSERT_TRUE(client_support::runQueue());
        EXPECT_TRUE(local.host.errors().empty());
        scene.deselectEntity();
    }
    // The tile of that item in a grid, toggled as a click does.
    static bool toggleItem(InventoryList& list, const std::string& id) {
        for (const auto& d : list.getListDisplayed())
            if (d.data.getIT()->getTypeEnum() == id) {
                list.onClick.emit(&list,
                                  gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
                return true;
            }
        return false;
    }

    static sf::Vector2f tileCentre(sf::Vector2i t) { return {96.f * t.x + 48.f, 96.f * t.y + 48.f}; }
    // The strip's tile of that item, clicked as the player does.
    static void choose(Systems::BuildMode& bm, const std::string& id) {
        const auto& list = bm.getItemContainer();
        for (const auto& d : list->getListDisplayed())
            if (d.data.getIT()->getTypeEnum() == id) {
                list->onClick.emit(list.get(),
                                   gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
                return;
            }
        ADD_FAILURE() << id << " not in the strip";
    }
    // The item's preview moved onto the tile and validated; the built entity once the server has answered.
    static ecs::entity buildOn(Systems::BuildMode& bm, const std::string& id, sf::Vector2i tile) {
        choose(bm, id);
        bm.updatePreviewEntity(tileCentre(tile));
        const bool valid = bm.getValidateButton() && bm.getValidateButton()->isEnabled();
        if (!valid) {
            ADD_FAILURE() << id << " cannot be built on " << tile.x << ", " << tile.y;
            return ecs::null;
        }
        bm.tryValidatePreviewEntity();
        EXPECT_TRUE(client_support::runQueue());
        return bm.getLastPlacedEntity();
    }

    // A public offer of 10 COAL at 7 through the market window the HUD opens: its "Make an offer" page, the COAL
    // chosen in the item picker, the price typed, "Put on market".
    void offerThroughTheMarket() {
        using namespace market_test;
        clickHud("btnMarket");
        ASSERT_TRUE(client_support::runQueue());
        const auto market = topLayerOf<MarketPlace>();
        ASSERT_TRUE(market);
        const AllOffersView offers(*market);
        ASSERT_TRUE(offers.shown());
        click(*offers.makeOffer);
        ASSERT_TRUE(client_support::runQueue());
        const auto offerPage = makeOfferPage(*market);
        ASSERT_TRUE(offerPage);
        click(*buttonOf(*offerPage, "Select item"));
        ASSERT_TRUE(client_support::runQueue());
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_TRUE(picker);
        for (const gui::Widget::Ptr& w : picker->getGrid()->getWidgets())
            if (const auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w)) {
                const gui::Vector2f at = picker->getAbsolutePosition() + market_test::centreOf(*tile);
                GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, sf::Mouse::Left));
                GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, sf::Mouse::Left));
                if (picker->getSelection() && picker->getSelection()->getIT()->getTypeEnum() == "COAL")
                    break;
            }
        ASSERT_TRUE(picker->getSelection());
        ASSERT_EQ(picker->getSelection()->getIT()->getTypeEnum(), "COAL");
        picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(10);
        const gui::Vector2f confirm =
            picker->getAbsolutePosition() + market_test::centreOf(*picker->getButtonConfirm());
        GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, confirm, sf::Mouse::Left));
        GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, confirm, sf::Mouse::Left));
        ASSERT_TRUE(client_support::runQueue());
        offerPage->get<gui::EditBox>("editBoxPrice")->setText("7");
        click(*buttonOf(*offerPage, "Put on market"));
        ASSERT_TRUE(client_support::runQueue());
        market->onClose.emit(market.get());
    }

    // A message posted through the chat window the HUD opens: typed in its box, sent with its button.
    void postInTheChat(const std::string& text) {
        clickHud("btnChat");
        ASSERT_TRUE(client_support::runQueue());
        const auto chat = social_test::topLayerOf<ChatPanel>();
        ASSERT_TRUE(chat);
        const auto send = chat->get(ChatPanel::sendName);
        ASSERT_TRUE(send);
        chat->getEditBox()->setText(text);
        ASSERT_TRUE(social_test::clickOn(*send));
        ASSERT_TRUE(client_support::runQueue());
        EXPECT_EQ(chat->getEditBox()->getText(), "") << "the server took the message";
        chat->onClose.emit(chat.get());
    }

    client_support::TempDir dir;
    client_support::LocalServer server;
    client_support::LocalClient local{server};
    client_support::SignedInAccount account = client_support::signInNewAccount(server, "tess@example.org", "Tess");
    std::unique_ptr<land_support::SceneFixture> fixture;
    SettingsPanel::Ptr panel;
    // The chest the tutorial's run built.
    ecs::entity chest = ecs::null;
};

TEST_F(SettingsTutorialServer, TheTutorialStartedFromTheSettingsReportsItsSuccessOnce) {
    using A = TutorialAction;
    std::vector<A> seen;
    Tutorial::get().setActionObserver([&seen](A a) { seen.push_back(a); });
    // Past the server's rate limit of one chat post a second, without sleeping.
    std::int64_t clockOffset = 0;
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE(runNumber);
        if (!panel)
            openSettings();
        ASSERT_TRUE(clickRow(*panel, Row::LaunchTutorial));
        ASSERT_TRUE(Tutorial::get().isRunning());
        EXPECT_EQ(Tutorial::get().getPosition(), (TutorialPosition{0, 0}));
        EXPECT_TRUE(social_test::topLayerOf<StartTutoHelp>()) << "\"The beginning\" opens";
        closeWindows();

        produceThroughBuildMode();
        ASSERT_EQ(Tutorial::get().getPosition(), (TutorialPosition{1, 0})) << "the drill, the chest, the inserter";
        closeWindows();
        moveThroughTheInformationWindow();
        ASSERT_EQ(Tutorial::get().getPosition(), (TutorialPosition{1, 1}));
        closeWindows();
        offerThroughTheMarket();
        ASSERT_EQ(Tutorial::get().getPosition(), (TutorialPosition{2, 0})) << "the accepted offer is the sale";
        // The purchase windows are not driven here: the report is made as they make it once the server accepts.
        Tutorial::get().receiveAction(A::ItemsBought);
        ASSERT_EQ(Tutorial::get().getPosition(), (TutorialPosition{3, 0}));

        // The last instruction: a chat post through the chat window ends the tutorial.
        ASSERT_TRUE(client_support::runQueue());
        // The first offer's success, which the server announces in its reply, is declared by the client too: the
        // first run's sale posts one, the second run's none.
        const std::size_t postsBefore = runNumber == 1 ? 1u : 2u;
        EXPECT_TRUE(eventually([&] { return successPosts() == postsBefore; }));
        clockOffset += 2'000'000;
        server.process().setClockOffsetUs(clockOffset);
        postInTheChat("Hello, I am Tess " + std::to_string(runNumber));
        EXPECT_FALSE(Tutorial::get().isRunning());
        ASSERT_TRUE(client_support::runQueue());
        if (runNumber == 1) {
            EXPECT_TRUE(eventually([&] { return successPosts() == postsBefore + 1; })) << "the success is posted";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(successPosts(), postsBefore + (runNumber == 1 ? 1u : 0u))
            << "one post of the tutorial's success over both runs";
    }
    const std::vector<A> oneRun{A::DrillPlaced, A::ChestPlaced, A::InserterPlaced, A::ItemsMovedToCloudStorage,
                                A::ItemsSold,   A::ItemsBought, A::ChatMessageSent};
    std::vector<A> twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    EXPECT_EQ(seen, twoRuns) << "each report once, in order";
    const json list = json::parse(curl("/game/get_successes"), nullptr, false);
    ASSERT_TRUE(list.is_object());
    EXPECT_TRUE(list["progression"].contains("Tutorial")) << list.dump();
    const json chat = json::parse(curl("/game/get_chat"), nullptr, false);
    ASSERT_TRUE(chat.is_object());
    std::vector<std::string> posted;
    for (const json& m : chat["chat"]["messages"])
        posted.push_back(m["message"].get<std::string>());
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<std::string>{"Hello, I am Tess 1", "Hello, I am Tess 2"}));
    EXPECT_EQ(successPosts(), 2u) << "the first offer's and the tutorial's";
}

TEST_F(SettingsTutorialServer, TheCommunityLinkOpensTheCompiledAddressAndDeclaresItsSuccessOnce) {
    // A stand-in opener on PATH recording its arguments, one line per call.
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    const fs::path calls = dir.path() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const auto opened = [&] {
        std::vector<std::string> lines;
        std::istringstream in(readAll(calls));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    };
    const std::string expected = std::string("1|") + SettingsPanel::communityChatAddress;

    const ComboButton::Ptr discord = settings_test::communityButton(*panel);
    ASSERT_TRUE(discord);
    ASSERT_TRUE(clickMiddle(*discord));
    EXPECT_TRUE(eventually([&] { return opened().size() == 1; }));
    EXPECT_EQ(opened(), std::vector<std::string>{expected});
    ASSERT_TRUE(client_support::runQueue());
    EXPECT_TRUE(eventually([&] { return successPosts() == 1; }));

    ASSERT_TRUE(clickMiddle(*discord));
    EXPECT_TRUE(eventually([&] { return opened().size() == 2; }));
    EXPECT_EQ(opened(), (std::vector<std::string>{expected, expected}));
    ASSERT_TRUE(client_support::runQueue());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(successPosts(), 1u) << "the second click only opens the link";
    const json list = json::parse(curl("/game/get_successes"), nullptr, false);
    ASSERT_TRUE(list.is_object());
    EXPECT_TRUE(list["progression"].contains("Discord")) << list.dump();
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(SettingsTutorialServer, TheLocalSaveHoldsTheLandAsTheServerHasIt) {
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    const fs::path previous = fs::current_path();
    fs::current_path(work);
    std::tm now{};
    now.tm_mday = 5;
    now.tm_mon = 2;
    now.tm_year = 127;
    now.tm_hour = 9;
    now.tm_min = 4;
    now.tm_sec = 7;
    SettingsPanel::setExportClock([&now] { return now; });
    Logging::Capture capture;

    ASSERT_TRUE(clickRow(*panel, Row::LocalSave));
    const std::string name = "save_05_03_2027_09_04_07.json";
    EXPECT_TRUE(local.host.errors().empty());
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // python3 reads the export and the land's save from "/map/get_map" and compares their ground.
    std::ofstream("map.json") << curl("/map/get_map", json::array({account.mainLand.x, account.mainLand.y}).dump());
    std::ofstream("check.py") << R"(import base64, gzip, json, sys
export = json.load(open(sys.argv[1]))
keys = sorted(k for k in ("tile_map", "entities", "belt_paths", "random_state") if k in export)
saved = json.loads(gzip.decompress(base64.b64decode(json.load(open("map.json"))["save"])))
print(isinstance(export, dict), len(keys), export["tile_map"] == saved["tile_map"])
)";
    EXPECT_EQ(run("python3 check.py '" + name + "'"), "True 4 True\n");

    // A directory of the next name in the way.
    now.tm_sec = 8;
    const std::string blocked = "save_05_03_2027_09_04_08.json";
    fs::create_directory(blocked);
    ASSERT_TRUE(clickRow(*panel, Row::LocalSave));
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{tr("Can't write the local save")});
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Can't write " + blocked + ": Is a directory"));
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_FALSE(fs::exists(blocked + ".tmp"));
    fs::current_path(previous);
}

TEST_F(SettingsTutorialServer, LogOutLeavesNoTokenAndNothingMoreIsSent) {
    const fs::path token = local.host.getCacheDirectory() / "jwt";
    ASSERT_TRUE(fs::exists(token));
    ASSERT_TRUE(client_support::runQueue());
    const std::string me = std::to_string(GameClient::get()->getId());
    const auto mine = [&] {
        std::size_t n = 0;
        for (const std::string& l : access())
            n += l.ends_with(" " + me);
        return n;
    };
    EXPECT_TRUE(eventually([&] { return mine() > 0; }));
    const std::size_t before = mine();
    Application& app = land_support::testApplication();

    ASSERT_TRUE(clickRow(*panel, Row::LogOut));
    EXPECT_FALSE(fs::exists(token));
    EXPECT_TRUE(app.isLoading());
    EXPECT_EQ(settings_test::queuedMessages(app), (std::vector<std::string>{"Stop ambient", "Loading login scene"}));
    EXPECT_EQ(app.getLoadingQueue().shown().messageId, "Stop ambient");
    // The client's passes go on: a chain left behind would send now.
    for (int i = 0; i < 20; ++i) {
        GameClient::get()->handleReplies();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.process().stop();
    EXPECT_EQ(mine(), before) << "no request of the account after the log-out";
    app.stopLoading();
}

} // namespace
