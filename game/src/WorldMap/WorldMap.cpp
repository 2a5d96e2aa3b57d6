// Provisional: replaced by the world map.
#include "WorldMap/WorldMap.hpp"

#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/TextId.h"

#include <algorithm>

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

bool WorldMap::onClick(const ClickEvent&) {
    ++m_nbGestures;
    return true;
}

bool WorldMap::onDragStart(const ClickEvent&) {
    ++m_nbGestures;
    return true;
}

bool WorldMap::onDragMoved(const DragEvent&) {
    ++m_nbGestures;
    return true;
}

bool WorldMap::onDragEnd(const ClickEvent&) {
    ++m_nbGestures;
    return true;
}

bool WorldMap::onZoomMoved(const ZoomFingerEvent&) {
    ++m_nbGestures;
    return true;
}

void WorldMap::wheelEventHandler(const sf::Event::MouseWheelScrollEvent& event) {
    m_view.zoom(std::clamp(1.f - 0.3f * event.delta, 0.1f, 10.f));
}

void WorldMap::resizedEventHandler(const sf::Event::SizeEvent& event) {
    m_view.setSize(static_cast<float>(event.width), static_cast<float>(event.height));
}

void WorldMap::fetchAvailableLands(LinkedRequests& chain) {
    chain.addAsyncTask(
        WorldMapService::getAllMapCoo(),
        [this](const http::Response& r) {
            // A reply it cannot read leaves the last known main land.
            Reply::guard(WorldMapService::kGetAllMapCooForUser,
                         [&] { m_mainCoo = Reply::vector2i(Reply::parseObject(r.text), "main_land"); });
            return true;
        },
        200);
}
