// Opening a land in the real application, over the scripted transport, with the land's scene, the
// world map's loading and the offline computation replaced through Application::Seams: the good path,
// then each request and the computation failing in turn, on a run's first opening and on a later one.

#include "client/SignInTestSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/Base64.hpp"
#include "Utils/InputBounds.hpp"
#include "WorldMap/WorldMap.hpp"
#include "zstream/zstream.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Container.hpp>
#include <gui/RichTextLabel.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace client_support;

namespace {

using json = nlohmann::json;

const std::string routeSignIn = "/qm/sign_in";
const std::string routeJwt = "/qm/sign_in_with_jwt";
const std::string routeMainLand = "/world_map/get_main_map_coo_for_user";
const std::string routeItems = "/game/get_item_types";
const std::string routeSuccesses = "/game/get_successes";
const std::string routeWorldMap = "/world_map/get_world_map";
const std::string routeMap = "/map/get_map";

// More than 32 bits: the sold price must reach the scene unnarrowed.
constexpr std::uint64_t soldPrice = 5'000'000'123ULL;

// Taken from the server's own data, so the catalogue loader meets real content and not a sample.
std::string itemList() {
    return readAll(build_paths::sourceDir() / "server/data/item_types.json");
}

// Gives the form in which a land reply carries its save: compressed first, then base64, so the
// bytes fit in a JSON string.
std::string packSave(const std::string& text) {
    return base64_encode(zstream::gzip(text));
}

// Takes the save already packed, so a test can pass text that is not compressed, cut short or not
// base64 at all.
std::string landReply(std::uint32_t steps, const std::string& packedSave) {
    return json{{"nb_frame_offline", steps},
                {"offline_sold_items", json{{"items", json::array()}}},
                {"offline_sold_price", soldPrice},
                {"save", packedSave}}
        .dump();
}

const json goodSave = {{"entities", json::array({json{{"id", 1}}, json{{"id", 2}}})}, {"version", 3}};

// The stand-in of the land's scene: the sign-in scene's frame, nothing drawn of its own.
class TestLandScene final : public I_Scene {
public:
    explicit TestLandScene(sf::RenderWindow& window) : m_window(window) {}
    void loopIteration() override {
        sf::Event event;
        while (m_window.pollEvent(event))
            if (event.type == sf::Event::Closed) {
                m_window.close();
                // Leaves before anything is drawn, as the window is closed from here on.
                return;
            }
        // Takes in replies each frame, so requests can still complete while the land is on screen.
        GameClient::get()->handleReplies();
        m_window.clear();
        GuiManager::get().draw();
        m_window.display();
    }

private:
    sf::RenderWindow& m_window;
};

// The offline computation's stand-in, shared with its worker thread.
struct Computation {
    // The modes choose how run() ends: the save unchanged, an exception, a JSON array where an
    // object is needed, or a wait until it is released or stopped.
    enum class Mode { Pass, Throw, NotObject, Hold };
    std::atomic<Mode> mode{Mode::Pass};
    std::atomic<bool> released{false};
    std::atomic<bool> sawStop{false};
    std::atomic<int> calls{0};
    std::mutex mutex;
    json lastSave;
    std::uint32_t lastSteps = 0;

    json run(const json& save, std::uint32_t steps, const std::atomic<bool>& stop) {
        // Counted before anything else, so a test can take a count of 1 as the sign that the
        // worker is inside run(), even in Hold mode.
        ++calls;
        {
            // Held just for the copies: Hold mode would otherwise keep the mutex for as long as it
            // waits.
            std::lock_guard lock(mutex);
            lastSave = save;
            lastSteps = steps;
        }
        switch (mode.load()) {
            case Mode::Pass:
                return save;
            case Mode::Throw:
                throw std::runtime_error("the computation failed");
            case Mode::NotObject:
                return json::array();
            case Mode::Hold:
                // The worker polls, not the test: the test never waits on time.
                while (!released && !stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Records which of the two conditions ended the wait. It is stored before the
                // throw, so a test can see a cancelled run even though no save comes back.
                sawStop = stop.load();
                if (stop)
                    throw std::runtime_error("cancelled");
                return save;
        }
        return save;
    }
};

class PipelineTest : public SignInFixture {
protected:
    void SetUp() override {
        // The catalogue is global state that a failing case may have cleared, so each test loads
        // it again before any reply is scripted.
        client_support::loadCatalogue();
        answerAllGood();
    }

    // Scripts a success for each request of an opening. Tests then override single routes, and the
    // failure cases call this again to undo what they changed, which is why it also resets the
    // computation's mode.
    void answerAllGood() {
        client.answer(routeSignIn, client_support::reply(200, R"({"jwt": "tok-P"})"));
        client.answer(routeJwt, client_support::reply(200, R"({"jwt": "tok-B", "user_id": 7})"));
        client.answer(routeMainLand, client_support::reply(200, R"({"main_land": [4, -2]})"));
        client.answer(routeItems, client_support::reply(200, itemList()));
        client.answer(routeSuccesses, client_support::reply(200, R"({"data": {}, "progression": {}})"));
        client.answer(routeWorldMap, client_support::reply(200, R"({"lands": []})"));
        // The 40 steps and the save have to come out unchanged at the computation and at the
        // scene.
        client.answer(routeMap, client_support::reply(200, landReply(40, packSave(goodSave.dump()))));
        computation->mode = Computation::Mode::Pass;
    }

