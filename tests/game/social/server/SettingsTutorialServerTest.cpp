// The settings panel and the tutorial end to end: a new account of the local server on its main land, the panel
// opened as the HUD opens it. The tutorial's success reaches the server once, the community link opens the compiled
// address and declares its success once, the export writes the land's save as the server holds it, and the log-out
// leaves no token and sends nothing more. The server is read with curl and python3 and its access log.
#include "land/SceneFixture.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"

#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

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
        land_support::prepareDisplayProcess();
        LanguageManager::loadLanguage("english");
        GuiManager::get().clear();
        Tutorial::get().resetForTests();
        // As the sign-in scene does with the token it receives.
        GameClient::get()->logIn(account.jwt);
        // The settings live in the application's folder: loaded first, then no first run's welcome.
        land_support::testApplication();
        Settings::get().setFirstTimeGame(false);
        fixture = std::make_unique<land_support::SceneFixture>(VisitParam{}, account.mainLand);
        fixture->open(account.mainLandSave);
        // The loading task "Loading successes".
        LinkedRequests successes;
        Success::get().fetchSuccesses(successes);
        GameClient::get()->request(successes);
        ASSERT_TRUE(client_support::runQueue());
        panel = SettingsPanel::create(*fixture->scene, land_support::testApplication());
        openWindow(panel, panel->onClose,
                   {.size = gui::Layout2d{"70%", "70%"}, .beforeClose = [] { Settings::get().saveSettings(); }});
    }
    void TearDown() override {
        SettingsPanel::setExportClock({});
        Tutorial::get().resetForTests();
        GuiManager::get().clear();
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

    std::vector<ComboButton::Ptr> rowButtons() const {
        std::vector<ComboButton::Ptr> buttons;
        for (const gui::Widget::Ptr& w : panel->getWidgets())
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                for (const gui::Widget::Ptr& row : sp->getWidgets())
                    if (auto button = std::dynamic_pointer_cast<ComboButton>(row))
                        buttons.push_back(button);
        return buttons;
    }
    // The community chat's button: the title row's picture button hung by its left middle, right of the title.
    ComboButton::Ptr communityButton() const {
        for (const gui::Widget::Ptr& w : panel->getWidgets())
            if (auto button = std::dynamic_pointer_cast<ComboButton>(w);
                button && w->getOrigin() == gui::Vector2f(0.f, 0.5f))
                return button;
        return nullptr;
    }
    static void press(const ComboButton::Ptr& button) { button->onClick.emit(button.get(), gui::Vector2f{}); }

    client_support::TempDir dir;
    client_support::LocalServer server;
    client_support::LocalClient local{server};
    client_support::SignedInAccount account = client_support::signInNewAccount(server, "tess@example.org", "Tess");
    std::unique_ptr<land_support::SceneFixture> fixture;
    SettingsPanel::Ptr panel;
};

TEST_F(SettingsTutorialServer, TheTutorialStartedFromTheSettingsReportsItsSuccessOnce) {
    const std::vector<TutorialAction> reports = {
        TutorialAction::DrillPlaced,    TutorialAction::ChestPlaced,
        TutorialAction::InserterPlaced, TutorialAction::ItemsMovedToCloudStorage,
        TutorialAction::ItemsSold,      TutorialAction::ItemsBought,
        TutorialAction::ChatMessageSent};
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE(runNumber);
        press(rowButtons()[1]);
        ASSERT_TRUE(Tutorial::get().isRunning());
        bool beginning = false;
        for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
            beginning = beginning || std::dynamic_pointer_cast<StartTutoHelp>(w) != nullptr;
        EXPECT_TRUE(beginning) << "\"The beginning\" opens";
        // No window of these reports has landed in this build: the reports are made as their windows make them.
        for (const TutorialAction a : reports)
            Tutorial::get().receiveAction(a);
        EXPECT_FALSE(Tutorial::get().isRunning());
        ASSERT_TRUE(client_support::runQueue());
        EXPECT_TRUE(eventually([&] { return successPosts() == 1; })) << "one success post over both runs";
    }
    const json list = json::parse(curl("/game/get_successes"), nullptr, false);
    ASSERT_TRUE(list.is_object());
    EXPECT_TRUE(list["progression"].contains("Tutorial")) << list.dump();
    EXPECT_EQ(successPosts(), 1u);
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

    const ComboButton::Ptr discord = communityButton();
    ASSERT_TRUE(discord);
    press(discord);
    EXPECT_TRUE(eventually([&] { return opened().size() == 1; }));
    EXPECT_EQ(opened(), std::vector<std::string>{expected});
    ASSERT_TRUE(client_support::runQueue());
    EXPECT_TRUE(eventually([&] { return successPosts() == 1; }));

    press(discord);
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

    press(rowButtons()[3]);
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
    press(rowButtons()[3]);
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

    press(rowButtons()[2]);
    EXPECT_FALSE(fs::exists(token));
    EXPECT_TRUE(app.isLoading());
    EXPECT_EQ(app.getLoadingQueue().size(), 2u);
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
