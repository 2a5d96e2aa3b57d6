#pragma once

// The scene of one land, the player's own or a visited one: the land core with its window, its views, the
// smoke of destroyed buildings, the selection's toolbox and information window, the three loading tasks, the
// frame loop at a fixed 50 steps per second, and the cloud save.
//
// The application holds the scene through a shared pointer made with std::make_shared. Every callback the
// scene hands to a request chain holds it weakly and, once it is gone, does only what needs no scene.

#include "Core/Settings.hpp"
#include "Graphics/TGUI/Widget/NavigationSources.hpp"
#include "Graphics/SFML/Particles.hpp"
#include "Item/Inventory.hpp"
#include "Scenes/BaseHud.hpp"
#include "Scenes/FixedStep.hpp"
#include "Scenes/GestureRouter.hpp"
#include "Scenes/I_Scene.hpp"
#include "Scenes/LandCore.hpp"
#include "Scenes/LandDrawing.hpp"
#include "Scenes/LandKeys.hpp"
#include "Scenes/PointerGestures.hpp"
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
#include <gui/Signal.hpp>
#include <gui/Timer.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WindowScope;

class Application;
class WorldMap;
namespace Systems {
class BuildMode;
class CloudStoragePanel;
} // namespace Systems

// How a land is opened; both empty: one of the player's own lands.
struct VisitParam {
    std::optional<std::string> ownerPseudo; // the owner of a visited land
    std::optional<std::uint64_t> price;     // the land's sale price
};

struct LinkedRequests;
enum class ChainEnd;

