/*
 * Runs the game window and switches between the login scene and a land, with a loading screen in
 * between. A switch starts the loading queue and fills it with tasks; while the queue is loading,
 * runFrame draws the screen and works on the tasks, and afterwards it runs m_activeScene. Tasks
 * that need the server end when their reply arrives, and a refusal goes through failLoading back
 * to the login. Opening a land also advances its save on a worker thread, and the scene becomes
 * active only once it has taken in the result.
 */
#include "Core/Application.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/MusicManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Core/Success.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/LandReply.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Scenes/SceneLogin.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"
#include "offline.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include <gui/Picture.hpp>

#include <chrono>
#include <exception>
#include <future>

namespace {

// What a loading frame spends on its tasks beside drawing the screen: well within a 60 Hz frame.
constexpr std::chrono::milliseconds kLoadingStepBudget{8};

LoadingTask task(const char* message, std::function<void(LoadingTask&)> fn) {
    return LoadingTask{std::move(fn), message};
}

// A task whose work is done inside its fn.
LoadingTask doneAtOnce(const char* message, std::function<void()> work) {
    // The work runs in one go on the main thread and isn't cut short by the step budget, so a long
    // one holds up the frame. The task counts as finished only when work has returned.
    return task(message, [work = std::move(work)](LoadingTask& t) {
        work();
        t.fnFinished = true;
    });
}

// The steps that can be replaced through setSeams, as the game itself performs them. The world map
// is kept by reference and has to outlive the seams.
Application::Seams defaultSeams(WorldMap& worldMap) {
    Application::Seams seams;
    seams.makeLandScene = [](Application& app, WorldMap& map, sf::RenderWindow& window, sf::Vector2i cooLand,
                             const VisitParam& visitParam) {
        auto scene = std::make_shared<SceneBase>(app, map, window, cooLand, visitParam);
        // The scene is held twice, once through its base type to become active and once in the
        // loading function, which needs the concrete type for initLoading.
        return Application::LandScene{
            scene,
            // The advanced save already holds the offline steps.
            [scene](StableVector<LoadingTask>& tasks, const nlohmann::json& save, std::uint32_t,
                    const std::pair<std::uint64_t, Inventory>& sales) { scene->initLoading(tasks, save, sales); }};
    };
    seams.initWorldMapLoading = [&worldMap](StableVector<LoadingTask>& tasks, const nlohmann::json& json) {
        worldMap.initLoading(tasks, json);
    };
    // Runs on the worker thread, so it works only with its arguments. The options hold a pointer
    // to the stop flag, which stays valid because the caller keeps the flag until the call
    // returns.
    seams.offlineCompute = [](const nlohmann::json& save, std::uint32_t steps, const std::atomic<bool>& stop) {
        offlineComp::Options options;
        options.stop = &stop;
        return offlineComp::computeWithStats(save, steps, options).save;
    };
    return seams;
}

} // namespace

Application::Application(std::filesystem::path cacheDirectory)
    : m_worldMap(*this), m_cacheDirectory(std::move(cacheDirectory)), m_seams(defaultSeams(m_worldMap)) {}

Application::~Application() {
    TextureLoader::get().free();
    // No callback of a chain may reach the application once it is gone.
    GameClient::get()->dropAllChains();
    GuiManager::get().clear();
    MusicManager::release();
    SoundManager::release();
    // The queue, destroyed first among the members, stops and waits for a running offline computation.
}

// Replaces only the functions that are set, so a caller can exchange one step and keep the
// defaults for the others.
void Application::setSeams(Seams seams) {
    if (seams.makeLandScene)
        m_seams.makeLandScene = std::move(seams.makeLandScene);
    if (seams.initWorldMapLoading)
        m_seams.initWorldMapLoading = std::move(seams.initWorldMapLoading);
    if (seams.offlineCompute)
        m_seams.offlineCompute = std::move(seams.offlineCompute);
}