    // The program with a stored token: it signs in by itself and opens the main land.
    void startSignedIn() {
        // The settings and the token go to disk before the application is built on that folder, so
        // that it finds them as a stored session.
        run.storeSettings();
        writeAll(run.cache() / "jwt", "tok-A");
        app = std::make_unique<Application>(run.cache());
        Application::Seams seams;
        // A copy of the shared pointer, captured by value below, so the worker can go on using the
        // computation without going through the fixture.
        auto computationRef = computation;
        // A seam left unset keeps the program's own behaviour; the three flags must therefore be
        // chosen before this method is called.
        if (!realComputation)
            seams.offlineCompute = [computationRef](const json& save, std::uint32_t steps,
                                                    const std::atomic<bool>& stop) {
                return computationRef->run(save, steps, stop);
            };
        if (!realWorldMap)
            seams.initWorldMapLoading = [this](StableVector<LoadingTask>& tasks, const json& worldMap) {
                // Keeps each reply, so its count shows how many times the world map was loaded.
                worldMapReplies.push_back(worldMap);
                for (const char* m : {"World map loading textures", "World map loading tiles", "World map init"})
                    tasks.push_back(LoadingTask{[](LoadingTask& t) { t.fnFinished = true; }, m});
            };
        if (!realScene)
            seams.makeLandScene = [this](Application& appli, WorldMap&, sf::RenderWindow& window, sf::Vector2i cooLand,
                                         const VisitParam&) {
                landCoordinates.push_back(cooLand);
                auto scene = std::make_shared<TestLandScene>(window);
                // Kept in order of creation: the last one is compared with the active scene, and
                // the count tells a second opening from the first.
                landScenes.push_back(scene);
                // A scene comes with the function that queues its loading tasks. That function
                // runs later, with the computed save, so the values it records are those that went
                // through the whole path.
                return Application::LandScene{
                    scene, [this, &appli](StableVector<LoadingTask>& tasks, const json& save, std::uint32_t steps,
                                          const std::pair<std::uint64_t, Inventory>& sales) {
                        sceneSteps = steps;
                        sceneSoldPrice = sales.first;
                        tasks.push_back(LoadingTask{[](LoadingTask& t) { t.fnFinished = true; }, "Scene main loading"});
                        // The base scene's rule for a save it cannot load.
                        tasks.push_back(LoadingTask{[save, &appli](LoadingTask& t) {
                                                        if (!save.contains("entities")) {
                                                            // Leaves the task unfinished after reporting the
                                                            // failure, so it does not count as done.
                                                            appli.failLoading("Error in getting land");
                                                            return;
                                                        }
                                                        t.fnFinished = true;
                                                    },
                                                    "Loading save file"});
                        tasks.push_back(LoadingTask{[](LoadingTask& t) { t.fnFinished = true; }, "Load settings"});
                    }};
            };
        // Set before startUp(), so that they are in place for the first opening.
        app->setSeams(std::move(seams));
        app->startUp();
    }

    bool landShown() const {
        return app->getActiveScene() && !landScenes.empty() && app->getActiveScene() == landScenes.back() &&
               !app->isLoading();
    }
    bool signInFormShown() const { return scene() != nullptr && !app->isLoading() && form() == Form::Signing; }

    // The "Loading task" lines logged from record `from` on.
    std::vector<std::string> tasksSince(std::size_t from) const {
        std::vector<std::string> out;
        const auto records = capture.records();
        // Selects by prefix and cuts its 14 characters: "Loading task: Start ambient" gives "Start
        // ambient". The queue's task order is thus read from the log.
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].message.rfind("Loading task: ", 0) == 0)
                out.push_back(records[i].message.substr(14));
        return out;
    }
    // The index the next record will get. Taken before an action, it limits the log checks to what
    // that action caused.
    std::size_t mark() const { return capture.records().size(); }
    bool loggedSince(std::size_t from, const std::string& message) const {
        const auto records = capture.records();
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].message == message)
                return true;
        return false;
    }

    // Every toast label now on the GUI.
    static void collectToasts(const gui::Widget::Ptr& widget, std::vector<const gui::Widget*>& out) {
        // Walks the widget tree depth first. The two casts are separate tests and not
        // alternatives, so a label that also holds widgets would be both listed and searched.
        if (auto label = std::dynamic_pointer_cast<gui::RichTextLabel>(widget))
            out.push_back(label.get());
        if (auto container = std::dynamic_pointer_cast<gui::Container>(widget))
            for (const auto& child : container->getWidgets())
                collectToasts(child, out);
    }
    std::vector<const gui::Widget*> toasts() const {
        std::vector<const gui::Widget*> out;
        for (const auto& widget : GuiManager::get().getGui().getWidgets())
            collectToasts(widget, out);
        return out;
    }
    std::vector<std::string> toastTextsExcept(const std::vector<const gui::Widget*>& before) const {
        std::vector<std::string> out;
        // Compares by address, so a new toast is found even when an older one has the same text.
        // The old pointers are just compared and never followed, since their widgets may be gone
        // by now.
        const std::set<const gui::Widget*> old(before.begin(), before.end());
        for (const gui::Widget* toast : toasts())
            if (!old.count(toast))
                out.push_back(static_cast<const gui::Label*>(toast)->getText().toStdString());
        return out;
    }

    // The program's own land scene instead of the stand-in.
    bool realScene = false;
    // The program's own world-map loading instead of the stand-in.
    bool realWorldMap = false;
    // The program's own offline computation on its worker instead of the stand-in.
    bool realComputation = false;
    // Shared with the seam's closure, so it can outlive the fixture if a worker is still inside
    // it.
    std::shared_ptr<Computation> computation = std::make_shared<Computation>();
    std::vector<json> worldMapReplies;
    std::vector<sf::Vector2i> landCoordinates;
    std::vector<std::shared_ptr<I_Scene>> landScenes;
    std::uint32_t sceneSteps = 0;
    std::uint64_t sceneSoldPrice = 0;
};

