// Provisional: replaced by the world map.
#include "WorldMap/WorldMap.hpp"

#include "Utils/TextId.h"

WorldMap::WorldMap(Application& appli) : m_appli(appli) {
    (void)m_appli;
}

void WorldMap::initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& worldMap) {
    (void)worldMap;
    for (const char* message : {QM_TEXT_ID("World map loading textures"), QM_TEXT_ID("World map loading tiles"),
                                QM_TEXT_ID("World map init")})
        tasks.push_back(LoadingTask{[](LoadingTask& task) { task.fnFinished = true; }, message});
}

void WorldMap::setEnabled(bool enabled, SceneBase& scene) {
    (void)scene;
    m_enabled = enabled;
}