void Application::run() {
    startUp();
    while (m_renderWindow.isOpen())
        runFrame();
    shutDown();
}

// Prepares the window and the GUI, then queues the first tasks without running them. The loading
// screen is opened before they are appended, so the first frames already have something to draw.
void Application::startUp() {
    GameClient::get()->setApplication(*this);
    GameClient::get()->loadServerSettings();
    Settings::get().loadSettings(m_cacheDirectory);
    Settings::get().loadSettingsPreScene(m_renderWindow);

    GuiManager& guiManager = GuiManager::get();
    guiManager.setRenderWindow(m_renderWindow);
    guiManager.loadEssentials();
    guiManager.callbackChangeDPI();

    buildLoadingScreen();
    startLoading();
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Loading textures"), [] {
        sf::Clock clock;
        SoundManager::loadSoundBuffers();
        LOG_INFO(logger, "time to load sound: {} us", clock.getElapsedTime().asMicroseconds());
    }));
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Loading textures"), [] {
        sf::Clock clock;
        GuiManager::get().loadTextures();
        LOG_INFO(logger, "time to load textures: {} us", clock.getElapsedTime().asMicroseconds());
    }));
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Loading first scene"), [this] { loadSceneLogin(); }));
}

void Application::buildLoadingScreen() {
    m_group = gui::Group::create({"100%", "100%"});

    auto background = GuiManager::get().getTextureTGUI(TextureGUIEnum::LOADING_BG);
    // Without a background texture the picture stays empty and the loading screen still works.
    auto picture = gui::Picture::create(background ? *background : gui::Texture());
    if (background && background->getImageSize().y > 0) {
        // The picture keeps the proportions of its texture at full height: one of 1920 by 1080
        // becomes 1600 wide in a window 900 high. The height check above prevents a division by
        // zero.
        const float ratio =
            static_cast<float>(background->getImageSize().x) / static_cast<float>(background->getImageSize().y);
        picture->setSize(gui::bindHeight(*picture) * ratio, "100%");
    }
    picture->setOrigin(0.5f, 0.f);
    picture->setPosition("50%", 0);
    m_group->add(picture);

    m_label = makers::outlinedLabel("");
    m_label->setOrigin(0.5f, 0.5f);
    m_label->setPosition("50%", "75%");
    m_label->setWidgetName("loadingLabel");
    m_group->add(m_label);

    m_progressBar = gui::ProgressBar::create();
    m_progressBar->setOrigin(0.5f, 0.f);
    m_progressBar->setSize("70%", "10%");
    // Bound to the bottom of the label, so the bar moves down when the text needs more room.
    m_progressBar->setPosition("50%", gui::bindBottom(m_label) + "2%");
    m_progressBar->setWidgetName("loadingBar");
    m_group->add(m_progressBar);
}

void Application::runFrame() {
    // Done between frames, when no task is running. A task that causes its own retirement, as
    // failLoading does, can thus still return normally.
    m_loadingQueue.freeRetired();
    if (m_loadingQueue.isLoading()) {
        loadingFrame();
        return;
    }
    // With neither a loading nor a scene, the events are still read, so that the window can be
    // closed.
    if (!m_activeScene) {
        sf::Event event;
        while (m_renderWindow.pollEvent(event))
            if (event.type == sf::Event::Closed)
                m_renderWindow.close();
        return;
    }
    // Held here, so that nothing the frame does destroys the scene while it runs.
    const std::shared_ptr<I_Scene> scene = m_activeScene;
    scene->loopIteration();
    // A scene that has started a switch is released before the next one is loaded. The local
    // pointer keeps it alive until this function ends.
    if (m_loadingQueue.isLoading() || !m_renderWindow.isOpen())
        m_activeScene.reset();
}

