/*
 * Runs a land on screen: it loads the save, builds the HUD, and in loopIteration() takes events,
 * updates and draws one frame. Input goes to the GUI first, then to the key handler or the
 * gestures, whose router chooses between world map, build mode and the scene. An open world map
 * takes over the display while the land goes on being simulated. The scene must be owned by a
 * shared_ptr, because its tasks, timers and buttons hold weak pointers to it; load() has to run
 * before the HUD and the windows are used.
 */
#include "Scenes/SceneBase.hpp"

#include "Chat/Chat.hpp"
#include "Components/C_Outline.hpp"
#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Success.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/EntityPicking.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/LandReplies.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/BuildModeEncyclopedia.hpp"
#include "Systems/CloudStoragePanel.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Update.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>
#include <fmt/format.h>
#include <gui/Global.hpp>

#include <memory>

namespace {

const char* const smokeSheet = "data/particles/smokes.png";

// Runs a task's work while the scene lives; a task whose scene is gone only finishes.
LoadingTask sceneTask(const std::weak_ptr<SceneBase>& weak, const char* message, std::function<bool(SceneBase&)> work) {
    // The locked pointer keeps the scene alive during the work. When the work returns false, the
    // task is not marked finished.
    return LoadingTask{[weak, work = std::move(work)](LoadingTask& task) {
                           const std::shared_ptr<SceneBase> scene = weak.lock();
                           if (!scene || work(*scene))
                               task.fnFinished = true;
                       },
                       message};
}

} // namespace

SceneBase::SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
                     const VisitParam& visitParam)
    : SceneBase(appli, worldMap, window, cooLand, visitParam, scene_detail::SceneServices{}) {}

// The services are moved into the first base, ServicesHolder, because LandCore's constructor
// already reads m_services; bases are built in the order of their declaration, so that order must
// hold.
SceneBase::SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
                     const VisitParam& visitParam, scene_detail::SceneServices services)
    : scene_detail::ServicesHolder(std::move(services)), LandCore(*m_services.pictures, *m_services.infoWindowHooks),
      m_visitParam(visitParam), m_appli(appli), m_renderWindow(window),
      m_router([this]() -> GestureHandler* { return m_worldMap.isEnabled() ? &m_worldMap : nullptr; },
               [this]() -> GestureHandler* { return m_buildMode.get(); },
               [this] { return hasPendingCriticalRequest(); }, *this),
      m_gestures(m_router, [this](sf::Vector2i pixel) { return mapPixelToLand(pixel); }), m_fixedStep(timePerUpdate),
      m_worldMap(worldMap), m_toolbox(m_services.toolbox(*this)), m_infoWindow(m_services.infoWindow(*this)),
      m_smokeParticles(TextureLoader::get().requestTextureSheetSFML(smokeSheet)) {
    setCooLand(cooLand);
}

SceneBase::~SceneBase() {
    // First, while the land is whole.
    if (m_cloudSaveWaiting || m_announcedSaveWaiting)
        sendCloudSave({});
    if (m_timerChat)
        m_timerChat->setEnabled(false);
    // The scene's windows leave the GUI with it: build mode's, then the children of its scope (dialogs, side
    // windows, the cloud storage panel), then the HUD.
    if (m_buildMode)
        m_buildMode->cleanUpQuit();
    // Null if load() never ran, which reset() accepts. The HUD group is the parent of this scope,
    // so it is removed after it.
    m_windows.reset();
    if (m_hud.group)
        GuiManager::get().removeLayer(m_hud.group);
    // Nothing can take these items any more, so their JSON is written to the log as the last trace
    // of them.
    if (!getPendingRefund().getItemsWithConstraint().empty())
        LOG_ERROR(logger, "Refund of removed inserters lost with the land ({}, {}): {}", getCooLand().x, getCooLand().y,
                  nlohmann::json(getPendingRefund()).dump());
}

