#pragma once

// Provisional: replaced by the world map.
// The application's world map: constructed empty with the application, filled by the three loading
// tasks that initLoading queues. Here the tasks only finish, and showing the map only records that it
// is shown: it has no screen, vehicles or animation of its own.

#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json.hpp>

class Application;
class SceneBase;

class WorldMap {
public:
    explicit WorldMap(Application& appli);

    // Appends "World map loading textures", "World map loading tiles" and "World map init".
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& worldMap);

    bool isEnabled() const { return m_enabled; }
    // Shows the world map over the scene's land, or hides it.
    void setEnabled(bool enabled, SceneBase& scene);
    // One fixed step while shown.
    void updateUPS() {}
    void updateRPS(sf::Time, sf::Time) {}

private:
    Application& m_appli;
    bool m_enabled = false;
};
