#pragma once

// The scene of one land, the player's own or a visited one: the land core with its window, its views, the
// smoke of destroyed buildings, the selection's toolbox and information window, the three loading tasks, the
// frame loop at a fixed 50 steps per second, and the cloud save.
//
// The application holds the scene through a shared pointer made with std::make_shared. Every callback the
// scene hands to a request chain holds it weakly and, once it is gone, does only what needs no scene.

#include "Core/Settings.hpp"
#include "Graphics/SFML/Particles.hpp"
#include "Item/Inventory.hpp"
#include "Scenes/FixedStep.hpp"
#include "Scenes/I_Scene.hpp"
#include "Scenes/LandCore.hpp"
#include "Scenes/LandDrawing.hpp"
#include "Scenes/SceneServices.hpp"
#include "Systems/InfoWindow.hpp"
#include "Systems/Toolbox.hpp"
#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <nlohmann/json.hpp>

#include <gui/Group.hpp>
#include <gui/Timer.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class Application;
class WorldMap;

// How a land is opened; both empty: one of the player's own lands.
struct VisitParam {
    std::optional<std::string> ownerPseudo; // the owner of a visited land
    std::optional<std::uint64_t> price;     // the land's sale price
};

class SceneBase : private scene_detail::ServicesHolder,
                  public LandCore,
                  public I_Scene,
                  public I_SettingsScene,
                  public std::enable_shared_from_this<SceneBase> {
public:
    SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
              const VisitParam& visitParam);
    // The same with the drawing and window services given; empty members take the program's.
    SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
              const VisitParam& visitParam, scene_detail::SceneServices services);
    // Disables the chat timer first; logs a refund that never left.
    ~SceneBase() override;
    SceneBase(const SceneBase&) = delete;
    SceneBase& operator=(const SceneBase&) = delete;

    // Appends "Scene main loading" (load), "Loading save file" (loadSaveFile) and "Load settings". Each task
    // keeps its own copy of what it needs and does nothing once the scene is gone. A save the land cannot be
    // built from takes the application's failure path with "Error in getting land".
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save, std::uint32_t nbFrameSimu,
                     const std::pair<std::uint64_t, Inventory>& offlineSales);
    // The drawing surfaces, both views at the window's size, modes off, nothing selected, not paused, step
    // counter 0, no critical request, the debug text's style.
    void load(const std::pair<std::uint64_t, Inventory>& offlineSales);
    // loadFromJson timed on the scene clock. Paid inserters it removed go back to the cloud storage with a save
    // sent at once; on a visited land they are only removed.
    void loadSaveFile(const nlohmann::json& save);

    // One frame: the clock, the window's events, updateRPS, the replies, every due step, the drawing.
    void loopIteration() override;
    void updateRPS(sf::Time frameTime);
    // One step: the world map's while it is shown, then the land's.
    void updateUPS();

    // Uploads the whole land; a refusal is shown and logged, and the land's pending refund travels with it.
    void cloudSaveLand();
    // Posts the land's current save with MapService::saveMap: the transport of every upload.
    http::PendingResponse postLandSave();

    // Draws the land onto the target through the view: ground, entities, outlines, then the smoke. Leaves the
    // view set and neither clears nor displays.
    void drawMapOnTarget(sf::RenderTarget& target, const sf::View& view);

    void deselectEntity() override;

    bool isVisiting() const { return m_visitParam.ownerPseudo.has_value() || m_visitParam.price.has_value(); }
    const VisitParam& getVisitParam() const { return m_visitParam; }
    bool isDebugMode() const { return m_debugMode; }
    void setDebugMode(bool debug) override;
    bool isDetailedMode() const { return m_detailedIO; }
    void setDetailedMode(bool detailed) override { m_detailedIO = detailed; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    const std::shared_ptr<gui::Group>& getGroupSceneBase() const { return m_groupSceneBase; }
    const sf::View& getViewMap() const { return m_viewMap; }
    const sf::View& getViewScreen() const { return m_viewScreen; }
    sf::Vector2i getCooWorldMap() const { return getCooLand(); }
    WorldMap& getWorldMap() { return m_worldMap; }
    const SceneClock& getClock() const { return *m_services.clock; }
    sf::RenderWindow& getRenderWindow() override { return m_renderWindow; }
    const sf::RenderWindow& getRenderWindow() const { return m_renderWindow; }
    Application& getApplication() { return m_appli; }
    Systems::Toolbox& getToolbox() { return m_toolbox; }
    Systems::InfoWindow& getInfoWindow() { return m_infoWindow; }
    const Particles& getSmokeParticles() const { return m_smokeParticles; }
    const FixedStep& getFixedStep() const { return m_fixedStep; }
    float getComputedRPS() const { return m_computedRPS; }

protected:
    void emitSmoke(const SmokeRequest& request) override;
    void onGroundLoaded() override;

private:
    void event(const sf::Event& event);
    void draw();
    void drawDebugTexts(const sf::Time (&durations)[6]);

    VisitParam m_visitParam;
    Application& m_appli;
    sf::RenderWindow& m_renderWindow;
    gui::Timer::Ptr m_timerChat;
    std::shared_ptr<gui::Group> m_groupSceneBase;
    FixedStep m_fixedStep;
    float m_computedRPS = 0.f;
    WorldMap& m_worldMap;
    Systems::Toolbox m_toolbox;
    Systems::InfoWindow m_infoWindow;
    Particles m_smokeParticles;
    bool m_paused = false;
    bool m_detailedIO = false;
    bool m_debugMode = false;
    sf::View m_viewScreen;
    sf::View m_viewMap;
    LandSurfaces m_surfaces;
    sf::Text m_textCamera;
};