// Queues the work in the order it depends on: windows and HUD, then the land, then the settings.
// Nothing is loaded during this call, so each task carries its own copy of the data it needs.
void SceneBase::initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save,
                            const std::pair<std::uint64_t, Inventory>& offlineSales) {
    const std::weak_ptr<SceneBase> weak = weak_from_this();
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Scene main loading"), [offlineSales](SceneBase& scene) {
        scene.load(offlineSales);
        return true;
    }));
    // The caller's save may be gone when the task runs. Sharing one copy avoids duplicating the
    // JSON whenever the task's function is copied.
    auto ownSave = std::make_shared<const nlohmann::json>(save);
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Loading save file"), [ownSave](SceneBase& scene) {
        try {
            scene.loadSaveFile(*ownSave);
        } catch (const LandLoadError&) {
            // Logged by the reader; nothing of the land is shown.
            scene.m_appli.failLoading(QM_TEXT_ID("Error in getting land"));
            // After a failed load the task stays unfinished; the failure has been reported through
            // failLoading().
            return false;
        }
        return true;
    }));
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Load settings"), [](SceneBase& scene) {
        Settings::get().loadSettingsSceneBase(scene);
        return true;
    }));
}

// Brings the scene to its starting state: surfaces and views at the window's size, no build mode,
// no selection, not paused. The HUD and the windows follow, since they need this state.
void SceneBase::load(const std::pair<std::uint64_t, Inventory>& offlineSales) {
    m_windowSize = m_renderWindow.getSize();
    // A window that was never opened has no size and nothing to draw into: create() then makes nothing.
    m_surfaces.create(m_windowSize);
    m_debugMode = false;
    m_detailedIO = false;
    GuiManager& gm = GuiManager::get();
    if (const std::shared_ptr<const gui::Font> font = gm.getFontTGUI(FontEnum::DEJA_VU))
        gm.getGui().setFont(*font);
    gui::ToolTip::setInitialDelay(gui::Duration());
    const sf::FloatRect whole(0.f, 0.f, static_cast<float>(m_windowSize.x), static_cast<float>(m_windowSize.y));
    m_viewScreen.reset(whole);
    // Both views start with one unit per pixel and their top left corner at (0,0); later the map
    // view is panned and zoomed, while the screen view stays in pixels.
    m_viewMap.reset(whole);
    if (const std::shared_ptr<const sf::Font> font = gm.getFontSFML(FontEnum::DEJA_VU))
        m_textCamera.setFont(*font);
    m_textCamera.setCharacterSize(24);
    m_textCamera.setOutlineThickness(1.f);
    m_textCamera.setOutlineColor(sf::Color::Black);
    m_textCamera.setFillColor(sf::Color::White);
    m_buildMode.reset();
    setEntitySelected(ecs::null);
    m_paused = false;
    LandCore::setPendingCriticalRequest(false);

    // Must come before the window scope, which takes the HUD's group as its parent.
    buildHud();
    // The HUD and the toolbox are off while the scene's own request (a purchase) runs.
    m_windows = std::make_unique<WindowScope>(
        m_hud.group, m_hudClosed, std::weak_ptr<const void>(),
        WindowScope::BusyStyle{.disable = false, .marker = [this](bool busy) { setEnabled(!busy); }});
    const std::weak_ptr<SceneBase> weak = weak_from_this();
    // Asks for the chat again every 60 seconds. The timer holds the scene weakly, so a late tick
    // finds either a living scene or nothing.
    m_timerChat = gui::Timer::create(
        [weak] {
            if (const std::shared_ptr<SceneBase> scene = weak.lock())
                scene->refreshChat();
        },
        sf::seconds(60.f), true);
    // The timer waits a full minute before its first tick, so the first fetch is made here.
    refreshChat();
    openWindow(m_hud.group,
               {.centred = false, .layerId = "groupSceneBase", .modal = false, .blur = false, .seeOnly = false});
    m_infoWindow->addLayer();
    Tutorial::get().updatePanel();
    showOfflineSales(offlineSales);
    showWelcomePanel();

    LinkedRequests lands;
    lands.setOwner(weak_from_this());
    m_worldMap.fetchAvailableLands(lands);
    GameClient::get()->request(lands);
}