// The world map's three tasks stand behind "Get map fom server" because they are appended when the
// world map's reply comes, with the two land tasks already queued. The scene's three follow once
// the land task ends.
const std::vector<std::string> firstOpening{"Loading data",
                                            "Loading successes",
                                            "Loading musics",
                                            "Get world map fom server",
                                            "Start ambient",
                                            "Get map fom server",
                                            "World map loading textures",
                                            "World map loading tiles",
                                            "World map init",
                                            "Scene main loading",
                                            "Loading save file",
                                            "Load settings"};
// The first opening without its once-per-run work: no catalogue, successes, musics or world map.
const std::vector<std::string> laterOpening{"Start ambient", "Get map fom server", "Scene main loading",
                                            "Loading save file", "Load settings"};

TEST_F(PipelineTest, FirstAndLaterOpeningsRunTheirTasksInOrder) {
    const std::size_t start = mark();
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return landShown(); })) << "the land never opened";
    const std::vector<std::string> startTasks{"Loading textures", "Loading textures", "Loading first scene"};
    // The program's own start tasks come first in the log; the stored token then leads straight to
    // the opening without a sign-in by hand.
    std::vector<std::string> expected = startTasks;
    expected.insert(expected.end(), firstOpening.begin(), firstOpening.end());
    EXPECT_EQ(tasksSince(start), expected);
    EXPECT_EQ(landCoordinates, std::vector<sf::Vector2i>{sf::Vector2i(4, -2)});
    // The reply's number of steps reaches the scene as well as the computation, checked further
    // down.
    EXPECT_EQ(sceneSteps, 40u);
    EXPECT_EQ(sceneSoldPrice, soldPrice);
    EXPECT_EQ(computation->lastSave, goodSave);
    EXPECT_EQ(computation->lastSteps, 40u);
    ASSERT_EQ(worldMapReplies.size(), 1u);
    EXPECT_TRUE(app->isDataLoadedForSceneBase());
    EXPECT_EQ(app->getLoadingQueue().size(), 0u);

    // Back to sign-in (as the settings panel's "Log out" does, without deleting the token): the
    // scene signs in again from the token and opens the land with the per-land tasks only.
    const std::size_t later = mark();
    app->launchSceneLogin();
    // The count of 2 is needed: landShown() alone could hold for the first land, before the
    // sign-in scene replaces it.
    ASSERT_TRUE(runUntil([&] { return landShown() && landScenes.size() == 2; }));
    expected = {"Stop ambient", "Loading login scene"};
    expected.insert(expected.end(), laterOpening.begin(), laterOpening.end());
    EXPECT_EQ(tasksSince(later), expected);
    // Still 1 after two openings, as the items are asked for once per run, while the computation
    // ran once for each land.
    EXPECT_EQ(sent(routeItems).size(), 1u);
    EXPECT_EQ(computation->calls.load(), 2);
}