// Draws first and works afterwards, so the message of a long task is on screen before that task
// holds up the frame.
void Application::loadingFrame() {
    sf::Event event;
    while (m_renderWindow.pollEvent(event)) {
        if (event.type == sf::Event::Closed)
            m_renderWindow.close();
        else if (event.type == sf::Event::Resized)
            GuiManager::get().event(event);
    }

    m_renderWindow.clear(sf::Color(0, 0, 0, 255));
    const LoadingQueue::Shown shown = m_loadingQueue.shown();
    m_label->setText(tr(shown.messageId));
    m_progressBar->setValue(shown.barValue);
    m_progressBar->setText(shown.barText);
    GuiManager::get().draw();
    m_renderWindow.display();

    // Replies come before the step, so a task that its reply has just finished can be left behind
    // in the same frame. A reply may also fail the loading and refill the queue.
    GameClient::get()->handleReplies();
    if (m_loadingQueue.stepWithin(kLoadingStepBudget))
        stopLoading();
}

void Application::shutDown() {
    Settings::get().saveSettings();
}

void Application::startLoading() {
    // Built the first time it is shown.
    if (!m_group)
        buildLoadingScreen();
    // Whatever the previous scene had put into the GUI goes before the loading screen opens.
    // Messages meant for the user must therefore be sent after this call.
    GuiManager::get().clear();
    openWindow(m_group, {.centred = false, .blur = false});
    m_loadingQueue.start();
}

void Application::stopLoading() {
    GuiManager::get().removeLayer(m_group);
    m_loadingQueue.stop();
}

void Application::loadSceneLogin() {
    m_activeScene = std::make_shared<SceneLogin>(*this, m_renderWindow);
}

// Gives up a loading under way and does nothing when there is none, so callers needn't check
// first.
void Application::abandonLoading() {
    if (!m_loadingQueue.isLoading())
        return;
    // When abandon reports true, the once-per-run work is to be queued again by the next
    // launchSceneBase. Otherwise a later land would open without its item data, successes or world
    // map.
    if (m_loadingQueue.abandon())
        m_dataLoadedForSceneBase = false;
}

void Application::launchSceneLogin() {
    // A sign-out or scene switch with the screen open leaves nothing of it behind.
    m_worldMap.setEnabled(false, nullptr);
    // The reply callbacks hold references to tasks of the queue, so the chains are dropped before
    // those tasks are retired.
    GameClient::get()->dropAllChains();
    abandonLoading();
    startLoading();
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Stop ambient"), [] { MusicManager::stopAmbient(); }));
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Loading login scene"), [this] { loadSceneLogin(); }));
}

// Ends a failed loading by signing out and returning to the login. It retires the tasks of the
// queue, so a caller should return right after it and not mark its task as finished.
void Application::failLoading(const std::string& errorId) {
    // The id may belong to a task of the queue that is retired below.
    const std::string id = errorId;
    abandonLoading();
    GameClient::get()->logOut();
    launchSceneLogin();
    // Comes last because launchSceneLogin clears the GUI. An empty id means that no message is
    // wanted.
    if (!id.empty())
        GuiManager::get().broadcastError(tr(id));
}

// Queues everything needed to open a land. The first land of a run also brings the data that later
// ones share, so these open with the land tasks alone.
void Application::launchSceneBase(const VisitParam& visitParam, sf::Vector2i cooLand) {
    m_worldMap.setEnabled(false, nullptr);
    const bool visiting = visitParam.ownerPseudo.has_value() || visitParam.price.has_value();
    LOG_INFO(logger, "Opening the land ({}, {}){}", cooLand.x, cooLand.y, visiting ? ", visiting" : "");
    startLoading();
    if (!m_dataLoadedForSceneBase) {
        queueOncePerRunTasks();
        // Set when the tasks are queued, not when they are done. abandonLoading takes it back if
        // the loading is given up too early.
        m_dataLoadedForSceneBase = true;
    }
    queueLandTasks(visitParam, cooLand);
}