// Fills a table of button actions, then has the HUD built from it. The actions reach the scene
// through a weak pointer, so a button that outlives the scene does nothing.
void SceneBase::buildHud() {
    BaseHudActions actions;
    const std::weak_ptr<SceneBase> weak = weak_from_this();
    // Each button acts while the scene lives.
    const auto on = [weak](void (*act)(SceneBase&)) {
        // act is a plain function pointer: the lambdas below cannot capture anything, and so get
        // the scene only as their parameter, while it is locked.
        return [weak, act] {
            if (const std::shared_ptr<SceneBase> scene = weak.lock())
                act(*scene);
        };
    };
    actions.worldMap = on([](SceneBase& s) { s.m_worldMap.setEnabled(true, &s); });
    actions.buy = on([](SceneBase& s) { s.launchBuyLand(); });
    actions.home = on([](SceneBase& s) { s.m_appli.launchSceneBase({}, s.m_worldMap.getMainCoo()); });
    actions.cloudStorage = on([](SceneBase& s) { s.launchCloudStorage(); });
    actions.buildMode = on([](SceneBase& s) { s.launchBuildMode(); });
    actions.market = on([](SceneBase& s) {
        auto market = MarketPlace::create(std::ref(s));
        market->seeAllMarket(0);
        openWindow(market, market->onClose, {.size = gui::Layout2d{"95%", "95%"}, .layerId = "marketPlace"});
        Tutorial::get().updatePanel();
    });
    actions.encyclopedia = on([](SceneBase& s) {
        const ecs::entity selected = s.getEntitySelected();
        std::vector<ecs::entity> one;
        // With a valid selection the encyclopedia gets that entity to choose its page; otherwise
        // it gets an empty list.
        if (s.getRegistry().valid(selected))
            one.push_back(selected);
        s.m_windows->open(
            Encyclopedia::create(Systems::buildModeEncyclopediaRoute(std::nullopt, s.getRegistry(), one), true),
            WindowKind::SideWindow);
    });
    actions.settings = on([](SceneBase& s) {
        auto settings = SettingsPanel::create(s, s.m_appli);
        // The settings are written when the panel closes, not at each change.
        openWindow(settings, settings->onClose,
                   {.size = gui::Layout2d{"70%", "70%"}, .beforeClose = [] { Settings::get().saveSettings(); }});
    });
    actions.leaderboards = on([](SceneBase& s) { s.m_windows->open(LeaderBoards::create(s), WindowKind::SideWindow); });
    actions.successes = on([](SceneBase& s) {
        auto successes = SuccessPanel::create();
        openWindow(successes, successes->onClose, {.size = gui::Layout2d{"50%", "70%"}});
        // The badge goes out as soon as the panel is open; the chat's badge below waits until its
        // panel is closed.
        s.m_hud.successBadge->setVisible(false);
    });
    actions.chat = on([](SceneBase& s) {
        auto chat = ChatPanel::create(s);
        openWindow(chat, chat->onClose,
                   {.size = gui::Layout2d{"60%", "85%"}, .afterClose = [weak = s.weak_from_this()] {
                        if (const std::shared_ptr<SceneBase> scene = weak.lock())
                            scene->m_hud.chatBadge->setVisible(false);
                    }});
    });
    m_hud = BaseHud::build(m_visitParam.ownerPseudo, m_visitParam.price, GuiManager::get().getScaleFactor(), actions);
    Success::get().setNotifWidget(m_hud.successBadge);
}

// Reads the land, packs its textures, then settles the refunds that reading may have left. A
// LandLoadError passes through to the loading task, which reports it.
void SceneBase::loadSaveFile(const nlohmann::json& save) {
    const sf::Time start = getClock().getElapsedTime();
    loadFromJson(save);
    // The land's pictures are loaded now: packed together with the signs it shows, they draw in a few calls.
    std::vector<const sf::Texture*> signs;
    for (const LandPicture picture :
         {LandPicture::NoRecipe, LandPicture::RedCross, LandPicture::AllItmd, LandPicture::BronzeStar,
          LandPicture::SilverStar, LandPicture::GoldStar, LandPicture::Arrow}) {
        sf::Sprite sprite;
        getPictures().show(sprite, picture);
        // A picture without a texture is left out of the atlas, as the sprite's pointer is null.
        if (sprite.getTexture() != nullptr)
            signs.push_back(sprite.getTexture());
    }
    TextureLoader::get().buildAtlas(signs);
    LOG_INFO(logger, "time to load game file: {} us", (getClock().getElapsedTime() - start).asMicroseconds());
    if (getPendingRefund().getItemsWithConstraint().empty())
        return;
    if (isVisiting()) {
        // Not the player's inserters: they only leave the view.
        takePendingRefund();
        return;
    }
    // On the player's own land, a refund found while loading leads to a save at once instead of
    // waiting for the player to ask for one.
    cloudSaveLand();
}

void SceneBase::setDebugMode(bool debug) {
    m_debugMode = debug;
    Systems::BeltPath::setShowDebug(getRegistry(), debug);
}

