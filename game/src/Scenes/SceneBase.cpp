#include "Scenes/SceneBase.hpp"

#include "Core/Application.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Update.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <SFML/Window/Event.hpp>
#include <fmt/format.h>

#include <memory>

namespace {

const char* const smokeSheet = "data/particles/smokes.png";

// Runs a task's work while the scene lives; a task whose scene is gone only finishes.
LoadingTask sceneTask(const std::weak_ptr<SceneBase>& weak, const char* message, std::function<bool(SceneBase&)> work) {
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

SceneBase::SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
                     const VisitParam& visitParam, scene_detail::SceneServices services)
    : scene_detail::ServicesHolder(std::move(services)), LandCore(*m_services.pictures, *m_services.infoWindowHooks),
      m_visitParam(visitParam), m_appli(appli), m_renderWindow(window), m_fixedStep(timePerUpdate),
      m_worldMap(worldMap), m_toolbox(*this, getRegistry()), m_infoWindow(*this, getRegistry()),
      m_smokeParticles(TextureLoader::get().requestTextureSheetSFML(smokeSheet)) {
    setCooLand(cooLand);
}

SceneBase::~SceneBase() {
    if (m_timerChat)
        m_timerChat->setEnabled(false);
    if (!getPendingRefund().getItemsWithConstraint().empty())
        LOG_ERROR(logger, "Refund of removed inserters lost with the land ({}, {}): {}", getCooLand().x, getCooLand().y,
                  nlohmann::json(getPendingRefund()).dump());
}

void SceneBase::initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save, std::uint32_t nbFrameSimu,
                            const std::pair<std::uint64_t, Inventory>& offlineSales) {
    // The save already holds the offline steps.
    (void)nbFrameSimu;
    const std::weak_ptr<SceneBase> weak = weak_from_this();
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Scene main loading"), [offlineSales](SceneBase& scene) {
        scene.load(offlineSales);
        return true;
    }));
    auto ownSave = std::make_shared<const nlohmann::json>(save);
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Loading save file"), [ownSave](SceneBase& scene) {
        try {
            scene.loadSaveFile(*ownSave);
        } catch (const LandLoadError&) {
            // Logged by the reader; nothing of the land is shown.
            scene.m_appli.failLoading(QM_TEXT_ID("Error in getting land"));
            return false;
        }
        return true;
    }));
    tasks.push_back(sceneTask(weak, QM_TEXT_ID("Load settings"), [](SceneBase& scene) {
        Settings::get().loadSettingsSceneBase(scene);
        return true;
    }));
}

void SceneBase::load(const std::pair<std::uint64_t, Inventory>& offlineSales) {
    // The dialog of the items sold while away belongs to the HUD.
    (void)offlineSales;
    const sf::Vector2u size = m_renderWindow.getSize();
    // A window that was never opened has no size and nothing to draw into: create() then makes nothing.
    m_surfaces.create(size);
    m_debugMode = false;
    m_detailedIO = false;
    const sf::FloatRect whole(0.f, 0.f, static_cast<float>(size.x), static_cast<float>(size.y));
    m_viewScreen.reset(whole);
    m_viewMap.reset(whole);
    if (const std::shared_ptr<const sf::Font> font = GuiManager::get().getFontSFML(FontEnum::DEJA_VU))
        m_textCamera.setFont(*font);
    m_textCamera.setCharacterSize(24);
    m_textCamera.setOutlineThickness(1.f);
    m_textCamera.setOutlineColor(sf::Color::Black);
    m_textCamera.setFillColor(sf::Color::White);
    setEntitySelected(ecs::null);
    m_paused = false;
    setPendingCriticalRequest(false);
}

void SceneBase::loadSaveFile(const nlohmann::json& save) {
    const sf::Time start = getClock().getElapsedTime();
    loadFromJson(save);
    LOG_INFO(logger, "time to load game file: {} us", (getClock().getElapsedTime() - start).asMicroseconds());
    if (getPendingRefund().getItemsWithConstraint().empty())
        return;
    if (isVisiting()) {
        // Not the player's inserters: they only leave the view.
        takePendingRefund();
        return;
    }
    cloudSaveLand();
}

void SceneBase::setDebugMode(bool debug) {
    m_debugMode = debug;
    Systems::BeltPath::setShowDebug(getRegistry(), debug);
}

void SceneBase::deselectEntity() {
    m_infoWindow.deselectEntity();
    m_toolbox.deselect();
    LandCore::deselectEntity();
}