// Returns false instead of throwing, as it is called from a reply callback that has to turn a bad
// reply into a failed loading. The item textures are loaded only once the data has been accepted.
bool Application::loadDataLoader(const nlohmann::json& items) {
    sf::Clock clock;
    try {
        DataLoader::loadAll(items);
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "Unusable reply to {}: {}", GameService::kGetItemTypes, e.what());
        return false;
    }
    TextureLoader::get().loadTextureItems();
    LOG_INFO(logger, "time to load data: {} us", clock.getElapsedTime().asMicroseconds());
    return true;
}

// Each task that asks the server sends its request and returns, and its callback sets fnFinished
// later. The callbacks keep t by reference, so a task must stay at its address until its reply has
// come.
void Application::queueOncePerRunTasks() {
    m_loadingQueue.append(task(QM_TEXT_ID("Loading data"),
                               [this](LoadingTask& t) {
                                   LinkedRequests lr;
                                   lr.addAsyncTask(GameService::getItemTypes(), [this, &t](const http::Response& r) {
                                       nlohmann::json items;
                                       // The body is parsed only for status 200. An error while
                                       // parsing makes read false, so it ends in the same failure
                                       // as a refused request.
                                       const bool read =
                                           r.status_code == 200 && Reply::guard(GameService::kGetItemTypes, [&] {
                                               items = Reply::parseObject(r.text);
                                               Reply::array(items, "item_types");
                                           });
                                       if (!read || !loadDataLoader(items)) {
                                           LOG_ERROR(logger, "Loading data failed (status {})", r.status_code);
                                           failLoading(QM_TEXT_ID("Error in getting item types"));
                                           return false;
                                       }
                                       t.fnFinished = true;
                                       return true;
                                   });
                                   GameClient::get()->request(lr);
                               }),
                          true);
    m_loadingQueue.append(task(QM_TEXT_ID("Loading successes"),
                               [this](LoadingTask& t) {
                                   LinkedRequests lr;
                                   // The successes code has logged the refusal; no toast of its own here.
                                   Success::get().fetchSuccesses(lr, [this](const std::string&) { failLoading(""); });
                                   // Added behind the requests of fetchSuccesses in the same
                                   // chain, so that the task isn't finished before the successes
                                   // are there.
                                   lr.addAsyncTask([&t] {
                                       t.fnFinished = true;
                                       return true;
                                   });
                                   GameClient::get()->request(lr);
                               }),
                          true);
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Loading musics"),
                                     [] {
                                         sf::Clock clock;
                                         MusicManager::init();
                                         LOG_INFO(logger, "time to load Music: {} us",
                                                  clock.getElapsedTime().asMicroseconds());
                                     }),
                          true);
    m_loadingQueue.append(task(QM_TEXT_ID("Get world map fom server"),
                               [this](LoadingTask& t) {
                                   LinkedRequests lr;
                                   lr.addAsyncTask(WorldMapService::getWorldMap(), [this, &t](const http::Response& r) {
                                       nlohmann::json worldMap;
                                       const bool read =
                                           r.status_code == 200 && Reply::guard(WorldMapService::kGetWorldMap, [&] {
                                               worldMap = Reply::parseObject(r.text);
                                               Reply::array(worldMap, "lands");
                                           });
                                       if (!read) {
                                           LOG_ERROR(logger, "Getting the world map failed (status {})", r.status_code);
                                           failLoading(QM_TEXT_ID("Error in getting world map"));
                                           return false;
                                       }
                                       // The tasks appended on the world map's behalf are once-per-run work too.
                                       const std::size_t first = m_loadingQueue.size();
                                       m_seams.initWorldMapLoading(m_loadingQueue.tasks(), worldMap);
                                       // With 9 tasks in the queue before the call and 3 added by
                                       // it, those at 9, 10 and 11 are marked. The flag given to
                                       // append covers only the task it is passed with.
                                       m_loadingQueue.markOncePerRunFrom(first);
                                       t.fnFinished = true;
                                       return true;
                                   });
                                   GameClient::get()->request(lr);
                               }),
                          true);
}