// A request names either tiles, sent out from the centre of the bounds, or a count spread over the
// bounds; tiles win when both are given. With left 64 and width 128 the centre is at x = 128.
void SceneBase::emitSmoke(const SmokeRequest& request) {
    if (!request.tiles.empty()) {
        const sf::Vector2f center(request.bounds.left + request.bounds.width / 2.f,
                                  request.bounds.top + request.bounds.height / 2.f);
        m_smokeParticles.addParticles(request.tiles, center, request.lifetime);
    } else if (request.count > 0) {
        // The count was checked to be above 0, as a negative one would become a huge number in
        // this cast.
        m_smokeParticles.addParticles(static_cast<unsigned int>(request.count), request.bounds, request.lifetime);
    }
}

void SceneBase::onGroundLoaded() {
    if (m_services.groundLoaded)
        m_services.groundLoaded(*this);
}

// One frame: events, animation, server replies, fixed simulation steps, then drawing. Replies are
// handled before the steps, so the simulation already sees what they changed.
void SceneBase::loopIteration() {
    // A build mode left during the last frame is destroyed here, when its exit signal has
    // returned.
    m_retiredBuildMode.reset();
    const SceneClock& clock = getClock();
    const sf::Time frameStart = clock.getElapsedTime();
    const sf::Time frameTime = m_fixedStep.beginFrame(clock.getElapsedTime(), m_paused);

    sf::Time durations[6];
    sf::Time mark = clock.getElapsedTime();
    // Stores the time since the previous lap and starts the next one, so the laps follow each
    // other without gaps. The index is the row in drawDebugTexts(), not the order of the work.
    const auto lap = [&](sf::Time& into) {
        const sf::Time now = clock.getElapsedTime();
        into = now - mark;
        mark = now;
    };

    sf::Event ev;
    while (m_renderWindow.pollEvent(ev)) {
        event(ev);
        // An event may have closed the window; the rest of the frame would draw into it.
        if (!m_renderWindow.isOpen())
            return;
    }
    lap(durations[0]);
    updateRPS(frameTime);
    lap(durations[3]);
    GameClient::get()->handleReplies();
    lap(durations[4]);
    // Simulation runs in steps of fixed length, so a frame may hold several of them or none,
    // depending on the time gathered.
    while (m_fixedStep.takeStep(m_paused))
        updateUPS();
    lap(durations[1]);
    m_renderWindow.clear(sf::Color(0, 0, 0, 255));
    draw();
    lap(durations[2]);
    durations[5] = clock.getElapsedTime() - frameStart;
    // draw() leaves the window's default view set; the debug texts are placed in the screen view.
    m_renderWindow.setView(m_viewScreen);
    if (m_debugMode)
        drawDebugTexts(durations);
    m_renderWindow.display();
    const sf::Time frame = clock.getElapsedTime() - frameStart;
    // A clock that did not advance would give a division by zero. Unlike durations[5], this time
    // includes display(): 20 ms give 50 frames per second.
    if (frame > sf::Time::Zero)
        m_computedRPS = 1.f / frame.asSeconds();
}

// Returns each text with its height on the screen, and draws nothing, so the content does not
// depend on a window.
std::vector<std::pair<float, std::string>> SceneBase::debugTexts(sf::Vector2i mouse) const {
    const sf::Vector2f cooMap = LandCamera::mapPixelToCoords(m_viewMap, mouse, m_windowSize);
    const sf::Vector2i cooTile = getTileMap().getCooTileByCooMap(cooMap);
    std::vector<std::pair<float, std::string>> texts{
        {0.f, "view: center: " + vector2fToString(m_viewMap.getCenter()) +
                  " size: " + vector2fToString(m_viewMap.getSize())},
        {20.f, fmt::format("nbEntity: {}", getRegistry().slots())},
        {40.f, selectedDebugText(getRegistry(), getEntitySelected())},
        {60.f, fmt::format("frame computed: {}", getFrameComputed())},
        {160.f, fmt::format("mouse: x: {} y: {}", mouse.x, mouse.y)},
        {180.f, fmt::format("mouseCooMap: x: {:.6f} y: {:.6f}", cooMap.x, cooMap.y)},
        {200.f, fmt::format("cooTile: x: {} y: {}", cooTile.x, cooTile.y)},
        {220.f, fmt::format("m_activeFingers: {}", m_gestures.getActiveFingers().size())},
    };
    // The gestures keep two fingers at most, so these rows end at 260, above the timings that
    // start at 300.
    float y = 240.f;
    for (const PointerGestures::Finger& finger : m_gestures.getActiveFingers()) {
        texts.emplace_back(y, fmt::format("  {}: {} {}", finger.id, finger.pos.x, finger.pos.y));
        y += 20.f;
    }
    return texts;
}

