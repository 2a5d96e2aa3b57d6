#pragma once
// Placeholder: replaced by the sign-in scene.

#include "Network/LinkedRequests.hpp"
#include "Scenes/I_Scene.hpp"

#include <SFML/Graphics/RenderWindow.hpp>

class Application;

class SceneLogin : public I_Scene {
public:
    SceneLogin(Application& appli, sf::RenderWindow& window);

    void loopIteration() override;

    void tryAutoConnect();
    void trySignIn();
    void loadFormLanguage();
    void loadFormSigning();
    void loadFormRetry();
    void asyncGetFilesAndLaunchSceneBase(LinkedRequests& lr);

private:
    Application& m_appli;
    sf::RenderWindow& m_renderWindow;
};