// Starts the music, then fetches the land, computes the time spent offline and hands the result to
// the scene. The last three share one task, which changes from requesting to waiting.
void Application::queueLandTasks(const VisitParam& visitParam, sf::Vector2i cooLand) {
    m_loadingQueue.append(doneAtOnce(QM_TEXT_ID("Start ambient"), [] { MusicManager::playAmbient(); }));
    // visitParam and cooLand are copied, since the task runs in a later frame, when the references
    // given to this function may be gone.
    m_loadingQueue.append(task(QM_TEXT_ID("Get map fom server"), [this, visitParam, cooLand](LoadingTask& t) {
        LinkedRequests lr;
        lr.addAsyncTask(MapService::getMap(cooLand), [this, &t, visitParam, cooLand](const http::Response& r) {
            LandReply land;
            if (!readLandReply(r, land)) {
                failLoading(QM_TEXT_ID("Error in getting land"));
                return false;
            }
            // The scene is made here on the main thread and kept by the waiting function. It isn't
            // active yet, so a failure below simply lets it go.
            LandScene scene = m_seams.makeLandScene(*this, m_worldMap, m_renderWindow, cooLand, visitParam);

            // The worker has its own copies of the save, the step count, the computation and the flag.
            auto stop = std::make_shared<std::atomic<bool>>(false);
            auto result = std::make_shared<std::future<nlohmann::json>>(
                std::async(std::launch::async, [compute = m_seams.offlineCompute, save = std::move(land.save),
                                                steps = land.steps, stop] { return compute(save, steps, *stop); }));
            // A future from std::async blocks in its destructor until its thread is done, so
            // letting go of the last one too early would freeze the window. The first function
            // tells whether it can go without waiting, the second asks the computation to stop.
            m_loadingQueue.attachWorker({[result] {
                                             return !result->valid() || result->wait_for(std::chrono::seconds(0)) ==
                                                                            std::future_status::ready;
                                         },
                                         [stop] { *stop = true; }});

            t.message = QM_TEXT_ID("Offline computation (this can be long)");
            t.fnWaiting = true;
            t.fnWait = [this, scene, result, steps = land.steps,
                        sales = std::make_pair(land.soldPrice, land.soldItems)](LoadingTask& waiting) {
                // A wait of zero seconds only asks for the state, so the loading screen keeps
                // being drawn. The valid check covers a call after get, which leaves the future
                // empty.
                if (!result->valid() || result->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    return;
                nlohmann::json advanced;
                try {
                    // get passes on an exception thrown in the worker, so a failed computation
                    // ends in the same place as an unusable save or an error in the scene's own
                    // loading.
                    advanced = result->get();
                    if (!advanced.is_object())
                        throw std::runtime_error("the advanced save is not an object");
                    // The scene adds its own tasks to the queue that is running this one, so the
                    // loading goes on after this task is finished.
                    scene.initLoading(m_loadingQueue.tasks(), advanced, steps, sales);
                } catch (const std::exception& e) {
                    LOG_ERROR(logger, "Can't open the land: {}", e.what());
                    failLoading(QM_TEXT_ID("Error in getting land"));
                    return;
                }
                // Only now can runFrame reach the scene, and it does so once the queue has stopped
                // loading, after the scene's own tasks.
                m_activeScene = scene.scene;
                waiting.fnWaiting = false;
                waiting.fnFinished = true;
            };
            return true;
        });
        GameClient::get()->request(lr);
    }));
}

void Application::broadcastError(const gui::String& text) {
    GuiManager::get().broadcastError(text);
}

void Application::broadcastAnnounce(const gui::String& text) {
    GuiManager::get().broadcastAnnounce(text);
}

void Application::setVisibleLoadingIcon(bool visible) {
    GuiManager::get().setVisibleLoadingIcon(visible);
}