void SceneBase::drawDebugTexts(const sf::Time (&durations)[6]) {
    const sf::Vector2i mouse = sf::Mouse::getPosition(m_renderWindow);
    for (const auto& [y, text] : debugTexts(mouse)) {
        m_textCamera.setString(text);
        m_textCamera.setPosition(0.f, y);
        m_renderWindow.draw(m_textCamera);
    }
    static constexpr const char* labels[6] = {
        "event time: ", "update time: ", "render time: ", "update rps time: ", "handle replies time: ", "timeLoop: "};
    float y = 300.f;
    // Six rows from 300 to 400; y is then 420, where the RPS line goes.
    for (std::size_t i = 0; i < 6; ++i, y += 20.f) {
        m_textCamera.setString(fmt::format("{}{}", labels[i], durations[i].asMicroseconds()));
        m_textCamera.setPosition(0.f, y);
        m_renderWindow.draw(m_textCamera);
    }
    m_textCamera.setString("RPS: " + std::to_string(m_computedRPS));
    m_textCamera.setPosition(0.f, y);
    m_renderWindow.draw(m_textCamera);

    sf::CircleShape dot(5.f, 30);
    // The origin is the circle's centre, so the dot sits on the mouse and not beside it.
    dot.setOrigin(5.f, 5.f);
    dot.setFillColor(sf::Color(0, 255, 0, 150));
    dot.setPosition(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    m_renderWindow.draw(dot);
}

// Animates what is on screen, by elapsed time and not by simulation step. With the world map open,
// the land's animations, smoke and transfers stand still.
void SceneBase::updateRPS(sf::Time frameTime) {
    const sf::Time now = getClock().getElapsedTime();
    GuiManager::get().updateRPS(now, frameTime);
    if (m_worldMap.isEnabled()) {
        m_worldMap.updateRPS(now, frameTime);
        return;
    }
    Systems::Update::updateRPS(getRegistry(), now, frameTime, getPictures());
    m_infoWindow->updateRPS(now, frameTime);
    if (m_services.animateGround)
        m_services.animateGround(*this, now, frameTime);
    m_smokeParticles.updateRPS(now, frameTime);
    m_transfers.update(frameTime);
}

void SceneBase::updateUPS() {
    if (m_worldMap.isEnabled())
        m_worldMap.updateUPS();
    // Runs with the world map open too: the land keeps producing while it is hidden.
    LandCore::updateUPS();
}

// Draws the land from back to front: ground, entities, outlines, moving items, smoke, build mode.
// Services that were not provided are skipped.
void SceneBase::drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) {
    target.setView(view);
    for (const auto* service : {&m_services.drawGround, &m_services.drawEntities, &m_services.drawOutlines})
        if (*service)
            (*service)(*this, target, view);
    m_transfers.draw(target);
    // A drawing service may have left another view, and m_transfers.draw() restores the one it
    // found; smoke and build mode need the land's view.
    target.setView(view);
    target.draw(m_smokeParticles);
    if (m_buildMode)
        m_buildMode->draw(target);
}

// Draws the world map or the land, then the GUI above it. The land goes through the surfaces so
// that the same picture can be shown sharp or blurred behind a window.
void SceneBase::draw() {
    if (m_worldMap.isEnabled()) {
        // A window that asks for a blurred background blurs the world map too, through the land's surfaces.
        if (m_surfaces.isCreated() && GuiManager::get().needBlurBackground()) {
            sf::RenderTexture& map = m_surfaces.beginMap();
            m_worldMap.drawOnTarget(map);
            map.display();
            m_renderWindow.setView(m_renderWindow.getDefaultView());
            m_surfaces.present(m_renderWindow, true);
        } else {
            m_worldMap.drawOnTarget(m_renderWindow);
        }
        m_renderWindow.setView(m_renderWindow.getDefaultView());
        GuiManager::get().draw();
        return;
    }
    m_renderWindow.setView(m_viewScreen);
    if (m_surfaces.isCreated()) {
        sf::RenderTexture& map = m_surfaces.beginMap();
        drawMapOnTarget(map, m_viewMap);
        // A render texture must be finished with display() before its content is drawn elsewhere.
        map.display();
        m_renderWindow.setView(m_viewScreen);
        m_surfaces.present(m_renderWindow, GuiManager::get().needBlurBackground());
    } else {
        // No surfaces (a window of no size): the land straight into the window.
        drawMapOnTarget(m_renderWindow, m_viewMap);
    }
    // The GUI is drawn in window pixels, whatever view the land used.
    m_renderWindow.setView(m_renderWindow.getDefaultView());
    GuiManager::get().draw();
}