// The program's own scene: a save that describes a land opens it as it stands; one without ground is refused
// with "Error in getting land", back at sign-in.
TEST_F(PipelineTest, TheBaseSceneOpensALandAndRefusesASaveWithoutGround) {
    realScene = true;
    // A small land that the real scene accepts: the tiles are listed flat, so their number must be
    // nb_col times nb_row, here 2.
    const json land = {{"belt_paths", json::array()},
                       {"entities", json::array()},
                       {"random_state", {1, 2}},
                       {"tile_map", {{"nb_col", 2}, {"nb_row", 1}, {"tiles", {"Grass", "Water"}}}}};
    client.answer(routeMap, client_support::reply(200, landReply(3, packSave(land.dump()))));
    startSignedIn();
    // Gives null during a loading, and also for the sign-in scene, which is no SceneBase. It looks
    // the scene up on each call, so no stale pointer is kept between openings.
    const auto shownScene = [&] {
        return app->isLoading() ? nullptr : dynamic_cast<SceneBase*>(app->getActiveScene().get());
    };
    ASSERT_TRUE(runUntil([&] { return shownScene() != nullptr; })) << "the land never opened";
    // Waits for a computed frame, so the checks below look at a land that is running and not just
    // built.
    ASSERT_TRUE(runUntil([&] { return shownScene()->getFrameComputed() > 0; }));
    EXPECT_EQ(shownScene()->getCooWorldMap(), sf::Vector2i(4, -2));
    EXPECT_EQ(shownScene()->getTileMap().getNbTile(), sf::Vector2i(2, 1));
    EXPECT_FALSE(shownScene()->isVisiting());
    EXPECT_EQ(shownScene()->getJsonSave(), land);

    json noGround = land;
    // Just the ground is removed from the save that opened above, so nothing else can be the
    // reason for the refusal.
    noGround.erase("tile_map");
    client.answer(routeMap, client_support::reply(200, landReply(3, packSave(noGround.dump()))));
    const auto before = toasts();
    app->launchSceneLogin();
    ASSERT_TRUE(runUntil([&] { return signInFormShown(); }, 300)) << "no sign-in form; form " << form();
    EXPECT_EQ(toastTextsExcept(before), std::vector<std::string>{"Error in getting land"});
    // The stored token is deleted too; kept, it would sign in again by itself and meet the same
    // refusal.
    EXPECT_FALSE(tokenFile().has_value());
}

// A sign-out while the world-map screen is open closes it first: nothing of the screen is left, and the next
// sign-in opens it afresh.
TEST_F(PipelineTest, ASignOutWithTheWorldMapOpenLeavesNothingOfTheScreen) {
    realScene = true;
    realWorldMap = true;
    const std::string routeVehicles = "/world_map/get_on_the_road_vehicles";
    const json land = {{"belt_paths", json::array()},
                       {"entities", json::array()},
                       {"random_state", {1, 2}},
                       {"tile_map", {{"nb_col", 2}, {"nb_row", 1}, {"tiles", {"Grass", "Grass"}}}}};
    // Builds one land of the world map at (q, 0), without an owner. The two used below differ in
    // position and biome.
    const auto worldLand = [](int q, const char* biome) {
        return json{{"coo", {q, 0}},
                    {"owner", nullptr},
                    {"owner_pseudo", nullptr},
                    {"stats",
                     {{"size_tile", {16, 16}},
                      {"resources", json::object()},
                      {"building_area", 50},
                      {"biome", biome},
                      {"color", {10, 20, 30}},
                      {"base_price", 500}}}};
    };
    client.answer(routeWorldMap, client_support::reply(
                                     200, json{{"lands", {worldLand(4, "Grassland"), worldLand(5, "Desert")}}}.dump()));
    client.answer(routeMap, client_support::reply(200, landReply(3, packSave(land.dump()))));
    // Held so that the screen's request is still open when the test decides how it ends.
    client.hold(routeVehicles);
    startSignedIn();
    const auto shownScene = [&] {
        return app->isLoading() ? nullptr : dynamic_cast<SceneBase*>(app->getActiveScene().get());
    };
    ASSERT_TRUE(runUntil([&] { return shownScene() != nullptr; })) << "the land never opened";
    SceneBase* base = shownScene();
    // Weak, so that the test itself does not keep the old scene alive and can later see that it
    // has gone.
    const std::weak_ptr<I_Scene> firstScene = app->getActiveScene();
    // Used below after this scene has been left, so the map has to outlive the scene that showed
    // it.
    WorldMap& map = base->getWorldMap();
    ASSERT_EQ(map.getTiles().size(), 2u);
    map.setEnabled(true, base);
    // Holding the pointer keeps the group alive after the screen closes. The search of the GUI
    // below then compares with a living widget, whose address no new one can have.
    const gui::Widget::Ptr group = map.getGroup();
    ASSERT_NE(group, nullptr);
    // Gives positions in the client's list of all requests, which is what complete() takes. The
    // list keeps the ended ones, so the count grows over the whole test.
    const auto vehicleRequests = [&] {
        std::vector<std::size_t> out;
        const auto requests = client.requests();
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (client_support::routeOf(requests[i]) == routeVehicles)
                out.push_back(i);
        return out;
    };
    // Checked without running a frame: opening the screen sends its request at once.
    ASSERT_EQ(vehicleRequests().size(), 1u);
    // Ends the request with 0, which is no HTTP status, and an empty body. This failure is what
    // brings the sign-in form back while the screen is open.
    client.complete(vehicleRequests().back(), 0, "");
    ASSERT_TRUE(runUntil([&] { return signInFormShown(); }, 300)) << "no sign-in form; form " << form();
    EXPECT_FALSE(map.isEnabled());
    // The map's links to the screen must all be cleared: its group, its scene and its token. A
    // leftover scene pointer would dangle once the scene is destroyed.
    EXPECT_EQ(map.getGroup(), nullptr);
    EXPECT_EQ(map.getScene(), nullptr);
    EXPECT_TRUE(map.getScreenToken().expired());
    for (const auto& layer : GuiManager::get().getGui().getWidgets())
        EXPECT_NE(layer, group);
    EXPECT_TRUE(map.isGuiEnabled() || map.getGroup() == nullptr);

    // The next sign-in opens the screen with a request of its own.
    client.answer(routeVehicles, client_support::reply(200, R"({"server_time": {"us": 0}, "vehicles": []})"));
    // The form is filled in by hand here, as the failure has signed the user out.
    widget<gui::EditBox>(SceneLogin::emailName)->setText("player@example.com");
    widget<gui::EditBox>(SceneLogin::passwordName)->setText("secret");
    scene()->trySignIn();
    // The first scene is gone (a new one may take its address).
    ASSERT_TRUE(runUntil([&] { return shownScene() != nullptr && firstScene.expired(); })) << "no land again";
    shownScene()->getWorldMap().setEnabled(true, shownScene());
    // The second request shows that the screen was opened anew and did not take itself for still
    // open.
    EXPECT_EQ(vehicleRequests().size(), 2u);
    // The GUI becomes enabled some frames after the request, once its reply has been handled, so
    // this has to be waited for.
    ASSERT_TRUE(runUntil([&] { return map.isGuiEnabled(); }));
    EXPECT_TRUE(map.isEnabled());
    EXPECT_EQ(map.getScene(), shownScene());
    // Closes the screen while its scene still exists, so that the map holds no link to it when the
    // fixture is taken down.
    map.setEnabled(false, nullptr);
}

