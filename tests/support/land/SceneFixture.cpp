#include "land/SceneFixture.hpp"

#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace land_support {

namespace {

// The overrides write to the shared record and do not call the base versions. The fixture holds
// the same record, so a test can read it even after the scene has destroyed this toolbox.
class ShownToolbox : public Systems::Toolbox {
public:
    ShownToolbox(SceneBase& scene, std::shared_ptr<SelectionShown> shown)
        : Systems::Toolbox(scene, scene.getRegistry()), m_shown(std::move(shown)) {}
    void selectEntities(const std::vector<ecs::entity>& entities, bool buildmode) override {
        m_shown->toolbox = entities;
        m_shown->toolboxInBuildMode = buildmode;
        ++m_shown->toolboxBuilds;
    }
    // Clears what is shown but leaves toolboxBuilds alone, so the count covers selections, not
    // deselections.
    void deselect() override {
        m_shown->toolbox.clear();
        m_shown->toolboxInBuildMode = false;
    }

private:
    std::shared_ptr<SelectionShown> m_shown;
};

class ShownInfoWindow : public Systems::InfoWindow {
public:
    ShownInfoWindow(SceneBase& scene, std::shared_ptr<SelectionShown> shown)
        : Systems::InfoWindow(scene, scene.getRegistry()), m_shown(std::move(shown)) {}
    void selectEntity(ecs::entity entity) override {
        m_shown->infoWindow = entity;
        ++m_shown->infoWindowBuilds;
    }
    void deselectEntity() override { m_shown->infoWindow = ecs::null; }
    // No layer, no bubble: the scene's layers are its own.
    void addLayer() override {}
    void recomputeLine() override {}
    void updateRPS(sf::Time, sf::Time) override {}

private:
    std::shared_ptr<SelectionShown> m_shown;
};

} // namespace

Application& testApplication() {
    // The lambda runs on the first call only. Inside it the settings are loaded from the new cache
    // folder before the GUI and the sounds.
    static Application& appli = []() -> Application& {
        prepareProcess();
        std::random_device seed;
        const std::filesystem::path cache =
            std::filesystem::temp_directory_path() / ("qm_scene_tests_" + std::to_string(seed()));
        std::filesystem::create_directories(cache);
        Settings::get().loadSettings(cache);
        // The theme and the fonts the scene's texts use; no display needed.
        GuiManager::get().loadEssentials();
        GuiManager::get().loadTextures(false);
        // The sounds the windows play (the first run's welcome among them), as the program loads them; nothing
        // without an audio device. Released before the audio library's globals go.
        SoundManager::loadSoundBuffers();
        std::atexit(SoundManager::release);
        // Constructed after the atexit registration, so at exit it is destroyed before
        // SoundManager::release runs.
        static Application instance(cache);
        return instance;
    }();
    return appli;
}

Application& displayTestApplication() {
    static Application& appli = []() -> Application& {
        // Must precede testApplication(), whose first call does the headless preparation and loads
        // the textures with false; they are then loaded again with true.
        prepareDisplayProcess();
        Application& app = testApplication();
        GuiManager::get().loadTextures(true);
        return app;
    }();
    return appli;
}

std::vector<std::string> sceneStartupRoutes() {
    return {"/game/get_chat", "/world_map/get_all_map_coo_for_user"};
}

sf::RenderWindow& testWindow() {
    static sf::RenderWindow& window = []() -> sf::RenderWindow& {
        // Default construction opens no window. The GUI manager is pointed at it on the first
        // call, not on later ones.
        static sf::RenderWindow instance;
        GuiManager::get().setRenderWindow(instance);
        return instance;
    }();
    return window;
}

SceneFixture::SceneFixture(const VisitParam& visit, sf::Vector2i cooLand, SelectionWindows windows,
                           I_WorldMapHost* worldMapHost)
    : worldMap(worldMapHost ? *worldMapHost : static_cast<I_WorldMapHost&>(testApplication())) {
    scene_detail::SceneServices services;
    services.clock = clock;
    services.pictures = std::make_shared<HeadlessLandPictures>();
    // These two callbacks capture the fixture itself to reach its counters, so the fixture must
    // stay at one address and outlive its scene.
    services.animateGround = [this](SceneBase&, sf::Time, sf::Time) { ++groundAnimations; };
    services.drawGround = [this](SceneBase& scene, sf::RenderTarget& target, const sf::View&) {
        ++groundDraws;
        target.draw(scene.getTileMap());
    };
    // With SelectionWindows::Program both factories stay empty, which leaves the choice of windows
    // to the scene.
    if (windows == SelectionWindows::Recorded) {
        services.toolbox = [shown = selection](SceneBase& scene) {
            return std::make_unique<ShownToolbox>(scene, shown);
        };
        services.infoWindow = [shown = selection](SceneBase& scene) {
            return std::make_unique<ShownInfoWindow>(scene, shown);
        };
    }
    scene = std::make_shared<SceneBase>(testApplication(), worldMap, window, cooLand, visit, std::move(services));
}

SceneFixture::SceneFixture(sf::RenderWindow& openWindow, const VisitParam& visit, sf::Vector2i cooLand,
                           I_WorldMapHost* worldMapHost)
    : window(openWindow),
      worldMap(worldMapHost ? *worldMapHost : static_cast<I_WorldMapHost&>(displayTestApplication())) {
    // Set before the scene is built, so anything its constructor asks of the GUI already concerns
    // this window. With no ground callbacks given, both ground counters stay at 0.
    GuiManager::get().setRenderWindow(window);
    scene_detail::SceneServices services;
    services.clock = clock;
    // The scene draws the program's pictures into the window, whoever hosts its world map.
    scene =
        std::make_shared<SceneBase>(displayTestApplication(), worldMap, window, cooLand, visit, std::move(services));
}

SceneFixture::~SceneFixture() {
    // Reset by hand because members are otherwise destroyed after this body, which would clear the
    // GUI while the scene still existed.
    scene.reset();
    GuiManager::get().clear();
}

void SceneFixture::open(const nlohmann::json& save) {
    scene->load({0, Inventory()});
    scene->loadSaveFile(save);
}

void SceneFixture::frame(sf::Time time) {
    // Advancing first lets the frame see the new time; a time of zero runs a frame with the clock
    // unmoved.
    clock->advance(time);
    scene->loopIteration();
}

} // namespace land_support