// The pair holds the money earned and the items sold. Without items no dialog is opened, whatever
// the amount.
void SceneBase::showOfflineSales(const std::pair<std::uint64_t, Inventory>& offlineSales) {
    const Inventory& items = offlineSales.second;
    if (items.getItemsWithConstraint().empty())
        return;
    auto list = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::NONE, {"85%", 120});
    list->resynchro(list->easyConvertWithoutConstraint(items, false));
    auto dialog =
        DialogWindowChoice::create(tr(QM_TEXT_ID("You sold the following items for {} while you were offline !"),
                                      std::to_string(offlineSales.first)),
                                   {tr("Ok")}, list);
    m_windows->open(dialog, WindowKind::ChoiceDialog);
}

void SceneBase::showWelcomePanel() {
    Settings& settings = Settings::get();
    if (!settings.isFirstTimeGame())
        return;
    // Cleared before the panel opens, so that loading another land does not greet the player
    // again.
    settings.setFirstTimeGame(false);
    auto welcome = WelcomePanel::create();
    // Called on closing; the weak pointer keeps this handler from holding the panel alive itself.
    const auto restartTutorial = [weakWelcome = std::weak_ptr<WelcomePanel>(welcome)] {
        if (const std::shared_ptr<WelcomePanel> w = weakWelcome.lock(); w && w->getTutorialBox()->isChecked())
            Tutorial::get().restart();
    };
    m_windows->open(welcome, WindowKind::WelcomePage, restartTutorial);
}

void SceneBase::refreshChat() {
    LinkedRequests chain;
    chain.setOwner(weak_from_this());
    Chat::get().fetchMessages(chain);
    // The count is put on the chain behind the fetch; taken right here it would cover just the
    // messages already held.
    chain.addAsyncTask([this] {
        m_hud.setUnseenChat(Chat::get().getNbUnseenMsg(Settings::get().getTimeLastChatMessageSeen()));
        return true;
    });
    GameClient::get()->request(chain);
}

// Closing and resizing are handled first, even during a drag, since they concern the window and
// not the pointer. Other events go to the GUI, and reach the land only if the GUI did not use
// them.
bool SceneBase::event(const sf::Event& ev) {
    switch (ev.type) {
        case sf::Event::Closed:
            m_renderWindow.close();
            return true;
        case sf::Event::Resized:
            GuiManager::get().event(ev);
            resizedEventHandler({ev.size.width, ev.size.height});
            return true;
        default:
            break;
    }
    // During a drag or a pinch the GUI sees nothing, so a drag across a button does not press it.
    if (!m_gestures.isDragging() && !m_gestures.isZooming() && GuiManager::get().event(ev))
        return true;
    switch (ev.type) {
        case sf::Event::KeyPressed:
            keyPressedEventHandler(ev.key);
            break;
        case sf::Event::KeyReleased:
            keyReleasedEventHandler(ev.key);
            break;
        case sf::Event::MouseWheelScrolled:
            wheelEventHandler(ev.mouseWheelScroll);
            break;
        case sf::Event::MouseButtonPressed:
        case sf::Event::MouseButtonReleased:
            // Press and release share one handler, told apart by the flag; the gestures need both
            // to recognise a click.
            m_gestures.clickHandler(ev.type == sf::Event::MouseButtonPressed, ev.mouseButton);
            break;
        case sf::Event::TouchBegan:
        case sf::Event::TouchEnded:
            m_gestures.clickHandler(ev.type == sf::Event::TouchBegan, ev.touch);
            break;
        case sf::Event::MouseMoved:
            m_gestures.moveHandler(ev.mouseMove);
            break;
        case sf::Event::TouchMoved:
            m_gestures.moveHandler(ev.touch);
            break;
        default:
            break;
    }
    return true;
}

void SceneBase::keyPressedEventHandler(const sf::Event::KeyEvent& key) {
    LandKeys::keyPressed(key, *this, m_isLeftControlHeld);
}