// The program's own computation advances the save on the worker while the main thread keeps drawing frames.
TEST_F(PipelineTest, TheProgramsOwnComputationRunsOnTheWorkerAndOpensTheLand) {
    realScene = true;
    realComputation = true;
    const json land = {
        {"belt_paths", json::array()},
        {"entities", json::array()},
        {"random_state", {1, 2}},
        {"tile_map",
         {{"nb_col", 3}, {"nb_row", 2}, {"tiles", {"Grass", "Water", "Grass", "Grass", "Water", "Grass"}}}}};
    // Unlike the 3 steps of the other real-scene tests, 500 gives the program's own computation
    // some work.
    client.answer(routeMap, client_support::reply(200, landReply(500, packSave(land.dump()))));
    startSignedIn();
    const auto shownScene = [&] {
        return app->isLoading() ? nullptr : dynamic_cast<SceneBase*>(app->getActiveScene().get());
    };
    ASSERT_TRUE(runUntil([&] { return shownScene() != nullptr; })) << "the land never opened";
    EXPECT_EQ(computation->calls.load(), 0);
    EXPECT_EQ(shownScene()->getTileMap().getNbTile(), sf::Vector2i(3, 2));
    // Compares the ground alone: advancing the land by 500 steps may change other parts of the
    // save, such as its random state.
    EXPECT_EQ(shownScene()->getJsonSave().at("tile_map"), land.at("tile_map"));
}

TEST_F(PipelineTest, UncompressedSaveAndZeroStepsStillGoThroughTheWorker) {
    // The save is plain JSON in base64, without gzip, and must be accepted as it is.
    client.answer(routeMap, client_support::reply(200, landReply(0, base64_encode(goodSave.dump()))));
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return landShown(); }));
    // Zero steps are no shortcut: the save still passes through the computation, which here runs
    // once with 0.
    EXPECT_EQ(computation->calls.load(), 1);
    EXPECT_EQ(computation->lastSteps, 0u);
    EXPECT_EQ(computation->lastSave, goodSave);
}

TEST_F(PipelineTest, LoadingScreenShowsTheLandTaskAndTheComputation) {
    client.hold(routeMap);
    // Together with the held reply this gives two stopping points, one while the request waits and
    // one while the worker runs, so each screen can be read without racing against it.
    computation->mode = Computation::Mode::Hold;
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return !sent(routeMap).empty(); }));
    // The request has been sent, but the screen needs further frames to show the task.
    runFrames(3);
    const auto label = widget<gui::Label>("loadingLabel");
    const auto bar = widget<gui::ProgressBar>("loadingBar");
    ASSERT_TRUE(label && bar);
    // The text shown differs in spelling from the task's message id "Get map fom server", which
    // the log and the task lists use.
    EXPECT_EQ(label->getText().toStdString(), "Get map from server");
    // Five tasks have ended out of nine: the six queued at first and the world map's three.
    EXPECT_EQ(bar->getText().toStdString(), "55.56%");
    EXPECT_EQ(bar->getValue(), 55u);

    completeFirst(routeMap, 200, landReply(3, packSave(goodSave.dump())));
    runFrames(3);
    EXPECT_EQ(label->getText().toStdString(), "Offline computation (this can be long)");
    // The same figure as before, because the computation belongs to the same task: neither the
    // index nor the total has moved.
    EXPECT_EQ(bar->getText().toStdString(), "55.56%");
    // Lets the worker return the save, after which the scene's tasks are queued and the land
    // opens.
    computation->released = true;
    ASSERT_TRUE(runUntil([&] { return landShown(); }));
}

