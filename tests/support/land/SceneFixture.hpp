#pragma once

// A base scene for tests: the process's application (never started), the world map (over the test application or a
// given host), a window never opened, headless pictures and a scene clock moved by hand. Frames, loading tasks and
// saves run as in the program. Under a display, the scene can instead take a window the test opened and the GUI's real
// pictures.

#include "land/LandFixture.hpp"

#include "Core/Application.hpp"
#include "Scenes/FixedStep.hpp"
#include "Scenes/SceneBase.hpp"
#include "WorldMap/WorldMap.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace land_support {

// The scenes' owner, made once per process in a temporary cache folder; the settings take their defaults there
// and the GUI manager loads its essentials.
Application& testApplication();
// The one window of the scenes of a process, never opened; the GUI manager draws into it.
sf::RenderWindow& testWindow();

// testApplication() for a process that draws with real textures and shaders: prepareDisplayProcess() first, then
// the GUI pictures with their SFML copies. Needs a display; must come before any headless land of the process.
Application& displayTestApplication();

// The requests a scene sends as it loads: the chat and the player's lands.
std::vector<std::string> sceneStartupRoutes();

// What the selection's windows of a headless scene show: the fixture's scene takes windows that keep it here, so
// a test reads the selection they were given and how often they were rebuilt for one.
struct SelectionShown {
    std::vector<ecs::entity> toolbox;
    // The toolbox's selection is build mode's (each click there tells the toolbox, even of an empty one).
    bool toolboxInBuildMode = false;
    int toolboxBuilds = 0;
    ecs::entity infoWindow = ecs::null;
    int infoWindowBuilds = 0;
};

// Which selection windows a headless scene takes: recording stand-ins, or the program's own (their widgets need
// the X display).
enum class SelectionWindows { Recorded, Program };

struct SceneFixture {
    // The world map's host is the test application unless one is given.
    explicit SceneFixture(const VisitParam& visit = {}, sf::Vector2i cooLand = {3, -2},
                          SelectionWindows windows = SelectionWindows::Recorded,
                          I_WorldMapHost* worldMapHost = nullptr);
    SceneFixture(const VisitParam& visit, sf::Vector2i cooLand, I_WorldMapHost* worldMapHost)
        : SceneFixture(visit, cooLand, SelectionWindows::Recorded, worldMapHost) {}
    // The scene in `openWindow`, which the GUI manager then draws into, with the program's pictures and ground
    // animation (displayTestApplication()).
    explicit SceneFixture(sf::RenderWindow& openWindow, const VisitParam& visit = {}, sf::Vector2i cooLand = {3, -2},
                          I_WorldMapHost* worldMapHost = nullptr);

    // The scene goes, then every layer, as the application's change of scene empties the GUI: the cases of a
    // program share one GUI.
    ~SceneFixture();
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    // load(), then loadSaveFile(save).
    void open(const nlohmann::json& save);
    // The clock moves on by `time`, then one frame runs.
    void frame(sf::Time time);

    std::shared_ptr<ManualSceneClock> clock = std::make_shared<ManualSceneClock>();
    // Headless scenes with recorded windows only; the other forms keep the program's windows.
    std::shared_ptr<SelectionShown> selection = std::make_shared<SelectionShown>();
    int groundAnimations = 0;
    int groundDraws = 0;
    sf::RenderWindow& window = testWindow();
    WorldMap worldMap;
    std::shared_ptr<SceneBase> scene;
};

} // namespace land_support
