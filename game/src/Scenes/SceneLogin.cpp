// Placeholder: replaced by the sign-in scene.
#include "Scenes/SceneLogin.hpp"

#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"

#include <SFML/Window/Event.hpp>

SceneLogin::SceneLogin(Application& appli, sf::RenderWindow& window) : m_appli(appli), m_renderWindow(window) {
    (void)m_appli;
}

void SceneLogin::loopIteration() {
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
    GuiManager::get().draw();
    m_renderWindow.display();
}

void SceneLogin::tryAutoConnect() {}
void SceneLogin::trySignIn() {}
void SceneLogin::loadFormLanguage() {}
void SceneLogin::loadFormSigning() {}
void SceneLogin::loadFormRetry() {}
void SceneLogin::asyncGetFilesAndLaunchSceneBase(LinkedRequests&) {}