// What fails, and how.
enum class Failure {
    ItemsStatus,
    ItemsNotJson,
    ItemsRefusedByCatalogue,
    SuccessesRefused,
    SuccessesUnreadable,
    WorldMapStatus,
    WorldMapNoLands,
    MapNotFound,
    MapMissingKey,
    MapWrongType,
    MapBadBase64,
    MapCorruptGzip,
    MapNotJson,
    MapNotObject,
    MapSaveTooLarge,
    MapSoldItemsPastTheBound,
    ComputationThrows,
    ComputationNotObject,
    SceneRefusesSave,
};

// First puts the failure in place before the program starts. Later lets one opening succeed and
// breaks the next, when the once-per-run work is already done.
enum class Opening { First, Later };

struct FailRow {
    const char* name;
    Failure failure;
    Opening opening;
    const char* toast; // English text; empty: none
    bool requeued;     // the next sign-in queues the four once-per-run tasks again
};

// Lets the test library print a row by its name when a case fails, instead of by its bytes.
std::ostream& operator<<(std::ostream& out, const FailRow& row) {
    return out << row.name;
}

// Each name becomes part of a test name, so it must be unique and hold letters, digits or
// underscores only. Rows for a later opening have requeued false, since the first opening
// completed that work. The two rows for successes expect to return to sign-in without a toast.
const FailRow failRows[] = {
    {"ItemsStatus", Failure::ItemsStatus, Opening::First, "Error in getting item types", true},
    {"ItemsNotJson", Failure::ItemsNotJson, Opening::First, "Error in getting item types", true},
    {"ItemsRefusedByCatalogue", Failure::ItemsRefusedByCatalogue, Opening::First, "Error in getting item types", true},
    {"SuccessesRefused", Failure::SuccessesRefused, Opening::First, "", true},
    {"SuccessesUnreadable", Failure::SuccessesUnreadable, Opening::First, "", true},
    {"WorldMapStatus", Failure::WorldMapStatus, Opening::First, "Error in getting world map", true},
    {"WorldMapNoLands", Failure::WorldMapNoLands, Opening::First, "Error in getting world map", true},
    // The world map's three tasks, queued behind the land's, were dropped unrun.
    {"MapNotFoundFirst", Failure::MapNotFound, Opening::First, "Error in getting land", true},
    {"MapMissingKey", Failure::MapMissingKey, Opening::First, "Error in getting land", true},
    {"MapWrongType", Failure::MapWrongType, Opening::First, "Error in getting land", true},
    {"MapBadBase64", Failure::MapBadBase64, Opening::First, "Error in getting land", true},
    {"MapCorruptGzip", Failure::MapCorruptGzip, Opening::First, "Error in getting land", true},
    {"MapNotJson", Failure::MapNotJson, Opening::First, "Error in getting land", true},
    {"MapNotObject", Failure::MapNotObject, Opening::First, "Error in getting land", true},
    {"MapSaveTooLarge", Failure::MapSaveTooLarge, Opening::First, "Error in getting land", true},
    {"MapSoldItemsPastTheBound", Failure::MapSoldItemsPastTheBound, Opening::First, "Error in getting land", true},
    {"ComputationThrowsFirst", Failure::ComputationThrows, Opening::First, "Error in getting land", true},
    {"ComputationNotObject", Failure::ComputationNotObject, Opening::First, "Error in getting land", true},
    // The world map's tasks ran before the scene's: all once-per-run work is done.
    {"SceneRefusesSaveFirst", Failure::SceneRefusesSave, Opening::First, "Error in getting land", false},
    {"MapNotFoundLater", Failure::MapNotFound, Opening::Later, "Error in getting land", false},
    {"MapCorruptGzipLater", Failure::MapCorruptGzip, Opening::Later, "Error in getting land", false},
    {"ComputationThrowsLater", Failure::ComputationThrows, Opening::Later, "Error in getting land", false},
    {"SceneRefusesSaveLater", Failure::SceneRefusesSave, Opening::Later, "Error in getting land", false},
};

