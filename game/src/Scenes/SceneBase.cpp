// Provisional: replaced by the base scene.
#include "Scenes/SceneBase.hpp"

#include "Core/Application.hpp"
#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"
#include "Utils/common.hpp"

#include <SFML/Window/Event.hpp>
#include <fmt/format.h>

#include <gui/Label.hpp>

#include <memory>

SceneBase::SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
                     const VisitParam& visitParam)
    : m_appli(appli), m_worldMap(worldMap), m_renderWindow(window), m_cooLand(cooLand), m_visitParam(visitParam) {}

void SceneBase::initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save, std::uint32_t nbFrameSimu,
                            const std::pair<std::uint64_t, Inventory>& offlineSales) {
    (void)nbFrameSimu;
    (void)offlineSales;
    auto ownSave = std::make_shared<const nlohmann::json>(save);
    tasks.push_back(LoadingTask{[](LoadingTask& task) { task.fnFinished = true; }, QM_TEXT_ID("Scene main loading")});
    tasks.push_back(LoadingTask{[this, ownSave](LoadingTask& task) {
                                    try {
                                        m_entityCount = Reply::array(*ownSave, "entities").size();
                                    } catch (const Reply::Malformed& e) {
                                        LOG_ERROR(logger, "Can't load the land's save: {}", e.what());
                                        m_appli.failLoading(QM_TEXT_ID("Error in getting land"));
                                        return;
                                    }
                                    task.fnFinished = true;
                                },
                                QM_TEXT_ID("Loading save file")});
    tasks.push_back(LoadingTask{[this](LoadingTask& task) {
                                    Settings::get().loadSettingsSceneBase(*this);
                                    task.fnFinished = true;
                                },
                                QM_TEXT_ID("Load settings")});
}

void SceneBase::buildGui() {
    m_root = gui::Group::create({"100%", "100%"});
    auto label = gui::Label::create(fmt::format("Land ({}, {}): {} entities", m_cooLand.x, m_cooLand.y, m_entityCount));
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setOrigin(0.5f, 0.5f);
    label->setPosition("50%", "50%");
    label->setWidgetName("landLabel");
    m_root->add(label);
    GuiManager::get().addLayer(m_root, true, false, false);
}

void SceneBase::loopIteration() {
    if (!m_root)
        buildGui();
    sf::Event event;
    while (m_renderWindow.pollEvent(event)) {
        if (event.type == sf::Event::Closed) {
            m_renderWindow.close();
            return;
        }
        GuiManager::get().event(event);
    }
    GameClient::get()->handleReplies();
    m_renderWindow.clear(sf::Color::Black);
    GuiManager::get().updateRPS(sf::Time::Zero, timePerUpdate);
    m_renderWindow.setView(m_renderWindow.getDefaultView());
    GuiManager::get().draw();
    m_renderWindow.display();
}