class SceneBase : private scene_detail::ServicesHolder,
                  public LandCore,
                  public I_Scene,
                  public I_SettingsScene,
                  public I_NavigationLand,
                  public std::enable_shared_from_this<SceneBase>,
                  private LandGestures,
                  private LandKeyActions {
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
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save,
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

    // Uploads the whole land; a refusal is shown and logged, and the land's pending refund travels with it. One
    // upload of a land is on its way at a time (the server serves two at once, and stores whichever it finishes
    // last): asked for meanwhile, the save waits for it to end, however it ends, then sends the land as it is then.
    // A scene released with a save waiting sends it at once.
    void cloudSaveLand();
    // Posts the land's current save with MapService::saveMap: the transport of every upload. Nothing is posted when
    // the server would refuse the save for its size: the toast says so, and the land stays as it is, unsaved.
    std::optional<http::PendingResponse> postLandSave();

    // Draws the land onto the target through the view: ground, entities, outlines, then the smoke. Leaves the
    // view set and neither clears nor displays.
    void drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) override;
    // The tile map's full size, for the views of the land in windows.
    sf::Vector2f getNavigationLandSize() const override { return getTileMap().getFullSize(); }

    // ---- Input ----
    // One window event: the GUI first (unless a drag or pinch is under way), then keys, wheel, mouse and touch.
    // Reports true in every case.
    bool event(const sf::Event& event);
    void keyPressedEventHandler(const sf::Event::KeyEvent& key);
    void keyReleasedEventHandler(const sf::Event::KeyEvent&) {}
    void wheelEventHandler(const sf::Event::MouseWheelScrollEvent& wheel);
    // A zero width or height keeps the previous sizes.
    void resizedEventHandler(sf::Vector2u size);
    // The land position of a window pixel: through the world map's view while it is shown, else the land view.
    sf::Vector2f mapPixelToLand(sf::Vector2i pixel) const;
    // The window's size as the scene last knew it (read in load, then from each resize).
    sf::Vector2u getWindowSize() const { return m_windowSize; }
    // Whether the left Control key is held; tests replace the keyboard.
    bool isLeftControlHeld() const { return m_isLeftControlHeld(); }
    void setLeftControlHeld(std::function<bool()> isHeld) { m_isLeftControlHeld = std::move(isHeld); }
    const PointerGestures& getPointerGestures() const { return m_gestures; }

    // ---- Camera ----
    void setViewMap(const sf::View& view);
    void checkViewPos();
    void viewPosChanged();
    void viewSizeChanged();

    // ---- Selection and modes ----
    // Picks what lies under the land point and selects it (nothing: deselects).
    void handleEntitySelected(sf::Vector2f cooMap);
    void selectEntity(ecs::entity entity);
    void deselectEntity() override;
    // Every HUD widget and the toolbox.
    void setEnabled(bool enabled);
    // Also disables the HUD while set.
    void setPendingCriticalRequest(bool pending);
    // Empty when the player is not building.
    Systems::BuildMode* getBuildMode() const { return m_buildMode.get(); }
    void launchBuildMode();
    void quitBuildMode();
    void launchCloudStorage();
    const std::shared_ptr<Systems::CloudStoragePanel>& getCloudStoragePanel() const { return m_cloudStoragePanel; }
    void launchBuyLand();
    // Ctrl+S: posts the land's save, after the upload on its way as cloudSaveLand does; the reply is announced or
    // shown as refused.
    void saveOnServer() override;

    // An item picture flying across the window for one second.
    void addVisuScreenTransfer(sf::Vector2f posStart, sf::Vector2f posEnd, const sf::Sprite& sprite) {
        m_transfers.add(posStart, posEnd, sprite);
    }
    const TransferAnimations& getTransfers() const { return m_transfers; }

    // The debug panel's lines about the view, the selection and the pointer, with their heights in window pixels.
    std::vector<std::pair<float, std::string>> debugTexts(sf::Vector2i mouse) const;

    // ---- HUD ----
    const BaseHud& getHud() const { return m_hud; }
    // The chat request, then the unseen count on the badge.
    void refreshChat();

    bool isVisiting() const override { return m_visitParam.ownerPseudo.has_value() || m_visitParam.price.has_value(); }
    const VisitParam& getVisitParam() const { return m_visitParam; }
    bool isDebugMode() const { return m_debugMode; }
    void setDebugMode(bool debug) override;
    bool isDetailedMode() const { return m_detailedIO; }
    void setDetailedMode(bool detailed) override { m_detailedIO = detailed; }
    bool isPaused() const override { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    const std::shared_ptr<gui::Group>& getGroupSceneBase() const { return m_hud.group; }
    const sf::View& getViewMap() const { return m_viewMap; }
    const sf::View& getViewScreen() const { return m_viewScreen; }
    sf::Vector2i getCooWorldMap() const { return getCooLand(); }
    WorldMap& getWorldMap() { return m_worldMap; }
    const SceneClock& getClock() const { return *m_services.clock; }
    sf::RenderWindow& getRenderWindow() override { return m_renderWindow; }
    const sf::RenderWindow& getRenderWindow() const { return m_renderWindow; }
    Application& getApplication() { return m_appli; }
    Systems::Toolbox& getToolbox() { return *m_toolbox; }
    Systems::InfoWindow& getInfoWindow() { return *m_infoWindow; }
    const Particles& getSmokeParticles() const { return m_smokeParticles; }
    const FixedStep& getFixedStep() const { return m_fixedStep; }
    float getComputedRPS() const { return m_computedRPS; }

protected:
    void emitSmoke(const SmokeRequest& request) override;
    void onGroundLoaded() override;

private:
    // What the land does with the gestures the router gives it.
    void selectAt(sf::Vector2f cooMap) override { handleEntitySelected(cooMap); }
    void pan(const DragEvent& drag) override;
    void zoomAt(sf::Vector2i pixel, float factor) override;
    void toggleDetailedMode() override { m_detailedIO = !m_detailedIO; }
    void toggleDebugMode() override { setDebugMode(!m_debugMode); }
    void togglePause() override { m_paused = !m_paused; }
    void stepOnce() override { updateUPS(); }

    void buildHud();
    // Sends the purchase of the visited land.
    void buyLand();
    // The uploads: each marks the land's upload as on its way until its chain ends. `weak` empty: the scene is
    // being released, and nothing of the upload comes back to it.
    void sendCloudSave(const std::weak_ptr<SceneBase>& weak);
    void sendAnnouncedSave();
    // Until the chain ends, whatever ends it; then the upload waiting, if any, goes.
    void markUploadInFlight(LinkedRequests& lr, const std::weak_ptr<SceneBase>& weak);
    void uploadEnded(ChainEnd why);
    void showOfflineSales(const std::pair<std::uint64_t, Inventory>& offlineSales);
    void showWelcomePanel();
    void draw();
    void drawDebugTexts(const sf::Time (&durations)[6]);

    VisitParam m_visitParam;
    Application& m_appli;
    sf::RenderWindow& m_renderWindow;
    gui::Timer::Ptr m_timerChat;
    BaseHud m_hud;
    // The HUD never closes: its scope's windows (dialogs, side windows) close with the scene.
    gui::Signal m_hudClosed{"onClose"};
    std::unique_ptr<WindowScope> m_windows;
    std::unique_ptr<Systems::BuildMode> m_buildMode;
    // The build mode the player left, destroyed at the next frame.
    std::unique_ptr<Systems::BuildMode> m_retiredBuildMode;
    std::shared_ptr<Systems::CloudStoragePanel> m_cloudStoragePanel;
    GestureRouter m_router;
    PointerGestures m_gestures;
    std::function<bool()> m_isLeftControlHeld = &LandKeys::leftControlHeld;
    sf::Vector2u m_windowSize;
    FixedStep m_fixedStep;
    float m_computedRPS = 0.f;
    WorldMap& m_worldMap;
    std::unique_ptr<Systems::Toolbox> m_toolbox;
    std::unique_ptr<Systems::InfoWindow> m_infoWindow;
    Particles m_smokeParticles;
    bool m_paused = false;
    // An upload of the land on its way, and those asked for meanwhile.
    bool m_uploadInFlight = false;
    bool m_cloudSaveWaiting = false;
    bool m_announcedSaveWaiting = false;
    bool m_detailedIO = false;
    bool m_debugMode = false;
    sf::View m_viewScreen;
    sf::View m_viewMap;
    LandSurfaces m_surfaces;
    TransferAnimations m_transfers;
    sf::Text m_textCamera;
};