void SceneBase::emitSmoke(const SmokeRequest& request) {
    if (!request.tiles.empty()) {
        const sf::Vector2f center(request.bounds.left + request.bounds.width / 2.f,
                                  request.bounds.top + request.bounds.height / 2.f);
        m_smokeParticles.addParticles(request.tiles, center, request.lifetime);
    } else if (request.count > 0) {
        m_smokeParticles.addParticles(static_cast<unsigned int>(request.count), request.bounds, request.lifetime);
    }
}

void SceneBase::onGroundLoaded() {
    if (m_services.groundLoaded)
        m_services.groundLoaded(*this);
}

void SceneBase::loopIteration() {
    const SceneClock& clock = getClock();
    const sf::Time frameStart = clock.getElapsedTime();
    const sf::Time frameTime = m_fixedStep.beginFrame(clock.getElapsedTime(), m_paused);

    sf::Time durations[6];
    sf::Time mark = clock.getElapsedTime();
    const auto lap = [&](sf::Time& into) {
        const sf::Time now = clock.getElapsedTime();
        into = now - mark;
        mark = now;
    };

    sf::Event ev;
    while (m_renderWindow.pollEvent(ev)) {
        event(ev);
        if (!m_renderWindow.isOpen())
            return;
    }
    lap(durations[0]);
    updateRPS(frameTime);
    lap(durations[3]);
    GameClient::get()->handleReplies();
    lap(durations[4]);
    while (m_fixedStep.takeStep(m_paused))
        updateUPS();
    lap(durations[1]);
    m_renderWindow.clear(sf::Color(0, 0, 0, 255));
    draw();
    lap(durations[2]);
    durations[5] = clock.getElapsedTime() - frameStart;
    m_renderWindow.setView(m_viewScreen);
    if (m_debugMode)
        drawDebugTexts(durations);
    m_renderWindow.display();
    const sf::Time frame = clock.getElapsedTime() - frameStart;
    if (frame > sf::Time::Zero)
        m_computedRPS = 1.f / frame.asSeconds();
}

void SceneBase::drawDebugTexts(const sf::Time (&durations)[6]) {
    static constexpr const char* labels[6] = {
        "event time: ", "update time: ", "render time: ", "update rps time: ", "handle replies time: ", "timeLoop: "};
    float y = 300.f;
    for (std::size_t i = 0; i < 6; ++i, y += 20.f) {
        m_textCamera.setString(fmt::format("{}{}", labels[i], durations[i].asMicroseconds()));
        m_textCamera.setPosition(0.f, y);
        m_renderWindow.draw(m_textCamera);
    }
    m_textCamera.setString("RPS: " + std::to_string(m_computedRPS));
    m_textCamera.setPosition(0.f, y);
    m_renderWindow.draw(m_textCamera);
}

void SceneBase::updateRPS(sf::Time frameTime) {
    const sf::Time now = getClock().getElapsedTime();
    GuiManager::get().updateRPS(now, frameTime);
    if (m_worldMap.isEnabled()) {
        m_worldMap.updateRPS(now, frameTime);
        return;
    }
    Systems::Update::updateRPS(getRegistry(), now, frameTime, getPictures());
    m_infoWindow.updateRPS(now, frameTime);
    if (m_services.animateGround)
        m_services.animateGround(*this, now, frameTime);
    m_smokeParticles.updateRPS(now, frameTime);
}

void SceneBase::updateUPS() {
    if (m_worldMap.isEnabled())
        m_worldMap.updateUPS();
    LandCore::updateUPS();
}

void SceneBase::event(const sf::Event& ev) {
    if (ev.type == sf::Event::Closed) {
        m_renderWindow.close();
        return;
    }
    if (ev.type == sf::Event::Resized) {
        const sf::Vector2f size(static_cast<float>(ev.size.width), static_cast<float>(ev.size.height));
        m_viewScreen.reset({0.f, 0.f, size.x, size.y});
        m_viewMap.setSize(size);
        if (m_services.resized)
            m_services.resized(*this, {ev.size.width, ev.size.height});
    }
    GuiManager::get().event(ev);
}

void SceneBase::drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) {
    target.setView(view);
    for (const auto* service : {&m_services.drawGround, &m_services.drawEntities, &m_services.drawOutlines})
        if (*service)
            (*service)(*this, target, view);
    target.setView(view);
    target.draw(m_smokeParticles);
}

void SceneBase::draw() {
    if (!m_worldMap.isEnabled())
        drawMapOnTarget(m_renderWindow, m_viewMap);
    m_renderWindow.setView(m_renderWindow.getDefaultView());
    GuiManager::get().draw();
}