class PipelineFailureTest : public PipelineTest, public testing::WithParamInterface<FailRow> {
protected:
    // Spoils one answer, or the computation, and leaves the rest as answerAllGood() set them, so
    // each row has a single cause of failure.
    void install(Failure failure) {
        const std::string good = packSave(goodSave.dump());
        std::string corrupt = zstream::gzip(goodSave.dump());
        // Keeps a valid beginning but loses the end of the stream, so the fault shows up while
        // inflating and not in the base64 step.
        corrupt.resize(corrupt.size() / 2);
        // The status stays 200, so a refusal must come from reading the body.
        auto map = [&](const std::string& body) { client.answer(routeMap, client_support::reply(200, body)); };
        switch (failure) {
            case Failure::ItemsStatus:
                client.answer(routeItems, client_support::reply(500, ""));
                break;
            case Failure::ItemsNotJson:
                client.answer(routeItems, client_support::reply(200, "{\"item_types\": ["));
                break;
            case Failure::ItemsRefusedByCatalogue:
                // Nothing the catalogue loader may build: an item without its fields.
                DataLoader::clear();
                client.answer(routeItems, client_support::reply(200, R"({"item_types": [{"item_enum": "LOG"}]})"));
                break;
            case Failure::SuccessesRefused:
                // A refusal inside a successful reply: the status is 200 and just the body says
                // no.
                client.answer(routeSuccesses, client_support::reply(200, R"({"error": "Not allowed"})"));
                break;
            case Failure::SuccessesUnreadable:
                // Valid JSON of the wrong shape: "data" is a number and "progression" is absent.
                client.answer(routeSuccesses, client_support::reply(200, R"({"data": 5})"));
                break;
            case Failure::WorldMapStatus:
                client.answer(routeWorldMap, client_support::reply(503, ""));
                break;
            case Failure::WorldMapNoLands:
                // The body is well formed, but its key is "land" where "lands" is read.
                client.answer(routeWorldMap, client_support::reply(200, R"({"land": []})"));
                break;
            case Failure::MapNotFound:
                client.answer(routeMap, client_support::reply(404, ""));
                break;
            case Failure::MapMissingKey: {
                json body = json::parse(landReply(1, good));
                body.erase("offline_sold_price");
                map(body.dump());
                break;
            }
            case Failure::MapWrongType: {
                json body = json::parse(landReply(1, good));
                // The digits would convert to a number, but the field must be a number already.
                body["nb_frame_offline"] = "12";
                map(body.dump());
                break;
            }
            case Failure::MapBadBase64:
                map(landReply(1, "!!not base64!!"));
                break;
            case Failure::MapCorruptGzip:
                map(landReply(1, base64_encode(corrupt)));
                break;
            case Failure::MapNotJson:
                // Decodes and inflates well, so the failure is left to the JSON parser.
                map(landReply(1, packSave("{\"entities\": [")));
                break;
            case Failure::MapNotObject:
                // Parses as JSON too, but a save must be an object.
                map(landReply(1, packSave("[1, 2]")));
                break;
            case Failure::MapSaveTooLarge: {
                // A land save the scene would open, one byte more than the server takes once inflated.
                json save = goodSave;
                // Added empty first, so that the size measured next already counts the key, the
                // quotes and the comma.
                save["pad"] = "";
                // Brings the text to exactly kMaxSaveBytes + 1. If the save with an empty pad
                // takes 70 bytes, the pad gets kMaxSaveBytes - 69 characters, and since 'x' needs
                // no escape each adds one byte.
                const std::size_t pad = kMaxSaveBytes + 1 - save.dump().size();
                save["pad"] = std::string(pad, 'x');
                map(landReply(1, packSave(save.dump())));
                break;
            }
            case Failure::MapSoldItemsPastTheBound: {
                json body = json::parse(landReply(1, good));
                // The amount is the largest a 32-bit unsigned number can hold, so it parses as a
                // number and can be refused just for its size.
                body["offline_sold_items"] = json::parse(
                    R"({"items": [{"item_type_meta_data": {"item_enum": "VAN", "meta_data": []}, "nb": 4294967295}]})");
                map(body.dump());
                break;
            }
            case Failure::ComputationThrows:
                computation->mode = Computation::Mode::Throw;
                break;
            case Failure::ComputationNotObject:
                computation->mode = Computation::Mode::NotObject;
                break;
            case Failure::SceneRefusesSave:
                // Unpacks to an object and passes the computation, so the refusal comes from the
                // scene's own task, after the world map's tasks have run.
                map(landReply(1, packSave(R"({"version": 3})")));
                break;
        }
    }
};

TEST_P(PipelineFailureTest, BackToSignInSignedOutWithTheToast) {
    const FailRow& row = GetParam();
    if (row.opening == Opening::First)
        install(row.failure);
    startSignedIn();
    if (row.opening == Opening::Later) {
        ASSERT_TRUE(runUntil([&] { return landShown(); }));
        install(row.failure);
        // The token is still stored at this point, so the sign-in scene uses it and starts the
        // second opening, which meets the failure.
        app->launchSceneLogin();
    }
    const auto before = toasts();
    const std::size_t failedAt = mark();
    ASSERT_TRUE(runUntil([&] { return signInFormShown(); }, 300)) << "no sign-in form; form " << form();
    EXPECT_TRUE(loggedSince(failedAt, "Sign-in form: signing"));
    // Without this the form would not stay: a stored token signs in by itself and would repeat the
    // failing opening.
    EXPECT_FALSE(tokenFile().has_value());
    const std::vector<std::string> expectedToasts =
        row.toast[0] ? std::vector<std::string>{row.toast} : std::vector<std::string>{};
    // Compares the whole list, so a second toast for the same failure would fail as well.
    EXPECT_EQ(toastTextsExcept(before), expectedToasts);
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    // The flag decides what the next sign-in queues; the task list at the end checks that it was
    // obeyed.
    EXPECT_EQ(app->isDataLoadedForSceneBase(), !row.requeued);

    // The next sign-in, with every reply good again.
    DataLoader::clear();
    // The catalogue is cleared and loaded again because one of the rows empties it, which must not
    // spoil the sign-in that follows.
    client_support::loadCatalogue();
    answerAllGood();
    const std::size_t next = mark();
    widget<gui::EditBox>(SceneLogin::emailName)->setText("player@example.com");
    widget<gui::EditBox>(SceneLogin::passwordName)->setText("secret");
    scene()->trySignIn();
    ASSERT_TRUE(runUntil([&] { return landShown() && app->getActiveScene() == landScenes.back(); }))
        << "the land never opened";
    // The full list after dropped once-per-run work, the short one otherwise. Either way the
    // failed loading must leave no task of its own behind.
    EXPECT_EQ(tasksSince(next), row.requeued ? firstOpening : laterOpening);
}

