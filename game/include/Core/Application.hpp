#pragma once

// The program's spine: the one window, the world map, the cache folder, the loading screen with its
// queue of loading tasks, and the active scene.
//
// run() is startUp(), then runFrame() while the window is open, then shutDown(). A frame is either a
// loading frame (the loading screen, one step of the queue) or a frame of the active scene. Scenes
// change only through loadings: launchSceneLogin and launchSceneBase queue the tasks, and the scene
// that called them finishes its frame and is released. Main thread only, except the offline
// computation of a land, which runs on a worker thread of its own.

#include "Core/LoadingQueue.hpp"
#include "Item/Inventory.hpp"
#include "Network/I_ClientHost.hpp"
#include "Scenes/I_Scene.hpp"
#include "WorldMap/I_WorldMapHost.hpp"
#include "WorldMap/WorldMap.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/ProgressBar.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

struct VisitParam;

class Application : public I_ClientHost, public I_WorldMapHost {
public:
    // A land's scene, not yet running, with its loading step bound to it.
    struct LandScene {
        std::shared_ptr<I_Scene> scene;
        // Appends the scene's loading tasks: the queue, the advanced save, the steps it was advanced
        // by, and (money, items) sold while the player was away.
        std::function<void(StableVector<LoadingTask>&, const nlohmann::json&, std::uint32_t,
                           const std::pair<std::uint64_t, Inventory>&)>
            initLoading;
    };

    // Replaceable steps of the land-opening pipeline, for tests. Set before startUp; an empty member
    // keeps the program's own step.
    struct Seams {
        // Default: std::make_shared<SceneBase> and SceneBase::initLoading.
        std::function<LandScene(Application&, WorldMap&, sf::RenderWindow&, sf::Vector2i, const VisitParam&)>
            makeLandScene;
        // Default: WorldMap::initLoading of the application's world map.
        std::function<void(StableVector<LoadingTask>&, const nlohmann::json&)> initWorldMapLoading;
        // Runs on the worker thread; returns the advanced save. `stop` becomes true when the loading
        // is abandoned or the program ends: the computation should then end soon. Default:
        // offlineComp::computeWithStats with that flag.
        std::function<nlohmann::json(const nlohmann::json& save, std::uint32_t steps, const std::atomic<bool>& stop)>
            offlineCompute;
    };

    explicit Application(std::filesystem::path cacheDirectory);
    // Releases the texture cache first; then asks a running offline computation to stop and waits
    // for it as the queue is destroyed.
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void setSeams(Seams seams);

    void run();
    // Start-up: server setting, settings, window, GUI resources, loading screen and the three start
    // tasks. A missing resource throws std::runtime_error("Couldn't load <path>").
    void startUp();
    // One frame: a loading frame while loading, else one frame of the active scene (released after
    // it when it started a loading or closed the window).
    void runFrame();
    // Writes the settings.
    void shutDown();

    sf::RenderWindow& getRenderWindow() { return m_renderWindow; }
    std::filesystem::path getCacheDirectory() const override { return m_cacheDirectory; }

    void startLoading();
    void stopLoading();
    bool isLoading() const { return m_loadingQueue.isLoading(); }
    const LoadingQueue& getLoadingQueue() const { return m_loadingQueue; }

    void loadSceneLogin();
    // Drops every queued chain, abandons a running loading and queues "Stop ambient" and "Loading
    // login scene".
    void launchSceneLogin() override;
    // Opens a land: the once-per-run tasks (catalogue, successes, music, world map) the first time in
    // a run, then the ambient track and the land itself.
    void launchSceneBase(const VisitParam& visitParam, sf::Vector2i cooLand) override;
    // Builds the catalogue from the server's item list, then loads the item icon sheet. False, with an
    // Error line, when the catalogue refuses the list (the next call starts afresh); a missing item
    // sheet is an installation fault and throws std::runtime_error("Couldn't load ...").
    bool loadDataLoader(const nlohmann::json& items);

    // The one failure path of a loading task: abandons the loading (the once-per-run work is queued
    // again at the next opening when it was not complete), signs out, returns to the sign-in scene
    // and shows the error toast tr(errorId) when errorId is not empty. The caller then stops (its
    // reply callback returns false). Safe from inside a task's fn, its fnWait or a reply callback.
    // Used by the land-opening tasks here, by the base scene's "Loading save file" with "Error in
    // getting land" for a save it cannot load, and by the world map's tasks with "Error in getting
    // world map".
    void failLoading(const std::string& errorId) override;
    sf::Vector2u getWindowSize() const override { return m_renderWindow.getSize(); }

    void broadcastError(const gui::String& text) override;
    void broadcastAnnounce(const gui::String& text) override;
    void setVisibleLoadingIcon(bool visible) override;

    // Tests: the active scene and the once-per-run flag.
    const std::shared_ptr<I_Scene>& getActiveScene() const { return m_activeScene; }
    bool isDataLoadedForSceneBase() const { return m_dataLoadedForSceneBase; }

private:
    void buildLoadingScreen();
    void loadingFrame();
    void abandonLoading();
    void queueOncePerRunTasks();
    void queueLandTasks(const VisitParam& visitParam, sf::Vector2i cooLand);

    sf::RenderWindow m_renderWindow;
    WorldMap m_worldMap;
    std::filesystem::path m_cacheDirectory;
    gui::Group::Ptr m_group;
    gui::ProgressBar::Ptr m_progressBar;
    gui::Label::Ptr m_label;
    std::shared_ptr<I_Scene> m_activeScene;
    bool m_dataLoadedForSceneBase = false;
    Seams m_seams;
    LoadingQueue m_loadingQueue;
};