void SceneBase::wheelEventHandler(const sf::Event::MouseWheelScrollEvent& wheel) {
    if (m_worldMap.isEnabled()) {
        m_worldMap.wheelEventHandler(wheel);
        return;
    }
    zoomAt({wheel.x, wheel.y}, LandCamera::wheelFactor(wheel.delta));
}

// A size with a zero side is ignored and the last usable one kept, because views and textures
// cannot be built from it.
void SceneBase::resizedEventHandler(sf::Vector2u size) {
    if (size.x == 0 || size.y == 0)
        return;
    sf::Event::SizeEvent sizeEvent{size.x, size.y};
    m_worldMap.resizedEventHandler(sizeEvent);
    m_windowSize = size;
    // If this fails, the old surfaces remain, as create() replaces them only on success.
    m_surfaces.create(size);
    const sf::Vector2f sizeF(static_cast<float>(size.x), static_cast<float>(size.y));
    // Puts the map back to one unit per pixel around the same centre, which drops the current
    // zoom.
    m_viewMap.setSize(sizeF);
    m_viewScreen.setSize(sizeF);
    // The screen view must keep its corner at (0,0): for 800x600 the centre is (400,300).
    m_viewScreen.setCenter(sizeF / 2.f);
    m_toolbox->updatePos(m_buildMode != nullptr);
    if (m_services.resized)
        m_services.resized(*this, size);
    viewSizeChanged();
}

sf::Vector2f SceneBase::mapPixelToLand(sf::Vector2i pixel) const {
    // Uses the view of whatever is shown, so the coordinates in a gesture belong to the map under
    // the pointer.
    return LandCamera::mapPixelToCoords(m_worldMap.isEnabled() ? m_worldMap.getView() : m_viewMap, pixel, m_windowSize);
}

void SceneBase::pan(const DragEvent& drag) {
    // Keeps the grabbed point under the pointer. If the drag began at x = 100 and the pointer now
    // reads 130, the view moves by -30 and the same pixel reads 100 again; the next move is
    // measured in the moved view.
    m_viewMap.move(drag.cooStart.cooMap - drag.cooCurrent.cooMap);
    viewPosChanged();
}

void SceneBase::zoomAt(sf::Vector2i pixel, float factor) {
    LandCamera::zoomAt(m_viewMap, pixel, factor, m_windowSize, getTileMap().getFullSize());
    viewSizeChanged();
}

void SceneBase::setViewMap(const sf::View& view) {
    m_viewMap = view;
    viewSizeChanged();
}

void SceneBase::checkViewPos() {
    LandCamera::checkViewPos(m_viewMap, getTileMap().getFullSize(), m_viewScreen.getSize());
}

// The common end of each change to the map view: the position is corrected first, so that build
// mode and the info window's line are computed from the final view.
void SceneBase::viewPosChanged() {
    checkViewPos();
    if (m_buildMode)
        m_buildMode->updateBuildModeView();
    m_infoWindow->recomputeLine();
}

// For changes of zoom or size. Outline thickness depends on the scale, so it is redone before the
// steps shared with a plain move.
void SceneBase::viewSizeChanged() {
    const ecs::entity selected = getEntitySelected();
    if (getRegistry().valid(selected))
        if (auto* outline = getRegistry().try_get<C_Outline>(selected))
            Systems::Outline::updatesOutlinesThickness(*outline, getRegistry(), m_windowSize, m_viewMap);
    viewPosChanged();
}

void SceneBase::handleEntitySelected(sf::Vector2f cooMap) {
    selectEntity(EntityPicking::pickAt(getRegistry(), getTileMap(), cooMap, getEntitySelected(), m_detailedIO));
}

// An invalid entity clears the selection; one that cannot be selected, or is already selected,
// leaves it as it is.
void SceneBase::selectEntity(ecs::entity entity) {
    ecs::registry& reg = getRegistry();
    if (!reg.valid(entity)) {
        deselectEntity();
        return;
    }
    if (!EntityPicking::isSelectable(reg, entity) || entity == getEntitySelected())
        return;
    // The old selection is taken down first, so that its outline and panels do not mix with those
    // of the new one.
    deselectEntity();
    setEntitySelected(entity);
    if (reg.all_of<C_Outline>(entity))
        Systems::Outline::recreateOutlines(entity, sf::Color(0, 0, 255, 255), reg, getTileMap(), m_windowSize,
                                           m_viewMap);
    m_toolbox->selectEntities({entity}, false);
    // Selecting must not bring the toolbox back to life while build mode has its GUI switched off.
    if (m_buildMode && !m_buildMode->isGuiEnabled())
        m_toolbox->setEnabled(false);
    m_infoWindow->selectEntity(entity);
}

