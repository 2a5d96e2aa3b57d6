// Screenshots of the sign-in and loading screens and of the world map for reviewers, in build/snapshots/: the real
// application driven frame by frame over the scripted transport, each state held (a request left
// pending, the offline computation waiting) while the screen is captured. Run under its own Xvfb
// screen of 1280x720 at 96 dpi, so the window fills the screen at scale 1.

#include "client/SignInTestSupport.hpp"
#include "world/WorldFixtures.hpp"

#include "Scenes/SceneBase.hpp"
#include "WorldMap/WorldMap.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/ProgressBar.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace client_support;

namespace {

using json = nlohmann::json;

const fs::path snapshotDir = build_paths::binaryDir() / "snapshots";

class Snapshots : public SignInFixture {
protected:
    void SetUp() override {
        client_support::loadCatalogue();
        fs::create_directories(snapshotDir);
    }

    void startApp() {
        app = std::make_unique<Application>(run.cache());
        Application::Seams seams;
        auto release = released;
        seams.offlineCompute = [release](const json& save, std::uint32_t, const std::atomic<bool>& stop) {
            while (!*release && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return save;
        };
        app->setSeams(std::move(seams));
        app->startUp();
        // SFML centres the window on the desktop size that Xvfb reports, which is taller than the
        // screen: put it in the screen's corner, where it covers the screen exactly.
        app->getRenderWindow().setPosition({0, 0});
    }

    // A few more frames, so the window shows the state, then the whole screen.
    void capture(const std::string& name) {
        runFrames(5);
        const fs::path file = snapshotDir / name;
        fs::remove(file);
        const std::string command = "import -window root '" + file.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(fs::exists(file));
    }

    std::string loadingText() const {
        const auto label = widget<gui::Label>("loadingLabel");
        return label && app->isLoading() ? label->getText().toStdString() : std::string();
    }
    std::string barText() const {
        const auto bar = widget<gui::ProgressBar>("loadingBar");
        return bar ? bar->getText().toStdString() : std::string();
    }

    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(Snapshots, SignInAndLoadingScreens) {
    run.storeSettings();
    startApp();
    ASSERT_TRUE(runUntil([&] { return scene() && !app->isLoading() && form() == Form::Signing; }));
    ASSERT_EQ(widget<gui::EditBox>(SceneLogin::emailName)->getText().toStdString(), storedEmail);
    capture("signin.png");

    client.answer("/qm/sign_in", client_support::reply(401, ""));
    widget<gui::EditBox>(SceneLogin::passwordName)->setText("not my password");
    scene()->trySignIn();
    ASSERT_TRUE(runUntil([&] { return status() == "Error: bad email/password" && form() == Form::Signing; }));
    capture("signin_error.png");

    client.answer("/qm/sign_in", client_support::reply(200, R"({"jwt": "tok-P"})"));
    client.hold("/qm/sign_in_with_jwt");
    widget<gui::EditBox>(SceneLogin::passwordName)->setText("my password");
    scene()->trySignIn();
    ASSERT_TRUE(runUntil([&] { return form() == Form::RetryBusy && status() == "Signing in..."; }));
    capture("retry.png");

    client.answer("/world_map/get_main_map_coo_for_user", client_support::reply(200, R"({"main_land": [0, 0]})"));
    client.answer("/game/get_item_types",
                  client_support::reply(200, readAll(build_paths::sourceDir() / "server/data/item_types.json")));
    client.answer("/game/get_successes", client_support::reply(200, R"({"data": {}, "progression": {}})"));
    client.answer("/world_map/get_world_map", client_support::reply(200, world_support::galleryWorld().dump()));
    completeFirst("/qm/sign_in_with_jwt", 200, R"({"jwt": "tok-B", "user_id": 7})");
    ASSERT_TRUE(runUntil([&] { return loadingText() == "Get map from server" && !sent("/map/get_map").empty(); }));
    ASSERT_EQ(barText(), "55.56%");
    capture("loading_land.png");

    const json save = {{"belt_paths", json::array()},
                       {"entities", json::array()},
                       {"random_state", {1, 2}},
                       {"tile_map", {{"nb_col", 2}, {"nb_row", 1}, {"tiles", {"Grass", "Grass"}}}}};
    const json land = {{"nb_frame_offline", 500},
                       {"offline_sold_items", json{{"items", json::array()}}},
                       {"offline_sold_price", 0},
                       {"save", base64_encode(zstream::gzip(save.dump()))}};
    completeFirst("/map/get_map", 200, land.dump());
    ASSERT_TRUE(runUntil([&] { return loadingText() == "Offline computation (this can be long)"; }));
    ASSERT_EQ(barText(), "55.56%");
    capture("loading_offline.png");

    *released = true;
    ASSERT_TRUE(runUntil([&] { return !app->isLoading() && dynamic_cast<SceneBase*>(app->getActiveScene().get()); }));

    // The world map, opened from the HUD.
    client.answer("/world_map/get_on_the_road_vehicles",
                  client_support::reply(200, R"({"server_time": {"us": 0}, "vehicles": []})"));
    auto* base = dynamic_cast<SceneBase*>(app->getActiveScene().get());
    const auto worldMapButton = base->getGroupSceneBase()->get("btnWorldMap");
    ASSERT_TRUE(worldMapButton);
    click(*worldMapButton);
    ASSERT_TRUE(runUntil([&] { return base->getWorldMap().isEnabled() && base->getWorldMap().isGuiEnabled(); }));
    EXPECT_EQ(base->getWorldMap().getTiles().size(), world_support::galleryWorld()["lands"].size());
    capture("worldmap.png");
    app.reset();

    // A first run: no settings file, no token.
    fs::remove_all(run.cache());
    fs::create_directories(run.cache());
    startApp();
    ASSERT_TRUE(runUntil([&] { return scene() && !app->isLoading() && form() == Form::Language; }));
    capture("language.png");
}

} // namespace
