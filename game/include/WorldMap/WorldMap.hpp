#pragma once

// Provisional: replaced by the world map.
// The application's world map: constructed empty with the application, filled by the three loading
// tasks that initLoading queues. Here the tasks only finish, and the map is never shown.

#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <nlohmann/json.hpp>

class Application;

class WorldMap {
public:
    explicit WorldMap(Application& appli);

    // Appends "World map loading textures", "World map loading tiles" and "World map init".
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& worldMap);

    bool isEnabled() const { return false; }

private:
    Application& m_appli;
};