void SceneBase::deselectEntity() {
    m_toolbox->deselect();
    m_infoWindow->deselectEntity();
    // Last, so the toolbox and the info window are told while the core still knows the selected
    // entity.
    LandCore::deselectEntity();
}

void SceneBase::setEnabled(bool enabled) {
    // There is no HUD group before load() has built it.
    if (m_hud.group)
        for (const gui::Widget::Ptr& widget : m_hud.group->getWidgetsRef())
            widget->setEnabled(enabled);
    // The bar's refunds wait for build mode's own request: it stays off with build mode's GUI.
    m_toolbox->setEnabled(enabled && (!m_buildMode || m_buildMode->isGuiEnabled()));
}

// Besides keeping the flag, this switches the HUD and toolbox off until the request is over.
void SceneBase::setPendingCriticalRequest(bool pending) {
    LandCore::setPendingCriticalRequest(pending);
    setEnabled(!pending);
}

// Does nothing if build mode is already open. The selection is dropped first, so build mode starts
// without one.
void SceneBase::launchBuildMode() {
    if (m_buildMode)
        return;
    deselectEntity();
    m_buildMode = std::make_unique<Systems::BuildMode>(*this, getRegistry());
    const std::weak_ptr<SceneBase> weak = weak_from_this();
    m_buildMode->onExit.connect([weak] {
        if (const std::shared_ptr<SceneBase> scene = weak.lock())
            scene->quitBuildMode();
    });
}

void SceneBase::quitBuildMode() {
    if (!m_buildMode)
        return;
    // The storage panel does not outlive build mode, so it is closed before the clean-up.
    if (m_cloudStoragePanel) {
        m_windows->close(m_cloudStoragePanel);
        m_cloudStoragePanel.reset();
    }
    deselectEntity();
    m_buildMode->cleanUpQuit();
    // The exit signal may be running from inside the build mode: it is destroyed at the next frame.
    m_retiredBuildMode = std::move(m_buildMode);
}

void SceneBase::launchCloudStorage() {
    m_cloudStoragePanel = Systems::CloudStoragePanel::create(*this, getRegistry());
    // The handler forgets the panel once it is closed, so quitBuildMode() does not try to close it
    // again.
    m_windows->open(m_cloudStoragePanel, WindowKind::StoragePanel, [weak = weak_from_this()] {
        if (const std::shared_ptr<SceneBase> scene = weak.lock())
            scene->m_cloudStoragePanel.reset();
    });
}

void SceneBase::launchBuyLand() {
    // Without a price the land is not for sale.
    if (!m_visitParam.price)
        return;
    auto dialog = DialogWindowChoice::create(tr("Do you really want to buy this land for") + " :\n" +
                                                 std::to_string(*m_visitParam.price),
                                             {tr("Yes"), tr("Cancel")}, nullptr, 1u);
    // The dialog is the scene's child: its handler may use the scene.
    dialog->onChoice.connect([this](unsigned int choice) {
        // The choice is the position of the button in the list above: 0 is Yes, 1 is Cancel.
        if (choice == 0)
            buyLand();
    });
    // Either choice closes the dialog, after the handler above.
    m_windows->open(dialog, WindowKind::ChoiceDialog);
}

void SceneBase::buyLand() {
    // Copied, so that sending the request does not need the scene.
    const sf::Vector2i cooLand = getCooLand();
    // An action: its toast is shown even once the scene is gone; only the open scene goes to the bought land.
    m_windows->ask<std::uint64_t>(
        {.route = WorldMapService::kBuyLand,
         .send = [cooLand] { return WorldMapService::buyLand(cooLand); },
         .read = [](const Reply::Body& body) { return Reply::u64(Reply::expectObject(body), "new_money"); },
         .done = [this, cooLand](std::uint64_t&) { m_appli.launchSceneBase({}, cooLand); },
         .effects =
             [](std::uint64_t& newMoney) {
                 LandReplies::showToast(
                     {true, false, tr("Success! New money") + ": " + std::to_string(newMoney), newMoney});
             },
         .action = true});
}