// The first argument is empty, so the cases carry no prefix; each takes its row's name in place of
// a number.
INSTANTIATE_TEST_SUITE_P(, PipelineFailureTest, testing::ValuesIn(failRows),
                         [](const testing::TestParamInfo<FailRow>& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, AbandonedComputationIsStoppedAndNeverBlocksAFrame) {
    computation->mode = Computation::Mode::Hold;
    startSignedIn();
    // Waits until the worker is inside the computation, so there is really something to stop.
    ASSERT_TRUE(runUntil([&] { return computation->calls.load() == 1; }));
    runFrames(2);
    // A failure elsewhere returns to sign-in while the worker runs.
    app->launchSceneLogin();
    ASSERT_TRUE(runUntil([&] { return scene() != nullptr && !app->isLoading(); }));
    // The retired queue goes once its worker has ended, and the frames keep running meanwhile. A
    // return to sign-in that waited for the worker would never reach this line in a useful state.
    ASSERT_TRUE(runUntil([&] { return app->getLoadingQueue().retiredCount() == 0; }));
    // Hold mode was never released, so the stop request is the one thing that can have ended the
    // worker.
    EXPECT_TRUE(computation->sawStop.load());
    // The world map's tasks were queued behind the land's and were dropped unrun, so the data does
    // not count as loaded.
    EXPECT_FALSE(app->isDataLoadedForSceneBase());
}

TEST_F(PipelineTest, ClosingDuringTheComputationWritesTheSettingsAndStopsTheWorker) {
    computation->mode = Computation::Mode::Hold;
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return computation->calls.load() == 1; }));
    runFrames(2);
    ASSERT_TRUE(app->isLoading());
    app->getRenderWindow().close();
    // Gives the program a few frames to notice the closed window; the bound keeps a program that
    // never does from hanging the test.
    for (int frame = 0; frame < 10 && app->getRenderWindow().isOpen(); ++frame)
        app->runFrame();
    app->shutDown();
    EXPECT_TRUE(fs::exists(run.cache() / "settings.json"));
    // Shutting down writes the settings but does not yet stop the worker; that comes with the
    // destruction of the application.
    EXPECT_FALSE(computation->sawStop.load());
    app.reset(); // returns once the worker has seen the stop flag
    EXPECT_TRUE(computation->sawStop.load());
}

// The loading frames pass no input to the GUI, but they pass window resizes, so the scene that
// follows the loading is laid out for the new size.
TEST_F(PipelineTest, ResizeDuringALoadingReachesTheGui) {
    client.hold(routeMap);
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return !sent(routeMap).empty(); }));
    const auto bar = widget<gui::ProgressBar>("loadingBar");
    ASSERT_TRUE(bar);
    // The bar takes 0.7 of the window's width, so after the change to 1000 it must measure 700.
    ASSERT_FLOAT_EQ(bar->getSize().x, 0.7f * static_cast<float>(app->getRenderWindow().getSize().x));
    app->getRenderWindow().setSize({1000, 600});
    EXPECT_TRUE(runUntil([&] { return bar->getSize().x == 700.f; }, 200)) << bar->getSize().x;
    // The reply is still held, so the new size has reached the GUI during the loading and not
    // through the scene after it.
    EXPECT_TRUE(app->isLoading());
}

TEST_F(PipelineTest, RefusedSuccessesDoNotHangTheLoading) {
    client.answer(routeSuccesses, client_support::reply(200, R"({"error": "Not allowed"})"));
    startSignedIn();
    ASSERT_TRUE(runUntil([&] { return !sent(routeSuccesses).empty(); }));
    int frames = 0;
    // Counts frames and not time: the refusal has to lead back to the form within 20 of them, and
    // a loading that waits for ever fails here instead of hanging.
    while (!signInFormShown() && frames < 20) {
        app->runFrame();
        ++frames;
    }
    EXPECT_TRUE(signInFormShown()) << "still loading after " << frames << " frames";
}

} // namespace
